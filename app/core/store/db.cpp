/*
 * Stores chat messages and key-value JSON in one SQLite file. A LocalDb holds just a path until a
 * call reaches db(), which builds the Impl: that opens the connection, creates the tables in a new
 * file and turns on write-ahead logging. Statements go through Impl's prepare and exec, which turn
 * a failure into LocalDbError, and multi-statement writes run inside Impl::transaction. Background
 * work goes to a single worker thread, where onWorker gives each job a LocalDb of its own on the
 * same path; close, clearAll, resetForTest and the application's end wait for that worker first.
 */
#include "core/store/db.h"

#include "core/base/ordered_json.h"
#include "core/base/owner_only.h"
#include "platform/app_paths.h"
#include "platform/thread_priority.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtCore/QCoreApplication>
#include <QtCore/QThreadPool>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcDb, "quilta-db")

constexpr int kSchemaVersion = 1;

// Creation statements of schema version 1, in this order.
const char* const kCreateStatements[] = {
    "CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL)",
    "CREATE TABLE messages (conv INTEGER NOT NULL, mkey TEXT NOT NULL, ts TEXT NOT NULL, outbox INTEGER NOT NULL DEFAULT 0, "
    "client_id TEXT NOT NULL DEFAULT \"\", json TEXT NOT NULL, PRIMARY KEY (conv, mkey))",
    "CREATE INDEX idx_msg_conv ON messages(conv, ts)",
    "CREATE INDEX idx_msg_outbox ON messages(outbox)",
};

// INSERT OR REPLACE gives a rewritten snapshot a new, highest rowid, so rowid order is the order
// of last writing. With 100 snapshots stored, three new ones make 103 and the three written
// longest ago go. The limit repeats LocalDb::kSnapshotRows; change both together.
const auto kSnapshotTrim = QStringLiteral(
    "DELETE FROM kv WHERE k LIKE 'snapshot:%' AND rowid NOT IN "
    "(SELECT rowid FROM kv WHERE k LIKE 'snapshot:%' ORDER BY rowid DESC LIMIT 100)");
const auto kSnapshotPrefix = QStringLiteral("snapshot:");
// Stamps are compared as text, so this sorts after one that begins with a year such as 2031. It is
// also what readRow returns for a row saved without a stamp.
const auto kUndatedTs = QStringLiteral("9999");

// The open database is closed while the application ends (see LocalDb::I), never among the
// program's static objects: Qt's list of database connections is one of those, and closing after
// it is gone crashes. A program that ends without the application's end leaves it to the system.
std::unique_ptr<LocalDb>& dbInstance() {
    static auto* db = new std::unique_ptr<LocalDb>;
    return *db;
}

QString& pathForNextInstance() {
    static QString path;
    return path;
}

[[noreturn]] void fail(const QString& what, const QSqlError& error) {
    const QString message = what + QStringLiteral(": ") + error.text();
    qCWarning(lcDb).noquote() << message;
    throw LocalDbError(message);
}

QByteArray encodeValue(const QJsonValue& value) {
    return compactJson(value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
}

// Background writes and reads: one worker, so they run in the order they were asked for, behind
// the UI thread (runAsBackgroundWork).
struct WorkerPool : QThreadPool {
    WorkerPool() { setMaxThreadCount(1); }
};

QThreadPool& workerPool() {
    static WorkerPool pool;
    return pool;
}

// Any JSON value, scalars included; none for text that is not exactly one JSON value. The text is
// read as the stored UTF-8 bytes (no round trip through UTF-16).
std::optional<QJsonValue> decodeValue(const QByteArray& text) {
    if (text.startsWith('{') || text.startsWith('[')) {
        // A stored object or list (what is written) parses without being wrapped.
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError) {
            if (doc.isObject()) return doc.object();
            return doc.array();
        }
    }
    // Wrapping lets the parser take a scalar: 5 becomes [5] and yields 5. Empty text gives an
    // empty list and 1,2 gives two elements, so the size test below rejects both; a stored null is
    // also answered with none.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    const QJsonArray array = doc.array();
    if (array.size() != 1 || array.first().isNull()) return std::nullopt;
    return array.first();
}

// The columns are read by position, so each SELECT that feeds this must list conv, mkey, ts,
// outbox, client_id, json in this order.
MessageRow readRow(const QSqlQuery& q) {
    MessageRow row;
    row.conv = q.value(0).toLongLong();
    row.mkey = q.value(1).toString();
    row.ts = q.value(2).toString();
    row.outbox = q.value(3).toLongLong() != 0;
    row.clientId = q.value(4).toString();
    row.json = q.value(5).toString().toUtf8();
    return row;
}

// With a window of 250 and 253 rows, cut is 3: rows 0 to 2 stay only if they are outbox rows, and
// rows 3 to 252 all stay. The input must be oldest first; the result keeps that order and can
// exceed the window.
QList<MessageRow> windowRows(const QList<MessageRow>& rows, int window) {
    if (rows.size() <= window) return rows;
    const qsizetype cut = rows.size() - window;
    QList<MessageRow> kept;
    kept.reserve(window);
    for (qsizetype i = 0; i < cut; ++i)
        if (rows[i].outbox) kept.append(rows[i]);
    kept.append(rows.mid(cut));
    return kept;
}

}  // namespace

class LocalDb::Impl {
public:
    // Qt finds connections by name, so each Impl takes a fresh number; the counter is atomic
    // because the worker builds Impls as well as the UI thread.
    explicit Impl(const QString& path) : name_(QStringLiteral("quilta-localdb-%1").arg(++counter_)) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db_.setDatabaseName(path);
        try {
            const QFileInfo info(path);
            if (!OwnerOnly::ensureFolder(info.absolutePath())) throw LocalDbError(QStringLiteral("open: cannot create ") + info.absolutePath());
            // made 0600 first: SQLite gives its -wal and -shm files the main file's mode
            if (path != QLatin1String(":memory:") && !OwnerOnly::ensureFile(path))
                throw LocalDbError(QStringLiteral("open: cannot create ") + path);
            if (!db_.open()) fail(QStringLiteral("open"), db_.lastError());
            prepareSchema();
            configure();
        } catch (...) {
            // A constructor that throws gets no destructor call, so the half-made connection is
            // closed and its name removed here.
            drop();
            throw;
        }
    }
    ~Impl() { drop(); }

    const QSqlDatabase& handle() const { return db_; }

    QSqlQuery prepare(const QString& sql, const char* what) const {
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql)) fail(QString::fromLatin1(what), q.lastError());
        return q;
    }

    void exec(QSqlQuery& q, const char* what) const {
        if (!q.exec()) fail(QString::fromLatin1(what), q.lastError());
    }

    void execText(const QString& sql, const char* what) const {
        QSqlQuery q = prepare(sql, what);
        exec(q, what);
    }

    // Runs `body` in one transaction: committed when it returns, rolled back when it throws.
    template <class Body>
    void transaction(const char* what, Body&& body) {
        // SQLite has no nested BEGIN, so the body must not call a method that starts a transaction
        // on the same connection, such as putKvMany. An early return from the body still commits.
        if (!db_.transaction()) fail(QString::fromLatin1(what), db_.lastError());
        try {
            body();
            if (!db_.commit()) fail(QString::fromLatin1(what), db_.lastError());
        } catch (...) {
            db_.rollback();
            throw;
        }
    }

private:
    void prepareSchema() {
        QSqlQuery q = prepare(QStringLiteral("PRAGMA user_version"), "open");
        exec(q, "open");
        const int version = q.next() ? q.value(0).toInt() : 0;
        q.finish();
        if (version != 0) return;  // created earlier; there is no upgrade step
        // The version number is written in the same transaction as the tables, so a failure half
        // way leaves user_version at 0 and the next opening creates everything again.
        transaction("create schema", [&] {
            for (const char* sql : kCreateStatements) execText(QString::fromLatin1(sql), "create schema");
            execText(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion), "create schema");
        });
    }

    // Write-ahead logging: readers never wait for a writer, and a commit appends to the log
    // instead of syncing the whole file. With synchronous=NORMAL a commit survives an application
    // crash; a power cut may lose the last commits but never corrupts the file, which is right for
    // a cache that the server can refill. The outbox rows are rewritten at each persistence anyway.
    void configure() {
        // SQLite refuses to switch to write-ahead logging inside a transaction, so this runs after
        // the one in prepareSchema has ended.
        QSqlQuery journal = prepare(QStringLiteral("PRAGMA journal_mode = WAL"), "open");
        exec(journal, "open");
        journal.finish();
        execText(QStringLiteral("PRAGMA synchronous = NORMAL"), "open");
    }

    void drop() {
        if (db_.isOpen()) db_.close();
        // Qt warns when a connection is removed while a QSqlDatabase still refers to it, so the
        // member is emptied first.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }

    static inline std::atomic<int> counter_{0};
    QString name_;
    QSqlDatabase db_;
};

LocalDb& LocalDb::I() {
    auto& db = dbInstance();
    if (!db) {
        QString path = pathForNextInstance();
        if (path.isEmpty()) path = QDir(AppPaths::databaseDir()).filePath(QStringLiteral("quilta.db"));
        db = std::make_unique<LocalDb>(path);
        // Registered a single time, even when resetForTest makes I() build further instances; the
        // routine looks up dbInstance() when it runs, so it closes the one held then. Queued work
        // finishes first.
        static const bool closedAtExit = [] {
            qAddPostRoutine([] {
                waitForBackground();
                dbInstance().reset();
            });
            return true;
        }();
        Q_UNUSED(closedAtExit);
    }
    return *db;
}

void LocalDb::resetForTest(const QString& filePath) {
    waitForBackground();
    dbInstance().reset();
    pathForNextInstance() = filePath;
}

LocalDb::LocalDb(QString filePath) : filePath_(std::move(filePath)) {}

LocalDb::~LocalDb() = default;

void LocalDb::waitForBackground() {
    // (On the worker itself there is nothing before it to wait for, and waiting would never end.)
    if (!workerPool().contains(QThread::currentThread())) workerPool().waitForDone();
}

namespace {

// `work` on the worker with a connection of its own to `path`; what it throws is logged and
// gives `failed`.
template <class T, class Work>
QFuture<T> onWorker(const QString& path, Work work, T failed) {
    return QtConcurrent::run(&workerPool(), [path, work = std::move(work), failed]() -> T {
        runAsBackgroundWork();
        try {
            // Qt allows a connection to be used only in the thread that made it, so the job gets
            // its own LocalDb here. It is closed on this thread before the future finishes,
            // whether the work returns or throws.
            LocalDb own(path);
            return work(own);
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "background work stopped:" << e.what();
            return failed;
        }
    });
}

}  // namespace

// An opening failure throws here, to the caller; an exception from `work` makes the future false
// instead. What `work` captured must stay valid until the future ends.
QFuture<bool> LocalDb::runInBackground(std::function<void(LocalDb&)> work) {
    db();  // opened (and its tables made) here first, so the worker never creates them
    return onWorker(filePath_, [work = std::move(work)](LocalDb& own) {
        work(own);
        return true;
    }, false);
}

QFuture<bool> LocalDb::putKvManyInBackground(std::function<KvEntries()> build) {
    db();
    return onWorker(filePath_, [build = std::move(build)](LocalDb& own) {
        own.putKvMany(build());
        return true;
    }, false);
}

void LocalDb::open() { db(); }

bool LocalDb::isOpen() const { return impl_ != nullptr; }

void LocalDb::close() {
    waitForBackground();
    impl_.reset();
}

LocalDb::Impl& LocalDb::db() {
    if (!impl_) impl_ = std::make_unique<Impl>(filePath_);
    return *impl_;
}

// The index on (conv, ts) serves both the filter and the order. Rows with equal stamps come in no
// fixed order, since nothing else is sorted on.
QList<MessageRow> LocalDb::messages(qint64 conversationId) {
    Impl& d = db();
    QSqlQuery q = d.prepare(QStringLiteral("SELECT conv, mkey, ts, outbox, client_id, json FROM messages WHERE conv = ? ORDER BY ts ASC"),
                            "read messages");
    q.addBindValue(conversationId);
    d.exec(q, "read messages");
    QList<MessageRow> rows;
    while (q.next()) rows.append(readRow(q));
    return rows;
}

QList<MessageRow> LocalDb::outbox() {
    Impl& d = db();
    QSqlQuery q = d.prepare(QStringLiteral("SELECT conv, mkey, ts, outbox, client_id, json FROM messages WHERE outbox = 1 ORDER BY ts ASC"),
                            "read outbox");
    d.exec(q, "read outbox");
    QList<MessageRow> rows;
    while (q.next()) rows.append(readRow(q));
    return rows;
}

int LocalDb::outboxCount() {
    Impl& d = db();
    QSqlQuery q = d.prepare(QStringLiteral("SELECT COUNT(*) FROM messages WHERE outbox = 1"), "count outbox");
    d.exec(q, "count outbox");
    return q.next() ? q.value(0).toInt() : 0;
}

void LocalDb::replaceMessages(qint64 conversationId, const QList<MessageRow>& rows) {
    Impl& d = db();
    const QList<MessageRow> kept = windowOf(rows);
    // A failed insert brings the deleted rows back. The delete goes by `conversationId` while each
    // insert takes the row's own conv, so the two must agree.
    d.transaction("replace messages", [&] {
        QSqlQuery del = d.prepare(QStringLiteral("DELETE FROM messages WHERE conv = ?"), "replace messages");
        del.addBindValue(conversationId);
        d.exec(del, "replace messages");
        if (kept.isEmpty()) return;

        insertRows(d, kept, "replace messages");
    });
}

void LocalDb::writeMessages(qint64 conversationId, const QList<MessageRow>& rows, const QStringList& removedKeys) {
    if (rows.isEmpty() && removedKeys.isEmpty()) return;
    Impl& d = db();
    // Deletes come before inserts, so a key in both lists ends up stored. When an unsent message
    // with key c:x becomes m:5, passing c:x in `removedKeys` and the new row in `rows` swaps them
    // in one step.
    d.transaction("write messages", [&] {
        if (!removedKeys.isEmpty()) {
            QSqlQuery del = d.prepare(QStringLiteral("DELETE FROM messages WHERE conv = ? AND mkey = ?"), "write messages");
            for (const QString& key : removedKeys) {
                del.bindValue(0, conversationId);
                del.bindValue(1, key);
                d.exec(del, "write messages");
            }
        }
        if (!rows.isEmpty()) insertRows(d, rows, "write messages");
    });
}

QList<MessageRow> LocalDb::windowOf(const QList<MessageRow>& rows) { return windowRows(rows, kMessageWindow); }

// execBatch takes one list per column and runs the statement once for each position, so the six
// lists must grow together and be bound in the order of the SQL's columns. The callers skip empty
// input and hold the transaction.
void LocalDb::insertRows(Impl& d, const QList<MessageRow>& rows, const char* what) {
    QVariantList conv, mkey, ts, outbox, clientId, json;
    for (const MessageRow& r : rows) {
        conv << r.conv;
        mkey << r.mkey;
        ts << (r.ts.isEmpty() ? kUndatedTs : r.ts);
        outbox << (r.outbox ? 1 : 0);
        clientId << r.clientId;
        json << QString::fromUtf8(r.json);
    }
    QSqlQuery ins = d.prepare(
        QStringLiteral("INSERT OR REPLACE INTO messages (conv, mkey, ts, outbox, client_id, json) VALUES (?, ?, ?, ?, ?, ?)"),
        what);
    for (const QVariantList* column : {&conv, &mkey, &ts, &outbox, &clientId, &json}) ins.addBindValue(*column);
    if (!ins.execBatch()) fail(QString::fromLatin1(what), ins.lastError());
}

void LocalDb::deleteByClientId(const QString& clientMsgId) {
    Impl& d = db();
    QSqlQuery q = d.prepare(QStringLiteral("DELETE FROM messages WHERE client_id = ? AND outbox = 1"), "delete outbox row");
    q.addBindValue(clientMsgId);
    d.exec(q, "delete outbox row");
}

void LocalDb::putKv(const QString& key, const QJsonValue& value) { putKvMany({{key, value}}); }

void LocalDb::putKvMany(const QList<QPair<QString, QJsonValue>>& entries) {
    if (entries.isEmpty()) return;
    Impl& d = db();
    bool snapshot = false;
    d.transaction("write key-value", [&] {
        QSqlQuery q = d.prepare(QStringLiteral("INSERT OR REPLACE INTO kv (k, v) VALUES (?, ?)"), "write key-value");
        for (const auto& [key, value] : entries) {
            q.bindValue(0, key);
            q.bindValue(1, QString::fromUtf8(encodeValue(value)));
            d.exec(q, "write key-value");
            snapshot = snapshot || key.startsWith(kSnapshotPrefix);
        }
        // Trimmed once after the loop and inside the transaction, so a failed trim also undoes the
        // writes.
        if (snapshot) d.execText(kSnapshotTrim, "trim snapshots");
    });
}

std::optional<QJsonValue> LocalDb::getKv(const QString& key) {
    Impl& d = db();
    // The cast makes the driver hand over the stored UTF-8 bytes instead of a QString, and
    // decodeValue parses those directly.
    QSqlQuery q = d.prepare(QStringLiteral("SELECT CAST(v AS BLOB) FROM kv WHERE k = ? LIMIT 1"), "read key-value");
    q.addBindValue(key);
    d.exec(q, "read key-value");
    if (!q.next()) return std::nullopt;
    return decodeValue(q.value(0).toByteArray());
}

QHash<QString, QJsonValue> LocalDb::getMany(const QStringList& keys) {
    QHash<QString, QJsonValue> out;
    const QHash<QString, QByteArray> texts = getManyText(keys);
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
        if (auto value = decodeValue(it.value())) out.insert(it.key(), *value);
    return out;
}

std::optional<QJsonValue> LocalDb::decodeText(const QByteArray& text) { return decodeValue(text); }

QHash<QString, QByteArray> LocalDb::getManyText(const QStringList& keys) {
    QHash<QString, QByteArray> out;
    if (keys.isEmpty()) return out;
    Impl& d = db();
    QStringList marks;
    marks.fill(QStringLiteral("?"), keys.size());
    // Three keys give IN (?, ?, ?). SQLite limits the placeholders in a statement, so a very long
    // key list fails in prepare. A key given twice yields a single entry.
    QSqlQuery q = d.prepare(QStringLiteral("SELECT k, CAST(v AS BLOB) FROM kv WHERE k IN (%1)").arg(marks.join(QStringLiteral(", "))), "read key-values");
    for (const QString& key : keys) q.addBindValue(key);
    d.exec(q, "read key-values");
    while (q.next()) out.insert(q.value(0).toString(), q.value(1).toByteArray());
    return out;
}

void LocalDb::deleteKv(const QString& key) {
    Impl& d = db();
    QSqlQuery q = d.prepare(QStringLiteral("DELETE FROM kv WHERE k = ?"), "delete key-value");
    q.addBindValue(key);
    d.exec(q, "delete key-value");
}

void LocalDb::clearAll() {
    waitForBackground();  // a write asked for before is not left to land after the clearing
    Impl& d = db();
    // Both tables are emptied together or not at all; the schema and its version stay, so the
    // database can be written again at once.
    d.transaction("clear", [&] {
        d.execText(QStringLiteral("DELETE FROM messages"), "clear");
        d.execText(QStringLiteral("DELETE FROM kv"), "clear");
    });
}

}  // namespace quilta
