// The settings against the local demo server, as scripts/run shows them: the bootstrap brings the
// translation and reply-mode summaries and keeps saved choices, "user_profile" answers for the
// demo people and the business server describes the demo company.
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/text/app_lang.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "screens/settings/workspace_rules.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// QtTest calls init() and cleanup() around each slot, so each test has its own demo server and
// engine, while the preferences are static and must be reset by hand.
class SettingsDemoServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;

private slots:
    void init() {
        TranslationPrefs::resetForTest();
        ReplyModePrefs::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<DemoEngineEnv>();
        QVERIFY2(env_->start(), qPrintable(env_->error));
    }
    void cleanup() {
        // The environment goes before the preferences are reset, so its engine is no longer there
        // to write into them.
        env_.reset();
        TranslationPrefs::resetForTest();
        ReplyModePrefs::resetForTest();
        AppLang::resetForTest();
    }

    void summariesKeptOnSave() {
        ChatController& engine = *env_->engine;
        runTask(engine.start());
        // The end of start() is not taken as the end of syncing; the summaries are read only once
        // the flag drops, within 5 seconds.
        QVERIFY(waitUntil([&engine] { return !engine.syncing.value(); }, 5000));
        QVERIFY(ReplyModePrefs::I().supported());
        QCOMPARE(ReplyModePrefs::I().globalMode(), ReplyMode::Manual);
        QVERIFY(!TranslationPrefs::I().globalAuto());

        // The result is optional and holds a value only on failure, so an empty one means the
        // choice was saved.
        QVERIFY(!runTask(TranslationPrefs::I().saveGlobal(true, QStringLiteral("ja"))).has_value());
        QVERIFY(!runTask(ReplyModePrefs::I().setGlobal(ReplyMode::Suggest)).has_value());
        // A fresh bootstrap brings the saved choices back.
        TranslationPrefs::I().apply(QJsonValue(QJsonValue::Null));
        // Both preferences take a JSON null before the refresh, so the checks below are about what
        // the server kept, not what saving left in memory.
        ReplyModePrefs::I().apply(QJsonValue(QJsonValue::Null));
        runTask(engine.refreshWorkspace(true));
        QVERIFY(TranslationPrefs::I().globalAuto());
        QCOMPARE(TranslationPrefs::I().globalTargetLang(), QString("ja"));
        QCOMPARE(ReplyModePrefs::I().globalMode(), ReplyMode::Suggest);
        runTask(engine.stop());
    }

    // Needs no running engine: both requests go straight through Api, the first to the chat server
    // and the second to the business server.
    void profilesAndCompany() {
        ApiParams params;
        params.set(QStringLiteral("user_id"), 1);
        const QJsonObject user = asMap(requireOk(runTask(Api::I().chat(QStringLiteral("user_profile"), params))).value("user"));
        QCOMPARE(user.value("email").toString(), QString("demo@quilta.test"));
        QCOMPARE(departmentLabelOf(user), QString("Operations"));
        QCOMPARE(roleLabelOf(user), QString("Administrator"));

        ApiParams query;
        query.set(QStringLiteral("ui_lang"), QStringLiteral("en"));
        const QJsonObject reply = runTask(Api::I().dorvexGet(QStringLiteral("api/mobile/quilta_workspace.php"), query));
        const WorkspaceSummary summary = WorkspaceSummary::fromJson(reply.value("plan").toObject());
        QVERIFY(summary.isTenant);
        QVERIFY(summary.seatsPending > 0);
        QVERIFY(!summary.storageUnlimited);
        const QList<WorkspaceMember> members = workspaceMembersOf(reply);
        // Also guards the first() calls below, since a failed QVERIFY leaves the function and
        // first() needs a non-empty list.
        QVERIFY(members.size() >= 5);
        QCOMPARE(std::count_if(members.begin(), members.end(), [](const WorkspaceMember& m) { return !m.active; }), 1);
        // The order of the list counts here: the owner comes first and is user 1, the same id
        // whose profile was read above.
        QCOMPARE(members.first().role, QString("owner"));
        QCOMPARE(members.first().userId, 1);
    }
};

QUILTA_TEST(SettingsDemoServerTest)
#include "test_settings_demo_server.moc"
