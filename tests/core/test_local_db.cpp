/*
 * Runs LocalDb, a SQLite store of JSON values by key and of message rows by conversation, against
 * real files in a temporary directory. Before each test init points the shared instance at a new
 * path, so rows do not carry over from one test to the next. RawDb opens the same file beside it,
 * to read what was really stored or to plant triggers that make a write fail. Failures are
 * expected as LocalDbError from direct calls and as a false result from background work. One test
 * starts this program a second time, to end a process while its database is open.
 */
#include "core/store/db.h"
#include "platform/app_paths.h"
#include "platform/thread_priority.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace quilta;

namespace {

// Set in the child of openAtTheEndClosesCleanly: the database file it leaves open.
constexpr const char* kOpenAtExit = "QUILTA_TEST_DB_OPEN_AT_EXIT";

// A second connection to the same file, to look at what LocalDb wrote and to set up faults.
class RawDb {
public:
    // Qt keeps connections in a list by name, and adding a name twice replaces the earlier
    // connection. The counter gives each RawDb its own name, so two of them can live side by side.
    explicit RawDb(const QString& path) : name_(QStringLiteral("raw-%1").arg(++counter_)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDb() {
        // The handle is a temporary that is gone by the end of this statement. removeDatabase on
        // the next line needs that: a handle still alive would be left without a working
        // connection.
        QSqlDatabase::database(name_).close();
        QSqlDatabase::removeDatabase(name_);
    }
    // Runs `sql`; returns the first column of every row.
    QVariantList column(const QString& sql, const QVariantList& binds = {}) {
        QVariantList out;
        QSqlQuery q(QSqlDatabase::database(name_));
        // A statement that fails here is a mistake in the test itself, so the program stops with
        // the SQL error instead of returning an empty list that a comparison might accept.
        if (!q.prepare(sql)) qFatal("prepare failed: %s", qPrintable(q.lastError().text()));
        for (const QVariant& b : binds) q.addBindValue(b);
        if (!q.exec()) qFatal("exec failed: %s", qPrintable(q.lastError().text()));
        while (q.next()) out << q.value(0);
        return out;
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { column(sql, binds); }
    // A table name cannot be bound as a parameter, so it is joined into the statement. Pass fixed
    // names here.
    qint64 count(const QString& table) { return column(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toLongLong(); }

private:
    static inline int counter_ = 0;
    QString name_;
};

// The defaults make a server message; outbox together with a client id makes an unsent one. The
// JSON holds just the key and the conversation, so tests that look at the text set their own.
MessageRow row(qint64 conv, const QString& mkey, const QString& ts, bool outbox = false, const QString& clientId = {}) {
    MessageRow r;
    r.conv = conv;
    r.mkey = mkey;
    r.ts = ts;
    r.outbox = outbox;
    r.clientId = clientId;
    r.json = QJsonDocument(QJsonObject{{QStringLiteral("key"), mkey}, {QStringLiteral("conversation_id"), conv}}).toJson(QJsonDocument::Compact);
    return r;
}

// `n` server messages of one conversation, oldest first: m:1 … m:n with increasing stamps.
QList<MessageRow> history(qint64 conv, int n) {
    QList<MessageRow> rows;
    // Minutes and seconds are padded to two digits because stamps are compared as text. Message 61
    // gets 10:01:01 and sorts after message 59 at 10:00:59; without padding the order would break.
    for (int i = 1; i <= n; ++i)
        rows << row(conv, QStringLiteral("m:%1").arg(i), QStringLiteral("2024-05-01 10:%1:%2").arg(i / 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
    return rows;
}

QStringList keysOf(const QList<MessageRow>& rows) {
    QStringList out;
    for (const MessageRow& r : rows) out << r.mkey;
    return out;
}

}  // namespace

class TestLocalDb : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    int runs_ = 0;  // one database per test function and data row
    QString path_;

    // Fetches the instance anew at each use, so that no reference is held across a resetForTest in
    // the middle of a test.
    LocalDb& db() { return LocalDb::I(); }

private slots:
    // The numbered directory does not exist yet; LocalDb creates it when it first opens. A RawDb
    // therefore has to come after a call that opened the database, or it finds no directory for
    // its file.
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("%1/quilta.db").arg(++runs_));
        LocalDb::resetForTest(path_);
    }
    void cleanupTestCase() {
        if (qEnvironmentVariableIsEmpty(kOpenAtExit)) LocalDb::resetForTest();  // the child leaves it open
    }

    // The app never closes its database itself: it is still open when the program ends. The
    // program ends cleanly, with what was written in it. (Closed among the program's static
    // objects, it was closed after Qt's list of connections was gone: a crash at quit.)
    void openAtTheEndClosesCleanly() {
        // This slot plays both parts. The parent finds the variable empty and goes on to start the
        // program again; the child finds it set, writes one value and ends here without closing
        // the database.
        if (const QString child = qEnvironmentVariable(kOpenAtExit); !child.isEmpty()) {
            LocalDb::resetForTest(child);
            LocalDb::I().putKv(QStringLiteral("left"), QStringLiteral("open"));
            std::fflush(nullptr);
            std::exit(0);  // the program's end, with its static objects' destructors
        }
        const QString file = dir_.filePath(QStringLiteral("at-exit.db"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kOpenAtExit), file);
        child.setProcessEnvironment(env);
        // Both output streams are joined so that the check below can print everything the child
        // said when it fails.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--class"), QStringLiteral("TestLocalDb"), QStringLiteral("openAtTheEndClosesCleanly")});
        QVERIFY(child.waitForStarted(10000));
        const bool ended = child.waitForFinished(120000);
        const QByteArray out = child.readAll();
        // A crash is reported through exitStatus, so an exit code of 0 is not enough by itself. A
        // child that ran out of time fails through ended.
        QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        // Opening the child's file here proves that the value reached the disk, and not just that
        // the child ended quietly.
        LocalDb::resetForTest(file);
        QCOMPARE(db().getKv(QStringLiteral("left")), std::optional<QJsonValue>(QStringLiteral("open")));
    }

    void usualFileIsQuiltaDbInTheDataDirectory() {
        // Without a path the instance goes back to its usual file. The test asks only for the
        // path, and the isOpen check afterwards shows that asking did not open anything there.
        LocalDb::resetForTest();
        QCOMPARE(LocalDb::I().filePath(), QDir(AppPaths::databaseDir()).filePath(QStringLiteral("quilta.db")));
        QVERIFY(!LocalDb::I().isOpen());  // opened lazily
    }

    void schemaIsCreatedAsWritten() {
        db().open();
        RawDb raw(path_);
        // The filter leaves out the indexes SQLite makes by itself for the primary keys, which
        // have no SQL text. Row order is creation order, so the expected list also fixes the order
        // of the statements.
        const QVariantList sql = raw.column(QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"));
        QCOMPARE(sql, (QVariantList{
            "CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL)",
            "CREATE TABLE messages (conv INTEGER NOT NULL, mkey TEXT NOT NULL, ts TEXT NOT NULL, outbox INTEGER NOT NULL DEFAULT 0, "
            "client_id TEXT NOT NULL DEFAULT \"\", json TEXT NOT NULL, PRIMARY KEY (conv, mkey))",
            "CREATE INDEX idx_msg_conv ON messages(conv, ts)",
            "CREATE INDEX idx_msg_outbox ON messages(outbox)",
        }));
        QCOMPARE(raw.column(QStringLiteral("PRAGMA user_version")).value(0).toInt(), 1);
        // WAL mode is stored in the file itself, which is why this second connection sees what
        // LocalDb set.
        QCOMPARE(raw.column(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("wal"));
        // The default of client_id is the empty text.
        raw.exec(QStringLiteral("INSERT INTO messages (conv, mkey, ts, json) VALUES (1, 'm:1', 't', '{}')"));
        QCOMPARE(raw.column(QStringLiteral("SELECT client_id FROM messages")).value(0).toString(), QString(""));
        QCOMPARE(raw.column(QStringLiteral("SELECT outbox FROM messages")).value(0).toInt(), 0);
    }

    void reopeningKeepsTheData() {
        db().putKv(QStringLiteral("tasks"), QJsonArray{1, 2});
        db().replaceMessages(5, history(5, 3));
        // Resetting to the same path drops the open instance, so the reads below have to come from
        // the file.
        LocalDb::resetForTest(path_);
        QCOMPARE(db().getKv(QStringLiteral("tasks")), std::optional<QJsonValue>(QJsonArray{1, 2}));
        QCOMPARE(db().messages(5).size(), 3);
    }

    void messagesOfOneConversationInStampOrder() {
        // The rows go in out of order, one with an empty stamp, and a second conversation holds an
        // older message. A missing sort or a missing filter would both show in the key list.
        db().replaceMessages(7, {row(7, "m:3", "2024-05-02 09:00:00"), row(7, "c:flt-x", "", true, "flt-x"), row(7, "m:1", "2024-05-01 09:00:00")});
        db().replaceMessages(8, {row(8, "m:9", "2024-01-01 00:00:00")});
        const QList<MessageRow> rows = db().messages(7);
        QCOMPARE(keysOf(rows), (QStringList{"m:1", "m:3", "c:flt-x"}));
        // An empty stamp is stored as "9999". Compared as text that comes after "2024-…", so an
        // unsent message without a date stands at the end of the conversation.
        QCOMPARE(rows.last().ts, QStringLiteral("9999"));  // undated sorts last
        QCOMPARE(rows.last().outbox, true);
        QCOMPARE(rows.last().clientId, QStringLiteral("flt-x"));
        QCOMPARE(rows.last().conv, 7);
        QVERIFY(db().messages(99).isEmpty());
    }

    void jsonTextRoundTripsByteForByte() {
        MessageRow r = row(1, "m:1", "2024-01-01");
        // Each part guards one thing: the multi-byte characters the encoding, the quote and the
        // SQL the binding of values, and z before a the key order, which parsing into a
        // QJsonObject and writing it out again would change.
        r.json = QByteArray("{\"text\":\"\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 '); DROP TABLE messages;--\",\"z\":1,\"a\":2}");
        db().replaceMessages(1, {r});
        QCOMPARE(db().messages(1).value(0).json, r.json);
    }

    void replacingKeepsTheNewest250() {
        db().replaceMessages(3, history(3, 300));
        const QList<MessageRow> rows = db().messages(3);
        QCOMPARE(rows.size(), 250);
        // Of 300 messages the 50 oldest go, so the first one left is m:51.
        QCOMPARE(rows.first().mkey, QStringLiteral("m:51"));
        QCOMPARE(rows.last().mkey, QStringLiteral("m:300"));
    }

    // An unsent message older than the window is never dropped by the trim.
    void replacingNeverTrimsOutboxRows() {
        QList<MessageRow> rows = history(3, 300);
        // Index 10 is the place of m:11, and index 20 below is m:21. Both lie before the cut at
        // m:51, so they would be trimmed if they were not marked as outbox.
        rows[10] = row(3, "c:flt-old", "2024-05-01 10:00:11", true, "flt-old");
        rows[20].outbox = true;  // a failed own message that already has a server copy key
        db().replaceMessages(3, rows);
        const QStringList kept = keysOf(db().messages(3));
        // The newest 250 rows, m:51 to m:300, plus the two older unsent ones. Unsent rows that lie
        // outside the window come on top of the limit.
        QCOMPARE(kept.size(), 252);
        QVERIFY(kept.contains(QStringLiteral("c:flt-old")));
        QVERIFY(kept.contains(QStringLiteral("m:21")));
        QVERIFY(!kept.contains(QStringLiteral("m:50")));
        QCOMPARE(keysOf(db().outbox()), (QStringList{"c:flt-old", "m:21"}));
    }

    void replacingTouchesOnlyThatConversation() {
        db().replaceMessages(1, history(1, 5));
        db().replaceMessages(2, history(2, 4));
        db().replaceMessages(1, {row(1, "m:9", "2024-06-01")});
        QCOMPARE(keysOf(db().messages(1)), QStringList{"m:9"});
        QCOMPARE(db().messages(2).size(), 4);
        // An empty list is a valid replacement and empties the conversation.
        db().replaceMessages(2, {});
        QVERIFY(db().messages(2).isEmpty());
    }

    void pendingAndServerCopyCoexistUntilTheNextReplace() {
        // The two rows share client id and stamp but not mkey. Since the primary key is
        // conversation plus mkey, neither pushes the other out, and a reader has to expect both.
        db().replaceMessages(4, {row(4, "m:123", "2024-05-01 10:00:00", false, "flt-a"), row(4, "c:flt-a", "2024-05-01 10:00:00", true, "flt-a")});
        QCOMPARE(db().messages(4).size(), 2);
        // Same key twice in one list: the later row wins.
        MessageRow again = row(4, "m:123", "2024-05-01 10:00:01");
        again.json = "{\"v\":2}";
        db().replaceMessages(4, {row(4, "m:123", "2024-05-01 10:00:00"), again});
        QCOMPARE(db().messages(4).size(), 1);
        QCOMPARE(db().messages(4).first().json, QByteArray("{\"v\":2}"));
    }

    void outboxListsUnsentRowsOfEveryConversation() {
        // The later message goes in first, and into the lower conversation number. Only sorting by
        // stamp across conversations gives flt-1 before flt-2.
        db().replaceMessages(1, {row(1, "c:flt-2", "2024-05-01 10:00:02", true, "flt-2"), row(1, "m:1", "2024-05-01 09:00:00")});
        db().replaceMessages(2, {row(2, "c:flt-1", "2024-05-01 10:00:01", true, "flt-1")});
        const QList<MessageRow> out = db().outbox();
        QCOMPARE(keysOf(out), (QStringList{"c:flt-1", "c:flt-2"}));
        QCOMPARE(out.first().conv, 2);
        QCOMPARE(db().outboxCount(), 2);
        db().deleteByClientId(QStringLiteral("flt-2"));
        QCOMPARE(db().outboxCount(), 1);
        db().clearAll();
        QCOMPARE(db().outboxCount(), 0);
    }

    void deleteByClientIdRemovesOnlyOutboxRows() {
        // m:5 carries the same client id as the unsent c:flt-a but is a server copy. Deleting by
        // client id alone would lose it.
        db().replaceMessages(1, {row(1, "c:flt-a", "2024-05-01 10:00:00", true, "flt-a"), row(1, "m:5", "2024-05-01 10:00:00", false, "flt-a"),
                                 row(1, "c:flt-b", "2024-05-01 10:00:01", true, "flt-b")});
        db().deleteByClientId(QStringLiteral("flt-a"));
        QCOMPARE(keysOf(db().messages(1)), (QStringList{"m:5", "c:flt-b"}));
        // The text is compared as a plain client id and matches nothing. Joined into the
        // statement, its OR would widen the condition.
        db().deleteByClientId(QStringLiteral("' OR 1=1 --"));
        QCOMPARE(db().messages(1).size(), 2);
    }

    // A row the database refuses half-way rolls the whole replacement back.
    void aFailedReplacementChangesNothing() {
        db().replaceMessages(1, history(1, 3));
        {
            // The trigger is stored in the file, so it also acts on LocalDb's connection. ABORT
            // undoes just the refused statement; changes made before it in the same transaction
            // stay until a rollback. The old rows can therefore come back only if LocalDb rolls
            // back itself. The inner block closes this connection before the write.
            RawDb raw(path_);
            raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON messages WHEN NEW.mkey = 'm:boom' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        QList<MessageRow> next = history(1, 10);
        // Index 6 is the seventh of ten rows, so the refusal falls inside the list and not at
        // either end.
        next[6].mkey = QStringLiteral("m:boom");
        QVERIFY_THROWS_EXCEPTION(LocalDbError, db().replaceMessages(1, next));
        QCOMPARE(keysOf(db().messages(1)), (QStringList{"m:1", "m:2", "m:3"}));
        // The connection is usable afterwards.
        db().replaceMessages(1, history(1, 4));
        QCOMPARE(db().messages(1).size(), 4);
    }

    void aFailedBatchOfValuesWritesNone() {
        db().putKv(QStringLiteral("a"), 1);
        {
            RawDb raw(path_);
            raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.k = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        // The refused key comes last. Saved one at a time, a would already be 2 and b would exist,
        // which the two checks below rule out.
        QVERIFY_THROWS_EXCEPTION(LocalDbError, db().putKvMany({{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}, {QStringLiteral("bad"), 4}}));
        QCOMPARE(db().getKv(QStringLiteral("a")), std::optional<QJsonValue>(1));
        QVERIFY(!db().getKv(QStringLiteral("b")));
    }

    void valuesRoundTrip_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("stored");
        // QJsonObject sorts its keys, so b before a is stored as a before b. The null inside the
        // list must survive, although a null standing alone reads as absent.
        QTest::newRow("map") << QJsonValue(QJsonObject{{"b", 1}, {"a", QJsonArray{true, QJsonValue()}}}) << QByteArray("{\"a\":[true,null],\"b\":1}");
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "x"}) << QByteArray("[1,\"x\"]");
        QTest::newRow("text") << QJsonValue("日本 \"q\"\n") << QByteArray("\"\xE6\x97\xA5\xE6\x9C\xAC \\\"q\\\"\\n\"");
        QTest::newRow("empty text") << QJsonValue("") << QByteArray("\"\"");
        // The number needs more than 32 bits and must be stored with all its digits, not in
        // exponent form.
        QTest::newRow("integer") << QJsonValue(qint64(1733900000123)) << QByteArray("1733900000123");
        QTest::newRow("fraction") << QJsonValue(-2.5) << QByteArray("-2.5");
        QTest::newRow("boolean") << QJsonValue(false) << QByteArray("false");
        QTest::newRow("empty map") << QJsonValue(QJsonObject{}) << QByteArray("{}");
    }
    void valuesRoundTrip() {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, stored);
        db().putKv(QStringLiteral("workspace_payload"), value);
        QCOMPARE(db().getKv(QStringLiteral("workspace_payload")), std::optional<QJsonValue>(value));
        // Reading back through getKv would miss a fault that writing and reading share, so the
        // stored text is compared as well.
        RawDb raw(path_);
        QCOMPARE(raw.column(QStringLiteral("SELECT v FROM kv WHERE k = 'workspace_payload'")).value(0).toString().toUtf8(), stored);
    }

    // Rows written by something else (or damaged) read as absent; nothing throws.
    void unreadableValuesReadAsAbsent_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("truncated") << "{\"a\":[1,2";
        QTest::newRow("not json") << "hello";
        QTest::newRow("empty") << "";
        // Wrapped in brackets to parse a lone value, this would become a valid list of two. It
        // must still count as damaged, as must the rows below whose own brackets could close such
        // a wrapper early.
        QTest::newRow("two values") << "1,2";
        QTest::newRow("bracket games") << "1],[2";
        // Valid JSON, yet it reads as absent: a stored null cannot be told from a missing key.
        QTest::newRow("null") << "null";
        QTest::newRow("trailing junk") << "{} x";
        QTest::newRow("object then bracket") << "{\"a\":1}]";
        QTest::newRow("two lists") << "[1] [2]";
    }
    void unreadableValuesReadAsAbsent() {
        QFETCH(QString, text);
        // Besides serving as the readable neighbour, this first write creates the file and the kv
        // table that the raw insert below needs.
        db().putKv(QStringLiteral("good"), QJsonObject{{"ok", true}});
        {
            RawDb raw(path_);
            raw.exec(QStringLiteral("INSERT INTO kv (k, v) VALUES ('bad', ?)"), {text});
        }
        QVERIFY(!db().getKv(QStringLiteral("bad")).has_value());
        // One damaged row must not spoil the rest: bad and missing are left out of the result and
        // good is still returned.
        const QHash<QString, QJsonValue> many = db().getMany({QStringLiteral("bad"), QStringLiteral("good"), QStringLiteral("missing")});
        QCOMPARE(many.keys(), QStringList{"good"});
    }

    void getManyReadsExactlyTheGivenKeys() {
        const QString odd = QStringLiteral("k'); DROP TABLE kv; --");
        db().putKv(QStringLiteral("conversations"), QJsonArray{});
        db().putKv(QStringLiteral("contacts"), QJsonArray{1});
        db().putKv(odd, QStringLiteral("still here"));
        // Four keys are asked for, one of them twice and one never stored, which leaves two
        // entries. The empty list under conversations counts as a value and is returned.
        const QHash<QString, QJsonValue> many = db().getMany({QStringLiteral("conversations"), odd, QStringLiteral("groups"), QStringLiteral("conversations")});
        QCOMPARE(many.size(), 2);
        QCOMPARE(many.value(QStringLiteral("conversations")), QJsonValue(QJsonArray{}));
        QCOMPARE(many.value(odd), QJsonValue(QStringLiteral("still here")));
    }

    // Work on the database's worker runs on a connection of its own, in the order it was asked
    // for; the usual connection reads what it wrote.
    void backgroundWorkRunsInOrderOnItsOwnConnection() {
        db().putKv(QStringLiteral("a"), 0);
        QList<QFuture<bool>> writes;
        // Every write sets a to its own number, so the final value shows the order: it is 20 only
        // if the last write asked for also ran last. i is captured by value because the work may
        // run after the loop has moved on.
        for (int i = 1; i <= 20; ++i)
            writes << db().putKvManyInBackground([i] {
                return LocalDb::KvEntries{{QStringLiteral("a"), i}, {QStringLiteral("k%1").arg(i), QJsonArray{i}}};
            });
        // Shared ownership keeps the result alive for the worker even if a failed check ends this
        // test early.
        auto seen = std::make_shared<QHash<QString, QJsonValue>>();
        QFuture<bool> read = db().runInBackground([seen](LocalDb& own) { *seen = own.getMany({QStringLiteral("a"), QStringLiteral("k20")}); });
        LocalDb::waitForBackground();  // (waiting on a future would run it here, out of turn)
        QVERIFY(read.isFinished() && read.result());
        for (QFuture<bool>& w : writes) QVERIFY(w.isFinished() && w.result());
        QCOMPARE(seen->value(QStringLiteral("a")), QJsonValue(20));  // the read ran behind every write
        QCOMPARE(seen->value(QStringLiteral("k20")), QJsonValue(QJsonArray{20}));
        QCOMPARE(db().getKv(QStringLiteral("a")), std::optional<QJsonValue>(20));
        QCOMPARE(db().getKv(QStringLiteral("k7")), std::optional<QJsonValue>(QJsonArray{7}));
    }

    void aFailedBackgroundWriteWritesNoneAndSaysSo() {
        db().putKv(QStringLiteral("a"), 1);
        {
            RawDb raw(path_);
            raw.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.k = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }
        // The batch sets a before it meets the refused key, so a still being 1 at the end shows
        // that the whole batch was undone.
        QFuture<bool> write = db().putKvManyInBackground(
            [] { return LocalDb::KvEntries{{QStringLiteral("a"), 2}, {QStringLiteral("bad"), 3}}; });
        QFuture<bool> thrown = db().runInBackground([](LocalDb&) { throw LocalDbError(QStringLiteral("refused")); });
        LocalDb::waitForBackground();
        QVERIFY(!write.result());
        QVERIFY(thrown.isFinished() && !thrown.result());  // ended, logged, without taking the process down
        QCOMPARE(db().getKv(QStringLiteral("a")), std::optional<QJsonValue>(1));
    }

    // A clearing (sign-out, another user's cache) waits for the writes asked for before it, so
    // none of them lands after it.
    void aClearingWaitsForTheWritesBeforeIt() {
        QJsonArray big;
        // 20,000 objects per value make the five writes slow. A clearing that did not wait would
        // very likely overtake some of them, and their rows would be left for the count below to
        // find.
        for (int i = 0; i < 20000; ++i) big.append(QJsonObject{{"id", i}, {"name", QStringLiteral("row %1").arg(i)}});
        for (int i = 0; i < 5; ++i)
            db().putKvManyInBackground([big, i] { return LocalDb::KvEntries{{QStringLiteral("late%1").arg(i), big}}; });
        db().clearAll();
        RawDb raw(path_);
        QCOMPARE(raw.count(QStringLiteral("kv")), 0);
    }

    // A clearing run as background work itself has nothing before it to wait for.
    void aClearingOnTheWorkerDoesNotWaitForItself() {
        db().putKv(QStringLiteral("a"), 1);
        // If clearAll waited for the worker here, it would wait for the very job it is part of and
        // never return.
        QFuture<bool> clearing = db().runInBackground([](LocalDb& own) { own.clearAll(); });
        LocalDb::waitForBackground();
        QVERIFY(clearing.isFinished() && clearing.result());
        QVERIFY(!db().getKv(QStringLiteral("a")).has_value());
    }

    // The worker runs behind the thread that asked (a lower priority of its own on Linux) and still
    // does the work.
    void backgroundWorkRunsBehindTheUiThread() {
        // Taken before any background work, to check at the end that lowering the worker's
        // priority left this thread's own unchanged.
        const std::optional<int> ui = currentThreadNice();
        auto seen = std::make_shared<std::optional<int>>();
        db().putKv(QStringLiteral("a"), 1);
        QFuture<bool> read = db().runInBackground([seen](LocalDb& own) {
            if (own.getKv(QStringLiteral("a"))) *seen = currentThreadNice();
        });
        read.waitForFinished();
        QVERIFY(read.result());
        QCOMPARE(currentThreadNice(), ui);
#if defined(__linux__)
        QVERIFY(seen->has_value());
        // A higher nice value means a lower priority. If this thread already stands above the
        // background level, the worker is expected to keep that higher value, hence the larger of
        // the two.
        QCOMPARE(**seen, std::max(*ui, kBackgroundThreadNice));
#endif
    }

    void getManyOfNoKeysDoesNotTouchTheDatabase() {
        // A path where no database can ever open: no keys means no opening at all.
        const QString blocker = dir_.filePath(QStringLiteral("blocker"));
        // A plain file sits where the directory would have to be, so no database path below it can
        // be created.
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        LocalDb::resetForTest(blocker + QStringLiteral("/quilta.db"));
        QVERIFY(db().getMany({}).isEmpty());
        QVERIFY(!db().isOpen());
        // Shows that the path really cannot be opened. Without this, the empty answer above would
        // prove nothing.
        QVERIFY_THROWS_EXCEPTION(LocalDbError, db().getMany({QStringLiteral("x")}));
    }

    void deleteKvAndClearAll() {
        db().putKv(QStringLiteral("tasks"), QJsonArray{});
        db().putKv(QStringLiteral("events"), QJsonArray{});
        db().replaceMessages(1, history(1, 2));
        db().deleteKv(QStringLiteral("tasks"));
        QVERIFY(!db().getKv(QStringLiteral("tasks")));
        QVERIFY(db().getKv(QStringLiteral("events")));
        db().clearAll();
        // This connection stays open while LocalDb writes again below, so the second count also
        // shows that the new row was committed and is visible from outside.
        RawDb raw(path_);
        QCOMPARE(raw.count(QStringLiteral("kv")), 0);
        QCOMPARE(raw.count(QStringLiteral("messages")), 0);
        db().putKv(QStringLiteral("tasks"), QJsonArray{});  // the tables stay
        QCOMPARE(raw.count(QStringLiteral("kv")), 1);
    }

    void snapshotsAreTrimmedToTheNewest100() {
        db().putKv(QStringLiteral("workspace_payload"), QJsonObject{});
        // Not a snapshot, but close to one: LIKE ignores the case of ASCII letters, so a trim
        // pattern without the colon would count this key and could delete it.
        db().putKv(QStringLiteral("SNAPSHOTISH"), 1);
        for (int i = 0; i < 100; ++i) db().putKv(QStringLiteral("snapshot:7:%1").arg(i), QJsonObject{{"i", i}});
        // Writing an existing snapshot again makes it the newest.
        db().putKv(QStringLiteral("snapshot:7:0"), QJsonObject{{"i", 0}, {"again", true}});
        // This is the 101st snapshot key, so one has to go. Writing 0 again made 1 the oldest,
        // which is why 1 is missing below while 0 and 2 remain.
        db().putKv(QStringLiteral("snapshot:7:100"), QJsonObject{{"i", 100}});
        RawDb raw(path_);
        QCOMPARE(raw.column(QStringLiteral("SELECT COUNT(*) FROM kv WHERE k LIKE 'snapshot:%'")).value(0).toInt(), 100);
        QVERIFY(!db().getKv(QStringLiteral("snapshot:7:1")));
        QVERIFY(db().getKv(QStringLiteral("snapshot:7:0")));
        QVERIFY(db().getKv(QStringLiteral("snapshot:7:2")));
        // Other keys are never touched, and a plain write does not trim.
        QVERIFY(db().getKv(QStringLiteral("workspace_payload")));
        QVERIFY(db().getKv(QStringLiteral("SNAPSHOTISH")));
        // Inserted past LocalDb, this makes 101 snapshots without a trim. The write of contacts
        // must leave them at 101, since trimming belongs to snapshot writes.
        raw.exec(QStringLiteral("INSERT INTO kv (k, v) VALUES ('snapshot:7:extra', '{}')"));
        db().putKv(QStringLiteral("contacts"), QJsonArray{});
        QCOMPARE(raw.column(QStringLiteral("SELECT COUNT(*) FROM kv WHERE k LIKE 'snapshot:%'")).value(0).toInt(), 101);
    }

    void anOpeningThatFailsIsTriedAgain() {
        // LocalDb has not opened yet, so the test has to make the directory before it can place a
        // file there.
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // SQLite opens a file without reading it, so the missing header is found only at the first
        // statement. LocalDb must report that as a failed opening too.
        f.write(QByteArray(4096, 'x'));  // not a database
        f.close();
        QVERIFY_THROWS_EXCEPTION(LocalDbError, db().putKv(QStringLiteral("a"), 1));
        // After a failure the instance must count as closed. Otherwise the next call would use a
        // broken connection instead of trying to open again.
        QVERIFY(!db().isOpen());
        QVERIFY_THROWS_EXCEPTION(LocalDbError, db().messages(1));
        // With the bad file gone, the same instance has to recover by itself; there is no
        // resetForTest in between.
        QVERIFY(QFile::remove(path_));
        db().putKv(QStringLiteral("a"), 1);
        QVERIFY(db().isOpen());
        QCOMPARE(db().getKv(QStringLiteral("a")), std::optional<QJsonValue>(1));
    }
};
QUILTA_TEST(TestLocalDb)

#include "test_local_db.moc"
