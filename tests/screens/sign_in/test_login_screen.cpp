// The sign-in page end to end against the fake servers: typing, Enter, the session signed in and
// the page's signal; the expiry notice, the browser-wait row, and the texts cleared on close.
#include "kits/login/social_row.h"
#include "screens/sign_in/login_screen.h"
#include "screens/sign_in/signup_screen.h"
#include "sign_in_env.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

// Drives the real sign-in page with simulated keys and clicks and checks what the user would see,
// together with the shared Session and the requests that reached the fake server. Each test
// creates its SignInEnv before the page, so the page is destroyed first and the servers outlive
// it. Replies arrive through the event loop, which is why results that depend on them are awaited
// with spinUntil. Some tests also save a picture of the page to the temporary folder; no check
// depends on it.
class LoginScreenTest : public QObject {
    Q_OBJECT

private slots:
    void signingInThroughThePage() {
        SignInEnv env;
        int callback = 0;
        // The first argument decides whether the expiry notice shows: false here, true in the
        // expiry test. The callback and the loggedIn signal both report a sign-in, and each must
        // do so once.
        LoginScreen page(false, [&] { ++callback; });
        QSignalSpy signal(&page, &LoginScreen::loggedIn);
        page.resize(520, 820);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A child of a page that is not shown is never visible, so this check says something only
        // after show().
        QVERIFY(!page.findChild<QWidget*>(QStringLiteral("login-session-expired"))->isVisible());

        QTest::keyClicks(page.emailField(), QStringLiteral("  ") + kEmail);
        QTest::keyClick(page.emailField(), Qt::Key_Return);  // only moves on
        QVERIFY(page.passwordField()->hasFocus());
        // Enter in the e-mail field moves the focus and sends nothing, so the count is still 0
        // here.
        QCOMPARE(env.servers.dorvex().requestCount(Route::post(QStringLiteral("system/api/mobile/login.php"))), 0);
        QTest::keyClicks(page.passwordField(), kPassword);
        QTest::keyClick(page.passwordField(), Qt::Key_Return);
        QTest::keyClick(page.passwordField(), Qt::Key_Return);  // a second Enter while busy
        QVERIFY(spinUntil([] { return Session::I().isLoggedIn(); }));
        // Awaited apart from the session, so the test does not rely on both changing in the same
        // turn of the event loop.
        QVERIFY(spinUntil([&] { return signal.count() == 1; }));
        QCOMPARE(callback, 1);
        QCOMPARE(Session::I().user()->id(), qint64(42));
        // Three presses of Enter in all, one request: the first moved the focus, and the third was
        // ignored because the page was busy.
        QCOMPARE(env.servers.dorvex().requestCount(Route::post(QStringLiteral("system/api/mobile/login.php"))), 1);
        QVERIFY(!page.state().busy());
    }

    void aWrongPasswordShowsTheTextAndKeepsTheFields() {
        SignInEnv env;
        LoginScreen page;
        page.resize(520, 820);
        page.show();
        page.emailField()->setText(kEmail);
        page.passwordField()->setText(QStringLiteral("nope"));
        QTest::mouseClick(page.submitButton(), Qt::LeftButton);
        // The label exists from the start and is hidden, so it can be looked up at once and then
        // watched until it appears.
        auto* error = page.findChild<QLabel*>(QStringLiteral("login-error"));
        QVERIFY(spinUntil([&] { return error->isVisible(); }));
        QCOMPARE(error->text(), QStringLiteral("Could not sign in. Check your email and password."));
        QCOMPARE(page.passwordField()->text(), QStringLiteral("nope"));
        QVERIFY(!Session::I().isLoggedIn());
        page.grab().save(QDir::temp().filePath(QStringLiteral("quilta-login-error.png")));
    }

    void expiryNoticeProvidersAndBrowserWait() {
        SignInEnv env;
        // Set before the page is built, since the page takes its list of providers from the
        // server.
        env.auth.setProviders(QJsonObject{{QStringLiteral("google"), QJsonObject{{QStringLiteral("enabled"), true}}},
                                          {QStringLiteral("apple"), QJsonObject{{QStringLiteral("soon"), true}}}});
        LoginScreen page(true);
        // Stands in for opening the browser and reports success, so the click on the chip starts
        // the waiting state without leaving the test.
        page.setOpenExternal([](const QUrl&) { return true; });
        page.resize(520, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.findChild<QWidget*>(QStringLiteral("login-session-expired"))->isVisible());
        auto* row = page.findChild<VarenoSocialRow*>();
        // The chips appear once the server has answered. A provider marked "soon" gets a chip too,
        // so two are expected although one is enabled.
        QVERIFY(spinUntil([&] { return row->chips().size() == 2; }));  // google, apple (soon)
        QCOMPARE(row->chips().at(0)->provider(), VarenoLoginProvider::google);
        QVERIFY(row->chips().at(1)->isSoon());
        auto* wait = page.findChild<QWidget*>(QStringLiteral("login-browser-wait"));
        QVERIFY(!wait->isVisible());
        QTest::mouseClick(row->chips().at(0), Qt::LeftButton);
        // Checked without running the loop in between: the row must appear as part of the click.
        QVERIFY(wait->isVisible());
        page.grab().save(QDir::temp().filePath(QStringLiteral("quilta-login-wait.png")));
        QTest::mouseClick(page.findChild<KButton*>(QStringLiteral("login-browser-cancel")), Qt::LeftButton);
        QVERIFY(spinUntil([&] { return !wait->isVisible(); }));
        // Cancelling is the user's own choice and leaves no error text behind.
        QVERIFY(page.findChild<QLabel*>(QStringLiteral("login-error"))->text().isEmpty());
    }

    void theSignupLinkOpensTheSignupPage() {
        SignInEnv env;
        LoginScreen page;
        page.resize(520, 900);
        page.show();
        QTest::mouseClick(page.findChild<KButton*>(QStringLiteral("login-signup")), Qt::LeftButton);
        SignupScreen* signup = page.signupPage();
        QVERIFY(signup);
        QVERIFY(signup->isVisible());
        // SignInEnv has reset DeepLinks and this test accepts no link, so there is no invitation
        // to show.
        QVERIFY(!signup->findChild<QWidget*>(QStringLiteral("signup-invite"))->isVisible());
        signup->grab().save(QDir::temp().filePath(QStringLiteral("quilta-signup.png")));
    }

    // The sign-up page lies inside the sign-in screen: its bar's arrow, and Escape, lead back to
    // the sign-in form (a fresh page each time the link is used).
    void theSignupPageLeadsBackToSignIn_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("arrow") << false;
        QTest::newRow("escape") << true;
    }
    void theSignupPageLeadsBackToSignIn() {
        QFETCH(bool, byEscape);
        SignInEnv env;
        LoginScreen page;
        page.resize(520, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(page.findChild<KButton*>(QStringLiteral("login-signup")), Qt::LeftButton);
        // A QPointer turns null when its object is destroyed, which lets the check below tell a
        // deleted page from a hidden one.
        QPointer<SignupScreen> signup = page.signupPage();
        QVERIFY(signup && signup->isVisible());
        auto* back = signup->findChild<QAbstractButton*>(QStringLiteral("signup-to-sign-in"));
        QVERIFY(back);
        QVERIFY(back->isVisible());
        QCOMPARE(back->toolTip(), QStringLiteral("Back to sign in"));
        // dispatch() must report that a layer took the Escape. QVERIFY is a single statement, so
        // it can stand in an if/else without braces.
        if (byEscape) QVERIFY(EscapeLayers::dispatch(&page));
        else QTest::mouseClick(back, Qt::LeftButton);
        // Retried, because the page may be deleted only after control has returned to the event
        // loop.
        QTRY_VERIFY(signup.isNull());
        QVERIFY(page.emailField()->isVisible());
        QTest::mouseClick(page.findChild<KButton*>(QStringLiteral("login-signup")), Qt::LeftButton);
        // Asks the screen for the page again, since the old pointer is null by now.
        QVERIFY(page.signupPage() && page.signupPage()->isVisible());
    }
};

QUILTA_TEST(LoginScreenTest)
#include "test_login_screen.moc"
