// The login kit: its texts by language, the provider list (parsing, defaults, the 300 s cache
// and what a failure does), and the PKCE pair.
#include "core/net/api_test_env.h"
#include "kits/login/login_providers.h"
#include "kits/login/login_texts.h"
#include "kits/login/pkce.h"
#include "support/test_registry.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

using States = QList<VarenoProviderState>;  // in enumeration order

// Flattens the providers into a list so that one QCOMPARE covers all of them. Expected lists are
// therefore positional: dorvex, google, apple, facebook. A change in the order of kLoginProviders
// would shift every expected list in this class.
States statesOf(const VarenoLoginProviders& p) {
    States out;
    for (VarenoLoginProvider provider : kLoginProviders) out << p[provider];
    return out;
}

// The two flags are enabled and soon, in that order.
const VarenoProviderState kOn{true, false};
const VarenoProviderState kSoon{false, true};
const VarenoProviderState kNeither{false, false};

// Wraps a providers value in a successful reply. It takes any JSON value, and an empty object
// still counts as a provider list.
QJsonObject providersReply(const QJsonValue& providers) {
    return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("providers"), providers}};
}

// JSON written with single quotes (kept simple for the test runner's scanner).
QByteArray j(const char* text) { return QByteArray(text).replace('\'', '"'); }

// The same route is used to set up replies and to count requests, so both refer to one endpoint.
Route providersRoute() { return Route::get(QStringLiteral("api/public/login_providers.php")); }

}  // namespace

// Makes the list known to Qt's meta-type system so that it can travel through a test-data column.
// The macro specialises a Qt template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(States)

class LoginKitTest : public QObject {
    Q_OBJECT

private slots:
    // The provider cache is static and outlives a single test. Qt Test calls init before every
    // test function and every data row; without the reset, a reply cached by one test could answer
    // another's load and the request counts would no longer hold.
    void init() { VarenoLoginProviders::resetForTest(); }
    void cleanup() { VarenoLoginProviders::resetForTest(); }

    // Letter case is ignored and the aliases jp and tl reach the ja and fil tables. An unknown or
    // empty code falls back to English.
    void textsByLanguage_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("forgot");
        QTest::newRow("en") << "en" << "Forgot your password?";
        QTest::newRow("pt") << "pt" << "Esqueci minha senha";
        QTest::newRow("PT upper case") << "PT" << "Esqueci minha senha";
        QTest::newRow("ja") << "ja" << "パスワードをお忘れですか？";
        QTest::newRow("jp") << "jp" << "パスワードをお忘れですか？";
        QTest::newRow("fil") << "fil" << "Nakalimutan ang password?";
        QTest::newRow("tl") << "tl" << "Nakalimutan ang password?";
        QTest::newRow("zh") << "zh" << "忘记密码？";
        QTest::newRow("vi") << "vi" << "Quên mật khẩu?";
        QTest::newRow("ES upper case") << "ES" << "¿Olvidaste tu contraseña?";
        QTest::newRow("de falls back") << "de" << "Forgot your password?";
        QTest::newRow("empty") << "" << "Forgot your password?";
    }
    void textsByLanguage() {
        QFETCH(QString, code);
        QFETCH(QString, forgot);
        QCOMPARE(VarenoLoginTexts::forLanguage(code).forgot(), forgot);
    }

    // The English table is the reference for the keys. The check asks for non-empty text only, not
    // for a translated one; on failure the message names the language and the key.
    void everyTableHasEveryKey() {
        const QStringList keys = login_l10n::english().keys();
        for (const QString& lang : {QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("fil"), QStringLiteral("zh"),
                                    QStringLiteral("vi"), QStringLiteral("es")}) {
            const VarenoLoginTexts t = VarenoLoginTexts::forLanguage(lang);
            for (const QString& key : keys) QVERIFY2(!t.text(key).isEmpty(), qPrintable(lang + QLatin1Char(' ') + key));
        }
        // Pins the number of keys, so adding or removing a text means changing this figure too.
        QCOMPARE(keys.size(), 20);
    }

    // An unknown code, an empty one and a key that belongs to another kind of text all end in the
    // same general message, so error() does not hand out arbitrary entries of the text table.
    void errorTexts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("workspace") << "workspace" << "To sign in with Google, first enter your company workspace.";
        QTest::newRow("expired") << "expired" << "Sign-in took too long. Please try again.";
        QTest::newRow("cancelled") << "cancelled" << "Sign-in was cancelled.";
        QTest::newRow("unknown") << "no_such_code" << "Could not complete sign-in. Please try again.";
        QTest::newRow("empty") << "" << "Could not complete sign-in. Please try again.";
        QTest::newRow("a key that is not an error") << "_title" << "Could not complete sign-in. Please try again.";
    }
    void errorTexts() {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(VarenoLoginTexts::forLanguage(QStringLiteral("en")).error(code), text);
    }

    // A label is the bare provider name, the same in Japanese as in English for Google, while a
    // title is a whole phrase in the chosen language.
    void labelsAndTitles() {
        const VarenoLoginTexts ja = VarenoLoginTexts::forLanguage(QStringLiteral("ja"));
        QCOMPARE(ja.label(VarenoLoginProvider::google), QStringLiteral("Google"));
        QCOMPARE(ja.title(VarenoLoginProvider::apple), QStringLiteral("Apple でサインイン"));
        QCOMPARE(VarenoLoginTexts::forLanguage(QStringLiteral("en")).title(VarenoLoginProvider::dorvex),
                 QStringLiteral("Sign in with your DORVEX account"));
    }

    // Faults are handled at two levels. If providers is missing or not an object, the whole result
    // is the web defaults. If it is an object, the defaults play no part: a provider that is
    // absent or whose entry is not an object gets neither flag.
    void readingReplies_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<States>("states");
        const States webDefaults{kOn, kOn, kSoon, kSoon};
        QTest::newRow("only google") << j("{'ok':true,'providers':{'google':{'enabled':true}}}")
                                     << States{kNeither, kOn, kNeither, kNeither};
        // Only a JSON true sets a flag. The text 'true', the number 1 and the text 'yes' all count
        // as false.
        QTest::newRow("text and number do not enable")
            << j("{'providers':{'dorvex':{'enabled':'true'},'google':{'enabled':1},'apple':{'soon':'yes'}}}")
            << States{kNeither, kNeither, kNeither, kNeither};
        QTest::newRow("no providers") << j("{'ok':true}") << webDefaults;
        QTest::newRow("providers is a list") << j("{'providers':[1,2]}") << webDefaults;
        QTest::newRow("providers is null") << j("{'providers':null}") << webDefaults;
        QTest::newRow("entry not an object") << j("{'providers':{'google':true,'apple':{'soon':true}}}")
                                             << States{kNeither, kNeither, kSoon, kNeither};
        QTest::newRow("both flags") << j("{'providers':{'facebook':{'enabled':true,'soon':true}}}")
                                    << States{kNeither, kNeither, kNeither, VarenoProviderState{true, true}};
        // The key github is dropped, but providers is still an object, so the known four come out
        // off rather than at their defaults.
        QTest::newRow("unknown keys ignored") << j("{'providers':{'github':{'enabled':true}}}")
                                              << States{kNeither, kNeither, kNeither, kNeither};
        QTest::newRow("not an object") << QByteArray("[]") << webDefaults;
    }
    void readingReplies() {
        QFETCH(QByteArray, json);
        QFETCH(States, states);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        // An array is passed on as an array. Calling object() on such a document would give an
        // empty object, and the "not an object" row would then test a different case.
        const QJsonValue v = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        QCOMPARE(statesOf(VarenoLoginProviders::fromJson(v)), states);
    }

    // The ios defaults differ from the web ones in Google alone, which is neither enabled nor soon
    // there. Calling defaults() without a platform gives the web set.
    void defaultsByPlatform() {
        QCOMPARE(statesOf(VarenoLoginProviders::defaults()), (States{kOn, kOn, kSoon, kSoon}));
        QCOMPARE(statesOf(VarenoLoginProviders::defaults(QStringLiteral("ios"))), (States{kOn, kNeither, kSoon, kSoon}));
        // A reply without providers gives the "web" defaults even when "ios" was asked for.
        QCOMPARE(statesOf(VarenoLoginProviders::fromJson(QJsonObject{{QStringLiteral("ok"), true}})),
                 (States{kOn, kOn, kSoon, kSoon}));
    }

    void loadAsksWithProductAndPlatformWithoutSession() {
        ApiTestEnv env;
        // Signing in first gives the header check at the end its meaning: a token exists that
        // could have been sent.
        env.signIn(QStringLiteral("secret-token"));
        env.servers.dorvex().on(providersRoute(), Reply::json(providersReply(QJsonObject{
                                                        {QStringLiteral("apple"), QJsonObject{{QStringLiteral("enabled"), true}}}})));
        const VarenoLoginProviders p = runTask(VarenoLoginProviders::load(QStringLiteral("quilta"), QStringLiteral("web")));
        QCOMPARE(statesOf(p), (States{kNeither, kNeither, kOn, kNeither}));
        const RecordedRequest r = env.servers.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.queryValue(QStringLiteral("product")), QStringLiteral("quilta"));
        QCOMPARE(r.queryValue(QStringLiteral("platform")), QStringLiteral("web"));
        QVERIFY(!r.hasHeader("Authorization"));  // the kit's own client carries no session
    }

    // Each row is a different way for the request to fail. All must give the defaults and leave
    // the cache empty.
    void failuresGiveDefaultsAndAreAskedAgain_data() {
        QTest::addColumn<int>("kind");  // 0: 503, 1: ok false, 2: not JSON, 4: truncated JSON
        QTest::newRow("503") << 0;
        QTest::newRow("ok false") << 1;
        QTest::newRow("not JSON") << 2;
        QTest::newRow("truncated JSON") << 4;
    }
    void failuresGiveDefaultsAndAreAskedAgain() {
        QFETCH(int, kind);
        ApiTestEnv env;
        // With a manual clock, time moves only through advance(), so the cache age is exact and
        // the test never waits.
        env.useManualClock(1'700'000'000'000LL);
        const QJsonObject onlyGoogle = providersReply(QJsonObject{{QStringLiteral("google"), QJsonObject{{QStringLiteral("enabled"), true}}}});
        Reply bad = Reply::error(503, QStringLiteral("down"));
        // Here ok false alone makes the reply a failure. If its providers object were read, the
        // result would differ from the defaults.
        if (kind == 1) bad = Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("providers"), onlyGoogle}});
        if (kind == 2) bad = Reply::text("<html>maintenance</html>", "text/html");
        if (kind == 4) bad = Reply::text(j("{'ok':true,'providers':{'goo"), "application/json");
        // The bad reply is served once, then the lasting good reply takes over for later requests.
        env.servers.dorvex().once(providersRoute(), bad);
        env.servers.dorvex().on(providersRoute(), Reply::json(onlyGoogle));

        const VarenoLoginProviders first = runTask(VarenoLoginProviders::load());
        // A failure does not surface as an error: load() completes with the defaults.
        QCOMPARE(first, VarenoLoginProviders::defaults());
        // Nothing was cached: the next call, a second later, asks again and gets the answer.
        env.manual->advance(1000);
        const VarenoLoginProviders second = runTask(VarenoLoginProviders::load());
        QCOMPARE(statesOf(second), (States{kNeither, kOn, kNeither, kNeither}));
        // Exactly two requests also shows that the first load did not retry by itself, since a
        // retry would have received the good reply.
        QCOMPARE(env.servers.dorvex().requestCount(providersRoute()), 2);
    }

    // Web is loaded at 0 s and served from the cache at 299 s. At 300 s it is asked for again, so
    // an entry must be younger than 300 s to be used. The read at 299 s does not extend its life,
    // nor does loading ios at that moment refresh web. The counts run 1, 1, 2, 3.
    void aSuccessIsKeptForFiveMinutesPerKey() {
        ApiTestEnv env;
        env.useManualClock(1'700'000'000'000LL);
        // An empty providers object is a success and is cached like any other.
        env.servers.dorvex().on(providersRoute(), Reply::json(providersReply(QJsonObject{})));
        runTask(VarenoLoginProviders::load(QStringLiteral("quilta"), QStringLiteral("web")));
        QCOMPARE(env.servers.dorvex().requestCount(providersRoute()), 1);
        env.manual->advance(299'000);
        runTask(VarenoLoginProviders::load(QStringLiteral("quilta"), QStringLiteral("web")));
        QCOMPARE(env.servers.dorvex().requestCount(providersRoute()), 1);
        // Another platform is another key.
        runTask(VarenoLoginProviders::load(QStringLiteral("quilta"), QStringLiteral("ios")));
        QCOMPARE(env.servers.dorvex().requestCount(providersRoute()), 2);
        env.manual->advance(1'000);
        runTask(VarenoLoginProviders::load(QStringLiteral("quilta"), QStringLiteral("web")));
        QCOMPARE(env.servers.dorvex().requestCount(providersRoute()), 3);
    }

    void pkceMatchesTheRfcExample() {
        // RFC 7636, appendix B.
        const VarenoPkce pair = VarenoPkce::fromParts(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), QStringLiteral("s"));
        // The challenge depends on the verifier alone; the state passed above has no influence on
        // it.
        QCOMPARE(pair.challenge(), QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    // A SHA-256 digest has 32 bytes, or 256 bits; at 6 bits per base64url character that makes 43
    // characters without padding. 43 is also the shortest verifier that RFC 7636 allows. The
    // alphabet leaves out "+", "/" and "=", so the values need no escaping in a URL.
    void pkceShapes() {
        static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
        QSet<QString> verifiers;
        for (int i = 0; i < 50; ++i) {
            const VarenoPkce p = VarenoPkce::create();
            QCOMPARE(p.verifier().size(), 43);
            QCOMPARE(p.state().size(), 32);
            QCOMPARE(p.challenge().size(), 43);
            QVERIFY(alphabet.match(p.verifier()).hasMatch());
            QVERIFY(alphabet.match(p.state()).hasMatch());
            QVERIFY(alphabet.match(p.challenge()).hasMatch());
            // S256: the challenge is the verifier's SHA-256 in unpadded base64url
            const QByteArray digest = QCryptographicHash::hash(p.verifier().toLatin1(), QCryptographicHash::Sha256);
            QCOMPARE(p.challenge(), QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
            verifiers.insert(p.verifier());
        }
        // The set drops duplicates, so a single repeated verifier would leave fewer than 50.
        QCOMPARE(verifiers.size(), 50);
    }
};

QUILTA_TEST(LoginKitTest)
#include "test_login_kit.moc"
