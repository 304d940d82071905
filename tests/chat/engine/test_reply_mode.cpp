/*
 * Checks how ReplyModePrefs turns a server summary, per-conversation options and local rules into
 * the mode that applies and the choices on offer. Tests either hand JSON straight to apply() or
 * run the coroutine calls against a fake chat server, then read the outcome through globalMode(),
 * of(), effective() and option(). Changes by the user show locally before the reply arrives and
 * are undone if it fails. The prefs object is shared by all tests, so init() and cleanup() both
 * reset it; init() also fixes the language, since the expected texts depend on it.
 */
#include "core/net/api_test_env.h"
#include "chat/engine/reply_mode.h"
#include "core/models/conversation.h"
#include "core/text/app_lang.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTask>
#include <QtTest/QtTest>

using namespace quilta;
using quilta::test::ApiTestEnv;
using quilta::test::RecordedRequest;
using quilta::test::Reply;
using quilta::test::Route;

// Lets Reply be a column type in the data tables of loadConversationFailures and saveErrorTexts.
// The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(quilta::test::Reply)

namespace {

const Route kRead = Route::chatAction(QStringLiteral("reply_mode"));
const Route kSet = Route::chatAction(QStringLiteral("reply_mode_set"));

// Builds the summary object as the server sends it; the keys of convs are conversation ids written
// as text.
QJsonObject summary(const QString& global, const QJsonObject& convs = {}) {
    return QJsonObject{{"global", QJsonObject{{"mode", global}}}, {"conversations", convs}};
}

// With every mode granted by the server, a refusal seen in a test can only come from the local
// rules.
QJsonObject allAvailable() {
    const QJsonObject yes{{"available", true}};
    return QJsonObject{{"manual", yes}, {"suggest", yes}, {"agent", yes}};
}

// Starts from a direct chat with a person and replaces whole top-level values: passing other_user
// discards the default object, name included, rather than merging into it.
Conversation conv(const QJsonObject& fields) {
    QJsonObject m{{"id", 5}, {"type", "direct"}, {"other_user", QJsonObject{{"id", 9}, {"name", "Ana"}}}};
    for (auto it = fields.begin(); it != fields.end(); ++it) m.insert(it.key(), it.value());
    return Conversation::fromJson(m);
}

}  // namespace

class ReplyModeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestEnv> env_;
    ReplyModePrefs& prefs() { return ReplyModePrefs::I(); }
private slots:
    void init() {
        env_ = std::make_unique<ApiTestEnv>();
        env_->signIn(QStringLiteral("tok"));
        ReplyModePrefs::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }
    // The prefs are reset while the environment their requests go through still exists.
    void cleanup() {
        ReplyModePrefs::resetForTest();
        env_.reset();
    }

    void wireNames() {
        QCOMPARE(replyModeWire(ReplyMode::Manual), "manual");
        QCOMPARE(replyModeWire(ReplyMode::Suggest), "suggest");
        QCOMPARE(replyModeWire(ReplyMode::Agent), "agent");
        QCOMPARE(replyModeFromWire("agent"), std::optional<ReplyMode>(ReplyMode::Agent));
        // Matching is exact, including case; an unknown name gives an empty optional rather than a
        // default mode.
        QCOMPARE(replyModeFromWire("Agent"), std::optional<ReplyMode>());
        // The language is switched after init(), so labels must be looked up at the time of the
        // call.
        AppLang::code().set("ja");
        QCOMPARE(replyModeLabel(ReplyMode::Suggest), "返信候補");
        QCOMPARE(replyModeDescription(ReplyMode::Manual), "AIなし：自分で書いて送信します。");
    }

    // Anything other than a valid global mode falls back to Manual. That includes "agent", which
    // is accepted for single conversations but not as the global mode.
    void globalMode_data() {
        QTest::addColumn<QJsonValue>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("suggest") << QJsonValue("suggest") << int(ReplyMode::Suggest);
        QTest::newRow("manual") << QJsonValue("manual") << int(ReplyMode::Manual);
        QTest::newRow("agent is never global") << QJsonValue("agent") << int(ReplyMode::Manual);
        QTest::newRow("unknown") << QJsonValue("auto") << int(ReplyMode::Manual);
        QTest::newRow("number") << QJsonValue(1) << int(ReplyMode::Manual);
    }
    void globalMode() {
        QFETCH(QJsonValue, mode);
        QFETCH(int, expected);
        prefs().apply(QJsonObject{{"global", QJsonObject{{"mode", mode}}}});
        QCOMPARE(int(prefs().globalMode()), expected);
        // Holds for every row: a summary with an unusable mode still counts as proof that the
        // server has the feature.
        QVERIFY(prefs().supported());
    }

    // Mixes usable and broken entries, and three of the six are kept. A negative id such as -5 is
    // valid, and its numeric set_at comes back as text. Entry 6 has an unknown mode, so it reads
    // as empty and follows the global Suggest.
    void conversationEntries() {
        prefs().apply(summary("suggest", QJsonObject{{"abc", QJsonObject{{"mode", "agent"}}},
                                                     {"0", QJsonObject{{"mode", "agent"}}},
                                                     {"-5", QJsonObject{{"mode", "agent"}, {"set_by_name", "Rui"}, {"set_at", 1700000000}}},
                                                     {"6", QJsonObject{{"mode", "auto"}}},
                                                     {"7", "agent"},
                                                     {"8", QJsonObject{{"mode", "manual"}}}}));
        QCOMPARE(prefs().conversations().size(), 3);
        QCOMPARE(prefs().of(-5), (ConvReplyMode{"agent", "Rui", "1700000000"}));
        QCOMPARE(prefs().of(6).mode, "");
        QVERIFY(prefs().followsGlobal(6));
        QCOMPARE(prefs().effective(6), ReplyMode::Suggest);
        QCOMPARE(prefs().effective(8), ReplyMode::Manual);
        QCOMPARE(prefs().effective(-5), ReplyMode::Agent);
        // An id that was never mentioned follows the global mode, and of() answers with an empty
        // entry.
        QCOMPARE(prefs().effective(12345), ReplyMode::Suggest);
        QCOMPARE(prefs().of(12345), (ConvReplyMode{"", "", ""}));
    }

    // Values that are not null but carry no summary are ignored: no signal is sent and the earlier
    // state stays. Contrast this with null, tested below.
    void emptySummaryChangesNothing_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("empty object") << QJsonValue(QJsonObject{});
        QTest::newRow("list") << QJsonValue(QJsonArray{1});
        QTest::newRow("text") << QJsonValue("x");
    }
    void emptySummaryChangesNothing() {
        QFETCH(QJsonValue, value);
        prefs().apply(summary("suggest", QJsonObject{{"3", QJsonObject{{"mode", "agent"}}}}));
        // Created after the first apply() so that the signal from the setup is not counted.
        QSignalSpy spy(&prefs(), &ReplyModePrefs::changed);
        prefs().apply(value);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(prefs().globalMode(), ReplyMode::Suggest);
        QCOMPARE(prefs().conversations().size(), 1);
    }

    // An explicit null clears everything, including supported(), and the whole reset is announced
    // by a single signal.
    void nullSummaryResetsAndNotifies() {
        prefs().apply(summary("suggest", QJsonObject{{"3", QJsonObject{{"mode", "agent"}}}}));
        QSignalSpy spy(&prefs(), &ReplyModePrefs::changed);
        prefs().apply(QJsonValue());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(prefs().globalMode(), ReplyMode::Manual);
        QVERIFY(prefs().conversations().isEmpty());
        QVERIFY(!prefs().supported());
    }

    // The expected columns hold reason codes, where an empty string means that no local rule
    // blocks the mode.
    void localBlocks_data() {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("suggest");
        QTest::addColumn<QString>("agent");
        QTest::newRow("direct") << QJsonObject{} << "" << "";
        QTest::newRow("not a participant") << QJsonObject{{"is_participant", false}} << "permission" << "permission";
        // The source "site" lifts the participant rule for Suggest. Agent stays blocked, but as
        // "external" rather than "permission", so the reason depends on which rule is tried first.
        QTest::newRow("visitor chat, not a participant") << QJsonObject{{"is_participant", false}, {"source", "site"}} << "" << "external";
        QTest::newRow("bot") << QJsonObject{{"other_user", QJsonObject{{"id", 9}, {"is_bot", true}}}} << "bot" << "bot";
        QTest::newRow("group") << QJsonObject{{"type", "group"}} << "" << "group";
        // A conversation with this source is still of type direct, yet it counts as a group for
        // Agent.
        QTest::newRow("context") << QJsonObject{{"source", "context"}} << "" << "group";
        QTest::newRow("external block") << QJsonObject{{"external", QJsonObject{{"kind", "client"}}}} << "" << "external";
    }
    void localBlocks() {
        QFETCH(QJsonObject, fields);
        QFETCH(QString, suggest);
        QFETCH(QString, agent);
        const Conversation c = conv(fields);
        // No row blocks Manual, so there is always one mode left to choose.
        QCOMPARE(ReplyModePrefs::localBlock(ReplyMode::Manual, &c), "");
        QCOMPARE(ReplyModePrefs::localBlock(ReplyMode::Suggest, &c), suggest);
        QCOMPARE(ReplyModePrefs::localBlock(ReplyMode::Agent, &c), agent);
        // Without a conversation there is nothing to judge participation by, and the answer is a
        // refusal, not an empty code.
        QCOMPARE(ReplyModePrefs::localBlock(ReplyMode::Suggest, nullptr), "permission");
    }

    void optionsCombineLocalRulesAndServer() {
        const Conversation group = conv({{"type", "group"}, {"id", 5}});
        const Conversation bot = conv({{"id", 6}, {"other_user", QJsonObject{{"id", 9}, {"is_bot", true}}}});
        const Conversation direct = conv({{"id", 7}});
        // Manual needs neither a conversation nor an answer from the server.
        QCOMPARE(prefs().option(ReplyMode::Manual, nullptr), (ReplyModeOption{true, "", ""}));
        // Before the server answered: "server", shown as not enabled yet.
        const ReplyModeOption before = prefs().option(ReplyMode::Suggest, &direct);
        QCOMPARE(before, (ReplyModeOption{false, "server", ""}));
        QCOMPARE(before.reasonText(), "Not enabled on the server yet");

        env_->servers.chat().on(kRead, [](const RecordedRequest&) {
            return Reply::json(QJsonObject{{"summary", summary("manual")}, {"options", allAvailable()}});
        });
        // Options are kept per conversation id, so Agent for the direct chat becomes available
        // only through the load of 7. The handler gives every id the same answer.
        QCoro::waitFor(prefs().loadConversation(5));
        QCoro::waitFor(prefs().loadConversation(6));
        QCoro::waitFor(prefs().loadConversation(7));
        // The server granted Agent for this group, but the local rule wins; the same goes for
        // Suggest with the bot. Only the direct chat, which no local rule blocks, passes on the
        // server's answer.
        QCOMPARE(prefs().option(ReplyMode::Agent, &group), (ReplyModeOption{false, "group", ""}));
        QCOMPARE(prefs().option(ReplyMode::Suggest, &bot), (ReplyModeOption{false, "bot", ""}));
        QCOMPARE(prefs().option(ReplyMode::Agent, &direct), (ReplyModeOption{true, "", ""}));
        QCOMPARE(prefs().option(ReplyMode::Agent, &direct).reasonText(), "");
    }

    // Covers loosely typed replies: "1" as text counts as true, the message is trimmed, and the
    // "manual" entry is dropped because it is text and not an object, which leaves two keys. The
    // language code "ja" goes to the server as "jp".
    void loadConversationReadsOptions() {
        AppLang::code().set("ja");
        env_->servers.chat().on(kRead, Reply::json(QJsonObject{
            {"summary", summary("suggest")},
            {"options", QJsonObject{{"suggest", QJsonObject{{"available", "1"}}},
                                    {"agent", QJsonObject{{"available", false}, {"reason", "role"}, {"message", " Ask your admin "}}},
                                    {"manual", "yes"}}}}));
        const Conversation direct = conv({{"id", 11}});
        QSignalSpy spy(&prefs(), &ReplyModePrefs::changed);
        QCoro::waitFor(prefs().loadConversation(11));
        QVERIFY(spy.count() >= 2);  // the options are dropped at once, then the reply arrives
        const auto req = env_->servers.chat().lastRequest();
        QCOMPARE(req.formValue("conversation_id"), "11");
        QCOMPARE(req.formValue("ui_lang"), "jp");
        QCOMPARE(prefs().globalMode(), ReplyMode::Suggest);
        const ReplyModeOptions opts = prefs().options().value(11);
        QCOMPARE(opts.keys(), (QList<ReplyMode>{ReplyMode::Suggest, ReplyMode::Agent}));
        QVERIFY(prefs().option(ReplyMode::Suggest, &direct).available);
        const ReplyModeOption agent = prefs().option(ReplyMode::Agent, &direct);
        QCOMPARE(agent.reason, "role");
        QCOMPARE(agent.reasonText(), "Ask your admin");
    }

    // The feature is switched off only by replies that mean the server does not know the action:
    // 404, or 400 with the unknown_action code or the "Invalid request" message. Other errors and
    // a lost connection may pass, so they leave the state alone.
    void loadConversationFailures_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<bool>("turnsOff");
        QTest::newRow("404") << Reply::error(404) << true;
        QTest::newRow("400 unknown action") << Reply::error(400, "unknown_action") << true;
        QTest::newRow("400 invalid message") << Reply::json(QJsonObject{{"message", "Invalid request"}}, 400) << true;
        QTest::newRow("400 other") << Reply::error(400, "missing_id") << false;
        QTest::newRow("500") << Reply::error(500, "unknown") << false;
        QTest::newRow("transport") << Reply::drop() << false;
    }
    void loadConversationFailures() {
        QFETCH(Reply, reply);
        QFETCH(bool, turnsOff);
        // Conversation 3 is loaded first so that there is something to lose when the load of 4
        // fails.
        env_->servers.chat().once(kRead, Reply::json(QJsonObject{{"summary", summary("suggest")}, {"options", allAvailable()}}));
        QCoro::waitFor(prefs().loadConversation(3));
        QVERIFY(prefs().supported());
        env_->servers.chat().on(kRead, reply);
        QCoro::waitFor(prefs().loadConversation(4));
        QCOMPARE(prefs().supported(), !turnsOff);
        // Switching off also discards the options of conversations that had loaded well before.
        QCOMPARE(prefs().options().contains(3), !turnsOff);
        QVERIFY(!prefs().options().contains(4));
    }

    // The refusal returns an empty optional, the same as a successful save, so a caller gets no
    // error text to show. No request goes out and no signal is sent.
    void setGlobalAgentIsRefusedSilently() {
        prefs().apply(summary("suggest"));
        QSignalSpy spy(&prefs(), &ReplyModePrefs::changed);
        QCOMPARE(QCoro::waitFor(prefs().setGlobal(ReplyMode::Agent)), std::optional<QString>());
        QCOMPARE(spy.count(), 0);
        QCOMPARE(prefs().globalMode(), ReplyMode::Suggest);
        QCOMPARE(env_->servers.chat().requestCount(kSet), 0);
    }

    void setGlobalSendsAndApplies() {
        // The delayed reply leaves time to observe the local change first. The global mode is
        // Manual after init(), so the Suggest seen right after the call cannot come from the
        // server.
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{{"summary", summary("suggest", QJsonObject{{"2", QJsonObject{{"mode", "agent"}}}})}}).after(30));
        auto task = prefs().setGlobal(ReplyMode::Suggest);
        QCOMPARE(prefs().globalMode(), ReplyMode::Suggest);  // at once
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QString>());
        const auto req = env_->servers.chat().lastRequest();
        QCOMPARE(req.formValue("scope"), "global");
        QCOMPARE(req.formValue("mode"), "suggest");
        QCOMPARE(req.formValue("ui_lang"), "en");
        // Conversation 2 occurs only in the reply, which shows that the summary returned by a save
        // is applied too.
        QCOMPARE(prefs().effective(2), ReplyMode::Agent);
    }

    // A null mode removes the conversation's own entry and travels as the word "global". The reply
    // brings options but no summary, so the removal must last without being confirmed by one:
    // conversation 4 goes from Agent to the global Suggest.
    void setConversationNullFollowsGlobal() {
        prefs().apply(summary("suggest", QJsonObject{{"4", QJsonObject{{"mode", "agent"}}}}));
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{{"options", allAvailable()}}).after(30));
        auto task = prefs().setConversation(4, std::nullopt);
        QVERIFY(!prefs().conversations().contains(4));  // at once
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<QString>());
        const auto req = env_->servers.chat().lastRequest();
        QCOMPARE(req.formValue("scope"), "conversation");
        QCOMPARE(req.formValue("conversation_id"), "4");
        QCOMPARE(req.formValue("mode"), "global");
        QVERIFY(prefs().options().contains(4));
        QCOMPARE(prefs().effective(4), ReplyMode::Suggest);
    }

    void setConversationStoresMode() {
        // An empty reply counts as success and the chosen mode is kept, with name and time left
        // blank because the server supplied none.
        env_->servers.chat().on(kSet, Reply::json(QJsonObject{}));
        QCOMPARE(QCoro::waitFor(prefs().setConversation(9, ReplyMode::Manual)), std::optional<QString>());
        QCOMPARE(prefs().of(9), (ConvReplyMode{"manual", "", ""}));
        QCOMPARE(env_->servers.chat().lastRequest().formValue("mode"), "manual");
    }

    // The order of preference is the server's message, then the text for its reason code, then a
    // text chosen by the kind of failure. A 400 reads as "not enabled" only for an unknown action;
    // any other 400 gets the general text.
    void saveErrorTexts_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("server message") << Reply::json(QJsonObject{{"message", "Only admins"}, {"reason", "role"}}, 403) << "Only admins";
        QTest::newRow("reason only") << Reply::json(QJsonObject{{"reason", "role"}}, 403) << "Your role doesn't allow this mode";
        QTest::newRow("protected") << Reply::json(QJsonObject{{"reason", "ceo"}}, 403) << "Protected conversation: AI doesn't reply here";
        QTest::newRow("not found") << Reply::error(404) << "Not enabled on the server yet";
        QTest::newRow("unknown action") << Reply::error(400, "unknown_action") << "Not enabled on the server yet";
        QTest::newRow("other 400") << Reply::error(400, "bad") << "Could not save. Try again.";
        QTest::newRow("empty 500") << Reply::empty(500) << "Could not save. Try again.";
        QTest::newRow("transport") << Reply::drop() << "Offline right now";
    }
    void saveErrorTexts() {
        QFETCH(Reply, reply);
        QFETCH(QString, text);
        // The start values differ from what each of the three calls below asks for, so a change
        // that was not undone would be visible.
        prefs().apply(summary("suggest", QJsonObject{{"1", QJsonObject{{"mode", "manual"}}}}));
        env_->servers.chat().on(kSet, reply);
        QCOMPARE(QCoro::waitFor(prefs().setGlobal(ReplyMode::Manual)), std::optional<QString>(text));
        QCOMPARE(prefs().globalMode(), ReplyMode::Suggest);
        QCOMPARE(QCoro::waitFor(prefs().setConversation(1, ReplyMode::Suggest)), std::optional<QString>(text));
        QCOMPARE(prefs().of(1).mode, "manual");
        // Undoing a removal has to put the entry back, not merely restore a changed mode.
        QCOMPARE(QCoro::waitFor(prefs().setConversation(1, std::nullopt)), std::optional<QString>(text));
        QCOMPARE(prefs().of(1).mode, "manual");
    }

    // A failed change undoes only itself: another conversation's change that succeeded meanwhile
    // stays.
    void failedChangeKeepsOverlappingSuccess() {
        // Conversation 1 gets a late failure and the others an immediate success, so the change to
        // 2 starts and finishes while the change to 1 is still in flight.
        env_->servers.chat().on(kSet, [](const RecordedRequest& r) {
            return r.formValue("conversation_id") == "1" ? Reply::error(500).after(80) : Reply::json(QJsonObject{{"ok", true}});
        });
        auto first = prefs().setConversation(1, ReplyMode::Agent);
        QCOMPARE(QCoro::waitFor(prefs().setConversation(2, ReplyMode::Suggest)), std::optional<QString>());
        QVERIFY(QCoro::waitFor(std::move(first)).has_value());
        // Conversation 1 had no entry before, so undoing means removing it. Putting back a copy of
        // the whole map taken before the first call would also wipe out the entry for 2.
        QVERIFY(!prefs().conversations().contains(1));
        QCOMPARE(prefs().of(2).mode, "suggest");
    }

    void reloadIgnoresFailures() {
        prefs().apply(summary("suggest"));
        env_->servers.chat().on(kRead, Reply::error(500));
        QCoro::waitFor(prefs().reload());
        QCOMPARE(prefs().globalMode(), ReplyMode::Suggest);
        // A reload belongs to no conversation and says so with the id 0.
        QCOMPARE(env_->servers.chat().lastRequest().formValue("conversation_id"), "0");
        // A reply with a summary but no options is enough to update the global mode.
        env_->servers.chat().on(kRead, Reply::json(QJsonObject{{"summary", summary("manual")}}));
        QCoro::waitFor(prefs().reload());
        QCOMPARE(prefs().globalMode(), ReplyMode::Manual);
    }

    // The selector is hidden without a conversation, in a chat with oneself and with a bot. A
    // group shows it even though Agent is blocked there, since Manual and Suggest can still be
    // chosen.
    void selector() {
        QVERIFY(!ReplyModePrefs::showSelector(nullptr));
        const Conversation self = conv({{"type", "self"}});
        QVERIFY(!ReplyModePrefs::showSelector(&self));
        const Conversation bot = conv({{"other_user", QJsonObject{{"id", 9}, {"is_bot", true}}}});
        QVERIFY(!ReplyModePrefs::showSelector(&bot));
        const Conversation group = conv({{"type", "group"}});
        QVERIFY(ReplyModePrefs::showSelector(&group));
    }

    // A message wins over the code once trimmed, so one made only of blanks counts as absent. An
    // empty code and an unknown one such as "quota" both fall back to the "not enabled" text in
    // the current language.
    void reasonTexts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("message wins") << "en" << "group" << "  Custom text \n" << "Custom text";
        QTest::newRow("blank message") << "en" << "group" << "   " << "Not available in group chats";
        QTest::newRow("pt permission") << "pt" << "permission" << "" << "Sem permissão nesta conversa";
        QTest::newRow("ja external") << "ja" << "external" << "" << "外部対応の会話では使えません";
        QTest::newRow("ja offline") << "ja" << "offline" << "" << "現在オフラインです";
        QTest::newRow("empty code") << "en" << "" << "" << "Not enabled on the server yet";
        QTest::newRow("unknown code") << "pt" << "quota" << "" << "Ainda não liberado no servidor";
    }
    void reasonTexts() {
        QFETCH(QString, lang);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        QFETCH(QString, text);
        AppLang::code().set(lang);
        QCOMPARE(replyModeReasonText(reason, message), text);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this .cpp file.
QUILTA_TEST(ReplyModeTest)
#include "test_reply_mode.moc"
