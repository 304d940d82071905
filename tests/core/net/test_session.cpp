// The signed-in session: sign-in, restore, sign-out with its hooks, the cookie's life, the legacy
// import over the native channel, and the expiry signal.
#include "api_test_env.h"
#include "core/net/app_messenger.h"
#include "support/test_registry.h"

#include <QCoro/QCoroTimer>
#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>

using namespace quilta;
using namespace quilta::test;

namespace {

// A user with only an id and a name; the other fields keep their defaults.
ChatUser user(qint64 id, const QString& name) {
    ChatUser::Fields f;
    f.id = id;
    f.name = name;
    return ChatUser(f);
}

// Secrets in memory whose writes of one entry fail, as a locked or missing keychain would.
class FailingWrites : public SecureStoreBackend {
public:
    // The key is compared exactly, and writes under other keys reach the memory store as usual.
    explicit FailingWrites(QString failingKey) : failingKey_(std::move(failingKey)) {}
    QCoro::Task<SecureStoreResult> read(QString key) override { return inner.read(key); }
    QCoro::Task<SecureStoreResult> write(QString key, QString value) override {
        // The refused write never touches inner, so the value stored earlier under that key stays
        // readable. That is what lets a test compare the state before and after a failed sign-in.
        if (key == failingKey_) return failed();
        return inner.write(key, value);
    }
    QCoro::Task<SecureStoreResult> remove(QString key) override { return inner.remove(key); }
    // Public so that a test can put entries in past the refusal and look at what is really stored.
    MemorySecureStoreBackend inner;

private:
    // write() hands on tasks with a plain return and so is no coroutine itself. The refused result
    // needs this small coroutine to co_return from.
    static QCoro::Task<SecureStoreResult> failed() {
        co_return SecureStoreResult::failure(SecureStoreResult::Status::Denied, QStringLiteral("locked"));
    }
    QString failingKey_;
};

// A sign-out hook that leaves a trace. It waits 10 ms before it logs, so a caller that did not
// await it would find its name missing. The name is logged before the throw, so a failing hook
// shows up too. The log must outlive the task; the name is taken by value because the coroutine
// goes on after the caller's temporaries are gone.
QCoro::Task<void> recordStep(QStringList* log, QString name, bool fail) {
    QTimer t;
    t.setSingleShot(true);
    t.start(10);
    co_await t;
    log->append(name);
    if (fail) throw std::runtime_error("hook failed");
}

// Stands for a hook that hangs: its 60 seconds are far longer than the limit the test gives it.
// The flag is set before the first wait, so a test can tell a hook that was cut off from one that
// never began.
QCoro::Task<void> neverEnds(bool* started) {
    *started = true;
    QTimer t;
    t.setSingleShot(true);
    t.start(60'000);
    co_await t;
}

// Only the exact text "1" counts; an unset variable reads as an empty text and gives false.
bool secretServiceRunning() { return qEnvironmentVariable("QUILTA_SECRET_SERVICE") == QLatin1String("1"); }

}  // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void signInStoresAndRestartRestores() {
        ApiTestEnv env;
        QSignalSpy changed(&Session::I(), &Session::changed);
        runTask(Session::I().login(QStringLiteral("tok-1"), user(42, QStringLiteral("Ana"))));
        QCOMPARE(changed.size(), 1);
        QVERIFY(Session::I().isLoggedIn());
        QCOMPARE(env.secrets->entries().value(QStringLiteral("auth_token")), QStringLiteral("tok-1"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("c-1")));
        QCOMPARE(changed.size(), 1);  // the cookie notifies nobody

        // Drops the session held in memory while the secrets and preferences of the environment
        // stay, so the values checked after load() can come only from storage.
        Session::resetForTest();  // a restart
        runTask(Session::I().load());
        QCOMPARE(Session::I().token(), QStringLiteral("tok-1"));
        QCOMPARE(Session::I().dorvexCookie(), QStringLiteral("c-1"));
        QVERIFY(Session::I().user());
        QCOMPARE(Session::I().user()->id(), qint64(42));
        QCOMPARE(Session::I().user()->name(), QStringLiteral("Ana"));
        QCOMPARE(Session::I().userId(), qint64(42));
    }

    void withoutATokenTheCookieIsNotRead() {
        ApiTestEnv env;
        env.secrets->entries();  // empty
        // A cookie left over without an auth_token beside it. Restoring it would attach an old web
        // session to a user who is signed out.
        runTask(SecureStore::I().write(QStringLiteral("dorvex_session_cookie"), QStringLiteral("stale")));
        // With the import marked as done, load() works from the stored entries alone.
        Prefs::I().setBool(QStringLiteral("legacy_migrated"), true);
        runTask(Session::I().load());
        QVERIFY(!Session::I().isLoggedIn());
        QCOMPARE(Session::I().dorvexCookie(), QString());
    }

    void anUnreadableStoredUserLeavesNoUser_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << QStringLiteral("{{{");
        QTest::newRow("array") << QStringLiteral("[1,2]");
        QTest::newRow("text") << QStringLiteral("\"user\"");
        QTest::newRow("empty") << QString();
    }
    // The token and the user are stored apart, so a damaged user text must not sign anybody out:
    // the session keeps the token, has no user and reports user id 0.
    void anUnreadableStoredUserLeavesNoUser() {
        QFETCH(QString, stored);
        ApiTestEnv env;
        runTask(SecureStore::I().write(QStringLiteral("auth_token"), QStringLiteral("tok")));
        Prefs::I().setString(QStringLiteral("current_user"), stored);
        runTask(Session::I().load());
        QVERIFY(Session::I().isLoggedIn());
        QVERIFY(!Session::I().user());
        QCOMPARE(Session::I().userId(), qint64(0));
    }

    void aFailedTokenWriteLeavesTheSessionAsItWas() {
        ApiTestEnv env;
        // Signed in as A with a business cookie, then B's token cannot be stored.
        auto backend = std::make_unique<FailingWrites>(QStringLiteral("auth_token"));
        // Ownership moves to SecureStore below. The plain pointer is kept to reach inner
        // afterwards, and is good only while that backend stays installed.
        FailingWrites* store = backend.get();
        // Goes to inner directly, because a write of auth_token through the wrapper would be
        // refused.
        store->inner.write(QStringLiteral("auth_token"), QStringLiteral("tok-A"));
        SecureStore::resetForTest(std::move(backend));
        Prefs::I().setBool(QStringLiteral("legacy_migrated"), true);
        runTask(Session::I().load());
        // The user is kept in the preferences, not in the secrets, so it is set separately once
        // the token has been loaded.
        runTask(Session::I().setUser(user(1, QStringLiteral("A"))));
        runTask(Session::I().setDorvexCookie(QStringLiteral("cookie-A")));
        // Created after A is set up, so it counts only what the failed sign-in sends.
        QSignalSpy changed(&Session::I(), &Session::changed);

        try {
            runTask(Session::I().login(QStringLiteral("tok-B"), user(2, QStringLiteral("B"))));
            // QFAIL leaves the test function, so a sign-in that wrongly succeeds does not reach
            // the checks below.
            QFAIL("the sign-in should have failed");
        } catch (const SessionError& e) {
            QCOMPARE(e.code(), QStringLiteral("device_storage"));
        }
        QCOMPARE(Session::I().token(), QStringLiteral("tok-A"));
        QCOMPARE(Session::I().user()->id(), qint64(1));
        QCOMPARE(Session::I().dorvexCookie(), QStringLiteral("cookie-A"));
        // The stored cookie is checked as well as the one in memory. Had login() removed A's
        // cookie before the token write was known to hold, A would lose it at the next start.
        QCOMPARE(store->inner.entries().value(QStringLiteral("dorvex_session_cookie")), QStringLiteral("cookie-A"));
        QCOMPARE(changed.size(), 0);
        // The same for the stored user: with B's id 2 here, a restart would pair A's token with
        // B's name.
        QCOMPARE(QJsonDocument::fromJson(Prefs::I().getString(QStringLiteral("current_user")).toUtf8()).object().value(QStringLiteral("id")).toInt(), 1);

        // A first sign-in that fails leaves the user signed out.
        Session::resetForTest();
        try {
            // The session was reset and not loaded, so it begins signed out even though tok-A is
            // still in the store. The failure must leave neither tok-C nor user C in memory.
            runTask(Session::I().login(QStringLiteral("tok-C"), user(3, QStringLiteral("C"))));
            QFAIL("the sign-in should have failed");
        } catch (const SessionError&) {
        }
        QVERIFY(!Session::I().isLoggedIn());
        QVERIFY(!Session::I().user());
    }

    void theCookieLivesOnlyWithinOneAccount() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok-1"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("c1")));
        env.signIn(QStringLiteral("tok-1"));  // same token again: the cookie stays
        QCOMPARE(Session::I().dorvexCookie(), QStringLiteral("c1"));
        // Another token counts as another account. The cookie must go from memory and from the
        // store, or the new account would carry on the web session of the old one.
        env.signIn(QStringLiteral("tok-2"));
        QCOMPARE(Session::I().dorvexCookie(), QString());
        QVERIFY(!env.secrets->entries().contains(QStringLiteral("dorvex_session_cookie")));
        runTask(Session::I().setDorvexCookie(QString()));  // nothing to clear: no change
        QCOMPARE(Session::I().dorvexCookie(), QString());
    }

    void signOutRunsTheHooksThenRemovesTheCredentials() {
        ApiTestEnv env;
        QStringList log;
        // The first hook throws after it has logged. Both hooks log after a wait, so the order in
        // the log also shows that they run one after the other.
        Session::I().addSignOutHook(QStringLiteral("first"), [&log] { return recordStep(&log, QStringLiteral("first"), true); });
        Session::I().addSignOutHook(QStringLiteral("second"), [&log] { return recordStep(&log, QStringLiteral("second"), false); });
        env.signIn(QStringLiteral("tok"));
        runTask(Session::I().setDorvexCookie(QStringLiteral("c")));
        // An entry that the session does not set in this test. The check for an empty secret store
        // below covers it too.
        runTask(SecureStore::I().write(QStringLiteral("ios_verified_access"), QStringLiteral("1")));
        Session::I().setLastSuccessfulSyncAt(123456);
        Session::I().setMutedConversationIdList({3, 4});
        Session::I().setPinnedConversationIds({9});
        Prefs::I().setBool(QStringLiteral("legacy_migrated"), true);
        // Created after the sign-in and the cookie, so the one change it counts belongs to
        // logout().
        QSignalSpy changed(&Session::I(), &Session::changed);

        runTask(Session::I().logout());
        QCOMPARE(log, (QStringList{"first", "second"}));  // a failing hook does not stop the next
        QCOMPARE(changed.size(), 1);
        QVERIFY(!Session::I().isLoggedIn());
        QVERIFY(!Session::I().user());
        QCOMPARE(Session::I().dorvexCookie(), QString());
        QVERIFY(env.secrets->entries().isEmpty());
        QVERIFY(!Prefs::I().contains(QStringLiteral("current_user")));
        // Sign-out splits the preferences: the sync time goes back to 0 and the user is removed,
        // while the muted and pinned conversations and the import mark stay.
        QCOMPARE(Session::I().lastSuccessfulSyncAt(), qint64(0));
        QCOMPARE(Session::I().mutedConversationIds(), (QSet<qint64>{3, 4}));
        QCOMPARE(Session::I().pinnedConversationIds(), (QSet<qint64>{9}));
        QVERIFY(Prefs::I().getBool(QStringLiteral("legacy_migrated")));
    }

    void theStandardHooksRunInOrderAndTheMailStepIsCutOff() {
        ApiTestEnv env;
        QStringList log;
        bool started = false;
        // The last argument is the limit for the mail step. The push hook logs after 10 ms, while
        // the mail hook would need 60 seconds and has to be given up.
        installStandardSignOutHooks([&log] { return recordStep(&log, QStringLiteral("push"), false); },
                                    [&started] { return neverEnds(&started); }, 100);
        QCOMPARE(Session::I().signOutHookNames(), (QStringList{"push", "mail"}));
        env.signIn(QStringLiteral("tok"));
        QElapsedTimer clock;
        clock.start();
        runTask(Session::I().logout());
        QVERIFY(started);
        QCOMPARE(log, QStringList{"push"});
        QVERIFY(!Session::I().isLoggedIn());
        // The bound lies between the limit of 100 and the 60 seconds of neverEnds(). It leaves
        // room for a slow machine and still fails if logout() waits for the hook.
        QVERIFY(clock.elapsed() < 30'000);

        // Stand-ins complete at once.
        Session::resetForTest();
        installStandardSignOutHooks();
        env.signIn(QStringLiteral("tok"));
        runTask(Session::I().logout());
        QVERIFY(!Session::I().isLoggedIn());
    }

    void mutedAndPinnedSetsReadLeniently() {
        ApiTestEnv env;
        Prefs::I().setStringList(QStringLiteral("muted_conversation_ids"), {QStringLiteral("12"), QStringLiteral("x"), QStringLiteral(""),
                                                                          QStringLiteral("-3"), QStringLiteral("99999999999999999999"), QStringLiteral("7")});
        // The entries are read one by one. The word, the empty text and the twenty-digit number,
        // which is beyond qint64, are dropped without spoiling the rest; -3 is a readable number
        // and stays.
        QCOMPARE(Session::I().mutedConversationIds(), (QSet<qint64>{12, -3, 7}));
        // A key that was never written reads as an empty set.
        QVERIFY(Session::I().pinnedConversationIds().isEmpty());
        // A plain text under a key that is read as a list. The result is not checked, only that
        // the call returns.
        Prefs::I().setString(QStringLiteral("pinned_conversation_ids"), QStringLiteral("not a list"));
        Session::I().pinnedConversationIds();  // no crash
    }

    void theLegacyImportRunsOnceAndTakesOverASession() {
        ApiTestEnv env;
        bridge::Messenger messenger;
        QStringList calls;
        // Answers both calls of the import and records their names, so the test can check the
        // order as well as the values.
        messenger.setHandler(QStringLiteral("quilta/legacy"), [&calls](const bridge::MethodCall& call, const bridge::MethodResult& result) {
            calls.append(call.method);
            if (call.method == QLatin1String("readLegacySession")) {
                result.success(QVariantMap{{QStringLiteral("token"), QStringLiteral("legacy-tok")},
                                           {QStringLiteral("user"), QStringLiteral("{\"id\":5,\"name\":\"Old\",\"email\":\"o@x\",\"avatarUrl\":\"a.png\",\"status\":\"online\"}")}});
            } else {
                result.success();
            }
        });
        // The messenger is a local object, so the pointer is taken back after load(), before the
        // object is destroyed.
        setAppMessenger(&messenger);
        runTask(Session::I().load());
        setAppMessenger(nullptr);
        // Reading has to come before clearing, because clearing first would lose the session that
        // is to be taken over.
        QCOMPARE(calls, (QStringList{"readLegacySession", "clearLegacySession"}));
        QCOMPARE(Session::I().token(), QStringLiteral("legacy-tok"));
        // The token is in the secret store too, so the next start no longer depends on the legacy
        // side, which has been cleared.
        QCOMPARE(env.secrets->entries().value(QStringLiteral("auth_token")), QStringLiteral("legacy-tok"));
        QCOMPARE(Session::I().user()->id(), qint64(5));
        QCOMPARE(Session::I().user()->avatarUrl(), QStringLiteral("a.png"));
        // The legacy user has a status and no presence; the value arrives as the presence.
        QCOMPARE(Session::I().user()->presence(), QStringLiteral("online"));
        QVERIFY(Prefs::I().contains(QStringLiteral("current_user")));
        QVERIFY(Prefs::I().getBool(QStringLiteral("legacy_migrated")));
    }

    void aBadLegacyUserIsSkipped_data() {
        QTest::addColumn<QString>("userText");
        QTest::newRow("not json") << QStringLiteral("nope");
        // The import is stricter than ChatUser::fromJson, which accepts an id sent as text and a
        // name sent as a number. Here either one discards the user.
        QTest::newRow("id as text") << QStringLiteral("{\"id\":\"5\"}");
        QTest::newRow("name as number") << QStringLiteral("{\"id\":5,\"name\":3}");
        QTest::newRow("array") << QStringLiteral("[]");
    }
    void aBadLegacyUserIsSkipped() {
        QFETCH(QString, userText);
        ApiTestEnv env;
        bridge::Messenger messenger;
        messenger.setHandler(QStringLiteral("quilta/legacy"), [userText](const bridge::MethodCall& call, const bridge::MethodResult& result) {
            if (call.method == QLatin1String("readLegacySession"))
                result.success(QVariantMap{{QStringLiteral("token"), QStringLiteral("t")}, {QStringLiteral("user"), userText}});
            else result.success();
        });
        setAppMessenger(&messenger);
        runTask(Session::I().load());
        setAppMessenger(nullptr);
        // The token is taken over although the user is not, so a bad user text does not cost the
        // sign-in.
        QCOMPARE(Session::I().token(), QStringLiteral("t"));
        QVERIFY(!Session::I().user());
    }

    void anUnservedLegacyChannelOnlyMarksTheImportDone() {
        ApiTestEnv env;
        bridge::Messenger messenger;  // the desktop host serves no "quilta/legacy"
        setAppMessenger(&messenger);
        runTask(Session::I().load());
        QVERIFY(!Session::I().isLoggedIn());
        QVERIFY(Prefs::I().getBool(QStringLiteral("legacy_migrated")));

        // Never tried again.
        int reads = 0;
        // The channel is served from here on and would offer a token. The mark set by the first
        // load() must keep the import from asking for it.
        messenger.setHandler(QStringLiteral("quilta/legacy"), [&reads](const bridge::MethodCall&, const bridge::MethodResult& r) {
            ++reads;
            r.success(QVariantMap{{QStringLiteral("token"), QStringLiteral("late")}});
        });
        Session::resetForTest();
        runTask(Session::I().load());
        setAppMessenger(nullptr);
        QCOMPARE(reads, 0);
        QVERIFY(!Session::I().isLoggedIn());

        // No messenger at all behaves the same.
        Prefs::I().remove(QStringLiteral("legacy_migrated"));
        Session::resetForTest();
        runTask(Session::I().load());
        QVERIFY(Prefs::I().getBool(QStringLiteral("legacy_migrated")));
    }

    void expiryFiresOncePerWindowForTheCurrentTokenOnly() {
        ApiTestEnv env;
        // The expiry window is measured on this clock, so the test moves time by hand from 50'000.
        ManualClock& clock = env.useManualClock(50'000);
        QSignalSpy expired(&SessionExpiryBus::I(), &SessionExpiryBus::expired);
        SessionExpiryBus::reportUnauthorized(QStringLiteral("tok"));  // signed out: nothing
        env.signIn(QStringLiteral("tok"));
        SessionExpiryBus::reportUnauthorized(QString());
        SessionExpiryBus::reportUnauthorized(QStringLiteral("other"));
        // Delivery goes through the event loop. Without this turn a count of 0 could just mean
        // that a signal was still waiting.
        QCoreApplication::processEvents();
        QCOMPARE(expired.size(), 0);

        SessionExpiryBus::reportUnauthorized(QStringLiteral("tok"));
        QCOMPARE(expired.size(), 0);  // delivered after the reporting call returned
        QTRY_COMPARE(expired.size(), 1);
        clock.setNow(clock.nowMs() + 1000);
        SessionExpiryBus::reportUnauthorized(QStringLiteral("tok"));
        clock.setNow(clock.nowMs() + 1999);
        SessionExpiryBus::reportUnauthorized(QStringLiteral("tok"));
        QCoreApplication::processEvents();
        // The two reports came at 51'000 and 52'999, which is 1000 and 2999 after the first one,
        // and both were swallowed.
        QCOMPARE(expired.size(), 1);
        // At 53'500 the report is 3500 after the one that fired but only 501 after the last
        // swallowed one. It fires, so swallowed reports do not extend the window.
        clock.setNow(50'000 + 3500);
        SessionExpiryBus::reportUnauthorized(QStringLiteral("tok"));
        QTRY_COMPARE(expired.size(), 2);
    }

    void aRealKeychainRoundTrip() {
        if (!secretServiceRunning())
            QSKIP("No Secret Service in this session (scripts/test starts one and sets QUILTA_SECRET_SERVICE=1)");
        ApiTestEnv env;
        // The system keychain, under a service name of this test's own: other keychain tests
        // run at the same time against the same keyring.
        SecureStore::resetForTest(makeKeychainBackend(QStringLiteral("quilta-session-test")));
        // Keeps load() away from the legacy import, so the values read back come from the keychain
        // and the preferences.
        Prefs::I().setBool(QStringLiteral("legacy_migrated"), true);
        runTask(Session::I().login(QStringLiteral("real-tok"), user(77, QStringLiteral("Real"))));
        runTask(Session::I().setDorvexCookie(QStringLiteral("real-cookie")));
        Session::resetForTest();
        runTask(Session::I().load());
        QCOMPARE(Session::I().token(), QStringLiteral("real-tok"));
        QCOMPARE(Session::I().dorvexCookie(), QStringLiteral("real-cookie"));
        QCOMPARE(Session::I().userId(), qint64(77));
        runTask(Session::I().logout());
        // Forgets the signed-out state in memory, so the load after it shows that the keychain
        // itself no longer holds the token.
        Session::resetForTest();
        runTask(Session::I().load());
        QVERIFY(!Session::I().isLoggedIn());
        // NotFound is asked for by name, because another failing status would only say that the
        // entry could not be read, not that it is gone.
        QCOMPARE(runTask(SecureStore::I().read(QStringLiteral("dorvex_session_cookie"))).status, SecureStoreResult::Status::NotFound);
    }
};

QUILTA_TEST(TestSession)
#include "test_session.moc"
