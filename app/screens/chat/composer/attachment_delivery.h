#pragma once
// Carries a previewed batch of files into a conversation: queues each file in the engine's
// outbox, one after the other, and watches it until it has left the outbox, reporting a status
// line and the upload progress. A retry after a failure continues where the last attempt
// stopped: delivered files are skipped, queued ones are flushed again, never queued twice.
#include "app_export.h"
#include "core/media/attachment_pending.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quilta {

class ChatController;

// The batch the preview hands over: the files and the caption (trimmed; goes with the first).
struct QUILTA_APP_EXPORT AttachPreviewResult {
    QList<PendingAttachment> items;
    QString caption;
    bool operator==(const AttachPreviewResult&) const = default;
};

// A delivery failure; what() is meant for the user.
class QUILTA_APP_EXPORT DeliveryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString text() const { return QString::fromUtf8(what()); }
};

class QUILTA_APP_EXPORT AttachmentDelivery : public QObject {
    Q_OBJECT
public:
    using StatusFn = std::function<void(const QString& status, std::optional<double> progress)>;
    using CancelledFn = std::function<bool()>;

    // How often the outbox is looked at while a file is on its way, and how long at most.
    static constexpr qint64 kPollMs = 150;
    static constexpr qint64 kDeadlineMs = 20 * 60 * 1000;

    AttachmentDelivery(ChatController& engine, qint64 conversationId, QObject* parent = nullptr);

    qint64 conversationId() const { return conversationId_; }
    // Sends every item not yet delivered; completes when each is delivered or queued while
    // offline. Throws DeliveryError when a file cannot be queued, the outbox marks it failed or
    // it is still on its way after 20 minutes.
    QCoro::Task<void> send(AttachPreviewResult result, StatusFn onStatus, CancelledFn isCancelled);
    // Cancels the upload of every file this delivery queued (delivered ones stay).
    void cancel();

    // Bookkeeping by item position, for tests and the preview.
    const QHash<int, QString>& keys() const { return keys_; }
    const QSet<int>& done() const { return done_; }

private:
    QPointer<ChatController> engine_;
    qint64 conversationId_;
    QHash<int, QString> keys_;
    QSet<int> done_;
};

}  // namespace quilta
