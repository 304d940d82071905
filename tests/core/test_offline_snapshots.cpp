/*
 * Checks that a load hands out the saved copy first and the fresh reply after it, and that a reply
 * is saved only when its content and the session allow it. Before each test, init points the
 * database at a new file and installs a session probe that reads session_, so assigning that field
 * simulates a sign-out or a change of user. Fetches are coroutines: immediate ones for plain
 * cases, gated ones where something has to happen while the request is pending. wait runs a load
 * in a nested event loop and turns its failure into an ordinary exception.
 */
#include "core/store/db.h"
#include "core/store/offline_snapshots.h"
#include "support/test_registry.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <exception>
#include <optional>
#include <stdexcept>

using namespace quilta;

namespace {

// Holds a fetch until the test opens it, so the test can act while the request "runs".
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { emit opened(); }
signals:
    // The signal is not remembered. An open() that comes before the coroutine reaches its co_await
    // is lost and the wait would never end, so tests start the load first and open the gate from a
    // zero timer.
    void opened();
};

// The reply is taken by value and so lives in the coroutine frame across the suspension. The gate
// is only a pointer and must outlive the task.
QCoro::Task<QJsonValue> gatedReply(Gate* gate, QJsonValue reply) {
    co_await qCoro(gate, &Gate::opened);
    co_return reply;
}

// Thrown after the suspension, the exception is kept in the task and comes out where the task is
// awaited, like a request that fails midway.
QCoro::Task<QJsonValue> gatedFailure(Gate* gate, QString message) {
    co_await qCoro(gate, &Gate::opened);
    throw std::runtime_error(message.toStdString());
}

QCoro::Task<QJsonValue> immediateReply(QJsonValue reply) { co_return reply; }

// The lambda owns a copy of the reply and passes it by value to a separate coroutine. Were the
// lambda itself a coroutine, it would reach its captures through the lambda object, which might be
// gone by the time it resumes.
OfflineSnapshots::Fetch replyWith(QJsonValue reply) {
    return [reply] { return immediateReply(reply); };
}

// Runs a task to its end in a nested event loop and hands back its value or rethrows its error.
// (QCoro::waitFor of QCoro 0.8 never returns when the task ends with an exception.)
template <class T>
QCoro::Task<void> runToEnd(QCoro::Task<T> task, std::optional<T>* value, std::exception_ptr* error, bool* done, QEventLoop* loop) {
    try {
        // co_await either yields the value or rethrows, so on return exactly one of value and
        // error is set.
        value->emplace(co_await task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

// The runner writes through pointers to these locals, which is sound because the function does not
// go on until done is set. A task that never finishes therefore blocks the test here.
template <class T>
T wait(QCoro::Task<T> task) {
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<void> runner = runToEnd(std::move(task), &value, &error, &done, &loop);
    // A task that ended without suspending has already called quit(), which does nothing on a loop
    // that is not running. Calling exec() after that would never return, so done is tested first.
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    // Reached only without an error, so the optional holds a value.
    return std::move(*value);
}

// ok is true so that the reply may be saved, and n tells one reply from another.
QJsonObject reply(int n) { return QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("n"), n}}; }

}  // namespace

class TestOfflineSnapshots : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int runs_ = 0;  // one database per test function and data row
    SnapshotSession session_{QStringLiteral("tok-a"), 42};

private slots:
    // QtTest runs this before each test function and each data row. The numbered folder is not
    // created here, so the database code has to make it.
    void init() {
        QVERIFY(dir_.isValid());
        LocalDb::resetForTest(dir_.filePath(QStringLiteral("%1/quilta.db").arg(++runs_)));
        OfflineSnapshots::resetForTest();
        // Restored each time because several tests end or switch the session.
        session_ = {QStringLiteral("tok-a"), 42};
        // The probe reads the field when called, so a later assignment to session_ counts at once,
        // even for a load already running.
        OfflineSnapshots::setSessionProbe([this] { return session_; });
    }
    void cleanupTestCase() {
        OfflineSnapshots::resetForTest();
        LocalDb::resetForTest();
    }

    // Pins the whole key: prefix, user id and 64 hex digits. If the format drifted, copies saved
    // under the old key would no longer be found. Parameters inserted as b, a or as a, b give the
    // same text and so the same key.
    void keyIsStableAndKnown() {
        const QJsonObject ba{{QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}};
        QJsonObject ab;
        ab.insert(QStringLiteral("a"), 2);
        ab.insert(QStringLiteral("b"), 1);
        QCOMPARE(OfflineSnapshots::keySource(QStringLiteral("tasks.list"), ba), QByteArray("[\"tasks.list\",{\"a\":2,\"b\":1}]"));
        QCOMPARE(OfflineSnapshots::key(QStringLiteral("tasks.list"), ba),
                 QStringLiteral("snapshot:42:d400a1379eac04d732817a20a8e4b70bc8c2843b4f7bb9afad8ff3a8762cfc20"));
        QCOMPARE(OfflineSnapshots::key(QStringLiteral("tasks.list"), ab), OfflineSnapshots::key(QStringLiteral("tasks.list"), ba));
        QVERIFY(OfflineSnapshots::key(QStringLiteral("tasks.lists"), ab) != OfflineSnapshots::key(QStringLiteral("tasks.list"), ab));
    }

    // Compact text: no spaces, non-ASCII as UTF-8, keys in code-unit order (capitals first).
    void keySourceIsCompactJson() {
        // Sorting applies at each depth: the inner object is built as z, c and written as c, z. At
        // the top level B (0x42) precedes a (0x61), which precedes é (0xE9). A null value is
        // written out and not dropped.
        const QJsonObject params{{QStringLiteral("a"), QJsonArray{1, QJsonObject{{QStringLiteral("z"), true}, {QStringLiteral("c"), QJsonValue()}}}},
                                 {QStringLiteral("\u00e9"), QStringLiteral("\u00fc")},
                                 {QStringLiteral("B"), QStringLiteral("x y")}};
        const QByteArray text = OfflineSnapshots::keySource(QStringLiteral("calendar"), params);
        QCOMPARE(text, QByteArray("[\"calendar\",{\"B\":\"x y\",\"a\":[1,{\"c\":null,\"z\":true}],\"\xC3\xA9\":\"\xC3\xBC\"}]"));
        QCOMPARE(OfflineSnapshots::keySource(QStringLiteral("x"), {}), QByteArray("[\"x\",{}]"));
    }

    void keyCarriesTheUserId() {
        const QString mine = OfflineSnapshots::key(QStringLiteral("r"), {});
        session_.userId = 43;
        const QString theirs = OfflineSnapshots::key(QStringLiteral("r"), {});
        QVERIFY(mine.startsWith(QStringLiteral("snapshot:42:")));
        QVERIFY(theirs.startsWith(QStringLiteral("snapshot:43:")));
        // "snapshot:42:" is 12 characters long, so mid(12) leaves the hash. It is equal for both
        // users because the id stands only in the prefix and not in the hashed text.
        QCOMPARE(mine.mid(12), theirs.mid(12));
        // With no probe installed the key falls back to user id 0.
        OfflineSnapshots::setSessionProbe({});
        QVERIFY(OfflineSnapshots::key(QStringLiteral("r"), {}).startsWith(QStringLiteral("snapshot:0:")));
    }

    void freshReplyIsReturnedAndSaved() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        int cachedCalls = 0;
        const QJsonObject got = wait(OfflineSnapshots::load(key, replyWith(reply(1)), [&](const QJsonObject&) { ++cachedCalls; }));
        QCOMPARE(got, reply(1));
        QCOMPARE(cachedCalls, 0);  // nothing saved yet
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(reply(1)));
        // read() could have answered from memory, so the database is checked separately.
        QCOMPARE(LocalDb::I().getKv(key), std::optional<QJsonValue>(reply(1)));
    }

    // The saved copy reaches the screen while the request still runs.
    void savedCopyComesFirstThenTheFreshReply() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        Gate gate;
        QList<QJsonObject> cached;
        QCoro::Task<QJsonObject> task = OfflineSnapshots::load(key, [&gate] { return gatedReply(&gate, reply(2)); },
                                                               [&](const QJsonObject& saved) { cached << saved; });
        QVERIFY(cached.isEmpty());  // not inside the call that started the read
        // One pass of the event loop is enough to deliver the saved copy while the gate is still
        // shut, which shows that it does not wait for the request.
        QCoreApplication::processEvents();
        QCOMPARE(cached, QList<QJsonObject>{reply(1)});
        // The timer fires only once wait() runs the event loop, and by then the load is waiting at
        // the gate.
        QTimer::singleShot(0, &gate, &Gate::open);
        QCOMPARE(wait(std::move(task)), reply(2));
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(reply(2)));
    }

    void savedCopyIsReadFromTheDatabaseAfterARestart() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        // Stands in for a restart: with memory empty, the next load can find reply(1) only in the
        // database.
        OfflineSnapshots::clearMemory();
        QVERIFY(OfflineSnapshots::memoryKeys().isEmpty());
        QList<QJsonObject> cached;
        wait(OfflineSnapshots::load(key, replyWith(reply(2)), [&](const QJsonObject& saved) { cached << saved; }));
        QCOMPARE(cached, QList<QJsonObject>{reply(1)});
    }

    void aFailingFetchDeliversTheSavedCopyThenFails() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        Gate gate;
        QList<QJsonObject> cached;
        auto task = OfflineSnapshots::load(key, [&gate] { return gatedFailure(&gate, QStringLiteral("offline")); },
                                           [&](const QJsonObject& saved) { cached << saved; });
        QTimer::singleShot(0, &gate, &Gate::open);
        // Caught by hand to compare the message as well, which shows that the fetch's own error
        // arrives unchanged.
        try {
            wait(std::move(task));
            QFAIL("the fetch's error was swallowed");
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("offline"));
        }
        QCOMPARE(cached, QList<QJsonObject>{reply(1)});
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(reply(1)));
    }

    void aFetchThatThrowsAtOnceFailsTheLoad() {
        // This lambda has no co_await or co_return, so it is an ordinary function and throws from
        // the call itself, before any task exists. The load must report that in the same way as a
        // failure inside the task.
        OfflineSnapshots::Fetch throwing = []() -> QCoro::Task<QJsonValue> { throw std::runtime_error("no request"); };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, wait(OfflineSnapshots::load(QStringLiteral("snapshot:42:x"), throwing)));
        // Calling an empty std::function throws bad_function_call, and this too has to reach the
        // caller.
        QVERIFY_THROWS_EXCEPTION(std::bad_function_call, wait(OfflineSnapshots::load(QStringLiteral("snapshot:42:x"), {})));
    }

    void aSessionChangeDuringTheRequestDropsTheReply_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<qint64>("userId");
        QTest::newRow("signed out") << QString() << qint64(0);
        // Token and user id count separately: the second row changes only the token, the third
        // only the id, and either one ends the session.
        QTest::newRow("other token") << QStringLiteral("tok-b") << qint64(42);
        QTest::newRow("other user") << QStringLiteral("tok-a") << qint64(7);
    }
    void aSessionChangeDuringTheRequestDropsTheReply() {
        QFETCH(QString, token);
        QFETCH(qint64, userId);
        // Computed before the switch, so the checks at the end look under the key where the reply
        // would have been saved.
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        Gate gate;
        auto task = OfflineSnapshots::load(key, [&gate] { return gatedReply(&gate, reply(2)); });
        // The load started under the old session and is held at the gate, so this change falls in
        // the middle of the request.
        session_ = {token, userId};
        QTimer::singleShot(0, &gate, &Gate::open);
        try {
            wait(std::move(task));
            QFAIL("a reply for an ended session was handed back");
        } catch (const SnapshotStateError& e) {
            QCOMPARE(e.message(), QStringLiteral("session_changed"));
        }
        QVERIFY(!OfflineSnapshots::read(key));
        QVERIFY(!LocalDb::I().getKv(key));
    }

    // Both errors apply here, and the session error must win: the caller sees SnapshotStateError
    // and not the fetch's "offline".
    void aSessionChangeAlsoWinsOverAFailure() {
        Gate gate;
        auto task = OfflineSnapshots::load(QStringLiteral("snapshot:42:x"), [&gate] { return gatedFailure(&gate, QStringLiteral("offline")); });
        session_ = {};
        QTimer::singleShot(0, &gate, &Gate::open);
        QVERIFY_THROWS_EXCEPTION(SnapshotStateError, wait(std::move(task)));
    }

    void savedCopyOfAnotherSessionIsNotShown() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        int cachedCalls = 0;
        // The listener signs the user out as it runs: the load must not go on to save.
        auto signOutOnFirst = [&](const QJsonObject&) { ++cachedCalls; session_ = {}; };
        // The listener runs once, as the session still holds when the copy is delivered, and then
        // ends it. The session has to be checked again after the callback, or reply(2) would be
        // saved.
        QVERIFY_THROWS_EXCEPTION(SnapshotStateError, wait(OfflineSnapshots::load(key, replyWith(reply(2)), signOutOnFirst)));
        QCOMPARE(cachedCalls, 1);
        // The old copy stays and can still be read with the session gone, so read() itself does
        // not check the session.
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(reply(1)));
    }

    void aListenerThatThrowsIsIgnored() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        // The listener's exception must not leave the load, which goes on to return reply(2).
        auto throwing = [](const QJsonObject&) { throw std::runtime_error("screen gone"); };
        QCOMPARE(wait(OfflineSnapshots::load(key, replyWith(reply(2)), throwing)), reply(2));
    }

    void errorRepliesAreReturnedButNotSaved() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        // A refusal goes back to the caller as it is, but must not replace the last good copy, so
        // reply(1) is still read afterwards.
        const QJsonObject refused{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("forbidden")}};
        QCOMPARE(wait(OfflineSnapshots::load(key, replyWith(refused))), refused);
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(reply(1)));
        // Only the boolean false counts: other "ok" values are saved.
        const QJsonObject textual{{QStringLiteral("ok"), QStringLiteral("false")}};
        wait(OfflineSnapshots::load(key, replyWith(textual)));
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(textual));
    }

    void aReplyThatIsNotAMapFails_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("list") << QJsonValue(QJsonArray{1});
        QTest::newRow("text") << QJsonValue(QStringLiteral("<html>"));
        // A default QJsonValue is JSON null.
        QTest::newRow("null") << QJsonValue();
    }
    void aReplyThatIsNotAMapFails() {
        QFETCH(QJsonValue, value);
        // Only a JSON object is accepted as a reply. Other shapes fail with the same error type as
        // a session change, and nothing is stored under the key.
        QVERIFY_THROWS_EXCEPTION(SnapshotStateError, wait(OfflineSnapshots::load(QStringLiteral("snapshot:42:x"), replyWith(value))));
        QVERIFY(!OfflineSnapshots::read(QStringLiteral("snapshot:42:x")));
    }

    void memoryKeepsTheFirst100InInsertionOrder() {
        for (int i = 0; i < 100; ++i) wait(OfflineSnapshots::load(QStringLiteral("snapshot:42:%1").arg(i), replyWith(reply(i))));
        QCOMPARE(OfflineSnapshots::memoryKeys().size(), 100);
        // Re-writing the first key keeps its place in line (and takes the new value).
        wait(OfflineSnapshots::load(QStringLiteral("snapshot:42:0"), replyWith(reply(1000))));
        QCOMPARE(OfflineSnapshots::memoryKeys().first(), QStringLiteral("snapshot:42:0"));
        // The 101st key pushes out key 0, although key 0 was rewritten just before: memory drops
        // by first insertion, not by latest use.
        wait(OfflineSnapshots::load(QStringLiteral("snapshot:42:100"), replyWith(reply(100))));
        const QStringList keys = OfflineSnapshots::memoryKeys();
        QCOMPARE(keys.size(), 100);
        QCOMPARE(keys.first(), QStringLiteral("snapshot:42:1"));
        QCOMPARE(keys.last(), QStringLiteral("snapshot:42:100"));
        // Gone from memory, still in the database (which keeps the most recently written 100).
        QCOMPARE(OfflineSnapshots::read(QStringLiteral("snapshot:42:0")), std::optional<QJsonObject>(reply(1000)));
        // The read above was served from the database and did not put the key back into memory.
        QVERIFY(!OfflineSnapshots::memoryKeys().contains(QStringLiteral("snapshot:42:0")));
    }

    void readAndDiscard() {
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        QVERIFY(!OfflineSnapshots::read(key));
        wait(OfflineSnapshots::load(key, replyWith(reply(1))));
        // discard must clear both layers. With only memory cleared, the next read would bring the
        // copy back from the database.
        OfflineSnapshots::discard(key);
        QVERIFY(!OfflineSnapshots::read(key));
        QVERIFY(!LocalDb::I().getKv(key));
        // A stored value that is not a map is no snapshot.
        LocalDb::I().putKv(key, QJsonArray{1, 2});
        // The array was written straight to the database and memory holds nothing for this key, so
        // read() meets it there and has to reject it.
        QVERIFY(!OfflineSnapshots::read(key));
    }

    void aBrokenDatabaseOnlyCostsTheSavedCopy() {
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // The blocker is a regular file, so no path below it can be opened and the database is out
        // of use.
        LocalDb::resetForTest(blocker + QStringLiteral("/quilta.db"));
        const QString key = OfflineSnapshots::key(QStringLiteral("r"), {});
        int cachedCalls = 0;
        // The load can neither read nor write a saved copy, yet the reply still comes back and no
        // error surfaces.
        QCOMPARE(wait(OfflineSnapshots::load(key, replyWith(reply(1)), [&](const QJsonObject&) { ++cachedCalls; })), reply(1));
        QCOMPARE(cachedCalls, 0);
        QCOMPARE(OfflineSnapshots::read(key), std::optional<QJsonObject>(reply(1)));  // from memory
        // With memory as the only layer left, discard must still empty it although the database
        // cannot be reached.
        OfflineSnapshots::discard(key);
        QVERIFY(!OfflineSnapshots::read(key));
    }
};
QUILTA_TEST(TestOfflineSnapshots)

#include "test_offline_snapshots.moc"
