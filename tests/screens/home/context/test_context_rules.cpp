// The Suppliers tab as plain data: which conversations are listed, which portal threads wait,
// the external view's buckets and stage, the status row, and what a row shows.
#include "core/text/app_lang.h"
#include "screens/home/context/context_rules.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

// Builds a group conversation about a demand. The context argument goes into the inner "context"
// object and extra into the conversation itself; both are inserted last, so they replace defaults
// of the same key. Id 5 gives demand id 50 and the title "Demand 5".
Conversation ctxConversation(qint64 id, bool hasMessages, const QJsonObject& context = {}, const QJsonObject& extra = {}) {
    QJsonObject ctx{{"type", "ticket"}, {"id", id * 10}, {"title", QStringLiteral("Demand %1").arg(id)}};
    for (auto it = context.begin(); it != context.end(); ++it) ctx.insert(it.key(), it.value());
    QJsonObject c{{"id", id}, {"type", "group"}, {"source", "context"}, {"has_messages", hasMessages}, {"context", ctx}};
    for (auto it = extra.begin(); it != extra.end(); ++it) c.insert(it.key(), it.value());
    return Conversation::fromJson(c);
}

// A thread that passes every waiting test under the default filters: a portal with messages that
// the user has not joined. Each case overrides just the field it is about, so a dropped thread
// points to that field.
ExternalQueueItem portal(qint64 conversationId, const QJsonObject& extra = {}) {
    QJsonObject o{{"kind", "supplier_portal"}, {"conversation_id", conversationId}, {"has_messages", true},
                  {"is_participant", false}, {"badge", 0}, {"context_sector", "zr"},
                  {"name", QStringLiteral("Portal %1").arg(conversationId)}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return ExternalQueueItem(o);
}

// Keeps the order of the list, so comparing the result checks the order as well as the members.
QList<qint64> ids(const QList<Conversation>& list) {
    QList<qint64> out;
    for (const Conversation& c : list) out << c.id();
    return out;
}

QList<qint64> ids(const QList<ExternalQueueItem>& list) {
    QList<qint64> out;
    for (const ExternalQueueItem& i : list) out << i.conversationId();
    return out;
}

}  // namespace

// Lets the type travel in a QVariant, which QTest needs for its data columns. It must stand at
// namespace scope, ahead of the addColumn and QFETCH calls that use the type.
Q_DECLARE_METATYPE(ContextFilters)
Q_DECLARE_METATYPE(ContextStatus)

class ContextRulesTest : public QObject {
    Q_OBJECT
private slots:
    // The expected tags and empty texts below are the English ones, so the language is fixed
    // before any case runs.
    void initTestCase() { AppLang::set(QStringLiteral("en")); }

    // Only conversations with messages are listed, in the server's order.
    void listedKeepsServerOrderWithMessagesOnly() {
        ContextTabInput in;
        // Conversation 4 has no "has_messages" key at all and is left out just like conversation
        // 1, where it is false. Expecting 3 before 2 shows that nothing is sorted by id.
        in.contextConversations = {ctxConversation(3, true), ctxConversation(1, false), ctxConversation(2, true),
                                   Conversation::fromJson(QJsonObject{{"id", 4}, {"source", "context"}})};
        QCOMPARE(ids(composeContextTab(in).listed), (QList<qint64>{3, 2}));
    }

    // The seven tests of a waiting portal thread, one row each, and the filters that drop the
    // section altogether.
    void waitingThreads_data() {
        QTest::addColumn<QList<ExternalQueueItem>>("queue");
        QTest::addColumn<ContextFilters>("filters");
        QTest::addColumn<QList<qint64>>("expected");
        ContextFilters all;
        ContextFilters unread;
        unread.filter = "unread";
        ContextFilters quotes;
        quotes.sector = "quotes";
        ContextFilters needle;
        // The blanks and capitals are deliberate: the needle is trimmed and compared without
        // regard to case, so this finds "Acme Corp" and "acme rollers".
        needle.query = "  ACME ";
        ContextFilters spaces;
        spaces.query = "   ";
        ContextFilters internal;
        internal.audience = "internal";
        ContextFilters closed;
        closed.filter = "closed";
        QTest::newRow("portal threads in queue order") << QList<ExternalQueueItem>{portal(50), portal(51)} << all
                                                       << QList<qint64>{50, 51};
        QTest::newRow("website visitors belong elsewhere") << QList<ExternalQueueItem>{portal(50, {{"kind", "site"}})}
                                                           << all << QList<qint64>{};
        QTest::newRow("without messages") << QList<ExternalQueueItem>{portal(50, {{"has_messages", false}})} << all
                                          << QList<qint64>{};
        QTest::newRow("already joined") << QList<ExternalQueueItem>{portal(50, {{"is_participant", true}})} << all
                                        << QList<qint64>{};
        // Thread 9 is dropped because waitingThreads() puts a direct chat with id 9 among the
        // workspace conversations. The two ids have to stay the same.
        QTest::newRow("known in the workspace") << QList<ExternalQueueItem>{portal(9), portal(50)} << all
                                                << QList<qint64>{50};
        // Id 2 is the one context conversation that waitingThreads() lists, so the thread already
        // has a row there.
        QTest::newRow("known in the listed rows") << QList<ExternalQueueItem>{portal(2)} << all << QList<qint64>{};
        // portal() sets the badge to 0, so 50 counts as read and only 51, with a badge of 2,
        // stays.
        QTest::newRow("unread needs a badge") << QList<ExternalQueueItem>{portal(50), portal(51, {{"badge", 2}})}
                                              << unread << QList<qint64>{51};
        QTest::newRow("sector must match") << QList<ExternalQueueItem>{portal(50), portal(51, {{"context_sector", "quotes"}})}
                                           << quotes << QList<qint64>{51};
        // 51 matches by company, 52 by context title and 53 by preview. 50 is there to be dropped,
        // as its name "Portal 50" does not hold the needle.
        QTest::newRow("needle over name, company, code, title, preview")
            << QList<ExternalQueueItem>{portal(50), portal(51, {{"company", "Acme Corp"}}),
                                        portal(52, {{"context_title", "acme rollers"}}), portal(53, {{"preview", "by ACME"}})}
            << needle << QList<qint64>{51, 52, 53};
        QTest::newRow("a needle of spaces filters nothing") << QList<ExternalQueueItem>{portal(50)} << spaces
                                                            << QList<qint64>{50};
        QTest::newRow("internal audience shows none") << QList<ExternalQueueItem>{portal(50)} << internal
                                                      << QList<qint64>{};
        QTest::newRow("closed state shows none") << QList<ExternalQueueItem>{portal(50)} << closed << QList<qint64>{};
    }
    void waitingThreads() {
        QFETCH(QList<ExternalQueueItem>, queue);
        QFETCH(ContextFilters, filters);
        QFETCH(QList<qint64>, expected);
        // The known conversations are the same in every case, so only the queue and the filters
        // decide the result.
        ContextTabInput in;
        in.contextConversations = {ctxConversation(2, true)};
        in.conversations = {Conversation::fromJson(QJsonObject{{"id", 9}, {"type", "direct"}})};
        in.queue = ExternalQueue(queue, 0);
        in.filters = filters;
        QCOMPARE(ids(composeContextTab(in).waiting), expected);
    }

    // The external view: buckets of the listed rows and the waiting threads, the stage in force and
    // what it keeps.
    void externalView_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QList<qint64>>("listed");
        QTest::addColumn<QList<qint64>>("waiting");
        // Nothing is stored here, and the view opens on Pending because there are pending entries.
        QTest::newRow("pending portals open on Pending") << "" << "pending" << QList<qint64>{3} << QList<qint64>{50};
        QTest::newRow("stored active") << "active" << "active" << QList<qint64>{1, 2} << QList<qint64>{51};
        QTest::newRow("stored all keeps everything") << "all" << "all" << QList<qint64>{1, 2, 3, 4}
                                                     << QList<qint64>{50, 51};
        QTest::newRow("stored resolved") << "resolved" << "resolved" << QList<qint64>{4} << QList<qint64>{};
        // An unknown stored value is treated like an empty one: the stage and the rows equal those
        // of the first case.
        QTest::newRow("a stored value that is no bucket") << "bogus" << "pending" << QList<qint64>{3}
                                                          << QList<qint64>{50};
    }
    void externalView() {
        QFETCH(QString, stored);
        QFETCH(QString, stage);
        QFETCH(QList<qint64>, listed);
        QFETCH(QList<qint64>, waiting);
        // The two blocks differ in site_status: "resolved" puts a row into the resolved bucket,
        // while "open" leaves it active unless the queue names it as pending.
        const QJsonObject external{{"external", QJsonObject{{"kind", "supplier_portal"}, {"site_status", "open"}}}};
        const QJsonObject resolved{{"external", QJsonObject{{"kind", "client_portal"}, {"site_status", "resolved"}}}};
        ContextTabInput in;
        in.contextConversations = {ctxConversation(1, true),                 // no external block: active
                                   ctxConversation(2, true, {}, external),  // portal, not pending: active
                                   ctxConversation(3, true, {}, external),  // portal, pending in the queue
                                   ctxConversation(4, true, {}, resolved)};
        // A joined pending thread names conversation 3 as pending; it does not wait itself.
        in.queue = ExternalQueue({portal(3, {{"pending", true}, {"is_participant", true}}), portal(50, {{"pending", true}}),
                                  portal(51, {{"pending", false}})},
                                 0);
        in.filters.audience = "external";
        in.storedStage = stored;
        const ContextTabView view = composeContextTab(in);
        QVERIFY(view.externalView);
        // Rows and waiting threads are counted together: pending is row 3 and thread 50, active is
        // rows 1 and 2 and thread 51, resolved is row 4, which makes 2 + 3 + 1 = 6 for all. The
        // counts are the same in every case because the stage narrows the lists and not the
        // counts.
        QCOMPARE(view.counts.value("pending"), 2);
        QCOMPARE(view.counts.value("active"), 3);
        QCOMPARE(view.counts.value("resolved"), 1);
        QCOMPARE(view.counts.value("all"), 6);
        QCOMPARE(view.stage, stage);
        QCOMPARE(ids(view.listed), listed);
        QCOMPARE(ids(view.waiting), waiting);
        // The buckets belong to the external audience alone. With "all" the view is an ordinary
        // one, even though a stage is still stored.
        in.filters.audience = "all";
        QVERIFY(!composeContextTab(in).externalView);
    }

    // The status row in its order, and the saved-data warning only above rows.
    void statusRow_data() {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("waiting");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("query");
        QTest::addColumn<ContextStatus>("status");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<bool>("warning");
        QTest::newRow("rows") << true << false << true << true << false << "" << ContextStatus::None << "" << false;
        // With rows on screen an error does not take the status row; it only raises the warning
        // above them.
        QTest::newRow("rows and an error: the warning") << true << false << false << true << true << ""
                                                        << ContextStatus::None << "" << true;
        // While loading with nothing loaded yet, the spinner wins over both the error and the
        // search text, which are set here to prove it.
        QTest::newRow("first load: spinner before any copy") << false << true << true << false << true << "x"
                                                             << ContextStatus::Spinner << "" << false;
        // loaded is already true, so there is a copy to go by. The tab shows its empty text during
        // the reload and not a spinner.
        QTest::newRow("loading a cached copy: no spinner") << false << false << true << true << false << ""
                                                           << ContextStatus::Empty << "No active demands here." << false;
        // The error comes before the waiting threads, so a failed load is not hidden by a section
        // that came from the queue.
        QTest::newRow("error without rows, even with waiting threads") << false << true << false << true << true << ""
                                                                       << ContextStatus::Error << "" << false;
        // The waiting section is content enough: without an error, neither the empty text nor
        // another status is shown.
        QTest::newRow("waiting threads stand in") << false << true << false << true << false << ""
                                                  << ContextStatus::Nothing << "" << false;
        QTest::newRow("search without results") << false << false << false << true << false << "zz"
                                                << ContextStatus::Empty << "No results." << false;
        // Unlike the needle for waiting threads, the query is not trimmed when the empty text is
        // chosen, so three spaces give "No results.".
        QTest::newRow("spaces count as a search here") << false << false << false << true << false << "   "
                                                       << ContextStatus::Empty << "No results." << false;
    }
    void statusRow() {
        QFETCH(bool, rows);
        QFETCH(bool, waiting);
        QFETCH(bool, loading);
        QFETCH(bool, loaded);
        QFETCH(bool, error);
        QFETCH(QString, query);
        QFETCH(ContextStatus, status);
        QFETCH(QString, emptyText);
        QFETCH(bool, warning);
        ContextTabInput in;
        if (rows) in.contextConversations = {ctxConversation(1, true)};
        if (waiting) in.queue = ExternalQueue({portal(50)}, 0);
        in.loading = loading;
        in.loaded = loaded;
        if (error) in.error = QStringLiteral("HTTP 500");
        in.filters.query = query;
        const ContextTabView view = composeContextTab(in);
        QCOMPARE(view.status, status);
        QCOMPARE(view.emptyText, emptyText);
        QCOMPARE(view.savedDataWarning, warning);
        // Each case has either one conversation row or one place for the status, which gives the
        // 1. The waiting section adds one more, so "waiting threads stand in" comes to 2 although
        // its status is Nothing.
        QCOMPARE(view.itemCount(), 1 + (view.waiting.isEmpty() ? 0 : 1));
    }

    // What a row shows.
    void rowModel_data() {
        QTest::addColumn<QJsonObject>("context");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("sector");
        QTest::addColumn<int>("avatars");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("trailing");
        // Both lists come from one loop: five holds P1 to P5 and seven holds P1 to P7.
        QJsonArray five, seven;
        for (int i = 1; i <= 7; ++i) {
            const QJsonObject u{{"id", i}, {"name", QStringLiteral("P%1").arg(i)}};
            if (i <= 5) five.append(u);
            seven.append(u);
        }
        // Overrides the preview that rowModel() fills in, so that the trailing text has to come
        // from elsewhere: the client name if there is one, else nothing.
        const QJsonObject noPreview{{"last_message_preview", ""}};
        // Five avatars are shown out of a count of 8, and 8 - 5 gives "+3".
        QTest::newRow("8 counted, 5 named: +3") << QJsonObject{{"participants", five}, {"participant_count", 8}, {"sector", "zr"}}
                                                << QJsonObject{} << "zr" << 5 << "+3"
                                                << QStringList{"ZR", "Internal"} << "the latest";
        QTest::newRow("5 and 5: no pill") << QJsonObject{{"participants", five}, {"participant_count", 5}, {"sector", "quotes"}}
                                          << QJsonObject{} << "quotes" << 5 << "" << QStringList{"Quotes", "Internal"}
                                          << "the latest";
        // At most five avatars are drawn even when more people are named, so two of the seven go
        // into the pill. No sector is given, which falls back to production.
        QTest::newRow("7 named: five shown, +2") << QJsonObject{{"participants", seven}, {"participant_count", 7}}
                                                 << QJsonObject{} << "production" << 5 << "+2"
                                                 << QStringList{"Production", "Internal"} << "the latest";
        QTest::newRow("unknown sector is production") << QJsonObject{{"sector", "marketing"}, {"client_name", "Acme"}}
                                                      << noPreview << "production" << 0 << ""
                                                      << QStringList{"Production", "Internal"} << "Acme";
        QTest::newRow("external audience") << QJsonObject{{"audience", "external"}, {"sector", "zr"}} << noPreview << "zr"
                                           << 0 << "" << QStringList{"ZR", "External"} << "";
        // With an external block, the portal's kind gives the last tag its text in place of the
        // plain "External".
        QTest::newRow("portal kind label") << QJsonObject{{"audience", "external"}}
                                           << QJsonObject{{"external", QJsonObject{{"kind", "client_portal"}}}}
                                           << "production" << 0 << "" << QStringList{"Production", "Client portal"}
                                           << "the latest";
        // 2 counted less 5 shown is below zero. The pill is left out then, and the five named
        // people are still drawn.
        QTest::newRow("count below the names: no pill") << QJsonObject{{"participants", five}, {"participant_count", 2}}
                                                        << QJsonObject{} << "production" << 5 << ""
                                                        << QStringList{"Production", "Internal"} << "the latest";
    }
    void rowModel() {
        QFETCH(QJsonObject, context);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, sector);
        QFETCH(int, avatars);
        QFETCH(QString, more);
        QFETCH(QStringList, tags);
        QFETCH(QString, trailing);
        // Defaults for every case. The values in extra are inserted over them, so a case can blank
        // the preview while the unread count stays 3.
        QJsonObject withPreview{{"last_message_preview", "the latest"}, {"unread_count", 3}};
        for (auto it = extra.begin(); it != extra.end(); ++it) withPreview.insert(it.key(), it.value());
        // Given in small letters on purpose: the row must show it in capitals, as "OS-12".
        context.insert("code", "os-12");
        const ContextRowModel m = contextRowModel(ctxConversation(5, true, context, withPreview), false);
        QCOMPARE(m.sector, sector);
        QCOMPARE(m.avatars.size(), avatars);
        QCOMPARE(m.moreText(), more);
        // Each avatar takes 21 and the pill another 24: five avatars with "+3" make 105 + 24 =
        // 129, five without a pill 105, and no participants 0.
        QCOMPARE(m.leadWidth(), 21.0 * avatars + (more.isEmpty() ? 0 : 24));
        QStringList shown;
        for (const TagSpec& t : m.tags) shown << t.text;
        QCOMPARE(shown, tags);
        QCOMPARE(m.trailing, trailing);
        QCOMPARE(m.code, QString("OS-12"));
        QCOMPARE(m.title, QString("Demand 5"));
        QCOMPARE(m.unread, 3);
        // The audience tag is rose for an external audience, green otherwise.
        const bool external = context.value("audience").toString() == "external";
        // The order of the tags matters here: the sector comes first and the audience last. The
        // colour follows the audience field and not the tag's text, so "Client portal" is rose
        // too.
        QCOMPARE(m.tags.last().fg, external ? QColor(0xBE, 0x12, 0x3C) : QColor(0x04, 0x78, 0x57));
        // Compares with the colour of the expected sector and not of the raw one, so a "marketing"
        // row must be drawn in production's amber.
        QCOMPARE(m.tags.first().fg, contextSectorColor(sector));
    }

    // Each sector has a text colour and a pale background that belong together, so both are
    // checked in one row.
    void sectorColours_data() {
        QTest::addColumn<QString>("sector");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        QTest::newRow("zr violet") << "zr" << QColor(0x7C, 0x3A, 0xED) << QColor(0xF5, 0xF3, 0xFF);
        QTest::newRow("quotes sky") << "quotes" << QColor(0x02, 0x84, 0xC7) << QColor(0xF0, 0xF9, 0xFF);
        QTest::newRow("production amber") << "production" << QColor(0xD9, 0x77, 0x06) << QColor(0xFF, 0xFB, 0xEB);
        // An empty sector gets production's pair, the same fallback that contextRowModel() shows
        // for a sector it does not know.
        QTest::newRow("none is production") << "" << QColor(0xD9, 0x77, 0x06) << QColor(0xFF, 0xFB, 0xEB);
    }
    void sectorColours() {
        QFETCH(QString, sector);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        QCOMPARE(contextSectorColor(sector), fg);
        QCOMPARE(contextSectorBackground(sector), bg);
    }
};

QUILTA_TEST(ContextRulesTest)
#include "test_context_rules.moc"
