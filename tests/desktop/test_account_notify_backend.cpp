// The account-notice preferences backend against the fake business server: what it asks, what
// it sends, and that the client's failures reach the caller unchanged.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "desktop/account_notify_backend.h"
#include "support/fake_business_notify.h"
#include "support/test_registry.h"

#include <QtCore/QJsonArray>

using namespace quilta;
using namespace quilta::test;

namespace {

// Takes the push switch of the first category with this key. A key that isn't in the document
// gives false just like a switch that is off, so only a true result also shows that the category
// exists.
bool pushOf(const QJsonObject& document, const QString& key) {
    for (const QJsonValue& c : document.value("categories").toArray())
        if (c.toObject().value("key").toString() == key) return c.toObject().value("push").toBool();
    return false;
}

}  // namespace

class AccountNotifyBackendTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ApiTestEnv> env_;
    FakeNotifyPrefs prefs_;

    FakeHttpServer& dorvex() { return env_->servers.dorvex(); }

private slots:
    void init() {
        // The environment comes first because dorvex() reaches through env_, and both installing
        // the fake and signing in need it.
        env_ = std::make_unique<ApiTestEnv>();
        // Qt Test runs all functions and data rows on one object, so a changed document or a
        // failWith of 503 would carry over to the next row without this fresh value.
        prefs_ = FakeNotifyPrefs();
        prefs_.document = FakeNotifyPrefs::sampleDocument();
        prefs_.install(dorvex());
        env_->signIn(QStringLiteral("tok"));
        AppLang::resetForTest();
    }
    void cleanup() {
        AppLang::resetForTest();
        env_.reset();
    }

    void readsWithTheServersLanguage_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("sent");
        // Only Japanese is renamed on the way out: the app's "ja" goes to the server as "jp",
        // while "pt" and "es" pass unchanged.
        QTest::newRow("ja") << "ja" << "jp";
        QTest::newRow("pt") << "pt" << "pt";
        QTest::newRow("es") << "es" << "es";
    }
    void readsWithTheServersLanguage() {
        QFETCH(QString, lang);
        QFETCH(QString, sent);
        // prefs() takes no language argument, so the ui_lang checked below has to come from this
        // setting.
        AppLang::code().set(lang);
        QuiltaAccountNotifyBackend backend;
        const QJsonObject document = runTask(backend.prefs());
        QCOMPARE(document, FakeNotifyPrefs::sampleDocument());
        const RecordedRequest r = dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QStringLiteral("/api/mobile/quilta_notify_prefs.php"));
        QCOMPARE(r.queryValue("ui_lang"), sent);
        QCOMPARE(r.bearerToken(), QByteArray("tok"));
    }

    void savesOneChangeAndAnswersTheDocument() {
        QuiltaAccountNotifyBackend backend;
        const QJsonObject changes{{"messages", QJsonObject{{"push", false}}}};
        // Unlike the read, a save is given its language by the caller, and it travels as "lang" in
        // the JSON body, not as ui_lang in the query.
        const QJsonObject document = runTask(backend.savePrefs(changes, QStringLiteral("en")));
        QVERIFY(!pushOf(document, "messages"));
        const RecordedRequest r = dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QVERIFY(r.header("Content-Type").startsWith("application/json"));
        QCOMPARE(r.json.toObject(), (QJsonObject{{"changes", changes}, {"lang", "en"}}));
        // Reads again, so the change must have been kept by the server and not merely echoed in
        // the answer to the save.
        QVERIFY(!pushOf(runTask(backend.prefs()), "messages"));
    }

    void failuresReachTheCaller_data() {
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<int>("failWith");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // With failWith at 0 the fake judges the change itself, giving 403 or 422; the last row
        // forces a 503 on a change that savesOneChangeAndAnswersTheDocument shows to be
        // acceptable.
        QTest::newRow("locked") << QJsonObject{{"security", QJsonObject{{"push", false}}}} << 0 << 403 << "category_locked";
        QTest::newRow("unknown") << QJsonObject{{"nope", QJsonObject{{"push", false}}}} << 0 << 422 << "invalid_change";
        QTest::newRow("server down") << QJsonObject{{"messages", QJsonObject{{"push", false}}}} << 503 << 503 << "server_error";
    }
    void failuresReachTheCaller() {
        QFETCH(QJsonObject, changes);
        QFETCH(int, failWith);
        QFETCH(int, status);
        QFETCH(QString, code);
        prefs_.failWith = failWith;
        QuiltaAccountNotifyBackend backend;
        const ApiException e = failureOf(backend.savePrefs(changes, QStringLiteral("ja")));
        QCOMPARE(e.status(), status);
        QCOMPARE(e.code(), code);
        // A refused save must leave the stored document alone: "security" still has its push on,
        // also in the row that tried to switch it off.
        QCOMPARE(pushOf(prefs_.document, "security"), true);
    }

    void noPushPermissionOnTheDesktop() {
        // The empty optional stands for no permission state at all; the request after it only has
        // to run to its end.
        QCOMPARE(runTask(quiltaPushPermission()), std::optional<QString>());
        runTask(quiltaRequestPushPermission());
    }
};
QUILTA_TEST(AccountNotifyBackendTest)

#include "test_account_notify_backend.moc"
