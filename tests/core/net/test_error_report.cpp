// Client error reports (throttling, the report's fields, escaped task errors) and the state of the
// friendly error panel (retry schedule, texts, details).
#include "api_test_env.h"
#include "core/base/escaped_error.h"
#include "core/base/fire_and_forget.h"
#include "core/net/friendly_error_state.h"
#include "core/text/i18n.h"
#include "support/test_registry.h"
#include "support/wait_until.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QSignalSpy>

using namespace quilta;
using namespace quilta::test;

namespace {

const QString kReportPath = QStringLiteral("api/mobile/client_error.php");

QCoro::Task<int> failsLater(int status) {
    QTimer t;
    t.setSingleShot(true);
    t.start(5);
    co_await t;
    throw ApiException(status, QString());
}

QCoro::Task<void> throwsPlain() {
    throw std::runtime_error("plain failure\nsecond line");
    co_return;
}


}  // namespace

class TestErrorReport : public QObject {
    Q_OBJECT
private slots:
    void aReportCarriesSevenFieldsAndTheFirst25StackLines() {
        ApiTestEnv env;
        appVersionText = QStringLiteral("2.0.1");
        appBuildNumber = QStringLiteral("55");
        ErrorReport::install();
        env.signIn(QStringLiteral("tok"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("ck")));
        env.servers.dorvex().on(Route::post(kReportPath), Reply::json(QJsonObject{{"ok", true}}));

        QStringList stack;
        for (int i = 0; i < 40; ++i) stack.append(QStringLiteral("#%1 frame%1").arg(i));
        ErrorReport::send({QStringLiteral("StateError"), QStringLiteral("Bad state\nmore")}, stack.join(QLatin1Char('\n')), QStringLiteral("ChatScreen"));
        QVERIFY(env.servers.dorvex().waitForRequests(1));
        const RecordedRequest r = env.servers.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(r.bearerToken(), QByteArray("tok"));
        QCOMPARE(r.cookie("VARENOSESSID"), QByteArray("ck"));
        QCOMPARE(jsonKeysInOrder(r.body), (QStringList{"app", "version", "build", "platform", "screen", "error", "stack"}));
        const QJsonObject o = r.json.toObject();
        QCOMPARE(o.value(QStringLiteral("app")).toString(), QStringLiteral("quilta"));
        QCOMPARE(o.value(QStringLiteral("version")).toString(), QStringLiteral("2.0.1"));
        QCOMPARE(o.value(QStringLiteral("build")).toString(), QStringLiteral("55"));
        QCOMPARE(o.value(QStringLiteral("platform")).toString(), QStringLiteral("macOS"));
        QCOMPARE(o.value(QStringLiteral("screen")).toString(), QStringLiteral("ChatScreen"));
        QCOMPARE(o.value(QStringLiteral("error")).toString(), QStringLiteral("StateError: Bad state\nmore"));
        const QStringList sent = o.value(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
        QCOMPARE(sent.size(), 25);
        QCOMPARE(sent.last(), QStringLiteral("#24 frame24"));
        appVersionText = QStringLiteral("1.0.0");
        appBuildNumber = QStringLiteral("1");
    }

    void oneReportPerErrorPerMinute() {
        ApiTestEnv env;
        ManualClock& clock = env.useManualClock(1'000'000);
        ErrorReport::install();
        env.signIn(QStringLiteral("tok"));
        env.servers.dorvex().on(Route::post(kReportPath), Reply::json(QJsonObject{}));
        const Route route = Route::post(kReportPath);
        const ErrorInfo e{QStringLiteral("TypeError"), QStringLiteral("x is null")};
        const int started = Api::I().client().requestsStarted();

        ErrorReport::send(e, {}, QStringLiteral("a"));
        clock.setNow(clock.nowMs() + 59'000);
        ErrorReport::send(e, {}, QStringLiteral("b"));
        ErrorReport::send({QStringLiteral("TypeError"), QStringLiteral("  x is null  \nother details")}, {}, QStringLiteral("c"));
        QVERIFY(env.servers.dorvex().waitForRequests(route, 1));
        clock.setNow(1'000'000 + 61'000);
        ErrorReport::send(e, {}, QStringLiteral("d"));
        QVERIFY(env.servers.dorvex().waitForRequests(route, 2));
        ErrorReport::send({QStringLiteral("RangeError"), QStringLiteral("x is null")}, {}, QStringLiteral("e"));  // another type
        QVERIFY(env.servers.dorvex().waitForRequests(route, 3));
        QCOMPARE(Api::I().client().requestsStarted() - started, 3);  // a report is sent at once or never
        QCOMPARE(env.servers.dorvex().requestCount(route), 3);
        QCOMPARE(env.servers.dorvex().requests(route).at(1).json.toObject().value(QStringLiteral("screen")).toString(), QStringLiteral("d"));
    }

    void longFirstLinesShareAKey() {
        const QString head(160, QLatin1Char('w'));
        const ErrorInfo a{QStringLiteral("E"), head + QStringLiteral("AAA")};
        const ErrorInfo b{QStringLiteral("E"), head + QStringLiteral("BBB")};
        QCOMPARE(ErrorReport::keyOf(a), ErrorReport::keyOf(b));
        QCOMPARE(ErrorReport::shortText(a.text), head + QStringLiteral("…"));
        QCOMPARE(ErrorReport::shortText(QString(160, QLatin1Char('v'))), QString(160, QLatin1Char('v')));
        QCOMPARE(ErrorReport::shortText(QStringLiteral("\n second")), QString());
        QCOMPARE(ErrorReport::stackHead(QString()), QString());
    }

    void nothingIsReportedWhileSignedOutOrBeforeInstall() {
        ApiTestEnv env;
        env.servers.dorvex().on(Route::post(kReportPath), Reply::json(QJsonObject{}));
        env.signIn(QStringLiteral("tok"));
        const int started = Api::I().client().requestsStarted();
        reportEscaped(QStringLiteral("before install"));
        ErrorReport::install();
        runTask(Session::I().logout());
        ErrorReport::send({QStringLiteral("E"), QStringLiteral("signed out")}, {}, QStringLiteral("s"));
        reportEscaped(QStringLiteral("signed out too"));
        QCOMPARE(Api::I().client().requestsStarted(), started);  // a report is sent at once or never
        QCOMPARE(env.servers.dorvex().requestCount(), 0);
    }

    void escapedTaskErrorsAreReportedAsAsync() {
        ApiTestEnv env;
        ErrorReport::install();
        env.signIn(QStringLiteral("tok"));
        env.servers.dorvex().on(Route::post(kReportPath), Reply::error(401));  // no expiry signal for reports
        QSignalSpy expired(&SessionExpiryBus::I(), &SessionExpiryBus::expired);

        QSignalSpy answered(&Api::I().client(), &QNetworkAccessManager::finished);
        fireAndForget(failsLater(503));
        fireAndForget(throwsPlain());
        const Route route = Route::post(kReportPath);
        QVERIFY(env.servers.dorvex().waitForRequests(route, 2));
        const QList<RecordedRequest> reports = env.servers.dorvex().requests(route);
        QStringList errors;
        for (const auto& r : reports) {
            const QJsonObject o = r.json.toObject();
            QCOMPARE(o.value(QStringLiteral("screen")).toString(), QStringLiteral("async"));
            QVERIFY(!o.value(QStringLiteral("stack")).toString().isEmpty());
            errors.append(o.value(QStringLiteral("error")).toString());
        }
        errors.sort();
        QCOMPARE(errors, (QStringList{"ApiException: HTTP 503", "std::runtime_error: plain failure\nsecond line"}));
        QVERIFY(waitUntil([&] { return answered.size() == 2; }, 5000));  // both reports' replies are in
        QCOMPARE(expired.size(), 0);
        QVERIFY(Session::I().isLoggedIn());
    }

    // Without the reporter's handler an escaped error is still logged; installing the reporter
    // takes escaped errors over again.
    void escapedErrorsWithoutTheReporterAreLogged() {
        setEscapedErrorHandler(nullptr);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^uncaught error: .*plain failure")));
        fireAndForget(throwsPlain());

        ApiTestEnv env;
        ErrorReport::install();
        env.signIn(QStringLiteral("tok"));
        env.servers.dorvex().on(Route::post(kReportPath), Reply::json(QJsonObject{}));
        passEscaped(std::make_exception_ptr(std::runtime_error("after install")));
        QVERIFY(env.servers.dorvex().waitForRequests(Route::post(kReportPath), 1));
        QCOMPARE(env.servers.dorvex().requests(Route::post(kReportPath)).first().json.toObject().value(QStringLiteral("error")).toString(),
                 QStringLiteral("std::runtime_error: after install"));
    }

    void thrownValuesAreNamed() {
        auto info = [](auto thrown) {
            try {
                throw thrown;
            } catch (...) {
                return ErrorInfo::fromException(std::current_exception());
            }
        };
        QCOMPARE(info(ApiException(404, QStringLiteral("missing"))), (ErrorInfo{QStringLiteral("ApiException"), QStringLiteral("missing")}));
        QCOMPARE(info(std::logic_error("bad")), (ErrorInfo{QStringLiteral("std::logic_error"), QStringLiteral("bad")}));
        QCOMPARE(info(42).type, QStringLiteral("int"));
        QCOMPARE(ErrorInfo::fromException(nullptr).type, QStringLiteral("unknown"));
        const QString stack = captureStack();
        QVERIFY(stack.startsWith(QLatin1String("#0 ")));
        QVERIFY(stack.count(QLatin1Char('\n')) >= 2);
    }

    void thePanelRetriesAutomaticallyThenWaitsForTheButton() {
        FriendlyErrorState s({QStringLiteral("StateError"), QStringLiteral("boom")}, QString());
        s.setIntervalsForTest(60'000, 60'000);  // the test drives the ticks
        int rebuilds = 0;
        s.rebuild = [] { return false; };
        s.setShown(true);
        QCOMPARE(s.countdown(), 2);

        QList<int> shown;
        QList<int> perAttempt{s.countdown()};
        for (int guard = 0; guard < 200 && s.ticking(); ++guard) {
            shown.append(s.countdown());
            s.tick();
            if (s.retrying()) {
                QCOMPARE(s.countdown(), 0);
                QCOMPARE(s.retryLabel(), QStringLiteral("Loading…"));
                s.retry();  // pressing while retrying does nothing
                s.rebuildNow();
                ++rebuilds;
                if (s.ticking()) perAttempt.append(s.countdown());
            }
        }
        QCOMPARE(perAttempt, (QList<int>{2, 4, 8, 16, 30}));
        QCOMPARE(rebuilds, 5);
        QCOMPARE(shown.first(), 2);
        QVERIFY(!shown.contains(0));  // the last value shown before a retry is 1
        QCOMPARE(s.attempt(), 5);
        QCOMPARE(s.countdown(), 0);
        QCOMPARE(s.subtitle(), QStringLiteral("Check your connection and tap Try again."));

        // From now on only the button retries; it adds no attempt.
        s.retry();
        s.rebuildNow();
        QCOMPARE(s.attempt(), 5);
        QVERIFY(!s.ticking());
        QVERIFY(!s.retrying());
    }

    void aButtonRetryKeepsTheAttemptAndARecoveryEndsThePanel() {
        FriendlyErrorState s({QStringLiteral("E"), QStringLiteral("x")}, QString());
        s.setIntervalsForTest(60'000, 60'000);
        bool ok = false;
        s.rebuild = [&ok] { return ok; };
        s.setShown(true);
        s.tick();
        QCOMPARE(s.countdown(), 1);
        QCOMPARE(s.subtitle(), QStringLiteral("We'll try again automatically in 1 s."));
        s.retry();
        s.rebuildNow();
        QCOMPARE(s.attempt(), 0);
        QCOMPARE(s.countdown(), 2);  // the same delay again

        QSignalSpy recovered(&s, &FriendlyErrorState::recovered);
        ok = true;
        s.retry();
        s.rebuildNow();
        QCOMPARE(recovered.size(), 1);
        QVERIFY(!s.ticking());

        // Without anything to rebuild, a retry only ends in the same state.
        FriendlyErrorState lone({QStringLiteral("E"), QStringLiteral("x")}, QString());
        lone.setShown(true);
        lone.retry();
        lone.rebuildNow();
        QVERIFY(!lone.retrying());
        lone.setShown(false);
        QVERIFY(!lone.ticking());
        lone.retry();
        QVERIFY(!lone.retrying());
    }

    void thePanelRunsOnRealTimersToo() {
        FriendlyErrorState s({QStringLiteral("E"), QStringLiteral("x")}, QString());
        s.setIntervalsForTest(5, 5);
        int rebuilds = 0;
        s.rebuild = [&rebuilds] { ++rebuilds; return rebuilds >= 2; };
        QSignalSpy recovered(&s, &FriendlyErrorState::recovered);
        s.setShown(true);
        QTRY_COMPARE(recovered.size(), 1);
        QCOMPARE(rebuilds, 2);
        QCOMPARE(s.attempt(), 2);
    }

    void thePanelTextsAndDetails() {
        appVersionText = QStringLiteral("3.1.0");
        appBuildNumber = QStringLiteral("90");
        const QString stack = QStringLiteral("#0 __cxa_throw (libstdc++.so.6)\n#1 QWidget::event (libQt6Widgets.so.6)\n"
                                             "#12   quilta::ChatScreen::build()+0x1f (libquilta_app.so)\n#13 quilta::other");
        FriendlyErrorState s({QStringLiteral("StateError"), QString(200, QLatin1Char('e')) + QStringLiteral("\nsecond")}, stack);
        QCOMPARE(s.technicalText(), QString(QStringLiteral("StateError: ") + QString(160, QLatin1Char('e')) + QStringLiteral("…\n")
                                            + QStringLiteral("quilta::ChatScreen::build()+0x1f (libquilta_app.so)\nQUILTA 3.1.0+90 · macOS")));
        FriendlyErrorState bare({QStringLiteral("E"), QStringLiteral("x")}, QStringLiteral("#0 libc.so"));
        QCOMPARE(bare.technicalText(), QStringLiteral("E: x\nQUILTA 3.1.0+90 · macOS"));

        QVERIFY(!s.showBackLink());
        bool back = false;
        s.canGoBack = [] { return true; };
        s.goBack = [&back] { back = true; };
        QVERIFY(s.showBackLink());
        s.pressBack();
        QVERIFY(back);

        QVERIFY(!s.detailsOpen());
        s.toggleDetails();
        QVERIFY(s.detailsOpen());
        QVERIFY(!s.copied());
        QCOMPARE(s.copyDetails(), s.technicalText());
        QVERIFY(s.copied());
        s.toggleDetails();
        QVERIFY(s.copied());

        AppLang::code().set(QStringLiteral("ja"));
        s.setShown(true);
        QCOMPARE(s.title(), QStringLiteral("今は読み込めませんでした"));
        QCOMPARE(s.subtitle(), QStringLiteral("2 秒後に自動でもう一度試します。"));
        AppLang::code().set(QStringLiteral("pt"));
        QCOMPARE(s.retryLabel(), QStringLiteral("Tentar de novo"));
        QCOMPARE(s.note(), QStringLiteral("A equipe já recebeu este aviso automaticamente."));
        AppLang::code().set(QStringLiteral("en"));
        appVersionText = QStringLiteral("1.0.0");
        appBuildNumber = QStringLiteral("1");
    }
};

QUILTA_TEST(TestErrorReport)
#include "test_error_report.moc"
