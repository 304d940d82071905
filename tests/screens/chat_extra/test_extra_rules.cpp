// The rules behind the pages, as tables: who the group editor lists and in which order, its pills,
// count and save checks and error texts; the picker's sections, matches and subtitles; the
// information page's title, second line, member order and About lines; the shared tabs' rows.
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "screens/chat_extra/extra_rules.h"
#include "screens/chat_extra/info_rules.h"
#include "screens/chat_extra/shared_tabs.h"
#include "support/fake_chat_groups.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Keeps the order of the input, so comparing the result checks the sorting as well as the
// selection.
QList<qint64> idsOf(const QList<QJsonObject>& people) {
    QList<qint64> ids;
    for (const QJsonObject& p : people) ids << personIdOf(p);
    return ids;
}

// The same as idsOf for parsed users, whose id is read from the model and not from the JSON map.
QList<qint64> userIds(const QList<ChatUser>& users) {
    QList<qint64> ids;
    for (const ChatUser& u : users) ids << u.id();
    return ids;
}

ChatUser person(const QJsonObject& o) { return ChatUser::fromJson(o); }

// The error texts are worked out from an exception_ptr, so the failure is wrapped without being
// thrown. The code is given twice, as the exception's message and under "error" in the body, as a
// server answer would carry it.
std::exception_ptr apiFailure(int status, const QString& code) {
    return std::make_exception_ptr(ApiException(status, code, QJsonObject{{"error", code}}));
}

// Joins key and value, so one list comparison covers which lines exist, their order and their
// text. Links and flags are not part of it and are checked separately.
QStringList lineKeys(const QList<InfoLineSpec>& lines) {
    QStringList keys;
    for (const InfoLineSpec& l : lines) keys << l.key + "=" + l.value;
    return keys;
}

}  // namespace

class ExtraRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Labels and messages are chosen by the shared language setting, and the tables below hold
    // English texts. Setting it before each row, and resetting it afterwards, keeps these tests
    // independent of the order they run in.
    void init() { AppLang::code().set(QStringLiteral("en")); }
    void cleanup() { AppLang::resetForTest(); }

    // Members win over addable contacts; bad, zero and negative ids never listed; admins are the
    // union of the list and the flags.
    void groupFacts() {
        const GroupFacts facts = readGroupFacts(FakeChatGroups::sampleGroup());
        // Ids 7 to 11 are the members and 12 is a contact who could be added. Members come first,
        // and each id appears once.
        QCOMPARE(idsOf(facts.candidates), (QList<qint64>{7, 8, 9, 10, 11, 12}));
        // The second candidate is id 8, and the name is the one from the member's record.
        QCOMPARE(facts.candidates[1].value("name").toString(), QString("Bruno Admin"));
        // Id 12 is missing here although it is a candidate: it is listed in the editor but starts
        // unticked.
        QCOMPARE(facts.memberIds, (QList<qint64>{7, 8, 9, 10, 11}));
        // Compared as a set, because only belonging to the admins matters, not the order in which
        // the two sources named them.
        QCOMPARE(facts.adminIds, (QSet<qint64>{8, 9}));
        QCOMPARE(facts.creatorId, qint64(7));
        QVERIFY(facts.canManage);
        // The "-" makes a missing value differ from an empty one, so the failure message tells
        // which of the two came back.
        QCOMPARE(facts.photoRef.value_or("-"), QString("ref-old"));
        QCOMPARE(facts.name.value_or("-"), QString("Design Team"));

        // A "members" value that is not a list must give no candidates, not an error.
        const GroupFacts bare = readGroupFacts(QJsonObject{{"members", "not a list"}});
        QVERIFY(!bare.canManage);  // "can_manage" missing: read-only
        // Missing texts stay absent instead of becoming empty strings, so a caller can tell "not
        // sent" from "sent empty".
        QVERIFY(!bare.name && !bare.photoUrl && !bare.photoRef);
        QVERIFY(bare.candidates.isEmpty());
    }

    void filter_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // Code-unit order: upper-case names first, "carla flag" last; me (7) never listed.
        QTest::newRow("all") << "" << QList<qint64>{11, 8, 10, 12, 9};
        // Person 11 is shown as "Ana Plain", which does not contain "dud", so the match comes from
        // the romaji form of the name.
        QTest::newRow("romaji") << "dud" << QList<qint64>{11};
        // Spaces around the query and its capitals make no difference: this finds the same person
        // as the row before.
        QTest::newRow("trimmed") << "  DUD  " << QList<qint64>{11};
        // Person 12 is a contact and not a member, which shows that the search covers both.
        QTest::newRow("search term") << "finance" << QList<qint64>{12};
        QTest::newRow("role label") << "designer" << QList<qint64>{8};
        // The "@" keeps the query from matching the name "carla flag", so an empty result proves
        // that the address is left out of the search.
        QTest::newRow("email is not searched") << "carla@" << QList<qint64>{};
        QTest::newRow("none") << "zzz" << QList<qint64>{};
    }
    void filter() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        const GroupFacts facts = readGroupFacts(FakeChatGroups::sampleGroup());
        // Six candidates go in with 7 as the signed-in user; an empty query therefore gives the
        // other five.
        QCOMPARE(idsOf(filterGroupCandidates(facts.candidates, 7, query)), ids);
    }

    void pills_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("pill");
        // Id 7 is the creator and is also in the admin set passed below, so this row proves that
        // "Owner" wins over "Admin".
        QTest::newRow("creator") << QJsonObject{{"id", 7}} << true << "Owner";
        // Id 8 is an admin and a guest at once, and the admin pill wins. Together with the row
        // before, the order is owner, admin, guest.
        QTest::newRow("creator also admin") << QJsonObject{{"id", 8}, {"is_guest", true}} << true << "Admin";
        QTest::newRow("guest") << QJsonObject{{"id", 10}, {"is_guest", true}} << true << "GUEST";
        QTest::newRow("plain") << QJsonObject{{"id", 11}} << true << "";
        // The same id 7 has no pill when a group is being created: owner and admin mean something
        // only for a group that exists.
        QTest::newRow("create mode: no owner") << QJsonObject{{"id", 7}} << false << "";
        // Id 8 again, now in create mode: the admin rank is ignored, and the guest pill that it
        // hid in edit mode appears.
        QTest::newRow("create mode: guest") << QJsonObject{{"id", 8}, {"is_guest", true}} << false << "GUEST";
    }
    void pills() {
        QFETCH(QJsonObject, row);
        QFETCH(bool, edit);
        QFETCH(QString, pill);
        // The creator is 7 and the admins are 8 and 7 for every row; only the person and the mode
        // change.
        const std::optional<PillSpec> got = groupRowPill(row, edit, 7, {8, 7});
        // No pill at all is compared as an empty text, so the table needs no extra column for it.
        QCOMPARE(got ? got->shownText() : QString(), pill);
    }

    void count_data() {
        QTest::addColumn<QList<qint64>>("selection");
        QTest::addColumn<int>("count");
        // The signed-in user always counts, ticked or not: nobody ticked gives 0 + 1 = 1.
        QTest::newRow("nobody ticked, me not held") << QList<qint64>{} << 1;
        QTest::newRow("only me") << QList<qint64>{7} << 1;
        // Here 7 is already in the selection and must not be added again: three ids give 3.
        QTest::newRow("me and two") << QList<qint64>{7, 3, 4} << 3;
        // Without 7 the user is added: 2 + 1 = 3, the same size as the row above.
        QTest::newRow("two without me") << QList<qint64>{3, 4} << 3;
    }
    void count() {
        QFETCH(QList<qint64>, selection);
        QFETCH(int, count);
        QCOMPARE(groupMemberCount(selection, 7), count);
    }

    void saveProblems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<qint64>>("selection");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("problem");
        // A name of spaces only counts as blank, so the check works on the trimmed text.
        QTest::newRow("blank name") << "   " << QList<qint64>{7, 3} << false << "Enter a group name.";
        QTest::newRow("blank name, edit") << "" << QList<qint64>{7, 3} << true << "Enter a group name.";
        // The selection holds only the user, who does not count as a member to invite. The rule
        // applies when creating.
        QTest::newRow("nobody besides me") << "Team" << QList<qint64>{7} << false
                                           << "Select at least one member besides yourself.";
        // The same selection passes in edit mode, where everyone else may be taken out of an
        // existing group.
        QTest::newRow("edit may drop all") << "Team" << QList<qint64>{7} << true << "";
        QTest::newRow("fine") << "Team" << QList<qint64>{7, 3} << false << "";
    }
    void saveProblems() {
        QFETCH(QString, name);
        QFETCH(QList<qint64>, selection);
        QFETCH(bool, edit);
        QFETCH(QString, problem);
        // No problem is an empty optional, shown in the table as an empty text.
        QCOMPARE(groupSaveProblem(name, selection, 7, edit).value_or(QString()), problem);
    }

    void errorTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("action");
        const QString generic = "Could not save the group.";
        const QString denied = "You do not have permission to view this.";
        const QString offline = "No connection to the server.";
        // The server's code for a missing name has its own text only when saving. A photo upload
        // or another group action has no name field to point at, so both stay general.
        QTest::newRow("name required") << 422 << "group_name_required" << "Enter a group name." << generic << generic;
        // A refusal by permission is named for saving and for actions, but a photo failure keeps
        // the general text.
        QTest::newRow("403") << 403 << "forbidden" << denied << generic << denied;
        // Status 0 is a request that got no answer, and it is the one case in the table where all
        // three functions agree on a text other than the general one.
        QTest::newRow("offline") << 0 << "" << offline << offline << offline;
        // A reply with status 200 can still be a failure when its "ok" is false, and its code must
        // not reach the user.
        QTest::newRow("ok false") << 200 << "nope" << generic << generic << generic;
        QTest::newRow("500") << 500 << "boom" << generic << generic << generic;
    }
    void errorTexts() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, save);
        QFETCH(QString, photo);
        QFETCH(QString, action);
        QCOMPARE(groupSaveErrorText(apiFailure(status, code)), save);
        QCOMPARE(groupPhotoErrorText(apiFailure(status, code)), photo);
        QCOMPARE(groupActionErrorText(apiFailure(status, code)), action);
        // Any other kind of exception must be accepted too and end in the general text, without
        // escaping from the function.
        QCOMPARE(groupSaveErrorText(std::make_exception_ptr(std::runtime_error("x"))), QString("Could not save the group."));
    }

    // The signed-in user and ids below 1 never listed; bots only under the agents, once.
    void pickerSectionsTable() {
        // The list mixes people to keep with people to drop: 7 is the signed-in user, 0 is no
        // usable id, and 9 and 10 are bots that must move to the other section. Only 3 and 2
        // remain as contacts.
        const QList<ChatUser> contacts{
            person({{"id", 7}, {"name", "Me"}}),
            person({{"id", 0}, {"name", "Nobody"}}),
            person({{"id", 3}, {"name", "bruno"}, {"department_name", "Sales"}}),
            person({{"id", 2}, {"name", "Zed"}, {"role_labels", QJsonObject{{"en", "Buyer"}}}, {"presence", "busy"}}),
            person({{"id", 9}, {"name", "Directory Bot"}, {"is_bot", true}}),
            person({{"id", 10}, {"name", "Agent Twice"}, {"is_bot", true}}),
        };
        // Agent 10 is in both lists and must come out once.
        const QList<ChatUser> agents{person({{"id", 10}, {"name", "Agent Twice"}, {"is_bot", true}}),
                                     person({{"id", 11}, {"name", "Quote Drafter"}, {"is_bot", true},
                                             {"agent_specialty", "Quotes"}})};
        PickerSections all = pickerSections(contacts, agents, 7, "", "en");
        // "Zed" stands before "bruno", because capitals sort ahead of small letters when code
        // units are compared.
        QCOMPARE(userIds(all.contacts), (QList<qint64>{2, 3}));
        // Bots from the contacts and the agents are merged first and then sorted by name: "Agent
        // Twice", "Directory Bot", "Quote Drafter". That is why 9 stands between 10 and 11.
        QCOMPARE(userIds(all.agents), (QList<qint64>{10, 9, 11}));

        // Found by department, after trimming and without regard to case; the name "bruno" has
        // nothing in common with the query.
        QCOMPARE(userIds(pickerSections(contacts, agents, 7, " SALES ", "en").contacts), QList<qint64>{3});
        QCOMPARE(userIds(pickerSections(contacts, agents, 7, "buyer", "en").contacts), QList<qint64>{2});
        // The name "Quote Drafter" does not contain "quotes" with its final s, so only the
        // specialty can have matched.
        QCOMPARE(userIds(pickerSections(contacts, agents, 7, "quotes", "en").agents), QList<qint64>{11});
        // The presence is not part of what a search matches.
        all = pickerSections(contacts, agents, 7, "busy", "en");
        // Person 2 has the presence "busy", so a search that looked at it would list them here.
        QVERIFY(all.contacts.isEmpty() && all.agents.isEmpty());
    }

    void pickerSubtitles_data() {
        QTest::addColumn<QJsonObject>("user");
        QTest::addColumn<QString>("subtitle");
        // The first subtitle that has something to show is used; the rows go from the richest to
        // the last resort.
        QTest::newRow("role and department")
            << QJsonObject{{"id", 1}, {"role_labels", QJsonObject{{"en", "Buyer"}}}, {"department_name", "Sales"}} << "Buyer · Sales";
        // For a bot the specialty is used even though a role label is there as well.
        QTest::newRow("bot specialty")
            << QJsonObject{{"id", 1}, {"is_bot", true}, {"agent_specialty", "Quotes"}, {"role_labels", QJsonObject{{"en", "X"}}}}
            << "Quotes";
        // Presence goes before the email, and it is shown as a label: "away" becomes "Away".
        QTest::newRow("presence") << QJsonObject{{"id", 1}, {"presence", "away"}, {"email", "a@x.test"}} << "Away";
        // The email is what remains when there is no role, department or presence.
        QTest::newRow("email") << QJsonObject{{"id", 1}, {"email", "a@x.test"}} << "a@x.test";
    }
    void pickerSubtitles() {
        QFETCH(QJsonObject, user);
        QFETCH(QString, subtitle);
        QCOMPARE(pickerSubtitle(person(user), "en"), subtitle);
    }

    void infoHeader_data() {
        QTest::addColumn<QJsonObject>("conv");
        QTest::addColumn<QJsonObject>("group");
        QTest::addColumn<QJsonObject>("person");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("second");
        // Three entries but two maps: the text "x" must not be counted, so the group's second line
        // says 2 members.
        const QJsonObject members{{"members", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", 2}}, "x"}}};
        QTest::newRow("group") << QJsonObject{{"id", 5}, {"type", "group"}, {"name", "G"}} << members << QJsonObject{}
                               << "Group info" << "2 members";
        // The answer is there but has no member list, so the line falls back to "Group" instead of
        // claiming 0 members.
        QTest::newRow("group without members") << QJsonObject{{"id", 5}, {"type", "group"}, {"name", "G"}}
                                               << QJsonObject{{"ok", true}} << QJsonObject{} << "Group info" << "Group";
        QTest::newRow("site") << QJsonObject{{"id", 5}, {"type", "direct"}, {"source", "site"}} << QJsonObject{}
                              << QJsonObject{} << "Contact info" << "Website chat";
        // The code and the client's name are joined with the same separator that role and
        // department use below.
        QTest::newRow("context")
            << QJsonObject{{"id", 5}, {"type", "direct"}, {"source", "context"},
                           {"context", QJsonObject{{"id", 1}, {"code", "D-12"}, {"client_name", "Acme"}}}}
            << QJsonObject{} << QJsonObject{} << "Contact info" << "D-12 · Acme";
        // The participant inside the conversation has only a name, so "Buyer · Sales" must come
        // from the separate person record.
        QTest::newRow("person")
            << QJsonObject{{"id", 5}, {"type", "direct"}, {"other_user", QJsonObject{{"id", 3}, {"name", "Ana"}}}}
            << QJsonObject{} << QJsonObject{{"role_labels", QJsonObject{{"en", "Buyer"}}}, {"department_name", "Sales"}}
            << "Contact info" << "Buyer · Sales";
    }
    void infoHeader() {
        QFETCH(QJsonObject, conv);
        QFETCH(QJsonObject, group);
        QFETCH(QJsonObject, person);
        QFETCH(QString, title);
        QFETCH(QString, second);
        const Conversation c = Conversation::fromJson(conv);
        QCOMPARE(infoTitle(c), title);
        // An empty map in the table means that no group answer has arrived, and it is passed as an
        // absent value. This is why the row without members uses a map with "ok" in it: an empty
        // one would test the other case.
        QCOMPARE(infoSecondLine(c, group.isEmpty() ? std::nullopt : std::optional<QJsonObject>(group), person), second);
        // The title must also work with no conversation at all, as for an id the engine does not
        // know.
        QCOMPARE(infoTitle(std::nullopt), QString("Contact info"));
    }

    void memberOrder() {
        const QList<QJsonObject> members{
            QJsonObject{{"id", 1}, {"name", "zoe"}},          QJsonObject{{"id", 2}, {"name", "Yuri"}, {"is_owner", true}},
            QJsonObject{{"id", 3}, {"name", "Adam"}, {"is_admin", true}}, QJsonObject{{"id", 4}, {"name", "Bea"}},
            QJsonObject{{"id", 5}, {"name", "Ann"}, {"is_owner", true}},  QJsonObject{{"id", 6}, {"name", "Carl"}, {"is_guest", true}}};
        // The owners come first by name, Ann (5) then Yuri (2), followed by the admin Adam (3).
        // The rest are Bea (4), Carl (6) and zoe (1): being a guest does not move Carl, and the
        // small letter puts zoe last.
        QCOMPARE(idsOf(sortedGroupMembers(members)), (QList<qint64>{5, 2, 3, 4, 6, 1}));
    }

    void aboutLinesTable_data() {
        QTest::addColumn<QJsonObject>("conv");
        QTest::addColumn<QStringList>("lines");
        // The client's name is empty, so it has no line. The participant's email is not listed
        // either: a conversation about a context shows that context's facts.
        QTest::newRow("context")
            << QJsonObject{{"id", 5}, {"type", "direct"}, {"source", "context"},
                           {"context", QJsonObject{{"id", 1}, {"title", "Pumps"}, {"code", "D-1"}, {"client_name", ""},
                                                   {"entity_url", "//app/demand/1"}}},
                           {"other_user", QJsonObject{{"id", 3}, {"name", "Ana"}, {"email", "ana@x.test"}}}}
            << QStringList{"subject=Pumps", "code=D-1", "dorvex=Open in DORVEX"};
        // An email of spaces only is treated as missing, while the name and phone beside it keep
        // their lines. The assignee comes from the conversation and not from the visitor.
        QTest::newRow("site")
            << QJsonObject{{"id", 5}, {"type", "direct"}, {"source", "site"},
                           {"visitor", QJsonObject{{"name", "Maria"}, {"email", "   "}, {"phone", "+55 11"}}},
                           {"assigned_user_name", "Bruno"}}
            << QStringList{"visitor_name=Maria", "visitor_phone=+55 11", "assignee=Bruno"};
        QTest::newRow("person")
            << QJsonObject{{"id", 5}, {"type", "direct"},
                           {"other_user", QJsonObject{{"id", 3}, {"name", "Ana"}, {"email", "ana@x.test"}}}}
            << QStringList{"email=ana@x.test"};
    }
    void aboutLinesTable() {
        QFETCH(QJsonObject, conv);
        QFETCH(QStringList, lines);
        const Conversation c = Conversation::fromJson(conv);
        // With no profile fetched, the record falls back to the participant inside the
        // conversation. The email in the "person" row comes from there.
        const QJsonObject person = infoPersonRecord(c, std::nullopt);
        const QList<InfoLineSpec> built = aboutLines(c, person, "https://biz.example.test/");
        QCOMPARE(lineKeys(built), lines);
        // Only the visitor's own details are selectable text.
        for (const InfoLineSpec& line : built) QCOMPARE(line.selectable, line.key.startsWith("visitor_"));
    }

    void portalLines() {
        // Company and visitor name are both present but blank, which must count as missing. The
        // partner line then uses the general text "Client portal" and is not left empty.
        const Conversation c = Conversation::fromJson(QJsonObject{
            {"id", 5}, {"type", "direct"},
            {"external", QJsonObject{{"kind", "client_portal"}, {"company", " "}, {"visitor_name", ""},
                                     {"portal_url", "https://portal.example.test/t/1"}}}});
        QVERIFY(c.isPortal());
        const QList<InfoLineSpec> lines = aboutLines(c, {}, "https://biz.example.test/");
        // The size is checked before the list is indexed. A failed check ends the test function,
        // so a list that is too short gives a clear failure and no read past its end.
        QVERIFY(lines.size() >= 1);
        QCOMPARE(lines[0].key, QString("partner"));
        QCOMPARE(lines[0].value, QString("Client portal"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1].link, QString("https://portal.example.test/t/1"));
        // Only the portal link has the amber look; the partner line is plain text.
        QVERIFY(lines[1].amberLink);
        QVERIFY(!lines[0].amberLink);
    }

    void entityAddress_data() {
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("address");
        // An address that is already complete is kept as it is, and the base is not used.
        QTest::newRow("absolute") << "https://x.test/a" << "https://x.test/a";
        // The base ends in a slash, so every leading slash of the path is removed before joining:
        // three slashes or none give the same address, with exactly one between host and path.
        QTest::newRow("slashes") << "///demand/7" << "https://biz.example.test/demand/7";
        QTest::newRow("plain path") << "demand/7" << "https://biz.example.test/demand/7";
    }
    void entityAddress() {
        QFETCH(QString, entity);
        QFETCH(QString, address);
        QCOMPARE(businessEntityAddress(entity, "https://biz.example.test/"), address);
    }

    void sharedRows_data() {
        QTest::addColumn<QJsonObject>("item");
        QTest::addColumn<bool>("visual");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        // The kind is matched without regard to case and with text after it, so "VIDEO/mp4" is
        // visual. With no name sent, the row shows "...".
        QTest::newRow("upper-case video") << QJsonObject{{"attachment_kind", "VIDEO/mp4"}} << true << "..." << "";
        // An item that does not say what it is goes to the files, where its name and size can
        // still be shown.
        QTest::newRow("empty kind is a file") << QJsonObject{{"attachment_kind", ""}, {"attachment_name", "a.pdf"},
                                                             {"attachment_size_bytes", 2048}}
                                              << false << "a.pdf" << "2.0 KB";
        // A size of 0 and a date that cannot be read are both left out, so the detail is empty and
        // shows neither "0 B" nor a broken date.
        QTest::newRow("zero bytes, bad date") << QJsonObject{{"attachment_kind", "file"}, {"attachment_size_bytes", 0},
                                                             {"created_at", "not a date"}}
                                              << false << "..." << "";
    }
    void sharedRows() {
        QFETCH(QJsonObject, item);
        QFETCH(bool, visual);
        QFETCH(QString, name);
        QFETCH(QString, detail);
        QCOMPARE(isVisualItem(item), visual);
        QCOMPARE(sharedFileName(item), name);
        const QString got = sharedFileDetail(item);
        // An empty detail must match exactly. For a filled one only the first character is
        // compared, so "2.0 KB" asks that the text start with 2.
        if (detail.isEmpty()) QCOMPARE(got, detail);
        else QVERIFY2(got.startsWith(detail.left(1)), qPrintable(got));
    }

    void linkTitles_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("title");
        QTest::newRow("www") << "https://www.example.test/a?b=1" << "example.test";
        QTest::newRow("plain host") << "http://docs.example.test" << "docs.example.test";
        // Text without a host is shown as it stands, so a row always has something to read.
        QTest::newRow("no host") << "justaword" << "justaword";
    }
    void linkTitles() {
        QFETCH(QString, url);
        QFETCH(QString, title);
        QCOMPARE(sharedLinkTitle(url), title);
    }

    void packMediaDropped() {
        const QJsonObject answer{{"items", QJsonArray{
                                               QJsonObject{{"attachment_kind", "image"}, {"attachment_url", "/u/a.png"}},
                                               QJsonObject{{"attachment_kind", "image"}, {"media_type", "sticker"},
                                                           {"attachment_url", "/stickers/s.webp"}},
                                               QJsonObject{{"attachment_kind", "image"}, {"media_type", "gif"},
                                                           {"attachment_url", "https://media.giphy.com/x.gif"}},
                                               "not a map"}}};
        // Of four entries only the plain image is left. The sticker and the gif are also of kind
        // "image", so it is their media type that excludes them, and the text entry is no item at
        // all.
        QCOMPARE(sharedMediaItems(answer).size(), qsizetype(1));
        // A value that is not a list gives no items and no failure.
        QVERIFY(sharedMediaItems(QJsonObject{{"items", "x"}}).isEmpty());
        // With true the download address is preferred; the next line shows the fall back to the
        // ordinary one when there is none. With false the ordinary address is used even when a
        // download address exists.
        QCOMPARE(sharedItemAddress(QJsonObject{{"attachment_url", "a"}, {"attachment_download_url", "d"}}, true), QString("d"));
        QCOMPARE(sharedItemAddress(QJsonObject{{"attachment_url", "a"}}, true), QString("a"));
        QCOMPARE(sharedItemAddress(QJsonObject{{"attachment_url", "a"}, {"attachment_download_url", "d"}}, false), QString("a"));
    }
};

QUILTA_TEST(ExtraRulesTest)
#include "test_extra_rules.moc"
