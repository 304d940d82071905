#pragma once
// The chat engine's SQLite database ("quilta.db" in the data directory): each conversation's
// stored messages (so a conversation opens from the cache and the outbox survives a restart) and
// a key-value table of JSON values (the cached workspace, offline snapshots).
//
// Every statement runs on the calling (UI) thread and returns when it has run; failures throw
// LocalDbError. The database opens on first use; a failed opening is not kept, so the next call
// tries again. Big key-value writes and reads can run on the database's worker instead, each with
// a connection of its own (write-ahead logging lets one write while the UI thread reads).
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QtCore/QFuture>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quilta {

class QUILTA_APP_EXPORT LocalDbError : public std::runtime_error {
public:
    explicit LocalDbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One row of the message table, built by the engine from a message record.
struct QUILTA_APP_EXPORT MessageRow {
    qint64 conv = 0;    // the message's conversation id
    QString mkey;       // the message's list key: "c:" + client id while unsent, else "m:" + id
    QString ts;         // the creation stamp text; an empty one is stored as "9999" (sorts last)
    bool outbox = false;  // an own message still pending or failed
    QString clientId;   // the client message id, may be empty
    QByteArray json;    // the record's JSON text, local fields included

    bool operator==(const MessageRow&) const = default;
};

class QUILTA_APP_EXPORT LocalDb {
public:
    // Rows kept per conversation by replaceMessages (outbox rows come on top, never trimmed).
    static constexpr int kMessageWindow = 250;
    // Snapshot rows kept in the key-value table.
    static constexpr int kSnapshotRows = 100;

    // The process-wide database ("quilta.db" in the data directory), opened on first use.
    static LocalDb& I();
    // Closes the process-wide database; the next I() uses `filePath` (empty: the usual file).
    static void resetForTest(const QString& filePath = {});

    explicit LocalDb(QString filePath);
    ~LocalDb();
    LocalDb(const LocalDb&) = delete;
    LocalDb& operator=(const LocalDb&) = delete;

    const QString& filePath() const { return filePath_; }
    // Opens the database now (creating the file and its tables when new). Throws on failure.
    void open();
    bool isOpen() const;
    void close();

    // Every row of the conversation, oldest stamp first.
    QList<MessageRow> messages(qint64 conversationId);
    // Every outbox row, oldest stamp first.
    QList<MessageRow> outbox();
    // How many outbox rows there are (counted by the database; no row is read).
    int outboxCount();
    // Replaces the conversation's stored rows with `rows` (in message order, oldest first) in one
    // transaction: the newest kMessageWindow rows stay, plus every older outbox row.
    void replaceMessages(qint64 conversationId, const QList<MessageRow>& rows);
    // Writes `rows` (inserted, or replacing the row with the same key) and deletes the rows of the
    // conversation with the `removedKeys`, in one transaction; no other row is touched.
    void writeMessages(qint64 conversationId, const QList<MessageRow>& rows, const QStringList& removedKeys = {});
    // The rows replaceMessages would keep of `rows`: the newest kMessageWindow, plus every older
    // outbox row (an unsent message is never dropped by the trim).
    static QList<MessageRow> windowOf(const QList<MessageRow>& rows);
    // Deletes the outbox rows with this client message id; sent rows with the same id stay.
    void deleteByClientId(const QString& clientMsgId);

    // Stores `value` as JSON text; a "snapshot:" key also trims the snapshots to the newest 100.
    void putKv(const QString& key, const QJsonValue& value);
    // Stores many entries in one transaction: all or none.
    void putKvMany(const QList<QPair<QString, QJsonValue>>& entries);
    // Runs `work` on the database's worker with a connection of its own, behind the background
    // work asked for before (write-ahead logging lets the UI thread read meanwhile). `work` uses
    // plain values only; what it throws is logged and ends it. The future ends with `work`: true
    // when it ran to its end, false when it threw. The caller reads what `work` wrote once it has
    // that result (co_await): the result's hand-over is what orders the two threads.
    QFuture<bool> runInBackground(std::function<void(LocalDb&)> work);
    // putKvMany of the entries `build` makes, both on the worker (so the JSON text of big values
    // is made there too); false when the write failed.
    using KvEntries = QList<QPair<QString, QJsonValue>>;
    QFuture<bool> putKvManyInBackground(std::function<KvEntries()> build);
    // Returns when every background work asked for so far has ended. Wait with this or co_await
    // a future, never with the future's waitForFinished or result: those run a work still queued
    // on the waiting thread, out of its turn.
    static void waitForBackground();
    // The decoded value, or none when there is no row, its text is not JSON, or it holds null.
    std::optional<QJsonValue> getKv(const QString& key);
    // The decoded values of the keys that have a readable row. No keys: no query.
    QHash<QString, QJsonValue> getMany(const QStringList& keys);
    // The stored texts of the keys that have a row, undecoded (for a reader of its own; decodeText
    // is how getMany decodes them).
    QHash<QString, QByteArray> getManyText(const QStringList& keys);
    static std::optional<QJsonValue> decodeText(const QByteArray& text);
    void deleteKv(const QString& key);
    // Deletes every message row, then every key-value row.
    void clearAll();

private:
    class Impl;
    Impl& db();
    static void insertRows(Impl& d, const QList<MessageRow>& rows, const char* what);

    QString filePath_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quilta
