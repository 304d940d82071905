// Account sign-up: the form's checks in their order, the two requests as sent, the code step,
// the invitation code, and every failure showing a text.
#include "screens/sign_in/signup_state.h"
#include "sign_in_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// Takes an account sign-up through its two steps. start() checks the form and sends it to the chat
// server, whose reply moves the state to the code step; confirm() sends the code and then signs in
// at the business server with the new account. The state object is tested without a page, so its
// fields are filled directly and runTask carries each step to its end. An invitation comes from
// DeepLinks, which is shared and reset by SignInEnv, so a link must be accepted after the
// environment is created and before start().
Route signupRoute() { return Route::post(QStringLiteral("api/public/quilta_account.php")); }

// Fills a form that passes the checks for kind "personal". The blanks around name and e-mail let
// tests see where trimming happens, and the password has exactly the minimum of eight characters.
// Kind and company name are left alone, so a test may set them before or after.
void fillValid(SignupState& st) {
    st.name = QStringLiteral("  Bia Souza ");
    st.email = QStringLiteral(" bia@quilta.test ");
    st.password = QStringLiteral("12345678");
    st.password2 = QStringLiteral("12345678");
    st.setTermsAccepted(true);
}

}  // namespace

class SignupTest : public QObject {
    Q_OBJECT

private slots:
    void checksInOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("password2");
        QTest::addColumn<bool>("terms");
        QTest::addColumn<QString>("text");
        const QString pw = QStringLiteral("12345678");
        QTest::newRow("all fine") << "personal" << "" << "Bia" << "b@q.io" << pw << pw << true << "";
        // The company name is checked after trimming, and the text differs from the one for a
        // missing name alone.
        QTest::newRow("company without company name") << "company" << "  " << "Bia" << "b@q.io" << pw << pw << true
                                                      << "Fill in your name and company.";
        QTest::newRow("personal ignores company name") << "personal" << "" << "Bia" << "b@q.io" << pw << pw << true << "";
        QTest::newRow("blank name") << "personal" << "" << "   " << "b@q.io" << pw << pw << true << "Fill in your name.";
        // Five things are wrong, but one text is shown. The order is name and company, e-mail,
        // password length, matching passwords, terms.
        QTest::newRow("everything wrong shows the first") << "personal" << "" << "" << "x" << "1" << "2" << false
                                                          << "Fill in your name.";
        QTest::newRow("bad e-mail") << "personal" << "" << "Bia" << "b@q" << pw << pw << true << "Invalid e-mail.";
        QTest::newRow("seven characters") << "personal" << "" << "Bia" << "b@q.io" << "1234567" << "1234567" << true
                                          << "Password must have 8+ characters.";
        // Blanks count as characters: seven are too short and the eight of the next row pass, so
        // the password is not trimmed before it is measured.
        QTest::newRow("seven blanks") << "personal" << "" << "Bia" << "b@q.io" << "       " << "       " << true
                                      << "Password must have 8+ characters.";
        QTest::newRow("eight blanks pass") << "personal" << "" << "Bia" << "b@q.io" << "        " << "        " << true << "";
        // The password itself has eight characters and passes the length check; its confirmation
        // has nine, so the two differ.
        QTest::newRow("trailing blank in confirmation") << "personal" << "" << "Bia" << "b@q.io" << pw << pw + " " << true
                                                        << "Passwords do not match.";
        QTest::newRow("terms last") << "personal" << "" << "Bia" << "b@q.io" << pw << pw << false << "You must accept the terms.";
    }
    void checksInOrder() {
        QFETCH(QString, kind);
        QFETCH(QString, company);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, password2);
        QFETCH(bool, terms);
        QFETCH(QString, text);
        SignInEnv env;
        SignupState st;
        st.setKind(kind);
        st.companyName = company;
        st.name = name;
        st.email = email;
        st.password = password;
        st.password2 = password2;
        st.setTermsAccepted(terms);
        runTask(st.start());
        QCOMPARE(st.error(), text);
        // An empty expected text means the form is valid: then one request goes out, otherwise
        // none.
        QCOMPARE(env.servers.chat().requestCount(signupRoute()), text.isEmpty() ? 1 : 0);
    }

    void theStartRequestAsSent() {
        SignInEnv env;
        // Has to follow the SignInEnv, whose constructor sets the language to "en".
        AppLang::code().set(QStringLiteral("ja"));
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://add?c=inviter123")));
        SignupState st;
        fillValid(st);
        st.companyName = QStringLiteral("Hidden Co");  // kind "personal": not sent
        runTask(st.start());
        const RecordedRequest r = env.servers.chat().requests(signupRoute()).value(0);
        QCOMPARE(r.queryValue(QStringLiteral("action")), QStringLiteral("signup_start"));
        QVERIFY(!r.hasHeader("Authorization"));
        // Read from the raw body, because QJsonObject sorts its keys and would lose the order that
        // was sent.
        QCOMPARE(jsonKeysInOrder(r.body), (QStringList{"platform", "ui_lang", "kind", "company_name", "name", "email", "password",
                                                       "terms", "friend_code"}));
        const QJsonObject b = r.json.toObject();
        // This request says "android", while the password sign-in to the business server says
        // "macos"; the two values are separate.
        QCOMPARE(b["platform"].toString(), QStringLiteral("android"));
        QCOMPARE(b["ui_lang"].toString(), QStringLiteral("jp"));
        QCOMPARE(b["kind"].toString(), QStringLiteral("personal"));
        // The key is still sent for a personal account, with an empty text in place of "Hidden
        // Co".
        QCOMPARE(b["company_name"].toString(), QString());
        QCOMPARE(b["name"].toString(), QStringLiteral("Bia Souza"));
        QCOMPARE(b["email"].toString(), QStringLiteral("bia@quilta.test"));
        QCOMPARE(b["password"].toString(), QStringLiteral("12345678"));
        // Sent as the text "1"; toString() would give an empty text for a number or a boolean.
        QCOMPARE(b["terms"].toString(), QStringLiteral("1"));
        QCOMPARE(b["friend_code"].toString(), QStringLiteral("inviter123"));
        // The reply puts the page in the code step with the code filled in.
        QVERIFY(st.inCodeStep());
        // The code is not typed here: start() took it from the reply.
        QCOMPARE(st.code, env.auth.lastSignupCode());
        QVERIFY(st.message().contains(QStringLiteral("bia@quilta.test")));
        QVERIFY(!st.busy());
    }

    void confirmingSignsInAndUsesUpTheInvitation() {
        SignInEnv env;
        DeepLinks::I().accept(QUrl(QStringLiteral("quilta://add?c=inviter123")));
        SignupState st;
        int done = 0;
        int finished = 0;
        st.onDone = [&] { ++done; };
        connect(&st, &SignupState::finished, &st, [&] { ++finished; });
        st.setKind(QStringLiteral("company"));
        st.companyName = QStringLiteral(" Acme ");
        // Does not undo the company set above, because fillValid touches neither the kind nor the
        // company name.
        fillValid(st);
        runTask(st.start());
        QCOMPARE(env.servers.chat().lastRequest().json[QStringLiteral("company_name")].toString(), QStringLiteral("Acme"));
        // Blanks around the code, as from a paste, must be gone from what is sent.
        st.code = QStringLiteral(" ") + st.code + QStringLiteral(" ");
        runTask(st.confirm());
        // Prints the error text when it fails, which tells a refused code from a failed sign-in.
        QVERIFY2(st.error().isEmpty(), qPrintable(st.error()));
        const RecordedRequest c = env.servers.chat().lastRequest();
        QCOMPARE(jsonKeysInOrder(c.body), (QStringList{"ref", "code", "ui_lang"}));
        QCOMPARE(c.json[QStringLiteral("code")].toString(), env.auth.lastSignupCode());
        QVERIFY(Session::I().isLoggedIn());
        QCOMPARE(Session::I().user()->email(), QStringLiteral("bia@quilta.test"));
        QCOMPARE(done, 1);
        QCOMPARE(finished, 1);
        // A completed sign-up clears the invitation, so it cannot be credited to a second account.
        QCOMPARE(DeepLinks::I().pendingInviteCode(), QString());
        // The sign-in used the new account's e-mail and password.
        const RecordedRequest login = env.servers.dorvex().lastRequest();
        QCOMPARE(login.formValue(QStringLiteral("email")), QStringLiteral("bia@quilta.test"));

        // A second start in the same run sends no invitation.
        SignupState again;
        fillValid(again);
        // Another address, since the first one now has an account.
        again.email = QStringLiteral("other@quilta.test");
        runTask(again.start());
        // An absent key and an empty text both read as empty here, so either form passes.
        QCOMPARE(env.servers.chat().lastRequest().json[QStringLiteral("friend_code")].toString(), QString());
    }

    void failuresShowTexts_data() {
        QTest::addColumn<int>("cause");  // 0 taken e-mail, 1 wrong code, 2 no server, 3 keychain refused
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("codeStep");
        QTest::newRow("e-mail taken") << 0 << "This e-mail already has an account." << false;
        QTest::newRow("wrong code") << 1 << "The code is not right." << true;
        QTest::newRow("keychain refused after confirm")
            << 3 << "Sign-in was authorized, but QUILTA could not save access on this device." << true;
    }
    void failuresShowTexts() {
        QFETCH(int, cause);
        QFETCH(QString, text);
        QFETCH(bool, codeStep);
        SignInEnv env;
        SignupState st;
        fillValid(st);
        // The environment has already created this account, so start() is refused and the state
        // stays in the form.
        if (cause == 0) st.email = kEmail;
        runTask(st.start());
        // Picks a code that is sure to be wrong: 000000, unless that is the one issued, in which
        // case 111111.
        if (cause == 1) st.code = QStringLiteral("000000") == env.auth.lastSignupCode() ? QStringLiteral("111111") : QStringLiteral("000000");
        // Broken after start(), so what fails is the sign-in that follows an accepted code. The
        // state then stays in the code step.
        if (cause == 3) env.breakKeychain();
        // A refused start() never reaches the code step, so there is nothing to confirm for the
        // taken e-mail.
        if (st.inCodeStep()) runTask(st.confirm());
        QCOMPARE(st.error(), text);
        QCOMPARE(st.inCodeStep(), codeStep);
        QVERIFY(!st.busy());
        QVERIFY(!Session::I().isLoggedIn());
    }

    void aStartWithoutServerShowsTheTransportText() {
        SignInEnv env;
        // Closes the chat server alone, since that is where start() sends its request.
        env.servers.chat().close();
        SignupState st;
        fillValid(st);
        runTask(st.start());
        QVERIFY(!st.error().isEmpty());
        QVERIFY(!st.inCodeStep());
    }

    void anEmptyRefStaysInTheFormWithoutError() {
        SignInEnv env;
        // Without a ref there is nothing for confirm() to refer to, so the code step is not
        // entered, yet the reply is not reported as an error either.
        env.servers.chat().on(signupRoute(), Reply::json(QJsonObject{{QStringLiteral("ref"), QString()}}));
        SignupState st;
        fillValid(st);
        runTask(st.start());
        QVERIFY(!st.inCodeStep());
        QVERIFY(st.error().isEmpty());
    }

    void goingBackKeepsTheFields() {
        SignInEnv env;
        SignupState st;
        fillValid(st);
        runTask(st.start());
        const QString code = st.code;
        st.goBack();
        QVERIFY(!st.inCodeStep());
        // Going back changes the step and nothing else: the code from the reply is still there.
        QCOMPARE(st.code, code);
        // The name still has its blanks, so trimming applies to the values sent and does not
        // rewrite the form.
        QCOMPARE(st.name, QStringLiteral("  Bia Souza "));
    }

    void termsAndPrivacyOnTheMakerSite() {
        // Compares path and scheme and leaves the host open.
        QCOMPARE(SignupState::termsUrl().path(), QStringLiteral("/terms"));
        QCOMPARE(SignupState::privacyUrl().path(), QStringLiteral("/privacy"));
        QCOMPARE(SignupState::termsUrl().scheme(), QStringLiteral("https"));
    }
};

QUILTA_TEST(SignupTest)
#include "test_signup.moc"
