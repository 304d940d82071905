// Browser sign-in: the start address, the round trip through a real loopback listener (the
// "browser" here is an HTTP client that follows the business server's redirect), the exchange
// and its error texts, the app-scheme way back, replacing, cancelling and timing out attempts.
#include "core/text/social_login_error.h"
#include "kits/login/login_texts.h"
#include "screens/sign_in/login_state.h"
#include "sign_in_env.h"
#include "support/test_registry.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Drives LoginScreenState through browser sign-in against the fake servers of SignInEnv. An
// attempt is a coroutine: socialLogin opens the start address through openExternal and waits on a
// loopback listener, and the answer, from that listener or from an app-scheme link, ends in an
// error text or in a request to exchangeRoute. Some tests let Browser follow the address and run
// the attempt to its end with runTask. Others keep it from following, so the attempt stays
// suspended while its pending pair and listener are examined. Where just the exchange and its
// texts matter, finishSocial is called directly with a fresh pair.
Route exchangeRoute() { return Route::post(QStringLiteral("system/api/mobile/social_exchange.php")); }

// Stands in for the system browser: records what it was asked to open and, when `follow` is
// set, loads it (following redirects), as a browser would.
struct Browser {
    QNetworkAccessManager nam;
    QList<QUrl> opened;
    // When false, nobody calls the redirect address, so the attempt stays pending until the test
    // cancels it, replaces it, loads the address itself or lets the wait run out.
    bool follow = true;
    // When false, the opener reports failure before recording anything, so `opened` stays empty.
    bool works = true;
    LoginScreenState::OpenExternal opener() {
        // Captures `this`, so the Browser has to outlive the state that holds the opener; the
        // tests declare it before the LoginScreenState.
        return [this](const QUrl& url) {
            if (!works) return false;
            opened << url;
            // The load is asynchronous: the opener returns first, and the request proceeds once
            // the event loop runs inside runTask. The reply belongs to `nam`, so it isn't kept
            // here.
            if (follow) nam.get(QNetworkRequest(url));
            return true;
        };
    }
};

// Expected text wherever an error code is unknown or absent. It is fixed to English, so it matches
// just while the screen shows its login texts in English.
QString failedText() { return VarenoLoginTexts::forLanguage(QStringLiteral("en")).error(QStringLiteral("failed")); }

}  // namespace

class SocialSignInTest : public QObject {
    Q_OBJECT

private slots:
    void theStartAddressHasItsQueryInOrder() {
        SignInEnv env;
        Browser browser;
        browser.follow = false;
        AppLang::code().set(QStringLiteral("tl"));  // not pt/ja/en: "kl" is "en"
        LoginScreenState st;
        st.openExternal = browser.opener();
        // The task starts running at once and returns at its first suspension, so the browser has
        // already been asked when the next line looks, without any turn of the event loop.
        QCoro::Task<void> attempt = st.socialLogin(QStringLiteral("google"));
        QCOMPARE(browser.opened.size(), 1);
        const QUrl url = browser.opened.first();
        QCOMPARE(url.path(), QStringLiteral("/api/mobile/social_start.php"));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        // queryItems keeps the order of the address, which lookups by key would not reveal.
        const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
        QStringList keys;
        for (const auto& [k, v] : items) keys << k;
        QCOMPARE(keys, (QStringList{"provider", "challenge", "state", "redirect", "platform", "kl"}));
        const QUrlQuery q(url);
        QCOMPARE(q.queryItemValue("provider", QUrl::FullyDecoded), QStringLiteral("google"));
        // A failed QVERIFY returns from the test, so the lines below never dereference a missing
        // pair.
        QVERIFY(st.pendingPair());
        QCOMPARE(q.queryItemValue("challenge", QUrl::FullyDecoded), st.pendingPair()->challenge());
        QCOMPARE(q.queryItemValue("state", QUrl::FullyDecoded), st.pendingPair()->state());
        QVERIFY(st.pendingListener());
        QCOMPARE(q.queryItemValue("redirect", QUrl::FullyDecoded), st.pendingListener()->redirectUri());
        QCOMPARE(q.queryItemValue("platform", QUrl::FullyDecoded), QStringLiteral("web"));
        // The app language "tl" set above must not reach the server as it is: the address carries
        // "en" instead.
        QCOMPARE(q.queryItemValue("kl", QUrl::FullyDecoded), QStringLiteral("en"));
        // The verifier never leaves in the address.
        QVERIFY(!url.toString().contains(st.pendingPair()->verifier()));
        QVERIFY(st.waitingForBrowser());
        // Ends the wait on the listener. Without it, runTask below would have to sit out the whole
        // loopback wait. Cancelling counts as the user's choice, so no error text may remain.
        st.cancelSocial();
        runTask(std::move(attempt));
        QVERIFY(!st.waitingForBrowser());
        QVERIFY(st.error().isEmpty());
    }

    void aRoundTripThroughTheBrowserSignsIn() {
        SignInEnv env;
        Browser browser;
        LoginScreenState st;
        st.openExternal = browser.opener();
        QStringList steps;
        st.showAndFocus = [&] { steps << QStringLiteral("focus"); };
        st.onLoggedIn = [&] { steps << QStringLiteral("logged in"); };
        runTask(st.socialLogin(QStringLiteral("dorvex")));
        QVERIFY2(Session::I().isLoggedIn(), qPrintable(st.error()));
        QCOMPARE(Session::I().user()->id(), qint64(42));
        // The window has to come forward before onLoggedIn runs, and each callback fires exactly
        // once.
        QCOMPARE(steps, (QStringList{"focus", "logged in"}));
        QVERIFY(!st.pendingPair());
        QVERIFY(!st.waitingForBrowser());
        QVERIFY(!st.busy());
        QVERIFY(st.error().isEmpty());

        // value(0) gives a default request when none was recorded, where indexing an empty list
        // would be out of range.
        const RecordedRequest r = env.servers.dorvex().requests(exchangeRoute()).value(0);
        QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(r.jsonOk);
        // Key order is read from the raw body, because QJsonObject sorts its keys and would hide a
        // change.
        QCOMPARE(jsonKeysInOrder(r.body), (QStringList{"code", "verifier", "platform", "device_label"}));
        // Differs on purpose from the start address, which says "web": the two requests carry
        // separate platform values.
        QCOMPARE(r.json[QStringLiteral("platform")].toString(), QStringLiteral("macos"));
        QCOMPARE(r.json[QStringLiteral("device_label")].toString(), QStringLiteral("QUILTA"));
        QCOMPARE(r.json[QStringLiteral("code")].toString().size(), 43);
        // 43 characters is the shortest verifier that PKCE permits.
        QCOMPARE(r.json[QStringLiteral("verifier")].toString().size(), 43);
    }

    void exchangeAnswersAndTheirTexts_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("conflict reason") << 409 << QJsonObject{{"reason", "conflict"}} << socialLoginError("conflict");
        QTest::newRow("used code") << 400 << QJsonObject{{"error", "social_code_used"}} << socialLoginError("social_code_used");
        // Both fields are filled: "x" alone would end in the generic text, so getting the
        // account_inactive text proves that `reason` is read first.
        QTest::newRow("reason wins over error") << 400 << QJsonObject{{"error", "x"}, {"reason", "account_inactive"}}
                                                << socialLoginError("account_inactive");
        // This code has its text in the login kit, not in the core table used by the rows above,
        // so the lookup has to cover both.
        QTest::newRow("kit reason") << 403 << QJsonObject{{"reason", "not_linked"}}
                                    << VarenoLoginTexts::forLanguage("en").error("not_linked");
        QTest::newRow("unknown code") << 500 << QJsonObject{{"error", "kaboom"}} << failedText();
        QTest::newRow("no code at all") << 502 << QJsonObject{} << failedText();
        // A success status isn't enough. This row and the next require a non-empty token before
        // the answer counts as a sign-in.
        QTest::newRow("200 without token") << 200 << QJsonObject{{"ok", true}} << failedText();
        QTest::newRow("200 with empty token") << 200 << QJsonObject{{"token", ""}, {"user", QJsonObject{}}} << failedText();
    }
    void exchangeAnswersAndTheirTexts() {
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QString, text);
        SignInEnv env;
        // Overrides the answer of the exchange route, so the made-up code "c" below needs no
        // issuing.
        env.servers.dorvex().on(exchangeRoute(), Reply::json(body, status));
        LoginScreenState st;
        const auto pair = std::make_shared<const VarenoPkce>(VarenoPkce::create());
        runTask(st.finishSocial({{QStringLiteral("state"), pair->state()}, {QStringLiteral("social_code"), QStringLiteral("c")}}, pair));
        QCOMPARE(st.error(), text);
        QVERIFY(!st.busy());
        QVERIFY(!Session::I().isLoggedIn());
    }

    void noAnswerAndRefusedKeychain() {
        {
            SignInEnv env;
            // With the server closed there is no HTTP status at all, which must give the network
            // text and not the generic one.
            env.servers.dorvex().close();
            LoginScreenState st;
            const auto pair = std::make_shared<const VarenoPkce>(VarenoPkce::create());
            runTask(st.finishSocial({{QStringLiteral("social_code"), QStringLiteral("c")}}, pair));
            QCOMPARE(st.error(), socialLoginError(QStringLiteral("network")));
        }
        {
            SignInEnv env;
            env.breakKeychain();
            LoginScreenState st;
            int loggedIn = 0;
            st.onLoggedIn = [&] { ++loggedIn; };
            const auto pair = std::make_shared<const VarenoPkce>(VarenoPkce::create());
            // The code is issued for this pair's challenge, so the server accepts the exchange and
            // the failure can come just from saving the access.
            const QString code = env.auth.issueSocialCode(pair->challenge(), kEmail);
            runTask(st.finishSocial({{QStringLiteral("social_code"), code}}, pair));
            QCOMPARE(st.error(), QStringLiteral("Sign-in was authorized, but QUILTA could not save access on this device."));
            QVERIFY(!Session::I().isLoggedIn());
            QCOMPARE(loggedIn, 0);
        }
    }

    void providerErrorsSendNothing_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("cancelled") << "cancelled" << "Sign-in was cancelled.";
        QTest::newRow("core code") << "social_code_expired" << socialLoginError("social_code_expired");
        QTest::newRow("workspace") << "workspace" << "To sign in with Google, first enter your company workspace.";
        QTest::newRow("unknown") << "strange" << "Could not complete sign-in. Please try again.";
    }
    void providerErrorsSendNothing() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        SignInEnv env;
        LoginScreenState st;
        const auto pair = std::make_shared<const VarenoPkce>(VarenoPkce::create());
        // Error and code arrive together. The error has to win, and the code must not be spent: no
        // exchange request goes out.
        runTask(st.finishSocial({{QStringLiteral("social_error"), code}, {QStringLiteral("social_code"), QStringLiteral("c")}}, pair));
        QCOMPARE(st.error(), text);
        QCOMPARE(env.servers.dorvex().requestCount(exchangeRoute()), 0);
    }

    void theProviderSaysNotLinkedThroughTheBrowser() {
        SignInEnv env;
        // With no account behind the provider, the refusal comes back in the redirect itself, so
        // the attempt ends before any exchange.
        env.auth.setSocialAccount(QString());
        Browser browser;
        LoginScreenState st;
        st.openExternal = browser.opener();
        runTask(st.socialLogin(QStringLiteral("google")));
        QCOMPARE(st.error(), VarenoLoginTexts::forLanguage(QStringLiteral("en")).error(QStringLiteral("not_linked")));
        QCOMPARE(env.servers.dorvex().requestCount(exchangeRoute()), 0);
    }

    void theAppSchemeLinkFinishesAPendingAttempt() {
        SignInEnv env;
        Browser browser;
        browser.follow = false;
        LoginScreenState st;
        // The two tests that deliver links call start() before the link arrives; those that go
        // through the listener or finishSocial do without it.
        st.start();
        st.openExternal = browser.opener();
        QCoro::Task<void> attempt = st.socialLogin(QStringLiteral("google"));
        // Kept in a local because the state drops its pair when the matching link is accepted,
        // while the link below still needs the pair's state and challenge.
        const auto pair = st.pendingPair();
        QVERIFY(pair);

        // Another state: consumed and dropped, the attempt goes on.
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://auth?state=someone-else&social_code=x")));
        QVERIFY(!DeepLinks::I().link().value());
        QCOMPARE(st.pendingPair(), pair);
        QVERIFY(st.error().isEmpty());

        QUrl link(QStringLiteral("quilta://auth"));
        link.setQuery(QUrlQuery{{QStringLiteral("state"), pair->state()},
                                {QStringLiteral("social_code"), env.auth.issueSocialCode(pair->challenge(), kEmail)}});
        DeepLinks::I().accept(link);
        QVERIFY(!DeepLinks::I().link().value());
        // The pair is gone as soon as accept() returns, before the exchange has finished, so the
        // same link could not start a second exchange.
        QVERIFY(!st.pendingPair());
        // This exchange was started by the link and not by `attempt`, so there is no task to run
        // for it and the test has to poll.
        QVERIFY(spinUntil([] { return Session::I().isLoggedIn(); }));
        QVERIFY(spinUntil([&] { return !st.busy(); }));
        // The listener still runs until its time is up or the user cancels.
        QVERIFY(st.waitingForBrowser());
        st.cancelSocial();
        runTask(std::move(attempt));
        QVERIFY(!st.waitingForBrowser());
        QVERIFY(st.error().isEmpty());
    }

    void anAppSchemeLinkWithoutPendingAttemptIsLeftAlone() {
        SignInEnv env;
        LoginScreenState st;
        st.start();
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://auth?state=s&social_code=x")));
        // Unlike a link with a foreign state during an attempt, this one isn't consumed: it stays
        // in DeepLinks.
        QVERIFY(DeepLinks::I().link().value().has_value());
        QCOMPARE(env.servers.dorvex().requestCount(exchangeRoute()), 0);
        // Other hosts are not the sign-in's business either.
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://office?peer=1")));
        QCOMPARE(DeepLinks::I().link().value()->host(), QStringLiteral("office"));
    }

    void aSecondProviderReplacesTheFirstAttempt() {
        SignInEnv env;
        Browser browser;
        browser.follow = false;
        LoginScreenState st;
        st.openExternal = browser.opener();
        QCoro::Task<void> first = st.socialLogin(QStringLiteral("google"));
        const auto firstListener = st.pendingListener();
        QCoro::Task<void> second = st.socialLogin(QStringLiteral("dorvex"));
        // The replacement happens inside the second socialLogin call itself, before the event loop
        // turns.
        QVERIFY(firstListener->hasResult());  // cancelled
        QVERIFY(st.pendingListener() != firstListener);
        // The first task finishes while the second is still waiting. Its clean-up must leave the
        // newer attempt's listener and error text alone, as the next two lines check.
        runTask(std::move(first));  // ends silently
        QVERIFY(st.waitingForBrowser());
        QVERIFY(st.error().isEmpty());
        // The old redirect is gone; the new one signs in.
        QCOMPARE(browser.opened.size(), 2);
        QNetworkAccessManager nam;
        nam.get(QNetworkRequest(browser.opened.last()));
        runTask(std::move(second));
        QVERIFY2(Session::I().isLoggedIn(), qPrintable(st.error()));
        // A count of one shows that the replaced attempt sent no exchange of its own.
        QCOMPARE(env.servers.dorvex().requestCount(exchangeRoute()), 1);
    }

    void aBrowserThatCannotOpen() {
        SignInEnv env;
        Browser browser;
        browser.works = false;
        LoginScreenState st;
        st.openExternal = browser.opener();
        runTask(st.socialLogin(QStringLiteral("google")));
        QCOMPARE(st.error(), failedText());
        QVERIFY(!st.waitingForBrowser());
    }

    // Just the refused schemes are tried; an accepted address would start a real browser on the
    // machine running the test.
    void onlyWebAddressesGoToTheSystemBrowser() {
        QVERIFY(!LoginScreenState::openInSystemBrowser(QUrl(QStringLiteral("file:///etc/passwd"))));
        QVERIFY(!LoginScreenState::openInSystemBrowser(QUrl(QStringLiteral("javascript:alert(1)"))));
    }

    void noReturnInTimeShowsExpiredAfterFocus() {
        SignInEnv env;
        Browser browser;
        browser.follow = false;
        LoginScreenState st;
        st.openExternal = browser.opener();
        st.loopbackWaitMs = 30;
        // A marker that differs from an empty error, so the check below also fails if showAndFocus
        // is never called.
        QString errorAtFocus = QStringLiteral("unset");
        st.showAndFocus = [&] { errorAtFocus = st.error(); };
        runTask(st.socialLogin(QStringLiteral("google")));
        // The window is raised while the error is still empty, and the text is set afterwards.
        QCOMPARE(errorAtFocus, QString());
        QCOMPARE(st.error(), QStringLiteral("Sign-in took too long. Please try again."));
        QVERIFY(!st.waitingForBrowser());
        QVERIFY(!st.pendingPair());
    }

    void closingThePageCancelsTheListener() {
        SignInEnv env;
        Browser browser;
        browser.follow = false;
        auto st = std::make_unique<LoginScreenState>();
        st->openExternal = browser.opener();
        QCoro::Task<void> attempt = st->socialLogin(QStringLiteral("google"));
        const auto listener = st->pendingListener();
        // Destroys the state while its coroutine is suspended. The task is run afterwards and must
        // end without needing the state.
        st.reset();
        QVERIFY(listener->hasResult());
        runTask(std::move(attempt));
        // The listener has its result at once but may stop listening later, hence the polling
        // check.
        QTRY_VERIFY(!listener->isListening());
    }
};

QUILTA_TEST(SocialSignInTest)
#include "test_social_sign_in.moc"
