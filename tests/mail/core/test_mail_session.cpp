// The mail session against the fake servers: the start in order, the owner's stored session,
// single-flight sign-in, the limits of the automatic re-sign-in, the device id and sign-out.
#include "mail/core/api.h"
#include "mail/core/cache.h"
#include "mail/core/free.h"
#include "mail/core/saas.h"
#include "mail/core/mail_api.h"
#include "mail/core/util.h"
#include "mail/mail_test_env.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using namespace lettra;
using namespace quilta::test;

namespace {

// Reads one stored secret by its short name, such as "owner"; AppState::k turns that into the
// stored key. A missing entry gives an empty string, so the isEmpty() checks after a sign-out
// cannot tell a removed entry from one stored empty.
QString mailSecretOf(MailTestEnv& env, const QString& name) {
    return env.mailSecrets->entries().value(AppState::k(name));
}

// Hands on the task of get() without awaiting it, so this is a plain function and no coroutine
// frame keeps anything alive: state has to outlive the task.
QCoro::Task<QJsonObject> mailGetMe(AppState& state) {
    return state.api().get(QStringLiteral("me"));
}

// Runs several tasks together and waits for all of them.
struct MailParallel {
    // Tasks started and not yet settled. QCoro starts a coroutine at once, so each call of run()
    // has raised this before it returns, and a wait for zero that follows cannot pass too early.
    int pending = 0;
    QList<int> codes;  // -1 for success
    // The task is taken by value so that it lives in the coroutine's own frame while it is
    // awaited; callers may then pass a temporary and drop the returned task. The object itself
    // must stay alive until pending is back to zero, because its fields are written after the
    // await.
    QCoro::Task<void> run(QCoro::Task<QJsonObject> task) {
        ++pending;
        try {
            co_await std::move(task);
            codes.append(-1);
        } catch (const ApiError& e) {
            codes.append(e.code());
        }
        // Reached after a success and after an ApiError. Another kind of exception would skip it
        // and leave pending above zero, so the waiting test would run into its time limit instead
        // of passing.
        --pending;
    }
};

}  // namespace

// Each test builds its own MailTestEnv and judges the session mostly from the outside: how many
// tickets the backend issued, which requests the servers recorded and what is left in the secret
// store. A failed start does not throw out of startEmbedded(); it is kept in the state and read
// through embedError().
class MailSessionTest : public QObject {
    Q_OBJECT
private slots:
    void startSignsIn() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 5);
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(env.state().isRunning());
        QCOMPARE(env.state().me()->activeAccount, QStringLiteral("ana@x.test"));
        QCOMPARE(env.backend.ticketsIssued(), 1);
        const RecordedRequest ticket = env.servers.dorvex().lastRequest();
        QCOMPARE(ticket.path, QStringLiteral("/api/mobile/quilta_mail.php"));
        QCOMPARE(ticket.json.toObject().value(QStringLiteral("action")).toString(), QStringLiteral("webmail_ticket"));
        const auto exchanges = env.servers.mail().requests(Route::post(QStringLiteral("api/mobile/v1/auth/sso/exchange")));
        QCOMPARE(exchanges.size(), 1);
        // The one-time ticket in the body is the credential here. There is no session token yet,
        // so an Authorization header could only carry something stale.
        QVERIFY(!exchanges.first().hasHeader("Authorization"));
        // The order is read from the raw body, because QJsonObject keeps its keys sorted and the
        // parsed form would have lost the order in which they were sent.
        QCOMPARE(jsonKeysInOrder(exchanges.first().body),
                 (QStringList{"ott", "deviceId", "deviceName", "platform", "appVersion"}));
        const QJsonObject body = exchanges.first().json.toObject();
        QCOMPARE(body.value(QStringLiteral("deviceName")).toString(), QStringLiteral("QUILTA · macOS"));
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("macos"));
        QCOMPARE(body.value(QStringLiteral("appVersion")).toString(), QStringLiteral("QUILTA 1.0.0+1"));
        // The owner is stored beside the token so that a later run can tell whose token it is. "7"
        // is the id this host reports until a test sets host.ownerId to something else.
        QCOMPARE(mailSecretOf(env, QStringLiteral("owner")), QStringLiteral("7"));
        QCOMPARE(mailSecretOf(env, QStringLiteral("token")), env.state().token());
        // The brand of the meta reply, with the embedded accent.
        QVERIFY(waitUntil([&] { return env.mailRequests(QStringLiteral("meta")) == 1; }, 3000));
        QCOMPARE(env.state().brand().accent, quint32(0xFF0D6EFD));
        // A second start in the same run reuses the first.
        runTask(env.state().startEmbedded(&env.host));
        QCOMPARE(env.backend.ticketsIssued(), 1);
    }

    // The first run leaves a token, an owner and cached copies for user 7; the second starts as
    // user 8 over the same storage. The owner mismatch has to be found before the first request
    // goes out, not after a refusal.
    void storedTokenOfAnotherOwnerIsWiped() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 5);
        runTask(env.state().startEmbedded(&env.host));
        const QString firstToken = env.state().token();
        MailApi api(env.state());
        // Lists the folder only to put copies in the cache. Without them the check for an empty
        // directory at the end would pass without proving anything.
        runTask(api.messages(QStringLiteral("INBOX"), 1));
        const QString cacheDir = env.dir.filePath(QStringLiteral("mailcache"));
        env.state().cache().flush();  // copies are written on their own thread
        QVERIFY(!QDir(cacheDir).entryList(QDir::Files).isEmpty());
        // Next run, another chat user.
        env.newRun();
        env.host.ownerId = QStringLiteral("8");
        // The first run used the old token rightly, so its requests have to leave the log before
        // the loop below looks for that token.
        env.servers.mail().clearRequests();
        // With the old token revoked, a start that did try it would be refused, sign in again and
        // still end with a new token. Comparing tokens would not show that detour; the loop over
        // the recorded requests does.
        env.backend.revokeAllTokens();
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(env.state().isRunning());
        QVERIFY(env.state().token() != firstToken);
        QCOMPARE(mailSecretOf(env, QStringLiteral("owner")), QStringLiteral("8"));
        // Nothing was asked with the old token, and the old copies are gone.
        for (const RecordedRequest& r : env.servers.mail().requests())
            QVERIFY(r.bearerToken() != firstToken.toUtf8());
        // Either outcome counts as wiped: the directory is gone, or it is there with no files in
        // it.
        QVERIFY(!QDir(cacheDir).exists() || QDir(cacheDir).entryList(QDir::Files).isEmpty());
    }

    // The counterpart of the test above: with the owner unchanged, the stored token is taken up
    // again. The backend's ticket count runs on across newRun(), so 1 covers both starts.
    void sameOwnerReusesToken() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        const QString token = env.state().token();
        env.newRun();
        runTask(env.state().startEmbedded(&env.host));
        QCOMPARE(env.state().token(), token);
        QCOMPARE(env.backend.ticketsIssued(), 1);
    }

    void concurrent401sMintOneTicket() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        QCOMPARE(env.backend.ticketsIssued(), 1);
        env.backend.revokeAllTokens();  // the server forgets the session
        MailParallel p;
        // All four requests are started before the event loop gets to deliver a reply, so they go
        // out with the same revoked token and their refusals overlap.
        for (int i = 0; i < 4; ++i) p.run(mailGetMe(env.state()));
        // Waiting for pending alone is not enough: a request may fail while the sign-in is still
        // running, and the ticket count is final only when that has ended too.
        QVERIFY(waitUntil([&] { return p.pending == 0 && !env.state().isSigningIn(); }, 5000));
        // One ticket from the start and one shared by all four refusals. A sign-in for each
        // refusal would give 5.
        QCOMPARE(env.backend.ticketsIssued(), 2);
        QVERIFY(p.codes.contains(-1));  // the first re-signed in and repeated itself
        QVERIFY(env.state().isRunning());
    }

    // Follows the ticket count through one request that is refused twice: 1 after the start, 2
    // after the first refusal, 3 after the second. The request itself goes out only twice.
    void reSignInLimits() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        // 401 before and after the new sign-in: fails, and is not repeated a third time; the second
        // refusal drops the new token and signs in once more in the background.
        const Route probe = Route::get(QStringLiteral("api/mobile/v1/probe"));
        env.servers.mail().once(probe, Reply::error(401, QStringLiteral("unauthorized")));
        env.servers.mail().once(probe, Reply::error(401, QStringLiteral("unauthorized")));
        // The answer for a third attempt, once both queued refusals are used up. If the client did
        // repeat once more it would succeed, and the test would stop at QFAIL.
        env.servers.mail().on(probe, Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        try {
            runTask(env.state().api().get(QStringLiteral("probe")));
            QFAIL("expected 401");
        } catch (const ApiError& e) {
            QCOMPARE(e.code(), 401);
            QCOMPARE(e.error(), QStringLiteral("unauthorized"));
        }
        QCOMPARE(env.servers.mail().requestCount(probe), 2);
        // The third ticket is fetched in the background after the caller already has its error, so
        // it has to be waited for. Waiting for isRunning() as well keeps that sign-in from
        // reaching into the next part.
        QVERIFY(waitUntil([&] { return env.backend.ticketsIssued() == 3 && env.state().isRunning(); }, 5000));
        // A request without the token is never repeated.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/open")), Reply::error(401, QStringLiteral("unauthorized")));
        // Taken only after the background sign-in has settled, so that a change from here on can
        // come only from the request without a token.
        const int tickets = env.backend.ticketsIssued();
        GetOptions open;
        open.auth = false;
        QVERIFY_THROWS_EXCEPTION(ApiError, runTask(env.state().api().get(QStringLiteral("open"), open)));
        QCOMPARE(env.backend.ticketsIssued(), tickets);
    }

    // The 401 here speaks about the mailbox being added, not about the session. The caller must
    // get the server's own "login_failed", and the user must still be signed in afterwards.
    void credentialRefusalsKeepTheSession() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        const QString token = env.state().token();
        // The same refusal is queued twice, once for the first request and once for its repeat.
        // With a single one, the repeat would get whatever the backend answers by itself.
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/accounts/add")),
                                Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("login_failed")}}, 401));
        // The token is dropped for the re-sign-in, which then succeeds; the repeat gets the refusal.
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/accounts/add")),
                                Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("login_failed")}}, 401));
        MailApi api(env.state());
        try {
            runTask(api.addAccount(QStringLiteral("b@y.test"), QStringLiteral("pw")));
            QFAIL("expected 401");
        } catch (const ApiError& e) {
            QCOMPARE(e.error(), QStringLiteral("login_failed"));
        }
        // Checks that a token is held, not that it is the one from before, since the re-sign-in on
        // the way replaces it.
        QVERIFY(!env.state().token().isEmpty());
        QVERIFY(env.state().isRunning());
        Q_UNUSED(token);
    }

    // The exchange reports ok but brings no token. The client turns that into its own ApiError,
    // 401 with "invalid_code", instead of running with an empty token.
    void emptyTokenFailsInvalidCode() {
        MailTestEnv env;
        env.backend.exchangeReplyOverride = QJsonObject{{QStringLiteral("ok"), true}};
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(!env.state().isRunning());
        QVERIFY(env.state().hasEmbedError());
        try {
            // The error is kept as an exception pointer, so rethrowing is the way to look inside.
            // The pointer must not be null; the QVERIFY above returns from the test when there is
            // no error.
            std::rethrow_exception(env.state().embedError());
        } catch (const ApiError& e) {
            QCOMPARE(e.code(), 401);
            QCOMPARE(e.error(), QStringLiteral("invalid_code"));
        }
    }

    // Both replies lack a usable ticket: one has no "ott" at all, the other an empty one. The
    // server's message is shown when there is one, otherwise the code "no_ticket".
    void ticketFailures_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << QJsonObject{{QStringLiteral("ok"), true}} << "no_ticket";
        QTest::newRow("empty ott with message") << QJsonObject{{QStringLiteral("ott"), QString()}, {QStringLiteral("message"), QStringLiteral("Mail is off")}}
                                                << "Mail is off";
    }
    void ticketFailures() {
        QFETCH(QJsonObject, reply);
        MailTestEnv env;
        env.backend.ticketReplyOverride = reply;
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(env.state().hasEmbedError());
        QTEST(errText(env.state().embedError()), "text");
        // An absent or empty ticket must stop the start before the exchange, so the mail server is
        // not asked at all.
        QCOMPARE(env.backend.exchanges(), 0);
        // The retry mints again.
        env.backend.ticketReplyOverride.reset();
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().embedRetry());
        QVERIFY(env.state().isRunning());
        QVERIFY(!env.state().hasEmbedError());
    }

    // A 503 on the profile says nothing about the token, unlike a 401. The start ends in an error,
    // yet the token stays, so a retry costs no new ticket.
    void unreachableProfileKeepsToken() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        const QString token = env.state().token();
        env.newRun();
        // Queued for one request only: the start of the second run meets the 503, and the retry
        // gets the normal profile.
        env.servers.mail().once(Route::get(QStringLiteral("api/mobile/v1/me")), Reply::error(503, QStringLiteral("busy")));
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(env.state().hasEmbedError());
        QCOMPARE(env.state().token(), token);
        const int tickets = env.backend.ticketsIssued();
        runTask(env.state().embedRetry());  // the profile again, no new ticket
        QVERIFY(env.state().isRunning());
        QCOMPARE(env.backend.ticketsIssued(), tickets);
    }

    void deviceIdAcrossRunsAndSignOut() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        const QString id = runTask(env.state().deviceId());
        // The fixed prefix is followed by exactly 16 lowercase hex digits, which is 64 bits. The
        // id itself is printed when the pattern does not match.
        QVERIFY2(QRegularExpression(QStringLiteral("^quilta-macos-[0-9a-f]{16}$")).match(id).hasMatch(), qPrintable(id));
        runTask(env.state().hostSignOut());
        QCOMPARE(env.mailRequests(QStringLiteral("auth/logout")), 1);
        QVERIFY(mailSecretOf(env, QStringLiteral("token")).isEmpty());
        QVERIFY(mailSecretOf(env, QStringLiteral("owner")).isEmpty());
        // Sign-out removes what belongs to the user, the token and the owner, but the id belongs
        // to the installation and stays.
        QCOMPARE(mailSecretOf(env, QStringLiteral("device_id")), id);
        env.newRun();
        QCOMPARE(runTask(env.state().deviceId()), id);
        runTask(env.state().startEmbedded(&env.host));
        // The last exchange comes from the sign-in after the sign-out, the first from the very
        // first start. Both being equal to the id shows that the server sees one device
        // throughout.
        QCOMPARE(env.backend.deviceIds().last(), id);
        QCOMPARE(env.backend.deviceIds().first(), id);
    }

    void storedBrandSurvivesAFailingMeta() {
        MailTestEnv env;
        Brand stored = Brand::defaults();
        stored.appName = QStringLiteral("Stored Mail");
        // Has to be written before the start, which is when the stored brand matters. The key is
        // built in two steps, k() and then prefKey(), and must match the one AppState reads.
        quilta::Prefs::I().setString(AppState::prefKey(AppState::k(QStringLiteral("brand"))), QString::fromUtf8(stored.toJsonText()));
        // Set with on(), not once(), so a repeated meta request would fail as well and could not
        // replace the stored brand.
        env.servers.mail().on(Route::get(QStringLiteral("api/mobile/v1/meta")), Reply::error(500, QStringLiteral("down")));
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        QVERIFY(waitUntil([&] { return env.mailRequests(QStringLiteral("meta")) == 1; }, 3000));
        QCOMPARE(env.state().brand().appName, QStringLiteral("Stored Mail"));
        // The name comes from the stored brand, but the accent is the embedded one. The weak shade
        // has to follow from that accent too, so it is compared with a fresh mix towards white.
        QCOMPARE(env.state().brand().accent, quint32(0xFF0D6EFD));
        QCOMPARE(env.state().brand().accentWeak, Brand::mix(0xFF0D6EFD, 0xFFFFFFFF, 0.88));
    }

    void preferencesInTheirGroup() {
        MailTestEnv env;
        env.state().setLanguage(QStringLiteral("ja-JP"));
        // The region is cut off: "ja-JP" is kept as "ja", both in the state and in the stored
        // preference.
        QCOMPARE(env.state().language().value_or(QString()), QStringLiteral("ja"));
        QCOMPARE(quilta::Prefs::I().getString(QStringLiteral("lettra/lang")), QStringLiteral("ja"));
        // No language means no key at all, not an empty value, so contains() is what is checked.
        env.state().setLanguage(std::nullopt);
        QVERIFY(!quilta::Prefs::I().contains(QStringLiteral("lettra/lang")));
        env.state().setTheme(QStringLiteral("dark"));
        QCOMPARE(quilta::Prefs::I().getString(QStringLiteral("lettra/theme")), QStringLiteral("dark"));
        runTask(env.state().setAccent(0xFF188038));
        // Compared as 64 bits because the opaque alpha byte sets the top bit: 0xFF188038 is
        // 4279795768, which a signed 32-bit number would turn into -15171528.
        QCOMPARE(quilta::Prefs::I().getInt(QStringLiteral("lettra/accent")), qint64(0xFF188038));
        QCOMPARE(env.state().brand().accent, quint32(0xFF188038));
        const int rev = env.state().rev();
        int changes = 0;
        // Connected only after the setters above, so the count covers bump() alone. Sender and
        // slot run in the same thread, so the slot has run by the time bump() returns.
        QObject::connect(&env.state(), &AppState::changed, [&changes] { ++changes; });
        env.state().bump();
        QCOMPARE(env.state().rev(), rev + 1);
        QCOMPARE(changes, 1);
    }

    // Sign-out without a start before it: the secrets and a cached copy are left from earlier, and
    // this state has not signed in. They have to go all the same.
    void signOutWithoutMailboxStillWipes() {
        MailTestEnv env;
        env.mailSecrets->entries();
        runTask(env.mailSecrets->write(AppState::k(QStringLiteral("token")), QStringLiteral("old")));
        runTask(env.mailSecrets->write(AppState::k(QStringLiteral("owner")), QStringLiteral("7")));
        // Not flushed on purpose of the order: the copy is written on another thread, so
        // hostSignOut() may meet a write that is still on its way and must leave no directory
        // behind even then.
        env.state().cache().write(QStringLiteral("k"), QStringLiteral("s"), QJsonObject{});
        runTask(env.state().hostSignOut());
        // The state was not started and holds no session to end on the server, so the wipe is
        // local only.
        QCOMPARE(env.mailRequests(QStringLiteral("auth/logout")), 0);
        QVERIFY(mailSecretOf(env, QStringLiteral("token")).isEmpty());
        QVERIFY(mailSecretOf(env, QStringLiteral("owner")).isEmpty());
        QVERIFY(!QDir(env.dir.filePath(QStringLiteral("mailcache"))).exists());
    }

    // A server that takes the logout and does not answer must not hold the sign-out for ever. The
    // limit is reached by moving the clock, so the test does not sleep.
    void signOutIsBoundedOnTheClock() {
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        // Installed after the start, so that the start itself does not depend on a clock that
        // stands still.
        quilta::ManualClock& clock = env.useManualClock(1'700'000'000'000LL);
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/auth/logout")), Reply::hang());
        bool done = false;
        // The lambda has no captures and takes pointers instead: parameters are copied into the
        // coroutine frame, while captures would live in the lambda object. What they point to, the
        // state and the flag, must outlast the run.
        auto run = [](AppState* s, bool* flag) -> QCoro::Task<void> {
            co_await s->hostSignOut();
            *flag = true;
        };
        run(&env.state(), &done);
        // The clock may move only once the request is at the server. The check after it shows that
        // the sign-out is really waiting, so it is the step of the clock that ends it.
        QVERIFY(env.servers.mail().waitForRequests(Route::post(QStringLiteral("api/mobile/v1/auth/logout")), 1));
        QVERIFY(!done);
        // Fixes only an upper bound: the wait must be over within 6 seconds of clock time.
        clock.advance(6000);
        QVERIFY(waitUntil([&] { return done; }, 3000));
        QVERIFY(env.state().token().isEmpty());
    }
};

QUILTA_TEST(MailSessionTest)

// The DORVEX notification preferences and the free-account readers.
class MailSaasTest : public QObject {
    Q_OBJECT
private slots:
    // Reading and saving go to the same address but carry the language differently: a GET has it
    // in the query, a POST in the JSON body beside the changes.
    void loadAndSave() {
        MailTestEnv env;
        const Route route = Route::any(QStringLiteral("api/lettra/saas.php"));
        env.servers.dorvex().on(route, Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("categories"), QJsonArray{}}}));
        SaasApi& saas = SaasApi::instance();
        // SaasApi is one instance for the whole process, so it may still hold a token from another
        // test. load() brings it in line with the secrets of this environment, which has none.
        runTask(saas.load());
        QVERIFY(!saas.token().has_value());
        LettraSaasPushBackend backend;
        runTask(backend.prefs());
        RecordedRequest r = env.servers.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.queryValue(QStringLiteral("action")), QStringLiteral("notify_prefs"));
        QVERIFY(!r.queryValue(QStringLiteral("lang")).isEmpty());
        QCOMPARE(r.header("X-Lettra-Platform"), QByteArray("android"));
        QCOMPARE(r.header("X-Lettra-Dist"), QByteArray("store"));
        QVERIFY(!r.hasHeader("Authorization"));
        runTask(backend.savePrefs(QJsonObject{{QStringLiteral("news"), QJsonObject{{QStringLiteral("push"), true}}}}, QStringLiteral("zz")));
        r = env.servers.dorvex().lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        // A null string means that the parameter is absent, which is stricter than empty.
        QVERIFY(r.queryValue(QStringLiteral("lang")).isNull());
        // The "zz" passed in does not reach the server; the body carries the value of
        // SaasApi::lang().
        QCOMPARE(r.json.toObject().value(QStringLiteral("lang")).toString(), SaasApi::lang());
        QVERIFY(r.json.toObject().value(QStringLiteral("changes")).isObject());
    }

    void refusalForgetsToken() {
        MailTestEnv env;
        runTask(env.mailSecrets->write(QStringLiteral("saas_token"), QStringLiteral("st-1")));
        const Route route = Route::any(QStringLiteral("api/lettra/saas.php"));
        // The three queued replies are used up in order by the three call()s below: a refusal, a
        // 200 that is not JSON, and a 200 that reports a failure.
        env.servers.dorvex().once(route, Reply::error(401, QStringLiteral("unauthorized")));
        env.servers.dorvex().once(route, Reply::text("not json", "text/plain", 200));
        env.servers.dorvex().once(route, Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("off")}}));
        SaasApi& saas = SaasApi::instance();
        runTask(saas.load());
        QCOMPARE(saas.token().value_or(QString()), QStringLiteral("st-1"));
        try {
            runTask(saas.call());
            QFAIL("expected 401");
        } catch (const ApiError& e) {
            QCOMPARE(e.code(), 401);
        }
        QCOMPARE(env.servers.dorvex().lastRequest().bearerToken(), QByteArray("st-1"));
        // The refusal has to clear both places. A token left in the store would come back with the
        // next load().
        QVERIFY(!saas.token().has_value());
        QVERIFY(!env.mailSecrets->entries().contains(QStringLiteral("saas_token")));
        QVERIFY(runTask(saas.call()).isEmpty());  // 200 without JSON: an empty map
        QVERIFY(!env.servers.dorvex().lastRequest().hasHeader("Authorization"));
        try {
            runTask(saas.call());
            QFAIL("expected a failure");
        } catch (const ApiError& e) {
            // The code is the HTTP status, so a failure told only in the body arrives as 200.
            // Callers have to go by the exception and its error text, not by the number.
            QCOMPARE(e.code(), 200);
            QCOMPARE(e.error(), QStringLiteral("off"));
        }
    }

    // The default port depends on protocol and security: 993 or 143 for IMAP, 465 or 587 for SMTP,
    // the second of each with STARTTLS. Missing security counts as "ssl", and a value that is no
    // object is read like an absent one. A given port wins, even as text: "2525" becomes 2525.
    void freeServers_data() {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<bool>("imap");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("security");
        QTest::newRow("imap starttls") << QJsonValue(QJsonObject{{QStringLiteral("security"), QStringLiteral("starttls")}}) << true << 143 << "starttls";
        QTest::newRow("smtp starttls") << QJsonValue(QJsonObject{{QStringLiteral("security"), QStringLiteral("starttls")}}) << false << 587 << "starttls";
        QTest::newRow("imap absent") << QJsonValue() << true << 993 << "ssl";
        QTest::newRow("smtp absent") << QJsonValue(QStringLiteral("x")) << false << 465 << "ssl";
        QTest::newRow("port text") << QJsonValue(QJsonObject{{QStringLiteral("port"), QStringLiteral("2525")}}) << false << 2525 << "ssl";
    }
    void freeServers() {
        QFETCH(QJsonValue, json);
        QFETCH(bool, imap);
        const FreeServer s = FreeServer::fromJson(json, imap);
        QTEST(s.port, "port");
        QTEST(s.security, "security");
        QVERIFY(s.host.isEmpty());
    }

    void freeAccountAndTransport() {
        // The first array element is a string and is skipped, so one mailbox of two entries
        // remains. The limit is not in the JSON and falls back to 3.
        const FreeAccount a = FreeAccount::fromJson(QJsonObject{{QStringLiteral("mailboxes"), QJsonArray{QStringLiteral("x"), QJsonObject{{QStringLiteral("email"), QStringLiteral("a@b.c")}}}}});
        QCOMPARE(a.maxMailboxes, 3);
        QCOMPARE(a.mailboxes.size(), 1);
        // One code is mapped to another, "fil" to "tl"; "zh" has no entry of its own and ends up
        // as "en".
        QCOMPARE(FreeApi::langOf(QStringLiteral("fil")), QStringLiteral("tl"));
        QCOMPARE(FreeApi::langOf(QStringLiteral("zh")), QStringLiteral("en"));
        MailTestEnv env;
        env.backend.seedSimple(QStringLiteral("ana@x.test"), 1);
        runTask(env.state().startEmbedded(&env.host));
        FreeProfileTransport transport(env.state());
        env.servers.mail().once(Route::post(QStringLiteral("api/mobile/v1/free/profile/save")),
                                Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid")}, {QStringLiteral("message"), QStringLiteral("Bad zip")}}, 400));
        // The transport turns the ApiError into the exception the profile screens expect, with the
        // code from "error" and the text from "message".
        try {
            runTask(transport.postJson(QStringLiteral("free/profile/save"), QJsonObject{}));
            QFAIL("expected a failure");
        } catch (const VarenoProfileException& e) {
            QCOMPARE(e.code(), QStringLiteral("invalid"));
            QCOMPARE(e.message().value_or(QString()), QStringLiteral("Bad zip"));
        }
        env.mailOffline();
        try {
            runTask(transport.getJson(QStringLiteral("free/profile")));
            QFAIL("expected a failure");
        } catch (const VarenoProfileException& e) {
            QCOMPARE(e.code(), QStringLiteral("network"));
            // Without a connection there is no server text. The message stays unset instead of
            // empty, so a caller can put in its own words.
            QVERIFY(!e.message().has_value());
        }
        env.mailOnline();
        FreeApi free(env.state());
        runTask(free.discover(QStringLiteral("  z@y.test "), QStringLiteral("en")));
        const RecordedRequest r = env.servers.mail().lastRequest();
        // The session is signed in at this point and the lookup still goes out without its token.
        // The address is trimmed before it is sent.
        QVERIFY(!r.hasHeader("Authorization"));
        QCOMPARE(r.json.toObject().value(QStringLiteral("email")).toString(), QStringLiteral("z@y.test"));
    }
};

// Registers the class with the test runner. The .moc include that follows is needed because the
// Q_OBJECT classes are defined in this .cpp, so their meta-object code has to be compiled along
// with it.
QUILTA_TEST(MailSaasTest)
#include "test_mail_session.moc"
