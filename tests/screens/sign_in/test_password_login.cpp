// Password sign-in: the request exactly as sent, the token and user read from the reply's
// shapes, the texts of each failure, and the page state around it (busy, Enter twice, a refused
// keychain).
#include "core/text/social_login_error.h"
#include "screens/sign_in/login_state.h"
#include "screens/sign_in/password_login.h"
#include "sign_in_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Follows a password sign-in from the request to the stored token, first through
// quiltaPasswordLogin alone and then through LoginScreenState, which adds validation, the busy
// flag and the error texts. The business server's normal answer comes from the FakeBusinessAuth in
// SignInEnv; a test that needs another reply registers it for this route before it starts the
// sign-in. runTask drives a coroutine to its end, so the checks after it see the final state. A
// successful sign-in must show up both in Session and in the secret store, a failed one in
// neither.
Route loginRoute() { return Route::post(QStringLiteral("system/api/mobile/login.php")); }

// Lets the rows write JSON without escaped quotes: {'token':'t1'} becomes {"token":"t1"}. All
// single quotes are replaced, so a reply text cannot contain an apostrophe.
QByteArray j(const char* text) { return QByteArray(text).replace('\'', '"'); }

}  // namespace

class PasswordLoginTest : public QObject {
    Q_OBJECT

private slots:
    void theRequestCarriesFourFieldsInOrderAndNoBearer() {
        SignInEnv env;
        env.signIn(QStringLiteral("old-token"));  // a stored token must not travel with a sign-in
        // The leading blank goes out unchanged at this level; trimming is done by
        // LoginScreenState, as the validation test shows.
        runTask(quiltaPasswordLogin(QStringLiteral(" ") + kEmail, kPassword));
        // value(0) gives an empty record if nothing was sent, so the size check fails instead of
        // the test crashing.
        const RecordedRequest r = env.servers.dorvex().requests(loginRoute()).value(0);
        QCOMPARE(r.form.size(), 4);
        QStringList names;
        for (const auto& f : r.form) names << f.first;
        // List comparison respects the order, so a changed field order fails here too.
        QCOMPARE(names, (QStringList{"email", "password", "platform", "device_label"}));
        QCOMPARE(r.formValue(QStringLiteral("email")), QStringLiteral(" ") + kEmail);  // sent as given
        QCOMPARE(r.formValue(QStringLiteral("password")), kPassword);
        QCOMPARE(r.formValue(QStringLiteral("platform")), QStringLiteral("macos"));
        QCOMPARE(r.formValue(QStringLiteral("device_label")), QStringLiteral("QUILTA"));
        QVERIFY(!r.hasHeader("Authorization"));
        QVERIFY(!r.rawQuery.contains("password"));  // never in the address
        QVERIFY(r.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    }

    void tokenAndUserFromEveryReplyShape_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QString>("email");
        QTest::newRow("token and user") << j("{'token':'t1','user':{'id':5,'email':'x@y.z'}}") << "t1" << qint64(5) << "x@y.z";
        // Without an e-mail in the reply, the user gets the address that was typed. The token is
        // accepted under three names, here and in the rows around.
        QTest::newRow("access_token") << j("{'access_token':'t2','user':{'id':6}}") << "t2" << qint64(6) << "typed@quilta.test";
        QTest::newRow("auth_token") << j("{'auth_token':'t3','user':{'id':7}}") << "t3" << qint64(7) << "typed@quilta.test";
        QTest::newRow("inside data") << j("{'data':{'token':'t4','user':{'id':8,'email':'d@e.f'}}}") << "t4" << qint64(8) << "d@e.f";
        // A null token counts as absent, so the search goes on to access_token. An empty text does
        // not; that case is among the failing replies below.
        QTest::newRow("null token looked past") << j("{'token':null,'access_token':'t5','user':{'id':9}}") << "t5" << qint64(9)
                                                << "typed@quilta.test";
        // An empty user object is treated like a missing one, and the user inside "data" is taken.
        QTest::newRow("empty top user uses data") << j("{'token':'t6','user':{},'data':{'user':{'id':10}}}") << "t6" << qint64(10)
                                                  << "typed@quilta.test";
        // A number is accepted and kept as its text, "12345".
        QTest::newRow("numeric token") << j("{'token':12345,'user':{'id':11}}") << "12345" << qint64(11) << "typed@quilta.test";
        // A token alone is enough to sign in: the user then has id 0 and the typed address. A list
        // in place of the user, in the next row, gives the same result.
        QTest::newRow("no user at all") << j("{'token':'t7'}") << "t7" << qint64(0) << "typed@quilta.test";
        QTest::newRow("user is a list") << j("{'token':'t8','user':[1]}") << "t8" << qint64(0) << "typed@quilta.test";
    }
    void tokenAndUserFromEveryReplyShape() {
        QFETCH(QByteArray, reply);
        QFETCH(QString, token);
        QFETCH(qint64, userId);
        QFETCH(QString, email);
        SignInEnv env;
        env.servers.dorvex().on(loginRoute(), Reply::text(reply, "application/json"));
        runTask(quiltaPasswordLogin(QStringLiteral("typed@quilta.test"), QStringLiteral("pw")));
        QCOMPARE(Session::I().token(), token);
        // Comes before the arrows below, which must not be used on an empty optional.
        QVERIFY(Session::I().user().has_value());
        QCOMPARE(Session::I().user()->id(), userId);
        QCOMPARE(Session::I().user()->email(), email);
        // The token must also be in the secret store, under the key that RefusingKeychain blocks
        // in another test.
        QCOMPARE(env.secrets->entries().value(QStringLiteral("auth_token")), token);
    }

    void repliesWithoutUsableTokenFail_data() {
        QTest::addColumn<QByteArray>("reply");
        // An empty "token" ends the search, so the usable access_token beside it is not taken and
        // the sign-in fails.
        QTest::newRow("empty token not looked past") << j("{'token':'','access_token':'t'}");
        QTest::newRow("no token") << j("{'ok':true,'user':{'id':1}}");
        QTest::newRow("data not an object") << j("{'data':'t'}");
        QTest::newRow("empty body") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("<html>ok</html>");
    }
    void repliesWithoutUsableTokenFail() {
        QFETCH(QByteArray, reply);
        SignInEnv env;
        env.servers.dorvex().on(loginRoute(), Reply::text(reply, "application/json"));
        const ApiException e = failureOf(quiltaPasswordLogin(kEmail, kPassword));
        // The scripted replies name no error status; the 422 is set by the sign-in code, so an
        // unusable reply looks like a refused sign-in.
        QCOMPARE(e.status(), 422);
        QCOMPARE(e.message(), s(QStringLiteral("login_error_auth")));
        QVERIFY(!Session::I().isLoggedIn());
    }

    void screenTextForEachCause_data() {
        QTest::addColumn<int>("cause");  // 0 ok, 1 wrong password, 2 server error 500, 3 403, 4 no server, 5 no token, 6 keychain
        QTest::addColumn<QString>("text");
        QTest::newRow("wrong password") << 1 << "Could not sign in. Check your email and password.";
        // A server error and a 403 show the same text as a wrong password; just the lost
        // connection and the refused keychain have wording of their own.
        QTest::newRow("500") << 2 << "Could not sign in. Check your email and password.";
        QTest::newRow("403") << 3 << "Could not sign in. Check your email and password.";
        QTest::newRow("no server") << 4 << "No connection to the server.";
        QTest::newRow("no token") << 5 << "Could not sign in. Check your email and password.";
        QTest::newRow("keychain refused") << 6 << "Sign-in was authorized, but QUILTA could not save access on this device.";
    }
    void screenTextForEachCause() {
        QFETCH(int, cause);
        QFETCH(QString, text);
        SignInEnv env;
        QString password = kPassword;
        if (cause == 1) password = QStringLiteral("wrong");
        // Replaces the normal answer for this route, so the correct password still ends in the
        // scripted failure.
        if (cause == 2) env.servers.dorvex().on(loginRoute(), Reply::error(500, QStringLiteral("boom")));
        if (cause == 3) env.servers.dorvex().on(loginRoute(), Reply::error(403, QStringLiteral("forbidden")));
        if (cause == 4) env.servers.dorvex().close();
        if (cause == 5) env.servers.dorvex().on(loginRoute(), Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        // Reading still works and the server accepts the password; what fails is writing
        // auth_token. This is the case where a token was granted but the session must not stay
        // signed in.
        if (cause == 6) env.breakKeychain();
        LoginScreenState st;
        int loggedIn = 0;
        st.onLoggedIn = [&] { ++loggedIn; };
        st.setEmail(kEmail);
        st.setPassword(password);
        runTask(st.submit());
        QCOMPARE(st.error(), text);
        QVERIFY(!st.busy());
        QCOMPARE(loggedIn, 0);
        // Nothing half signed in, and the typed texts stay for another try.
        QVERIFY(!Session::I().isLoggedIn());
        if (cause != 6) QVERIFY(!env.secrets->entries().contains(QStringLiteral("auth_token")));  // 6 replaced the store
        QCOMPARE(st.email(), kEmail);
        QCOMPARE(st.password(), password);
    }

    void validation_data() {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("emailBad");
        QTest::addColumn<bool>("passwordBad");
        QTest::newRow("both empty") << "" << "" << true << true;
        QTest::newRow("no dot after at") << "a@b" << "x" << true << false;
        QTest::newRow("two at signs") << "a@b@c.d" << "x" << true << false;
        QTest::newRow("inner blank") << "a b@c.d" << "x" << true << false;
        // Validation looks at the trimmed address, and the trimmed form is also what gets sent.
        QTest::newRow("blanks around are fine") << "  a@b.cd  " << "x" << false << false;
        // Passwords are not trimmed: three blanks are accepted and sent as three blanks, while an
        // empty text is refused.
        QTest::newRow("blank password is a password") << "a@b.cd" << "   " << false << false;
        QTest::newRow("empty password") << "a@b.cd" << "" << false << true;
    }
    void validation() {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, emailBad);
        QFETCH(bool, passwordBad);
        SignInEnv env;
        LoginScreenState st;
        st.setEmail(email);
        st.setPassword(password);
        runTask(st.submit());
        QCOMPARE(st.emailError(), emailBad ? QStringLiteral("Enter a valid corporate email address") : QString());
        QCOMPARE(st.passwordError(), passwordBad ? QStringLiteral("Enter your password") : QString());
        const int sent = env.servers.dorvex().requestCount(loginRoute());
        // One bad field is enough to hold the request back. The valid rows use addresses the
        // environment did not add, so the test looks at the request and not at whether the sign-in
        // succeeds.
        QCOMPARE(sent, (emailBad || passwordBad) ? 0 : 1);
        if (sent) {
            QCOMPARE(env.servers.dorvex().lastRequest().formValue(QStringLiteral("email")), email.trimmed());
            QCOMPARE(env.servers.dorvex().lastRequest().formValue(QStringLiteral("password")), password);
        }
    }

    void aSecondSubmitWhileBusyStartsNothing() {
        SignInEnv env;
        // The answer is held back for 150 ms, so the first sign-in is still running when the
        // second submit comes.
        env.servers.dorvex().once(loginRoute(), [&env](const RecordedRequest&) {
            return Reply::json(QJsonObject{{QStringLiteral("token"), QStringLiteral("slow")},
                                           {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 1}}}})
                .after(150);
        });
        LoginScreenState st;
        int loggedIn = 0;
        connect(&st, &LoginScreenState::loggedIn, &st, [&] { ++loggedIn; });
        st.setEmail(kEmail);
        st.setPassword(kPassword);
        // A QCoro task starts running when it is called, so busy() is already true on the next
        // line, before the event loop has turned.
        QCoro::Task<void> first = st.submit();
        QVERIFY(st.busy());
        runTask(st.submit());  // Enter again while the first runs: returns at once
        QVERIFY(st.busy());
        // Tasks can be moved but not copied. Waiting for the first one here lets its reply arrive
        // before the counts are checked.
        runTask(std::move(first));
        QVERIFY(!st.busy());
        QCOMPARE(env.servers.dorvex().requestCount(loginRoute()), 1);
        QCOMPARE(loggedIn, 1);
        QCOMPARE(Session::I().token(), QStringLiteral("slow"));
    }

    void theTypedTextsAreForgottenWithThePage() {
        // No SignInEnv is needed: nothing is submitted, so no server or session takes part.
        auto st = std::make_unique<LoginScreenState>();
        st->setEmail(kEmail);
        st->setPassword(kPassword);
        st->clearTexts();
        QVERIFY(st->password().isEmpty());
        QVERIFY(st->email().isEmpty());
    }
};

QUILTA_TEST(PasswordLoginTest)
#include "test_password_login.moc"
