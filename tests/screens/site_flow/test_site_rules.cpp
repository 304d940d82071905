// The plain decisions of the website-visitor workflow: bar items, menu entries, who may leave,
// profile values, colleague lists, dates, addresses, contact links and queue cards.
#include "core/net/session.h"
#include "core/text/app_lang.h"
#include "screens/site_flow/site_flow_rules.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Checks the workflow's decision functions directly, with no server or widget involved. The
// builders at the top turn short arguments into JSON and pass it through fromJson, so the tests
// also depend on how Conversation and ChatUser read their fields. The results, bar items and menu
// entries above all, are flattened by idsOfBar and shapeOf into string lists, so that one
// comparison covers content, order and flags. Labels come out in the current AppLang language,
// which is shared by all the tests.
Conversation siteConv(const QString& status, qint64 assignee = 0, qint64 thread = 1001) {
    QJsonObject c{{"id", 30}, {"type", "direct"}, {"source", "site"}, {"name", "Visitor"}, {"site_status", status},
                  {"thread_id", thread}};
    // Zero leaves the key out altogether, so "unassigned" is tested as a missing field and not as
    // a zero.
    if (assignee > 0) c.insert("assigned_user_id", assignee);
    return Conversation::fromJson(c);
}

// Has no `source`, unlike siteConv; the `external` block with its kind is what marks it as a
// portal conversation.
Conversation portalConv(const QString& kind, const QString& status) {
    return Conversation::fromJson(QJsonObject{{"id", 31}, {"type", "direct"}, {"name", "Portal"}, {"site_status", status},
                                              {"external", QJsonObject{{"kind", kind}}}});
}

// The assignee in the external block is written even when it is 0, while the conversation's own is
// left out at 0. That lets canLeave test the fallback from one to the other.
Conversation handoffConv(qint64 externalAssignee, qint64 ownAssignee, bool participant = true, bool group = true) {
    QJsonObject c{{"id", 32}, {"type", "direct"}, {"source", "site"}, {"is_participant", participant},
                  {"external", QJsonObject{{"kind", "site"}, {"has_group", group}, {"assigned_user_id", externalAssignee}}}};
    if (ownAssignee > 0) c.insert("assigned_user_id", ownAssignee);
    return Conversation::fromJson(c);
}

QStringList idsOfBar(const QList<SiteBarItem>& items) {
    QStringList out;
    for (const SiteBarItem& i : items) out << (i.primary ? i.id + "*" : i.id);
    return out;
}

// Menu entries as "id", with "|" before a divider, "[SECTION]" before a section, "✓" when ticked
// and "!" when red.
QStringList shapeOf(const QList<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) {
        // Marks are added in a fixed order: divider, section, id, tick, danger. A ticked entry
        // that opens the TAG section after a divider reads "|[TAG]unmark✓".
        QString s;
        if (e.divider) s += "|";
        if (!e.section.isEmpty()) s += "[" + e.section + "]";
        s += e.id;
        if (e.ticked) s += "✓";
        if (e.danger) s += "!";
        out << s;
    }
    return out;
}

ChatUser person(qint64 id, const QString& name, bool bot = false, bool guest = false) {
    return ChatUser::fromJson(QJsonObject{{"id", id}, {"name", name}, {"is_bot", bot}, {"is_guest", guest}});
}

}  // namespace

class SiteRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row. It matters because
    // sevenLanguages leaves another language set, which would break the English texts expected
    // elsewhere.
    void init() { AppLang::set(QStringLiteral("en")); }

    void barItems_data() {
        QTest::addColumn<Conversation>("conversation");
        QTest::addColumn<QStringList>("items");  // "*": primary
        // The third argument of siteBarItems is not the assignee: the bar is built for user 7, and
        // "assume" is offered, as the primary item, unless that user already holds the
        // conversation.
        QTest::newRow("open, unassigned") << siteConv("open") << QStringList{"assume*", "transfer", "resolve", "more"};
        QTest::newRow("empty status counts as open") << siteConv("") << QStringList{"assume*", "transfer", "resolve", "more"};
        QTest::newRow("assigned to me") << siteConv("open", 7) << QStringList{"transfer", "resolve", "more"};
        QTest::newRow("assigned to a colleague") << siteConv("open", 9)
                                                 << QStringList{"assume*", "transfer", "resolve", "more"};
        // Reopening needs a thread to return to. With thread 1001 the item appears; the next row
        // passes 0 and just "more" is left.
        QTest::newRow("resolved with a thread") << siteConv("resolved", 7) << QStringList{"reopen*", "more"};
        QTest::newRow("resolved without a thread") << siteConv("resolved", 7, 0) << QStringList{"more"};
        // Portals ignore the status: a resolved one still offers "transfer", and neither "assume",
        // "resolve" nor "reopen" shows up.
        QTest::newRow("supplier portal, any status") << portalConv("supplier_portal", "resolved")
                                                     << QStringList{"kind", "transfer", "more"};
        QTest::newRow("client portal, open") << portalConv("client_portal", "open") << QStringList{"kind", "transfer", "more"};
    }
    void barItems() {
        QFETCH(Conversation, conversation);
        QFETCH(QStringList, items);
        QVERIFY(showsSiteBar(conversation));
        const QList<SiteBarItem> bar = siteBarItems(conversation, 7);
        QCOMPARE(idsOfBar(bar), items);
        // Rows that begin with "kind" are the portals. first() can't hit an empty bar here, since
        // the comparison above has already returned on a mismatch.
        if (items.first() == "kind") QCOMPARE(bar.first().label, externalKindLabel(conversation.externalKind()));
    }

    void noBarForOtherChats() {
        QVERIFY(!showsSiteBar(Conversation::fromJson(QJsonObject{{"id", 1}, {"type", "direct"}})));
        QVERIFY(!showsSiteBar(Conversation::fromJson(QJsonObject{{"id", 2}, {"type", "group"}})));
    }

    void kindLabels_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label");
        QTest::newRow("supplier") << "supplier_portal" << "Supplier portal";
        QTest::newRow("client") << "client_portal" << "Client portal";
        QTest::newRow("zr") << "zr_client" << "ZR client";
        QTest::newRow("site") << "site" << "Website";
        // Kinds that aren't known, the empty one included, get a neutral label and never the raw
        // code.
        QTest::newRow("unknown") << "partner_portal" << "Portal";
        QTest::newRow("empty") << "" << "Portal";
    }
    void kindLabels() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QCOMPARE(externalKindLabel(kind), label);
    }

    void menuEntries_data() {
        QTest::addColumn<Conversation>("conversation");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<bool>("canLeave");
        QTest::addColumn<bool>("canDelete");
        QTest::addColumn<QStringList>("shape");
        // An empty answer stands for a profile that failed to load. The menu must still be usable
        // then, so a missing permission counts as granted.
        const QJsonObject none;
        const QJsonObject client{{"profile", QJsonObject{{"crm_kind", "client"}}}};
        // Only an explicit false removes "task"; the client answer above has no permissions block
        // and keeps it.
        const QJsonObject supplier{{"profile", QJsonObject{{"crm_kind", "supplier"}}},
                                   {"permissions", QJsonObject{{"create_task", false}}}};
        QTest::newRow("open; failed profile: task offered, nothing ticked")
            << siteConv("open") << none << false << false
            << QStringList{"[CLIENT]profile", "lead", "|[TEAM]group", "email", "task", "|[TAG]mark_client", "mark_supplier",
                           "|[SERVICE]archive"};
        // The current mark turns into a ticked "unmark" in its own place, while the other mark
        // stays on offer. Delete comes last, behind its own divider and in red.
        QTest::newRow("client mark: unmark, ticked; may leave; may delete")
            << siteConv("open") << client << true << true
            << QStringList{"[CLIENT]profile", "lead", "|[TEAM]group", "email", "task", "|[TAG]unmark✓", "mark_supplier",
                           "|[SERVICE]leave", "archive", "|delete!"};
        QTest::newRow("supplier mark, no task right, resolved with thread")
            << siteConv("resolved") << supplier << false << false
            << QStringList{"[CLIENT]profile", "lead", "|[TEAM]group", "email", "|[TAG]mark_client", "unmark✓",
                           "|[SERVICE]reopen"};
        // Archive needs an open conversation and reopen needs a thread. With neither, and no
        // leave, the SERVICE heading and its divider disappear too, so no empty section is left.
        QTest::newRow("resolved without thread: neither archive nor reopen")
            << siteConv("resolved", 0, 0) << none << false << false
            << QStringList{"[CLIENT]profile", "lead", "|[TEAM]group", "email", "task", "|[TAG]mark_client", "mark_supplier"};
        // The heading and divider belong to whichever entry comes first in the section: here
        // "leave" takes them and "reopen" follows bare. The row also shows that "archived" is
        // reopened just as "resolved" is.
        QTest::newRow("leave opens the section, reopen follows")
            << siteConv("archived") << none << true << false
            << QStringList{"[CLIENT]profile", "lead", "|[TEAM]group", "email", "task", "|[TAG]mark_client", "mark_supplier",
                           "|[SERVICE]leave", "reopen"};
    }
    void menuEntries() {
        QFETCH(Conversation, conversation);
        QFETCH(QJsonObject, answer);
        QFETCH(bool, canLeave);
        QFETCH(bool, canDelete);
        QFETCH(QStringList, shape);
        const QList<MenuEntry> entries = siteMenuEntries(conversation, answer, canLeave, canDelete);
        QCOMPARE(shapeOf(entries), shape);
        // What isn't allowed is left out of the menu, so an entry that is present must be enabled
        // and have a label.
        for (const MenuEntry& e : entries) {
            QVERIFY(e.enabled);
            QVERIFY(!e.label.isEmpty());
        }
    }

    void canLeave_data() {
        QTest::addColumn<Conversation>("conversation");
        QTest::addColumn<qint64>("me");
        QTest::addColumn<bool>("may");
        QTest::newRow("colleague holds it (external block)") << handoffConv(9, 0) << qint64(7) << true;
        // The block names user 7 and the conversation names 9. The block wins, so user 7 is
        // responsible and has to stay.
        QTest::newRow("I hold it (external block)") << handoffConv(7, 9) << qint64(7) << false;
        // A 0 in the block means it names nobody, and the conversation's own assignee decides
        // instead.
        QTest::newRow("I hold it (own assignee, block has none)") << handoffConv(0, 7) << qint64(7) << false;
        QTest::newRow("colleague holds it (own assignee)") << handoffConv(0, 9) << qint64(7) << true;
        QTest::newRow("nobody responsible: I may leave") << handoffConv(0, 0) << qint64(7) << true;
        QTest::newRow("not taking part") << handoffConv(9, 0, false) << qint64(7) << false;
        QTest::newRow("no hand-off group") << handoffConv(9, 0, true, false) << qint64(7) << false;
        // Here both the user and the assignee are 0. Comparing the two ids alone would make them
        // equal and refuse, so "nobody responsible" has to be settled first.
        QTest::newRow("nobody signed in, nobody responsible") << handoffConv(0, 0) << qint64(0) << true;
    }
    void canLeave() {
        QFETCH(Conversation, conversation);
        QFETCH(qint64, me);
        QFETCH(bool, may);
        QCOMPARE(canLeaveExternal(conversation, me), may);
    }

    void originAndStatus_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("origin");
        QTest::newRow("empty") << "" << "Website chat";
        // These kinds are spelled differently from those of externalKindLabel: "supplier" here,
        // "supplier_portal" there. An empty kind also differs, giving "Website chat" here but
        // "Portal" there.
        QTest::newRow("website") << "website" << "Website chat";
        QTest::newRow("supplier") << "supplier" << "Supplier portal";
        QTest::newRow("client") << "client" << "Client portal";
        QTest::newRow("zr") << "zr_client" << "ZR client";
        QTest::newRow("other") << "fair" << "Portal";
    }
    void originAndStatus() {
        QFETCH(QString, kind);
        QFETCH(QString, origin);
        QCOMPARE(siteOriginLabel(QJsonObject{{"external_kind", kind}}), origin);
        QCOMPARE(leadStatusLabel("approved"), QString("Approved"));
        // An unknown status is shown as its raw code, unlike an unknown kind, which gets a general
        // label.
        QCOMPARE(leadStatusLabel("on_hold"), QString("on_hold"));
    }

    // A visitor's e-mail must not add headers or a body; the phone keeps digits and "+".
    void contactLinks_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("url");
        QTest::newRow("plain address") << "ana@example.com" << false << "mailto:ana@example.com";
        // "?", "&" and "=" are escaped to %3F, %26 and %3D, so the whole value stays in the
        // address part and no bcc or body field comes into being.
        QTest::newRow("header injection") << "x@y.z?bcc=boss@corp.test&body=hi" << false
                                          << "mailto:x@y.z%3Fbcc%3Dboss@corp.test%26body%3Dhi";
        // Outer spaces are trimmed, the inner one becomes %20, and "#" becomes %23 so that it
        // can't start a fragment.
        QTest::newRow("fragment and spaces") << " a b@c.d#x " << false << "mailto:a%20b@c.d%23x";
        QTest::newRow("phone with spaces") << "+81 22-555-0101" << true << "tel:+81225550101";
        // Everything except digits and "+" is dropped, wherever it stands: "0800" and the final
        // "1" remain and join to 08001.
        QTest::newRow("phone with letters and query") << "0800 CALL?x=1" << true << "tel:08001";
        QTest::newRow("no digits") << "call me" << true << "";
        QTest::newRow("empty address") << "  " << false << "";
    }
    void contactLinks() {
        QFETCH(QString, value);
        QFETCH(bool, phone);
        QFETCH(QString, url);
        const QUrl u = phone ? siteTelUrl(value) : siteMailtoUrl(value);
        // The encoded form is compared because the default form of toString may show some escapes
        // decoded.
        QCOMPARE(u.toString(QUrl::FullyEncoded), url);
        // Values with nothing usable give an empty QUrl, which Qt reports as invalid, so the
        // checks below are for real links only.
        if (!url.isEmpty()) {
            QVERIFY(u.isValid());
            QVERIFY(!u.hasQuery());
            QVERIFY(!u.hasFragment());
        }
    }

    void historyIds_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << QJsonValue(12) << qint64(12);
        // Text is trimmed before it is read as a number, so " 15 " counts. 0 is the answer for
        // anything that names no conversation.
        QTest::newRow("numeric text") << QJsonValue(" 15 ") << qint64(15);
        QTest::newRow("zero text") << QJsonValue("0") << qint64(0);
        QTest::newRow("empty text") << QJsonValue("") << qint64(0);
        QTest::newRow("words") << QJsonValue("abc") << qint64(0);
        QTest::newRow("negative") << QJsonValue(-3) << qint64(0);
        // A fraction is refused outright and not cut down to 2, which would point to some other
        // conversation.
        QTest::newRow("fraction") << QJsonValue(2.5) << qint64(0);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
    }
    void historyIds() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, id);
        QCOMPARE(historyConversationId(value), id);
    }

    void colleagues() {
        // Deliberately unsorted, with the user, a bot and a guest mixed in. Bots and guests are
        // left out of both lists; user 7 appears only when the last argument is true.
        const QList<ChatUser> directory{person(3, "bruno"), person(7, "Me"), person(4, "Ana"), person(5, "Bot", true),
                                        person(6, "Guest", false, true), person(8, "Zoe"), person(9, "Érica")};
        QStringList names;
        for (const ChatUser& u : siteColleagues(directory, 7, false)) names << u.name();
        // code-unit order: upper case before lower case, accented letters last
        QCOMPARE(names, (QStringList{"Ana", "Zoe", "bruno", "Érica"}));
        names.clear();
        for (const ChatUser& u : siteColleagues(directory, 7, true)) names << u.name();
        QCOMPARE(names, (QStringList{"Ana", "Me", "Zoe", "bruno", "Érica"}));
        names.clear();
        // The filter ignores case: "BR" finds "bruno".
        for (const ChatUser& u : filterColleagues(siteColleagues(directory, 7, false), "BR")) names << u.name();
        QCOMPARE(names, QStringList{"bruno"});
        // A query of spaces counts as no query and keeps all four colleagues.
        QCOMPARE(filterColleagues(siteColleagues(directory, 7, false), "  ").size(), 4);
    }

    void dueDates() {
        QCOMPARE(siteDueText(QDate(2026, 3, 5)), QString("2026-03-05"));
        QCOMPARE(siteDueText(QDate(2026, 12, 25)), QString("2026-12-25"));
        // The current time is passed in, so the results don't depend on the day the tests run.
        const QDateTime now(QDate(2026, 3, 5), QTime(12, 0));
        // The range starts a day before today and ends on the same date a year later; without an
        // earlier choice the picker opens on tomorrow. For 5 March 2026 that is 4 March 2026, 5
        // March 2027 and 6 March 2026.
        QCOMPARE(siteDueMinimum(now), QDate(2026, 3, 4));
        QCOMPARE(siteDueMaximum(now), QDate(2027, 3, 5));
        QCOMPARE(siteDueInitial(now, std::nullopt), QDate(2026, 3, 6));
        // A date already chosen takes precedence over the default.
        QCOMPARE(siteDueInitial(now, QDate(2026, 4, 1)), QDate(2026, 4, 1));
    }

    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "ana@example.com" << true;
        QTest::newRow("subdomain") << "a.b@mail.example.co.jp" << true;
        // The smallest accepted shape: something before a single "@", then a dot with something on
        // both sides.
        QTest::newRow("minimal") << "a@b.c" << true;
        QTest::newRow("no at") << "ana.example.com" << false;
        QTest::newRow("two ats") << "a@b@c.d" << false;
        QTest::newRow("nothing before at") << "@b.c" << false;
        QTest::newRow("no dot after at") << "a@bc" << false;
        QTest::newRow("dot at the end") << "a@b." << false;
        QTest::newRow("space inside") << "a n@b.c" << false;
        QTest::newRow("empty") << "" << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(siteEmailValid(address), valid);
    }

    void queueCards() {
        const ExternalQueueItem site(QJsonObject{{"kind", "site"}, {"thread_id", 12}, {"name", "Ana"}, {"company", "Acme"},
                                                 {"preview", "line one\nline two\r\nthree"}, {"pending", true},
                                                 {"assigned_user_name", "Bruno"}});
        const QueueCardText a = queueCardText(site);
        QVERIFY(a.site);
        QCOMPARE(a.title, QString("Ana · Acme"));
        // Each line break becomes a single space, and "\r\n" counts as one break, so no double
        // space appears before "three".
        QCOMPARE(a.preview, QString("line one line two three"));
        QCOMPARE(a.assignee, QString("With Bruno"));
        QCOMPARE(a.kindLabel, QString("Website"));
        // The seed is the thread id with its sign turned: thread_id 12 gives -12.
        QCOMPARE(a.seed, qint64(-12));
        QVERIFY(a.time.isEmpty());
        const ExternalQueueItem nameless(QJsonObject{{"kind", "supplier_portal"}, {"company", "Steel"}, {"context_code", "OP-5"}});
        const QueueCardText b = queueCardText(nameless);
        // Without a name, the avatar falls back to the label of the kind.
        QCOMPARE(b.avatarName, QString("Supplier portal"));
        QCOMPARE(b.title, QString(" · Steel"));
        QCOMPARE(b.assignee, QString("Unassigned"));
        QCOMPARE(b.code, QString("OP-5"));
        QVERIFY(!b.pending);

        const auto item = [](bool pending) { return ExternalQueueItem(QJsonObject{{"kind", "site"}, {"pending", pending}}); };
        // Pending items take priority: one pending out of three gives 1. When none is pending the
        // badge shows the whole queue, so three idle items give 3.
        QCOMPARE(queueBadgeCount({item(true), item(false), item(false)}), qint64(1));
        QCOMPARE(queueBadgeCount({item(false), item(false), item(false)}), qint64(3));
        QCOMPARE(queueBadgeCount({}), qint64(0));
    }

    // Every text of the workflow reads in each of the seven languages.
    void sevenLanguages() {
        // Holds one joined text per language already visited. Comparing the whole text allows two
        // languages to share a word, while one that falls back entirely to another is caught.
        QSet<QString> seen;
        for (const QString lang : {"pt", "ja", "en", "es", "tl", "vi", "zh"}) {
            AppLang::set(lang);
            // Leave and delete are both allowed here, so that their labels are part of the
            // comparison as well.
            const QList<MenuEntry> entries = siteMenuEntries(siteConv("open"), {}, true, true);
            QStringList labels;
            for (const MenuEntry& e : entries) labels << e.label << e.section;
            labels << externalKindLabel("supplier_portal") << siteOriginLabel({}) << leadStatusLabel("new");
            // A resolved conversation brings in the "reopen" label; siteConv's default thread
            // makes that possible.
            for (const SiteBarItem& i : siteBarItems(siteConv("resolved"), 7)) labels << i.label;
            // Entries that don't open a section contribute an empty string, which is removed
            // before joining.
            labels.removeAll(QString());
            const QString joined = labels.join("|");
            QVERIFY2(!seen.contains(joined), qPrintable(lang + " repeats another language: " + joined));
            seen.insert(joined);
        }
    }
};

QUILTA_TEST(SiteRulesTest)
#include "test_site_rules.moc"
