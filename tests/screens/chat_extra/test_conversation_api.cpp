// The typed client of the chat actions that screens ask directly: what each sends, what its
// answer becomes (a context opening a conversation or none, the pin state, a person's record),
// and that an answer whose "ok" is not true fails instead of passing for success.
#include "extra_test_env.h"

#include "api/conversations/conversation_api.h"
#include "core/net/api_exception.h"
#include "support/run_task.h"
#include "support/test_registry.h"

using namespace quilta;
using namespace quilta::test;

namespace {

// Runs the action named `action` of the client for conversation or person 7.
QCoro::Task<void> conversationApiCall(QString action) {
    if (action == QLatin1String("user_profile")) co_await ConversationApi::userProfile(7);
    else if (action == QLatin1String("group_invite_link")) co_await ConversationApi::groupInviteLink(7);
    else if (action == QLatin1String("conversation_media")) co_await ConversationApi::sharedMedia(7);
    else if (action == QLatin1String("conversation_links")) co_await ConversationApi::sharedLinks(7);
}

}  // namespace

class ConversationApiTest : public QObject {
    Q_OBJECT
private slots:
    void refusedAnswerFails_data() {
        QTest::addColumn<QString>("action");
        for (const char* a : {"user_profile", "group_invite_link", "conversation_media", "conversation_links"})
            QTest::newRow(a) << QString::fromLatin1(a);
    }
    void refusedAnswerFails() {
        QFETCH(QString, action);
        ExtraTestEnv env;
        env.chat().once(Route::chatAction(action),
                        Reply::json(QJsonObject{{"ok", false}, {"error", "not_member"}}));
        try {
            runTask(conversationApiCall(action));
            QFAIL("a refused answer passed for success");
        } catch (const ApiException& e) {
            QCOMPARE(e.message(), QStringLiteral("not_member"));
        }
        QCOMPARE(env.count(action), 1);
    }

    void contextResolve() {
        ExtraTestEnv env;
        env.chat().once(Route::chatAction("context_resolve"),
                        Reply::json(QJsonObject{{"conversation", QJsonObject{{"id", "42"}}}}));
        const std::optional<qint64> opened = runTask(ConversationApi::resolveContext(QStringLiteral("quote"), 901));
        QVERIFY(opened.has_value());
        QCOMPARE(*opened, qint64(42));
        const RecordedRequest sent = env.last(QStringLiteral("context_resolve"));
        QCOMPARE(sent.formValue("context_type"), QStringLiteral("quote"));
        QCOMPARE(sent.formValue("context_id"), QStringLiteral("901"));
        // An answer without a conversation opens nothing (and is no failure).
        env.chat().once(Route::chatAction("context_resolve"), Reply::json(QJsonObject{{"ok", true}}));
        QVERIFY(!runTask(ConversationApi::resolveContext(QStringLiteral("quote"), 901)).has_value());
    }

    void messageMark() {
        ExtraTestEnv env;
        env.chat().once(Route::chatAction("message_mark_set"), Reply::json(QJsonObject{{"pinned", true}}));
        QVERIFY(runTask(ConversationApi::setMessageMark(55, QStringLiteral("pin"), false)));
        const RecordedRequest sent = env.last(QStringLiteral("message_mark_set"));
        QCOMPARE(sent.formValue("message_id"), QStringLiteral("55"));
        QCOMPARE(sent.formValue("kind"), QStringLiteral("pin"));
        QCOMPARE(sent.formValue("enabled"), QStringLiteral("0"));
        QCOMPARE(sent.formValue("ui_lang"), QStringLiteral("en"));
        // No "pinned" in the answer reads as not pinned.
        env.chat().once(Route::chatAction("message_mark_set"), Reply::json(QJsonObject{}));
        QVERIFY(!runTask(ConversationApi::setMessageMark(55, QStringLiteral("star"), true)));
        QCOMPARE(env.last(QStringLiteral("message_mark_set")).formValue("enabled"), QStringLiteral("1"));
    }

    void userProfileRecord() {
        ExtraTestEnv env;
        env.chat().once(Route::chatAction("user_profile"),
                        Reply::json(QJsonObject{{"ok", true}, {"user", QJsonObject{{"id", 12}, {"name", "Aiko"}}}}));
        const QJsonObject user = runTask(ConversationApi::userProfile(12));
        QCOMPARE(user.value("name").toString(), QStringLiteral("Aiko"));
        QCOMPARE(env.last(QStringLiteral("user_profile")).formValue("user_id"), QStringLiteral("12"));
        // An answer without a record gives an empty one.
        env.chat().once(Route::chatAction("user_profile"), Reply::json(QJsonObject{{"ok", true}, {"user", "none"}}));
        QVERIFY(runTask(ConversationApi::userProfile(12)).isEmpty());
    }
};

QUILTA_TEST(ConversationApiTest)
#include "test_conversation_api.moc"
