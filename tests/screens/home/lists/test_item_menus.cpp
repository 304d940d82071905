// Conversation and person menus (entries and dispatch) and the header's pure rules.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "screens/home/lists/lists_fixtures.h"
#include "screens/home/lists/recording_actions.h"
#include "l10n/list_strings.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_item_menus.h"
#include "core/net/server_reach.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Order and duplicates survive, so comparing the result with a literal list fixes both which
// entries a menu has and the sequence they come in.
QStringList entryIds(const QList<SheetAction>& actions) {
    QStringList ids;
    for (const SheetAction& a : actions) ids << a.id;
    return ids;
}

// Goes through the JSON parser, so the rows that use it cover the reading of "external" as well as
// the menu rule. Only the assignee and the participation vary. An assignee of 0 stands for nobody
// being responsible.
Conversation handoff(qint64 assignee, bool participant = true) {
    return Conversation::fromJson(QJsonObject{{"id", 30},
                                              {"source", "context"},
                                              {"is_participant", participant},
                                              {"external", QJsonObject{{"kind", "client_portal"},
                                                                       {"has_group", true},
                                                                       {"assigned_user_id", assignee}}}});
}

}  // namespace

// QTest keeps table cells as QVariant, so a type used in addColumn and QFETCH must be a declared
// metatype. The macro specialises a template and therefore has to stand at global scope with the
// full type name, ahead of the first use below.
Q_DECLARE_METATYPE(quilta::Conversation)
Q_DECLARE_METATYPE(quilta::ConversationMenuFacts)

class ConversationMenuTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. The language is process-wide and
    // labelsFollowState leaves it at "ja", so English labels further down depend on this reset.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void entries_data() {
        QTest::addColumn<Conversation>("conversation");
        QTest::addColumn<ConversationMenuFacts>("facts");
        QTest::addColumn<QStringList>("ids");
        // The values are positional. As the rows show, the first is the pinned state, the second
        // the muted state, the third permits "delete", and the last is the id of the user who
        // opens the menu. Swapping two of the booleans would still compile.
        const ConversationMenuFacts plain{false, false, false, 7};
        const ConversationMenuFacts deletable{false, false, true, 7};
        QTest::newRow("direct chat") << directChat(2, "Alice", "t") << plain
                                     << QStringList{"open", "pin", "mute", "archive_for_me"};
        // Muting changes the entry id from "mute" to "unmute", while a pinned conversation keeps
        // the id "pin" and changes only its label. "delete" is appended last.
        QTest::newRow("muted, deletable") << directChat(2, "Alice", "t") << ConversationMenuFacts{true, true, true, 7}
                                          << QStringList{"open", "pin", "unmute", "archive_for_me", "delete"};
        // The facts permit deletion, yet the memo offers neither delete nor pin, mute or archive:
        // the kind of conversation outranks the facts.
        QTest::newRow("self memo: open only") << selfMemo(1, "t") << deletable << QStringList{"open"};
        // A filled entity_url adds "open_link". Source is "context" here, but type "self" still
        // decides, so the pin and mute entries of an ordinary context conversation stay away.
        QTest::newRow("self memo with a linked page")
            << Conversation::fromJson(QJsonObject{{"id", 1},
                                                  {"type", "self"},
                                                  {"source", "context"},
                                                  {"context", QJsonObject{{"code", "D-1"}, {"entity_url", "https://d.test/1"}}}})
            << deletable << QStringList{"open", "open_link"};
        // Someone who does not take part may open and pin, nothing more. The deletable facts are
        // used on purpose: the permission alone must not bring "delete" back.
        QTest::newRow("not a participant") << directChat(2, "Alice", "t", QJsonObject{{"is_participant", false}})
                                           << deletable << QStringList{"open", "pin"};
        // "site_assign" needs a conversation without an assignee. The next row has user 9 as
        // assignee and loses that entry while keeping the other site entries.
        QTest::newRow("site, open, unassigned")
            << siteChat(11, "W", "t", "open") << plain
            << QStringList{"open", "pin", "mute", "site_assign", "site_resolve", "site_archive"};
        // An empty status counts as not resolved, so "site_resolve" is still offered.
        QTest::newRow("site assigned, status empty") << siteChat(12, "W", "t", "", 9) << plain
                                                     << QStringList{"open", "pin", "mute", "site_resolve", "site_archive"};
        // Resolving removes "site_resolve" but leaves "site_archive". With deletable facts
        // "delete" follows the site entries, so it is last here too.
        QTest::newRow("site resolved") << siteChat(13, "W", "t", "resolved", 9) << deletable
                                       << QStringList{"open", "pin", "mute", "site_archive", "delete"};
        // The assignee 9 differs from the user 7 in the facts, which is what makes "leave"
        // available.
        QTest::newRow("hand-off held by somebody else") << handoff(9) << plain
                                                        << QStringList{"open", "pin", "mute", "archive_for_me", "leave"};
        // Assignee and user are both 7: the one who is responsible gets no "leave".
        QTest::newRow("hand-off held by me") << handoff(7) << plain
                                             << QStringList{"open", "pin", "mute", "archive_for_me"};
        // With nobody responsible, everybody in the hand-off group may leave it.
        QTest::newRow("hand-off without assignee") << handoff(0) << plain
                                                   << QStringList{"open", "pin", "mute", "archive_for_me", "leave"};
        // Participation is decided before the hand-off rule. Assignee 9 against user 7 would
        // otherwise give "leave", as in the row for somebody else.
        QTest::newRow("hand-off, not taking part") << handoff(9, false) << plain << QStringList{"open", "pin"};
        // A null JSON value must still parse into a usable conversation. It is treated like a
        // direct chat with a participant, so missing fields must not read as "not taking part".
        QTest::newRow("empty record") << Conversation::fromJson(QJsonValue()) << plain
                                      << QStringList{"open", "pin", "mute", "archive_for_me"};
    }
    void entries() {
        QFETCH(Conversation, conversation);
        QFETCH(ConversationMenuFacts, facts);
        QFETCH(QStringList, ids);
        const QList<SheetAction> actions = conversationMenuActions(conversation, facts);
        QCOMPARE(entryIds(actions), ids);
        for (const SheetAction& a : actions) {
            // Compares in both directions: a "delete" without the danger mark fails, and so does a
            // mark on any other entry, "leave" and the archive entries included.
            QCOMPARE(a.danger, a.id == QLatin1String("delete"));
            QVERIFY(!a.label.isEmpty());
        }
    }

    // Looks entries up by position, so a change in the order of the menu breaks this test as well
    // as the table above. Index 1 is "pin" in each list used here.
    void labelsFollowState() {
        const Conversation c = directChat(2, "Alice", "t");
        QCOMPARE(conversationMenuActions(c, {false, false, false, 7})[1].label, QStringLiteral("Pin conversation"));
        QCOMPARE(conversationMenuActions(c, {true, false, false, 7})[1].label, QStringLiteral("Unpin conversation"));
        AppLang::code().set(QStringLiteral("pt"));
        // Labels are taken when the list is built, so the language has to be set before the call.
        // The third fact is true to make "delete" the last entry.
        const QList<SheetAction> pt = conversationMenuActions(c, {false, false, true, 7});
        QCOMPARE(pt.last().label, QStringLiteral("Excluir conversa"));
        AppLang::code().set(QStringLiteral("ja"));
        // Index 4 is "leave", after open, pin, mute and archive_for_me. Default facts are enough,
        // because their user is not the assignee 9.
        QCOMPARE(conversationMenuActions(handoff(9), {})[4].label, QStringLiteral("対応から抜ける"));
    }

    void subtitle() {
        // A direct chat shows its last message, here the preview text that the fixture fills in.
        QCOMPARE(conversationMenuSubtitle(directChat(2, "Alice", "t")), QStringLiteral("hello from Alice"));
        const Conversation ctx = Conversation::fromJson(
            QJsonObject{{"id", 5}, {"source", "context"}, {"last_message_preview", "x"}, {"context", QJsonObject{{"code", "Q-42"}}}});
        // The context's code wins over the preview: "x" is present in the record and must not
        // appear.
        QCOMPARE(conversationMenuSubtitle(ctx), QStringLiteral("Q-42"));
    }

    // Each expected string is what RecordingActions writes for one call: a verb, the conversation
    // id 11 and, for some verbs, an argument.
    void dispatch_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("open") << "open" << QStringList{"open:11"};
        QTest::newRow("pin") << "pin" << QStringList{"pin:11"};
        // Mute and unmute end in the same action and differ only in the last value, 1 or 0.
        QTest::newRow("mute") << "mute" << QStringList{"mute:11:1"};
        QTest::newRow("unmute") << "unmute" << QStringList{"mute:11:0"};
        QTest::newRow("take") << "site_assign" << QStringList{"site:11:assign_conversation"};
        QTest::newRow("resolve") << "site_resolve" << QStringList{"site:11:resolve_conversation"};
        QTest::newRow("archive site") << "site_archive" << QStringList{"site:11:archive_conversation"};
        // Dispatch does not ask whether the menu would have offered the choice. An open site chat
        // has neither "archive_for_me" nor "leave" among its entries, yet both ids reach their
        // action here.
        QTest::newRow("archive for me") << "archive_for_me" << QStringList{"archive:11"};
        QTest::newRow("leave asks") << "leave" << QStringList{"leave:11"};
        QTest::newRow("delete asks") << "delete" << QStringList{"delete:11"};
        // An id outside the known set must fall through without a call, not reach some default
        // action.
        QTest::newRow("unknown id does nothing") << "explode" << QStringList{};
        // The site chat carries no linked page, so there is no address to open and the choice ends
        // quietly.
        QTest::newRow("linked page without a context does nothing") << "open_link" << QStringList{};
    }
    void dispatch() {
        QFETCH(QString, choice);
        QFETCH(QStringList, calls);
        auto actions = std::make_shared<RecordingActions>();
        QWidget context;
        // The choice is a coroutine. The comparison below counts on it having finished when
        // runTask returns.
        runTask(runConversationChoice(actions, &context, siteChat(11, "W", "t", "open"), choice));
        QCOMPARE(actions->calls, calls);
    }

    // A null QPointer is what a caller holds once the widget under the menu has been destroyed.
    // Both choices that ask first must then end without acting, since there is nothing left to
    // show the question on.
    void confirmationsNeedALiveContext() {
        auto actions = std::make_shared<RecordingActions>();
        runTask(runConversationChoice(actions, QPointer<QWidget>(), directChat(2, "A", "t"), "delete"));
        runTask(runConversationChoice(actions, QPointer<QWidget>(), directChat(2, "A", "t"), "leave"));
        QVERIFY(actions->calls.isEmpty());
    }

    void personMenu() {
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its commas.
        QCOMPARE(entryIds(personMenuActions()), (QStringList{"open", "profile"}));
        auto actions = std::make_shared<RecordingActions>();
        QWidget context;
        runTask(runPersonChoice(actions, &context, person(5, "Eve"), "open"));
        // Opening a person takes two steps: get the direct conversation for user 5, then open the
        // conversation that comes back, which the recorder gives as 77.
        QCOMPARE(actions->calls, (QStringList{"direct:5", "open:77"}));
        actions->calls.clear();
        // Without a conversation to hand back, the first step yields nothing. The request is still
        // recorded, but no "open" may follow it.
        actions->direct.reset();
        runTask(runPersonChoice(actions, &context, person(5, "Eve"), "open"));
        QCOMPARE(actions->calls, QStringList{"direct:5"});
        actions->calls.clear();
        runTask(runPersonChoice(actions, &context, person(5, "Eve"), "profile"));
        QCOMPARE(actions->calls, QStringList{"user:5"});
    }
};

class HomeHeaderRulesTest : public QObject {
    Q_OBJECT
private slots:
    // A failed check returns from the test function at once, which can leave another language set
    // in listTextsInEveryLanguage. Setting it before each test keeps such a failure from
    // spreading.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // A manual choice wins over the server's value, unless it is "auto" or empty. The stored words
    // are not the shown ones: "available" is shown as "online" and "invisible" as "offline".
    void presence_data() {
        QTest::addColumn<QString>("manual");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("available") << "available" << "away" << "online";
        QTest::newRow("away") << "away" << "online" << "away";
        QTest::newRow("busy") << "busy" << "" << "busy";
        QTest::newRow("invisible") << "invisible" << "online" << "offline";
        QTest::newRow("auto follows the server") << "auto" << "busy" << "busy";
        QTest::newRow("empty follows the server") << "" << "away" << "away";
        // With neither value known the own dot reads online, in contrast to a colleague, whose
        // unknown presence stays unknown in the next test.
        QTest::newRow("nothing known: online") << "" << "" << "online";
    }
    void presence() {
        QFETCH(QString, manual);
        QFETCH(QString, server);
        QFETCH(QString, shown);
        ChatUser::Fields f;
        f.id = 7;
        f.manualPresence = manual;
        f.presence = server;
        // No row expects an empty string, so a missing presence, turned into one by value_or,
        // fails the comparison instead of passing unnoticed.
        QCOMPARE(myPresence(ChatUser(f)).value_or(QString()), shown);
    }

    // While the server does not answer nobody sees anyone as present: the own dot and every
    // colleague's read offline, and come back with the server.
    void presenceWithoutTheServer() {
        // Whether the server answers is process-wide state, so the test starts from a known value
        // and resets it again at the end for the tests that follow.
        ServerReach::resetForTest();
        ChatUser::Fields f;
        f.id = 7;
        f.manualPresence = QStringLiteral("available");
        f.presence = QStringLiteral("online");
        ChatUser::Fields other;
        other.id = 40;
        other.presence = QStringLiteral("online");
        // Presence is worked out when it is asked for. The same fields give "offline" after this
        // call and "online" after noteAnswered, without being touched in between.
        ServerReach::I().noteUnreachable();
        QCOMPARE(myPresence(ChatUser(f)).value_or(QString()), QStringLiteral("offline"));
        QCOMPARE(ChatUser(other).presenceState().value_or(QString()), QStringLiteral("offline"));
        other.presence.clear();
        QVERIFY(!ChatUser(other).presenceState());  // nothing known stays nothing
        // Changed while the server is still silent, so the later "busy" shows that the offline
        // reading only covers the value and does not replace it.
        other.presence = QStringLiteral("busy");
        ServerReach::I().noteAnswered();
        QCOMPARE(myPresence(ChatUser(f)).value_or(QString()), QStringLiteral("online"));
        QCOMPARE(ChatUser(other).presenceState().value_or(QString()), QStringLiteral("busy"));
        ServerReach::resetForTest();
    }

    void noUserNoPresence() {
        // Without a user there is no dot at all, which is different from "offline". The other
        // three functions return a fixed fallback, so their callers need no check of their own.
        QVERIFY(!myPresence(std::nullopt));
        QCOMPARE(currentManualPresence(std::nullopt), QStringLiteral("auto"));
        QCOMPARE(headerNameLine(std::nullopt), QStringLiteral("—"));
        QCOMPARE(headerRoleLine(std::nullopt, "en"), QStringLiteral("DORVEX · QUILTA"));
    }

    void presenceMenuMarksTheCurrentValue() {
        ChatUser::Fields f;
        f.id = 7;
        f.manualPresence = "invisible";
        const QList<MenuEntry> entries = presenceMenuEntries(ChatUser(f));
        QStringList ids;
        for (const MenuEntry& e : entries) ids << e.id;
        // Ids of presence entries start with "p:". The prefix is how one menu can carry presence
        // values and other commands side by side.
        QCOMPARE(ids, (QStringList{"p:auto", "p:available", "p:away", "p:busy", "p:invisible", "lang", "profile",
                                   "settings"}));
        QCOMPARE(entries[4].label, QStringLiteral("✓ Invisible"));
        QCOMPARE(entries[4].icon, QStringLiteral("check"));
        // An entry that is not current carries the bare label, without the tick.
        QCOMPARE(entries[0].label, QStringLiteral("Automatic"));
        QCOMPARE(presenceOfChoice("p:busy").value_or(QString()), QStringLiteral("busy"));
        // No "p:" prefix, no presence: the empty optional tells the caller to handle the choice as
        // another command.
        QVERIFY(!presenceOfChoice("lang"));
        // Without a manual value "auto" is the current one.
        QVERIFY(presenceMenuEntries(std::nullopt)[0].label.startsWith(QStringLiteral("✓ ")));
    }

    void assistantId_data() {
        QTest::addColumn<qint64>("agent");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("id");
        // The explicit qint64 matters: QTest checks the type of each streamed value against its
        // column, and a plain int would not match.
        QTest::newRow("the workspace assistant wins") << qint64(9) << "dm:12" << "ai" << qint64(9);
        // With no agent the id is read from the menu target: "dm:12" under the key "ai" gives 12.
        // The three rows after this one each spoil one condition and get 0.
        QTest::newRow("menu item keyed ai") << qint64(0) << "dm:12" << "ai" << qint64(12);
        QTest::newRow("target is not a number") << qint64(0) << "dm:bot" << "ai" << qint64(0);
        QTest::newRow("other key") << qint64(0) << "dm:12" << "help" << qint64(0);
        QTest::newRow("not a direct target") << qint64(0) << "screen:ai" << "ai" << qint64(0);
    }
    void assistantId() {
        QFETCH(qint64, agent);
        QFETCH(QString, target);
        QFETCH(QString, key);
        QFETCH(qint64, id);
        const WorkspaceMenu menu = WorkspaceMenu::fromJson(QJsonObject{
            {"sections", QJsonArray{QJsonObject{{"id", "quilta"},
                                                {"items", QJsonArray{QJsonObject{{"key", key}, {"target", target}}}}}}}});
        // An agent of 0 in the table means that there is none. The conversion is spelled out
        // because both branches of the conditional need a common type.
        const std::optional<AssistantAgent> a =
            agent > 0 ? std::optional<AssistantAgent>(AssistantAgent(agent, "Ada")) : std::nullopt;
        QCOMPARE(assistantIdFor(a, menu), id);
        QCOMPARE(assistantIdFor(std::nullopt, std::nullopt), qint64(0));
    }

    void listTextsInEveryLanguage() {
        const QStringList langs{"pt", "ja", "en", "tl", "zh", "vi", "es"};
        for (const QString& key : listTextKeys()) {
            // Collects distinct wordings. A key translated for just one language gives two and
            // passes; the same text in all seven gives one and fails, as with a key that falls
            // back to English everywhere.
            QSet<QString> seen;
            for (const QString& lang : langs) {
                AppLang::code().set(lang);
                const QString text = listText(key);
                // An unknown key is returned as its own text, so text equal to the key means that
                // no wording was found.
                QVERIFY2(!text.isEmpty() && text != key, qPrintable(lang + ":" + key));
                seen.insert(text);
            }
            // Each text exists in more than one wording (a missing translation falls back to English).
            QVERIFY2(seen.size() > 1, qPrintable(key));
        }
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(listText(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));
    }

    void assistantTooltipAndHints() {
        QCOMPARE(assistantTooltip(AssistantAgent(9, "Ada")), QStringLiteral("Ada — AI Assistant"));
        // A name of blanks counts as no name, so the tooltip drops the dash along with it.
        QCOMPARE(assistantTooltip(AssistantAgent(9, "  ")), QStringLiteral("AI Assistant"));
        QCOMPARE(searchHintFor(HomeTab::people), QStringLiteral("Search person…"));
        QCOMPARE(searchHintFor(HomeTab::groups), QStringLiteral("Search group…"));
        QCOMPARE(searchHintFor(HomeTab::site), QStringLiteral("Search ticket"));
        QCOMPARE(searchHintFor(HomeTab::chats), QStringLiteral("Search conversation…"));
        QCOMPARE(searchHintFor(HomeTab::context), QStringLiteral("Search conversation…"));
        // The status and context tabs send the search to the chats tab, while people keeps it.
        // Context still has a hint of its own above.
        QCOMPARE(searchFocusTarget(HomeTab::status), HomeTab::chats);
        QCOMPARE(searchFocusTarget(HomeTab::context), HomeTab::chats);
        QCOMPARE(searchFocusTarget(HomeTab::people), HomeTab::people);
        QCOMPARE(uiLanguageCodes(), (QStringList{"pt", "ja", "en", "tl", "zh", "vi", "es"}));
    }
};

// Both classes use Q_OBJECT inside a .cpp file, so the .moc include after the registrations is
// needed for their meta-objects to be linked in.
QUILTA_TEST(ConversationMenuTest)
QUILTA_TEST(HomeHeaderRulesTest)
#include "test_item_menus.moc"
