/*
 * Stores outgoing messages, sends them one at a time and writes the outcome of each attempt back
 * to the message stores. enqueue() only stores an entry; flush() admits a single run() at a time,
 * which takes a sorted snapshot from collect() and passes its entries to upload(), whose result
 * decides between the next entry and a retry timer. After each await, run() and upload() check
 * that the object still exists and that generation_ has not moved before they touch members.
 * cancelled_ carries a discard() into an attempt already under way.
 */
#include "chat/engine/outbox.h"

#include "chat/engine/attachment_upload.h"
#include "chat/engine/message_merge.h"
#include "chat/engine/message_parts.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/base/owner_only.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/net.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "platform/app_paths.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTimeZone>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcOutbox, "quilta-outbox")

namespace {

// Send states of an entry: it starts pending, turns failed after an unsuccessful attempt, returns
// to pending when the next one begins, and is set to sent only if the server's reply holds no copy
// of it.
const QString kPending = QStringLiteral("pending");
const QString kFailed = QStringLiteral("failed");
const QString kSent = QStringLiteral("sent");

// The server copies in a send reply: "messages" when it is a non-empty list, else "message" when
// it is a map.
QList<Message> serverCopies(const MessagesReply& reply) {
    if (reply.listed) return reply.messages;
    if (reply.message) return {*reply.message};
    return {};
}

}  // namespace

QString newClientMsgId() {
    // The first twelve digits are the creation time in milliseconds (one more than the last id's
    // when two fall on the same millisecond), the other twenty are random. Entries queued within
    // one second have equal stamps and are ordered by their ids, so ids made later must sort
    // later: with wholly random ids such entries went out in a random order.
    static qint64 lastMs = 0;
    // max() keeps the stamps rising even when the system clock is set back: with lastMs at 5000
    // and a clock reading of 4200, the id gets 5001.
    const qint64 ms = std::max(QDateTime::currentMSecsSinceEpoch(), lastMs + 1);
    lastMs = ms;
    quint32 words[3];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray random(reinterpret_cast<const char*>(words), 10);
    // The mask keeps the low 48 bits, as many as twelve hexadecimal digits hold, and the zero
    // padding fixes the width so that text order equals number order.
    return QStringLiteral("flt-") + QStringLiteral("%1").arg(ms & 0xFFFFFFFFFFFFLL, 12, 16, QLatin1Char('0')) +
           QString::fromLatin1(random.toHex());
}

QString outboxStamp(qint64 msSinceEpoch) {
    // The nine hours are added to a UTC time, so the device's own time zone has no influence: 0
    // gives "1970-01-01 09:00:00".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, QTimeZone::utc()).addSecs(9 * 3600);
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool isTransientSendStatus(int status) {
    // Values such as 0 or 503 leave here as transient. Of the 4xx codes only the three below do,
    // so 403 gives false and upload() lets the run continue.
    if (status < 400 || status > 499) return true;
    return status == 401 || status == 408 || status == 429;
}

QString outboxDir() {
    const QString dir = QDir(AppPaths::dataDir()).filePath(QStringLiteral("outbox"));
    OwnerOnly::ensureFolder(dir);
    return dir;
}

bool isOutboxFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return false;
    // Canonical paths have symbolic links and ".." resolved, so a link inside the folder that
    // points elsewhere is judged by its target and refused.
    const QString file = info.canonicalFilePath();
    const QString dir = QFileInfo(outboxDir()).canonicalFilePath();
    if (file.isEmpty() || dir.isEmpty()) return false;
    // The added slash ends the match at a folder boundary; without it a neighbour such as
    // "outbox2/a.jpg" would count as inside.
    return file.startsWith(dir + QLatin1Char('/'));
}

QString removeOutboxCopy(const QString& path) {
    QString failure;
    if (path.isEmpty()) return failure;
    const QStringList paths{path, path + QStringLiteral(".compressed.mp4"), path + QStringLiteral(".compressed.mp4.done")};
    for (const QString& p : paths) {
        if (!isOutboxFile(p)) continue;  // absent, or not ours to delete
        QFile file(p);
        // A failed removal does not end the loop: the other companions are still tried.
        if (!file.remove() && failure.isEmpty()) failure = file.errorString();
    }
    return failure;
}

bool outboxOrderLess(const Message& a, const Message& b) { return ChatMerge::lessMsg(a, b); }

Message pendingMessage(qint64 conversationId, const QString& body, const PendingSender& sender,
                       const std::optional<Message>& reply, const QString& clientId, const QString& stamp) {
    MessageFields f;
    f.id = 0;
    f.conversationId = conversationId;
    f.senderId = sender.id;
    f.senderName = sender.name;
    f.senderAvatarUrl = sender.avatarUrl;
    f.body = body;
    f.isMine = true;
    f.createdAt = stamp;
    if (reply) {
        f.replyToMessageId = reply->id();
        f.replyTo = QJsonObject{{QStringLiteral("id"), reply->id()},
                                {QStringLiteral("sender_name"), reply->senderName()},
                                {QStringLiteral("body"), reply->body()},
                                {QStringLiteral("attachment_name"), reply->attachmentName()}};
    }
    f.clientMsgId = clientId;
    f.sendState = kPending;
    return Message(std::move(f));
}

QList<Message> pendingTextMessages(qint64 conversationId, const QString& text, const QJsonArray& mentions,
                                   const PendingSender& sender, const std::optional<Message>& reply,
                                   const QString& baseId, const QString& stamp) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const QStringList parts = splitMessageBody(trimmed);
    // The parts share one stamp, so their order rests on these ids; the two-digit suffix keeps
    // "-p02" ahead of "-p10".
    const QStringList ids = messagePartClientIds(baseId, int(parts.size()));
    QList<Message> out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const Message m = pendingMessage(conversationId, parts[i], sender, i == 0 ? reply : std::nullopt, ids[i], stamp);
        MessageFields f = m.fields();
        f.mentions = i == 0 ? mentions : QJsonArray();
        out.append(Message(std::move(f)));
    }
    return out;
}

Outbox::Outbox(MessageStores* stores, QObject* parent) : QObject(parent), stores_(stores) {}

// The generation moves before the tokens are cancelled. A QPointer to this object is cleared only
// later, in the QObject destructor, so an attempt that resumes during cancel() is turned away by
// its generation check.
Outbox::~Outbox() {
    ++generation_;
    retryTimer_.reset();
    for (const ApiCancel& c : std::as_const(cancelTokens_)) c.cancel();
}

bool Outbox::retryPending() const { return retryTimer_ && retryTimer_->isActive(); }

// The count rises first, and recount() then replaces it with the number of stored rows. If storing
// throws, recount() is not reached and the raised count stays.
void Outbox::enqueue(const Message& message) {
    count.set(count.value() + 1);
    stores_->at(message.conversationId()).appendQueued(message);
    recount();
}

void Outbox::startFlush(bool force) { fireAndForget(flush(force)); }

QCoro::Task<void> Outbox::flush(bool force) {
    if (Session::I().token().isEmpty()) co_return;
    // Calls that arrive during a run collapse into one flag and so into one further run, which
    // picks up entries queued after the snapshot was taken.
    if (flushing_) {
        flushAgain_ = true;
        co_return;
    }
    flushAgain_ = false;
    flushing_ = true;
    QPointer<Outbox> self(this);
    // An exception from run() is held until flushing_ is cleared and a requested further run is
    // started. Rethrown at once, it would leave the flag set, and later calls would only ask for a
    // run that never comes.
    std::exception_ptr error;
    try {
        co_await run(force);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    flushing_ = false;
    if (flushAgain_) {
        flushAgain_ = false;
        startFlush(false);
    }
    if (error) std::rethrow_exception(error);
}

// Merges the database rows with the entries held in memory, once per client id, then sorts both
// sources together so that all conversations share one sending order.
QList<Message> Outbox::collect() const {
    QList<Message> entries;
    QSet<QString> seen;
    // Stored copies first: they win over the lists. Only entries without a server id are
    // collected; a row that already has one was sent.
    for (const MessageRow& row : LocalDb::I().outbox()) {
        const Message m = Message::decode(row.json, row.conv);
        if (m.clientMsgId().isEmpty() || m.id() >= 1 || seen.contains(m.clientMsgId())) continue;
        if (!m.inOutbox() || m.conversationId() <= 0) continue;
        seen.insert(m.clientMsgId());
        entries.append(m);
    }
    for (const Message& m : stores_->pendingEntries()) {
        if (!m.inOutbox() || m.clientMsgId().isEmpty() || m.id() >= 1 || seen.contains(m.clientMsgId())) continue;
        if (m.conversationId() <= 0) continue;
        seen.insert(m.clientMsgId());
        entries.append(m);
    }
    std::stable_sort(entries.begin(), entries.end(), outboxOrderLess);
    return entries;
}

// Works on a snapshot: an entry discarded meanwhile is still visited, and upload() skips it
// through cancelled_; one queued meanwhile waits for the next run.
QCoro::Task<void> Outbox::run(bool force) {
    QPointer<Outbox> self(this);
    const int gen = generation_;
    const QList<Message> entries = collect();
    count.set(int(entries.size()));
    if (entries.isEmpty()) co_return;
    if (!force && !Net::I().isOnline()) {
        scheduleRetry();
        co_return;
    }
    for (const Message& entry : entries) {
        stores_->at(entry.conversationId()).load();
        const bool goOn = co_await upload(entry);
        if (!self || gen != generation_) co_return;
        // Later entries must not overtake one that will be retried, so the run ends here.
        if (!goOn) {
            scheduleRetry();
            break;
        }
    }
    recount();
}

// A timer already running is left alone, so repeated calls do not push the retry further away.
void Outbox::scheduleRetry() {
    if (retryPending()) return;
    QPointer<Outbox> self(this);
    retryTimer_ = Clock::I().startTimer(kRetryMs, [self] {
        if (!self) return;
        self->startFlush(false);
    });
}

// Running requests are not cancelled here. The raised generation makes upload() drop their
// outcome, so the rows stay for a later run; cancelled_ is kept, so discarded ids stay discarded.
void Outbox::stop() {
    ++generation_;
    retryTimer_.reset();
    flushing_ = false;
    flushAgain_ = false;
    stage_.clear();
    progress_.clear();
    publishStage();
    uploadProgress.set({});
}

void Outbox::recount() { count.set(LocalDb::I().outboxCount()); }

void Outbox::publishStage() {
    QHash<QString, QString> stages;
    for (auto it = stage_.cbegin(); it != stage_.cend(); ++it) stages.insert(it.key(), it.value());
    uploadStage.set(std::move(stages));
}

void Outbox::setUploadProgress(const QString& clientId, std::optional<double> fraction) {
    if (!applyUploadProgress(progress_, clientId, fraction)) return;
    QHash<QString, double> progress;
    for (auto it = progress_.cbegin(); it != progress_.cend(); ++it) progress.insert(it.key(), it.value());
    uploadProgress.set(std::move(progress));
}

void Outbox::markFailed(const Message& entry, const QString& error) {
    // `entry` is the copy from before upload() raised the stored counter, so this repeats the same
    // value instead of counting twice: an entry collected with 2 attempts is set to 3 at the start
    // and to 3 again on failure.
    const qint64 attempts = entry.sendAttempts() + 1;
    stores_->at(entry.conversationId()).changePending(entry.clientMsgId(), [attempts, error](const Message& m) {
        return m.copyWith(MessageChanges{.sendState = kFailed, .sendAttempts = attempts, .lastSendError = error});
    });
}

// Removing the token matters for the next attempt: upload() reuses a token it finds and makes a
// new one only when there is none, so a cancelled one must not stay behind.
void Outbox::endAttempt(const QString& clientId) {
    cancelTokens_.remove(clientId);
    if (stage_.remove(clientId) > 0) publishStage();
    setUploadProgress(clientId, std::nullopt);
}

// Makes one attempt for one entry. True lets run() go on, whether the entry was sent, refused or
// discarded; false ends the run, for a retry or because the outbox was stopped. The entry is taken
// by value so that it stays alive across the awaits.
QCoro::Task<bool> Outbox::upload(Message entry) {
    const QString cid = entry.clientMsgId();
    const qint64 conv = entry.conversationId();
    if (cancelled_.contains(cid)) co_return true;
    if (!cancelTokens_.contains(cid)) cancelTokens_.insert(cid, ApiCancel());
    const ApiCancel cancel = cancelTokens_.value(cid);
    const qint64 attempts = entry.sendAttempts() + 1;
    stores_->at(conv).changePending(cid, [attempts](const Message& m) {
        return m.copyWith(MessageChanges{.sendState = kPending, .sendAttempts = attempts});
    });

    QPointer<Outbox> self(this);
    const int gen = generation_;
    bool missing = false;
    try {
        ApiParams common{{QStringLiteral("conversation_id"), conv}, {QStringLiteral("body"), entry.body()}};
        if (entry.replyToMessageId() > 0) common.set(QStringLiteral("reply_to_message_id"), entry.replyToMessageId());
        common.set(QStringLiteral("client_msg_id"), cid);
        if (!entry.mentions().isEmpty()) common.set(QStringLiteral("mentions"), QVariant::fromValue(entry.mentions()));
        if (entry.attachmentMediaInfo() && !entry.attachmentMediaInfo()->waveform.isEmpty()) {
            QStringList levels;
            for (const auto level : entry.attachmentMediaInfo()->waveform) levels.append(QString::number(level));
            common.set(QStringLiteral("audio_waveform"), levels.join(QLatin1Char(',')));
        }
        common.set(QStringLiteral("ui_lang"), Api::apiLang());

        MessagesReply reply;
        // A media id takes precedence and is sent as a reference, without reading the local file;
        // a local path alone needs an upload; the rest goes out as plain text.
        if (!entry.mediaId().isEmpty()) {
            ApiParams params = common;
            params.set(QStringLiteral("media_id"), entry.mediaId());
            const QString action = QStringLiteral("send_media");
            const std::optional<int> noTimeout;
            const std::optional<ApiCancel> token = cancel;
            reply = co_await Api::I().chatMessages(action, params, noTimeout, token);
        } else if (!entry.localPath().isEmpty()) {
            const QJsonObject uploaded = co_await sendFile(entry, common, cancel, &missing);
            // An upload's reply is small: its copy is read here.
            reply = Api::messagesOf(uploaded, conv);
        } else {
            ApiParams params = common;
            params.set(QStringLiteral("chat_id"), conv);
            params.set(QStringLiteral("message"), entry.body());
            const QString action = QStringLiteral("send_message");
            const std::optional<int> noTimeout;
            const std::optional<ApiCancel> token = cancel;
            reply = co_await Api::I().chatMessages(action, params, noTimeout, token);
        }
        if (!self || gen != generation_) co_return false;
        // discard() ran during the request and has already removed the message, so no result may
        // be written for it; only the attempt's own state is cleared.
        if (cancelled_.contains(cid)) {
            endAttempt(cid);
            co_return true;
        }
        // Waiting does not bring a lost file back, so the entry is marked failed and the run goes
        // on to the next one.
        if (missing) {
            markFailed(entry, s(QStringLiteral("outbox_attachment_missing")));
            endAttempt(cid);
            co_return true;
        }

        const QList<Message> copies = serverCopies(reply);
        const QJsonObject conversation = asMap(reply.map.value(QStringLiteral("conversation")));
        MessageStore& store = stores_->at(conv);
        if (!copies.isEmpty()) {
            store.completePending(cid, copies);
        } else {
            store.changePending(cid, [](const Message& m) { return m.copyWith(MessageChanges{.sendState = kSent}); });
        }
        // The row goes before the copy. An engine that ends between the two (killed, or a write
        // that fails) must not keep a row whose file is gone: such a row could never be sent
        // again and would stay "failed" for good. A copy left without its row only takes space.
        store.dropQueuedRow(cid);
        if (!entry.localPath().isEmpty()) removeOutboxCopy(entry.localPath());
        endAttempt(cid);
        emit sent(conv, cid, conversation);
        co_return true;
    } catch (const ApiException& e) {
        if (!self || gen != generation_) co_return false;
        if (cancelled_.contains(cid)) {
            endAttempt(cid);
            co_return true;
        }
        // The server's error code only: a reply body may echo what was sent.
        qCWarning(lcOutbox).noquote() << "quilta-outbox FALHOU" << cid << QStringLiteral("HTTP %1:").arg(e.status())
                                      << e.message() << e.code();
        markFailed(entry, e.message());
        endAttempt(cid);
        // A refusal such as 403 returns true and the run goes on; 503 returns false, and run()
        // arms the retry. The entry is marked failed in both cases.
        co_return !isTransientSendStatus(e.status());
    } catch (const LocalDbError& e) {
        if (!self || gen != generation_) co_return false;
        qCWarning(lcOutbox).noquote() << "quilta-outbox FALHOU" << cid + QLatin1Char(':') << e.message();
        if (!cancelled_.contains(cid)) markFailed(entry, e.message());
        endAttempt(cid);
        co_return false;
    } catch (const std::exception& e) {
        if (!self || gen != generation_) co_return false;
        qCWarning(lcOutbox).noquote() << "quilta-outbox FALHOU" << cid + QLatin1Char(':') << e.what();
        if (!cancelled_.contains(cid)) markFailed(entry, QString::fromUtf8(e.what()));
        endAttempt(cid);
        // An exception raised by cancelling a discarded entry must not hold up the queue, so the
        // run continues; after any other one it stops for a retry.
        co_return cancelled_.contains(cid);
    }
}

// Returns the upload's reply, or an empty object when the entry was discarded or its file is gone;
// only the second case sets `missing`. That pointer must stay valid across the await, as it does
// for the variable in upload()'s own frame.
QCoro::Task<QJsonObject> Outbox::sendFile(Message entry, ApiParams common, ApiCancel cancel, bool* missing) {
    const QString cid = entry.clientMsgId();
    if (cancelled_.contains(cid)) co_return QJsonObject();
    stage_.insert(cid, QStringLiteral("uploading"));
    publishStage();
    // Only a copy inside the outbox folder is ever read: anything else counts as gone.
    if (!isOutboxFile(entry.localPath())) {
        *missing = true;
        co_return QJsonObject();
    }
    const QString path = entry.localPath();
    const qint64 size = QFileInfo(path).size();
    QPointer<Outbox> self(this);
    UploadHooks hooks;
    hooks.cancel = cancel;
    // The hooks hold a QPointer because the upload may call them after the outbox is gone; a
    // vanished outbox then reads as discarded.
    hooks.discarded = [self, cid] { return !self || self->cancelled_.contains(cid); };
    hooks.progress = [self, cid](double p) {
        if (self) self->setUploadProgress(cid, p);
    };
    const QJsonObject reply = co_await uploadAttachment(entry, path, size, common, hooks);
    if (self) self->setUploadProgress(cid, std::nullopt);
    co_return reply;
}

void Outbox::discard(const Message& message) {
    const QString cid = message.clientMsgId();
    const qint64 conv = message.conversationId();
    if (!cid.isEmpty()) {
        // The id is recorded before the request is cancelled, so an attempt that resumes because
        // of the cancel already finds itself discarded and does not mark the entry failed.
        cancelled_.insert(cid);
        if (cancelTokens_.contains(cid)) cancelTokens_.value(cid).cancel();
    }
    MessageStore& store = stores_->at(conv);
    store.removeKey(message.key());
    if (!cid.isEmpty()) store.dropQueuedRow(cid);
    const QString path = message.localPath();
    // The file goes only if its name begins with this entry's client id; a path that leads to
    // another entry's copy leaves that copy alone.
    if (!cid.isEmpty() && !path.isEmpty() && QFileInfo(path).fileName().startsWith(cid)) {
        const QString failure = removeOutboxCopy(path);
        if (!failure.isEmpty()) qCWarning(lcOutbox).noquote() << "quilta-outbox: cancelled file cleanup failed:" << failure;
    }
    endAttempt(cid);
    recount();
}

}  // namespace quilta
