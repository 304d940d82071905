/*
 * Queues the files of a batch one at a time and polls the conversation's messages until the
 * current file has left the outbox, then moves on to the next. Two records outlive a single send()
 * call: keys_ holds the client id a file got when it was queued, done_ the positions seen to be
 * delivered. A second send() with the same list therefore resumes by position, so the items must
 * keep their order between attempts. cancel() works from keys_ as well, while the running send()
 * notices a cancel through its callback.
 */
#include "attachment_delivery.h"

#include "chat/engine/chat_controller.h"
#include "composer_texts.h"
#include "core/base/clock.h"
#include "core/net/net.h"
#include "l10n/connection_strings.h"
#include "widgets/overlay.h"

#include <QtCore/QLoggingCategory>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcDelivery, "quilta-delivery")

// Waits on the process-wide clock (tests drive it by hand).
QCoro::Task<void> clockSleep(qint64 ms) {
    // The timer's callback completes a copy of woke, which shares its state with the one awaited
    // here. The timer is held in this frame so that it lives until the wait is over.
    Pending<bool> woke;
    std::unique_ptr<ClockTimer> timer = Clock::I().startTimer(ms, [woke] { woke.complete(true); });
    co_await woke;
}

}  // namespace

AttachmentDelivery::AttachmentDelivery(ChatController& engine, qint64 conversationId, QObject* parent)
    : QObject(parent), engine_(&engine), conversationId_(conversationId) {}

QCoro::Task<void> AttachmentDelivery::send(AttachPreviewResult result, StatusFn onStatus, CancelledFn isCancelled) {
    // The object may be destroyed during a wait, so self is tested after each co_await before a
    // member is touched.
    QPointer<AttachmentDelivery> self(this);
    auto report = [&onStatus](const QString& text, std::optional<double> progress) {
        if (onStatus) onStatus(text, progress);
    };
    // A destroyed delivery counts as cancelled, which lets the loops below use one test for both.
    auto cancelled = [&isCancelled, &self]() { return !self || (isCancelled && isCancelled()); };
    const int n = int(result.items.size());
    for (int i = 0; i < n; ++i) {
        if (cancelled()) co_return;
        if (done_.contains(i)) continue;
        if (!engine_) co_return;
        if (!keys_.contains(i)) {
            report(ComposerTexts::preparingFile(), std::nullopt);
            const PendingAttachment item = result.items.at(i);
            // The caption goes with position 0: three files with the caption "Plans" are queued
            // with "Plans", "" and "".
            const QString caption = i == 0 ? result.caption : QString();
            const std::optional<QString> cid =
                co_await engine_->sender().sendAttachment(conversationId_, item.path, item.name, caption);
            if (!self || !engine_) co_return;
            if (!cid) throw DeliveryError(ComposerTexts::couldNotPrepare().toStdString());
            keys_.insert(i, *cid);
        } else {
            // An id from an earlier attempt means the file is already in the outbox; queueing it
            // again would send it twice, so the outbox is flushed instead.
            co_await engine_->sender().flush(true);
            if (!self || !engine_) co_return;
        }
        const QString cid = keys_.value(i);
        // A cancel() that ran while the file was being queued could not find this id in keys_ yet,
        // so the upload is cancelled here.
        if (cancelled()) {
            if (self && engine_) engine_->sender().cancelUpload(cid);
            co_return;
        }
        // The deadline starts anew for each file: 20 * 60 * 1000 = 1,200,000 ms from the moment it
        // is queued or flushed.
        const qint64 deadline = Clock::I().nowMs() + kDeadlineMs;
        while (!cancelled()) {
            if (!engine_) co_return;
            // Offline, the file stays queued and is not put in done_; the loop goes on to queue
            // the next one, and a later send() flushes this one.
            if (!Net::I().isOnline()) {
                report(ComposerTexts::queuedOffline(), std::nullopt);
                break;
            }
            QList<Message> mine;
            for (const Message& m : engine_->messagesFor(conversationId_).value())
                if (m.clientMsgId() == cid) mine.append(m);
            // No message with this id, or one no longer in the outbox, counts as delivered. This
            // test comes before first() below, which needs a non-empty list.
            const bool left = mine.isEmpty() || std::any_of(mine.cbegin(), mine.cend(),
                                                            [](const Message& m) { return !m.inOutbox(); });
            if (left) {
                done_.insert(i);
                break;
            }
            if (mine.first().sendState() == QLatin1String("failed")) {
                qCInfo(lcDelivery) << "file failed" << (i + 1) << "of" << n;
                const QString error = friendlyTransportText(-1, mine.first().lastSendError().trimmed());
                throw DeliveryError((error.isEmpty() ? ComposerTexts::sendingContinues() : error).toStdString());
            }
            const bool compressing = engine_->outbox().uploadStage.value().value(cid) == QLatin1String("compressing");
            const auto& progress = engine_->outbox().uploadProgress.value();
            const std::optional<double> fraction =
                progress.contains(cid) ? std::optional<double>(std::clamp(progress.value(cid), 0.0, 1.0)) : std::nullopt;
            report(compressing ? ComposerTexts::compressing(i + 1, n) : ComposerTexts::uploading(i + 1, n), fraction);
            if (Clock::I().nowMs() > deadline) throw DeliveryError(ComposerTexts::sendingContinues().toStdString());
            co_await clockSleep(kPollMs);
            if (!self) co_return;
        }
    }
}

// keys_ is left as it is, so the ids remain known to a later send().
void AttachmentDelivery::cancel() {
    if (!engine_) return;
    for (const QString& cid : std::as_const(keys_)) engine_->sender().cancelUpload(cid);
}

}  // namespace quilta
