#pragma once
// The outbox: every outgoing chat item becomes a pending message that is shown at once, stored
// in the local database with the outbox flag, and sent later by one flusher that survives
// disconnections and restarts.
//
// The flusher sends pending and failed entries in message order. A failure that may heal by
// itself (no connection, 401, 408, 429, any status outside 400..499) stops the run at that entry
// and arms one 15 s retry; a request the server refuses (any other 4xx) leaves the entry "failed"
// and the run goes on. A failed entry is tried again at every later run; only discarding drops it.
//
// The durability promise: a queued message is never lost and never sent twice. Queueing writes
// its row before returning (a crash right after the user pressed send keeps it), the row goes only
// when the server has answered for it, and every attempt carries the same client message id, so a
// server that already holds that id answers with its copy instead of storing a second one.
//
// The outbox works on the conversations' message stores: it appends its entries there, changes
// their state there, and hands the server's copies to them; it owns only its observable state.
#include "app_export.h"
#include "chat/engine/message_store.h"
#include "core/base/observable.h"
#include "core/models/message.h"
#include "core/net/api_cancel.h"
#include "core/net/api_params.h"
#include "core/store/db.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace quilta {

class ClockTimer;

// "flt-" and 32 lowercase hexadecimal digits: twelve of the creation time in milliseconds, so
// that an id made later sorts later, and twenty from the system's secure random generator.
QUILTA_APP_EXPORT QString newClientMsgId();
// A local creation stamp in the servers' form: the time in UTC+9, "yyyy-MM-dd HH:mm:ss".
QUILTA_APP_EXPORT QString outboxStamp(qint64 msSinceEpoch);
// A failed send with this HTTP status stops the run and is retried later (0 = no connection).
QUILTA_APP_EXPORT bool isTransientSendStatus(int status);

// The folder that holds the copies of queued files ("outbox" in the data directory), created.
QUILTA_APP_EXPORT QString outboxDir();
// Whether `path` names an existing file whose canonical path lies inside the outbox folder. Only
// such a file is ever uploaded or deleted for an outbox entry: a stored row must not be able to
// point the outbox at any other file of the device.
QUILTA_APP_EXPORT bool isOutboxFile(const QString& path);
// Deletes an outbox copy and its companions (".compressed.mp4", ".compressed.mp4.done") where
// they exist inside the outbox folder; returns the first failure text, empty when none.
QUILTA_APP_EXPORT QString removeOutboxCopy(const QString& path);

// The message order (ChatMerge::cmpMsg): for outbox entries, creation stamp text, then client id.
QUILTA_APP_EXPORT bool outboxOrderLess(const Message& a, const Message& b);

// Who sends a pending message, and the message it answers.
struct PendingSender {
    qint64 id = 0;
    QString name;
    QString avatarUrl;
};

// A pending own message with no server id yet: state "pending", no attempts, `reply` copied as
// {"id", "sender_name", "body", "attachment_name"}.
QUILTA_APP_EXPORT Message pendingMessage(qint64 conversationId, const QString& body, const PendingSender& sender,
                                         const std::optional<Message>& reply, const QString& clientId,
                                         const QString& stamp);

// The pending messages of a typed text: trimmed, split into parts that fit the message limit;
// a single part has `baseId`, the parts of a split text "<baseId>-p01", "-p02" …; only the first
// carries the reply and the mentions. Empty for a blank text.
QUILTA_APP_EXPORT QList<Message> pendingTextMessages(qint64 conversationId, const QString& text,
                                                     const QJsonArray& mentions, const PendingSender& sender,
                                                     const std::optional<Message>& reply, const QString& baseId,
                                                     const QString& stamp);

class QUILTA_APP_EXPORT Outbox : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRetryMs = 15000;

    // `stores` must outlive the outbox.
    explicit Outbox(MessageStores* stores, QObject* parent = nullptr);
    // Cancels the running request and the retry timer; nothing more is sent or changed.
    ~Outbox() override;

    // The observable state: the number of entries, and per client message id the upload stage
    // and progress (0..1) of a running file upload.
    Observable<int> count;
    Observable<QHash<QString, QString>> uploadStage;
    Observable<QHash<QString, double>> uploadProgress;

    // Queues a pending message: shown at once at the end of its conversation, its one row stored
    // before this returns, the outbox count raised. Throws LocalDbError when the row cannot be stored (the message is then
    // shown but not kept across a restart). Does not start the flusher.
    void enqueue(const Message& message);

    // One flusher run (single flight: a call during a run only asks for one further run).
    // Does nothing without a session token. Offline and not `force`: only arms the retry.
    QCoro::Task<void> flush(bool force = false);
    // flush(force) without waiting.
    void startFlush(bool force = false);

    // Drops one outbox entry: its running request is cancelled, its message, row and outbox copy
    // are removed. A discarded client id is never sent again by this outbox.
    void discard(const Message& message);

    // The session ended: the retry timer stops, results still on their way are ignored.
    void stop();

    // Counts the stored entries again.
    void recount();

    bool isFlushing() const { return flushing_; }
    bool retryPending() const;
    bool isDiscarded(const QString& clientId) const { return cancelled_.contains(clientId); }

    // Publishes the progress of one upload (changes below 0.01 are dropped, except to 1); none
    // removes the entry.
    void setUploadProgress(const QString& clientId, std::optional<double> fraction);

signals:
    // The server took an entry; `conversation` is the conversation record of its answer (empty
    // when it sent none).
    void sent(qint64 conversationId, const QString& clientId, const QJsonObject& conversation);

private:
    QCoro::Task<void> run(bool force);
    QList<Message> collect() const;
    QCoro::Task<bool> upload(Message entry);
    QCoro::Task<QJsonObject> sendFile(Message entry, ApiParams common, ApiCancel cancel, bool* missing);
    void scheduleRetry();
    void markFailed(const Message& entry, const QString& error);
    void endAttempt(const QString& clientId);
    void publishStage();

    MessageStores* stores_;
    bool flushing_ = false;
    bool flushAgain_ = false;
    int generation_ = 0;
    std::unique_ptr<ClockTimer> retryTimer_;
    QHash<QString, ApiCancel> cancelTokens_;
    QSet<QString> cancelled_;
    QMap<QString, QString> stage_;
    QMap<QString, double> progress_;
};

}  // namespace quilta
