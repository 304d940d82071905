// The settings against the local demo server, as scripts/run shows them: the bootstrap brings the
// translation and reply-mode summaries and keeps saved choices, "user_profile" answers for the
// demo people and the business server describes the demo company.
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/json.h"
#include "core/models/person_info.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "support/demo_engine_env.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "screens/settings/workspace_rules.h"
#include "screens/settings/settings_more_tabs.h"
#include "desktop/help_wiki.h"
#include "kits/wiki/vareno_wiki.h"

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

// Each test starts its own demo server and engine and talks to them through the real request
// functions. The preferences and the language live in process-wide singletons, so they are reset
// on both sides of each test; otherwise a choice saved by one test would be the starting state of
// the next.
class SettingsDemoServerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<DemoEngineEnv> env_;

private slots:
    void init() {
        TranslationPrefs::resetForTest();
        ReplyModePrefs::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
        env_ = std::make_unique<DemoEngineEnv>();
        // A failed check in init() makes Qt Test skip the test function, so a server that does not
        // start is reported once with its own error text.
        QVERIFY2(env_->start(), qPrintable(env_->error));
    }
    void cleanup() {
        // The environment goes first, so that its engine is gone before the preferences it fills
        // are reset.
        env_.reset();
        TranslationPrefs::resetForTest();
        ReplyModePrefs::resetForTest();
        AppLang::resetForTest();
    }

    void summariesKeptOnSave() {
        ChatController& engine = *env_->engine;
        runTask(engine.start());
        // The end of start() is not taken as the end of the sync: the summaries are read only
        // after the syncing flag has dropped, within five seconds.
        QVERIFY(waitUntil([&engine] { return !engine.syncing.value(); }, 5000));
        QVERIFY(ReplyModePrefs::I().supported());
        // These starting values matter: the choices saved below, automatic translation and
        // Suggest, differ from them, so the final checks cannot pass on the defaults.
        QCOMPARE(ReplyModePrefs::I().globalMode(), ReplyMode::Manual);
        QVERIFY(!TranslationPrefs::I().globalAuto());

        // Both calls return an optional error, so an empty result is the success case.
        QVERIFY(!runTask(TranslationPrefs::I().saveGlobal(true, QStringLiteral("ja"))).has_value());
        QVERIFY(!runTask(ReplyModePrefs::I().setGlobal(ReplyMode::Suggest)).has_value());
        // A fresh bootstrap brings the saved choices back.
        TranslationPrefs::I().apply(QJsonValue(QJsonValue::Null));
        // Both stores are handed a null summary before the refresh, so that the checks below
        // depend on what the server kept rather than on values left over from saving.
        ReplyModePrefs::I().apply(QJsonValue(QJsonValue::Null));
        runTask(engine.refreshWorkspace(true));
        QVERIFY(TranslationPrefs::I().globalAuto());
        QCOMPARE(TranslationPrefs::I().globalTargetLang(), QString("ja"));
        QCOMPARE(ReplyModePrefs::I().globalMode(), ReplyMode::Suggest);
        runTask(engine.stop());
    }

    // User 1 is used on both servers: the chat server must return the person's labels, and the
    // business server must list the same id first, as the owner.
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
        // Seats and members are tested against lower bounds so that the demo company can grow. The
        // inactive members are counted exactly: adding a second one to the demo data breaks this
        // test.
        QVERIFY(summary.seatsPending > 0);
        QVERIFY(!summary.storageUnlimited);
        const QList<WorkspaceMember> members = workspaceMembersOf(reply);
        QVERIFY(members.size() >= 5);
        QCOMPARE(std::count_if(members.begin(), members.end(), [](const WorkspaceMember& m) { return !m.active; }), 1);
        QCOMPARE(members.first().role, QString("owner"));
        QCOMPARE(members.first().userId, 1);
    }

    // Notification types and account deletion for the demo user, and the help wiki.
    void notificationTypesDeletionAndWiki() {
        const QJsonObject types = runTask(settingsTypesLoad(QStringLiteral("en")));
        QVERIFY(types.value(QStringLiteral("categories")).toArray().size() >= 4);
        // The nullopt leaves the general switch alone; only the one changed category is given.
        const QJsonObject saved = runTask(settingsTypesSave(std::nullopt, QJsonObject{{"site_chat", true}}, QStringLiteral("en")));
        // Starting from false makes the check fail in both cases: when the category is absent from
        // the reply and when it is still disabled.
        bool siteChat = false;
        for (const QJsonValue& v : saved.value(QStringLiteral("categories")).toArray())
            if (v.toObject().value("key") == QJsonValue("site_chat")) siteChat = v.toObject().value("enabled").toBool();
        QVERIFY(siteChat);

        const QJsonObject check = runTask(Api::I().dorvexGet(QStringLiteral("api/mobile/quilta_account.php"), Api::langQuery()));
        // The demo account must be refused, and with a text, because that text is what the user
        // gets to read.
        QCOMPARE(check.value(QStringLiteral("can_delete")), QJsonValue(false));
        QVERIFY(!check.value(QStringLiteral("message")).toString().isEmpty());

        // Downloaded images go to the temporary folder, so the test neither reads nor fills the
        // folder of an installed app.
        VarenoWiki::setImageFolderForTest(dir_.filePath(QStringLiteral("img")));
        VarenoWiki wiki(QStringLiteral("quilta"), HelpWiki::settings().indexUrl, [] { return std::optional<QString>(QStringLiteral("en")); },
                        HelpWiki::screenLabels(), 8000, 0);
        const auto index = QCoro::waitFor(wiki.index());
        QVERIFY(index);
        // Exact counts: adding a topic or a news entry to the demo wiki means changing these
        // numbers. The loop below only asks that no tab is empty.
        QCOMPARE(index->value.topics.size(), 12);
        QCOMPARE(index->value.news.size(), 2);
        for (const QString& tab : {QStringLiteral("start"), QStringLiteral("screens"), QStringLiteral("faq"), QStringLiteral("problems")})
            QVERIFY(index->value.countFor(tab) > 0);
        const auto topic = QCoro::waitFor(wiki.topic(QStringLiteral("chat-list")));
        QVERIFY(topic);
        QStringList kinds;
        for (const WikiBlock& b : topic->value.blocks) kinds << b.t;
        // This one topic has to contain all five block kinds, so "chat-list" cannot be shortened
        // freely. The "img" check also comes before first() below, which needs a non-empty list.
        for (const char* kind : {"h", "li", "note", "img", "p"}) QVERIFY(kinds.contains(QString::fromLatin1(kind)));
        QVERIFY(QCoro::waitFor(wiki.imageFile(topic->value.images().first())));
        // The folder is a static setting that would outlive this test, so it is cleared again.
        VarenoWiki::setImageFolderForTest({});
    }

private:
    // Removes itself from disk together with the test object, after all tests of the class have
    // run.
    QTemporaryDir dir_;
};

QUILTA_TEST(SettingsDemoServerTest)
#include "test_settings_demo_server.moc"
