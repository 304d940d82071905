// The office page's data source and host record: the office endpoint with "call" and
// "screen_lang", the 403 mapping of GET only, the "quilta." preferences, the base address and the
// width of the conversation panel.
#include "office/office_view_util.h"
#include "screens/office/office_screen.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;
using namespace quilta::test::office;

// Runs the office data source against the fake server and checks what goes over the wire, what a
// failure throws and where preferences land, then two static helpers of the screen. Each test that
// uses the network or stored settings makes its own `OfficeViewEnv` before the source, so the
// servers are up before the first request and outlive the source.
class OfficeSourceTest : public QObject {
    Q_OBJECT
private slots:
    void getSendsCallLangThenQuery_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QString>("rawQuery");
        QTest::newRow("plain") << "live" << QVariantMap{} << "call=live&screen_lang=jp";
        QTest::newRow("rev") << "mapa" << QVariantMap{{"rev", "12"}} << "call=mapa&screen_lang=jp&rev=12";
        // An extra parameter with the same name replaces the value in place: `call` stays first
        // and appears once, as "call=world" and not as a second pair after "call=live".
        QTest::newRow("call replaced") << "live" << QVariantMap{{"call", "world"}} << "call=world&screen_lang=jp";
    }
    void getSendsCallLangThenQuery() {
        QFETCH(QString, call);
        QFETCH(QVariantMap, extra);
        QFETCH(QString, rawQuery);
        OfficeViewEnv env;
        env.office.answers.insert(QStringLiteral("world"), QJsonObject{{"w", 1}});
        env.office.documents[QStringLiteral("mapa")].insert(QStringLiteral("12"), QJsonObject{{"rev", "12"}});
        // QMap iterates in key order, so the extra parameters reach the source in the same order
        // on every run.
        QMap<QString, QString> q;
        for (auto it = extra.begin(); it != extra.end(); ++it) q.insert(it.key(), it.value().toString());
        QuiltaOfficeSource source;
        runTask(source.get(call, QStringLiteral("jp"), q));
        const RecordedRequest r = env.servers.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QStringLiteral("/api/mobile/dorvex/v1/office_v3.php"));
        // The raw query is compared as text, so the order of the parameters is checked as well as
        // their values.
        QCOMPARE(QString::fromUtf8(r.rawQuery), rawQuery);
    }

    void forbiddenOnlyForGet_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("text");
        // The only row whose text begins with the status; the other three expect the client's own
        // error text.
        QTest::newRow("get 403") << 403 << false << "403 forbidden";
        QTest::newRow("get 500") << 500 << false << "server_error";
        QTest::newRow("post 403") << 403 << true << "forbidden";
        QTest::newRow("post 500") << 500 << true << "server_error";
    }
    void forbiddenOnlyForGet() {
        QFETCH(int, status);
        QFETCH(bool, post);
        QFETCH(QString, text);
        OfficeViewEnv env;
        // The status is set for the call name, so the same setting serves the GET and the POST
        // rows.
        env.office.failStatus.insert(QStringLiteral("ctl"), status);
        QuiltaOfficeSource source;
        // Stays empty when nothing is thrown. No row expects an empty text, so a call that
        // succeeds by mistake fails the comparison.
        QString got;
        bool apiError = false;
        // Handlers are tried in order, so the client's own type must come before the general one
        // for `apiError` to tell them apart.
        try {
            if (post) runTask(source.post(QStringLiteral("ctl"), QStringLiteral("en"), QJsonObject{{"action", "pause"}}));
            else runTask(source.get(QStringLiteral("ctl"), QStringLiteral("en")));
        } catch (const ApiException& e) {
            apiError = true;
            got = e.text();
        } catch (const std::exception& e) {
            got = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, text);
        // Only a refused GET loses the client's error type.
        QCOMPARE(apiError, !(status == 403 && !post));
    }

    // The call name and the language travel in the address for a POST too; the JSON body holds
    // only what the caller passed.
    void postSendsJsonBody() {
        OfficeViewEnv env;
        env.office.postAnswers.insert(QStringLiteral("ctl"), QJsonObject{{"ok", true}});
        QuiltaOfficeSource source;
        const QJsonObject answer = runTask(source.post(QStringLiteral("ctl"), QStringLiteral("es"), QJsonObject{{"action", "pause"}}));
        QCOMPARE(answer.value("ok").toBool(), true);
        const RecordedRequest r = env.servers.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(QString::fromUtf8(r.rawQuery), QStringLiteral("call=ctl&screen_lang=es"));
        QCOMPARE(r.json.toObject().value("action").toString(), QStringLiteral("pause"));
    }

    // The caller's key has no prefix and the source adds it. Reading `Prefs` directly under the
    // full name proves this, since a round trip through the source alone would also pass with no
    // prefix at all. A key never written gives no value, as distinct from an empty one.
    void preferencesUnderQuiltaPrefix() {
        OfficeViewEnv env;
        QuiltaOfficeSource source;
        QVERIFY(!runTask(source.prefGet(QStringLiteral("office.cam"))).has_value());
        runTask(source.prefSet(QStringLiteral("office.cam"), QStringLiteral("room")));
        QCOMPARE(Prefs::I().getString(QStringLiteral("quilta.office.cam")), QStringLiteral("room"));
        QCOMPARE(runTask(source.prefGet(QStringLiteral("office.cam"))).value_or(QString()), QStringLiteral("room"));
    }

    void baseAddressWithoutTrailingSlash() {
        OfficeViewEnv env;
        // Two slashes, to show that every trailing one is dropped while the path "/biz" stays. The
        // configuration is reset after each change of the environment so that the new address is
        // read.
        qputenv("QUILTA_DORVEX_URL", "http://127.0.0.1:9/biz//");
        AppConfig::resetForTest();
        QCOMPARE(OfficeScreen::baseAddress(), QStringLiteral("http://127.0.0.1:9/biz"));
        // Puts the fake servers' addresses back for the tests that follow.
        env.servers.applyEnvironment();
        AppConfig::resetForTest();
    }

    // Below 720 the panel takes the whole window; from 720 on it has a fixed width of 460. The
    // rows 719 and 720 hold the boundary from both sides: 719 gives 719, one more gives 460.
    void chatPanelWidth_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("panel");
        QTest::newRow("narrow") << 600 << 600;
        QTest::newRow("719") << 719 << 719;
        QTest::newRow("720") << 720 << 460;
        QTest::newRow("wide") << 1280 << 460;
    }
    void chatPanelWidth() {
        QFETCH(int, window);
        QFETCH(int, panel);
        QCOMPARE(OfficeScreen::chatPanelWidth(window), panel);
    }
};

QUILTA_TEST(OfficeSourceTest)
#include "test_office_source.moc"
