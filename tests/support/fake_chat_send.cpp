/*
 * Plays the sending side of the chat server: text, media and attachment messages, and uploads in
 * chunks. The sending paths end in stored(), which keeps a message once per client id, so a
 * repeated send gets the first copy back. An upload goes through begin, chunk and finish; its
 * bytes wait in uploads_, keyed by client id, and finish turns them into a message. Scripted
 * outages, stalls and failures are checked before a send or upload request is read, whereas a lost
 * reply happens after the message was stored.
 */
#include "support/fake_chat_send.h"

#include <QtCore/QJsonArray>

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>

namespace quilta::test {

namespace {

// The clock is moved nine hours ahead of UTC and written without a zone: 15:30 UTC on the 3rd
// becomes 00:30 on the 4th.
QString serverNow() {
    return QDateTime::currentDateTimeUtc().addSecs(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// The handlers capture this object, so it must exist whenever the server receives one of these
// actions.
FakeChatSend::FakeChatSend(FakeHttpServer& server, QObject* parent) : QObject(parent) {
    server.on(Route::chatAction(QStringLiteral("send_message")), [this](const RecordedRequest& r) { return sendMessage(r); });
    server.on(Route::chatAction(QStringLiteral("send_media")), [this](const RecordedRequest& r) { return sendMedia(r); });
    server.on(Route::chatAction(QStringLiteral("send_attachment")), [this](const RecordedRequest& r) { return sendAttachment(r); });
    server.on(Route::chatAction(QStringLiteral("upload_begin")), [this](const RecordedRequest& r) { return uploadBegin(r); });
    server.on(Route::chatAction(QStringLiteral("upload_chunk")), [this](const RecordedRequest& r) { return uploadChunk(r); });
    server.on(Route::chatAction(QStringLiteral("upload_finish")), [this](const RecordedRequest& r) { return uploadFinish(r); });
    server.on(Route::chatAction(QStringLiteral("media_policy")), [this](const RecordedRequest& r) { return mediaPolicy(r); });
}

// One entry per stored message in the order of storing. A message sent without a client id gives
// an empty string.
QStringList FakeChatSend::storedClientIds() const {
    QStringList ids;
    for (const Stored& m : stored_) ids.append(m.clientMsgId);
    return ids;
}

// Replaces what is left of an earlier script. Sends and upload steps all draw on the same count,
// but "media_policy" does not.
void FakeChatSend::failNext(int status, int count, const QString& message) {
    failStatus_ = status;
    failCount_ = count;
    failMessage_ = message;
}

// An undefined value leaves "received" out of the scripted conflict, so the client is not told
// where to go on.
void FakeChatSend::conflictChunks(int count, const QJsonValue& received) {
    conflicts_ = count;
    conflictReceived_ = received;
}

// Uploads are not removed when they finish, so the bytes can still be read afterwards. An unknown
// client id gives an empty array.
QByteArray FakeChatSend::uploadedBytes(const QString& clientMsgId) const { return uploads_.value(clientMsgId).data; }

// Sets up an interrupted upload. With 4 bytes seeded, uploadBegin() for the same client id reports
// 4 as received, and the next chunk has to start at offset 4.
void FakeChatSend::seedUpload(const QString& clientMsgId, qint64 conversationId, const QByteArray& bytes, qint64 size) {
    Upload u;
    u.id = QStringLiteral("up-%1").arg(++nextUpload_);
    u.conversationId = conversationId;
    u.clientMsgId = clientMsgId;
    u.size = size;
    u.data = bytes;
    uploads_.insert(clientMsgId, u);
}

// Each call may use up one stall or failure, so a handler must call it only once per request. With
// two stalls and one failure set, two requests hang, the third fails and the fourth is handled
// normally.
std::optional<Reply> FakeChatSend::scripted() {
    if (down_) return Reply::drop();
    if (stalls_ > 0) {
        --stalls_;
        return Reply::hang();
    }
    if (failCount_ > 0) {
        --failCount_;
        return Reply::error(failStatus_, QStringLiteral("scripted"), failMessage_);
    }
    return std::nullopt;
}

// An empty client id matches nothing, so messages without one are never taken for repeats. The
// pointer leads into stored_ and must not be used after an append.
const FakeChatSend::Stored* FakeChatSend::find(const QString& clientMsgId) const {
    if (clientMsgId.isEmpty()) return nullptr;
    for (const Stored& m : stored_)
        if (m.clientMsgId == clientMsgId) return &m;
    return nullptr;
}

// The time is taken when the copy is made, not when the message was stored. Optional fields are
// left out rather than sent empty.
QJsonObject FakeChatSend::copyOf(const Stored& m) const {
    QJsonObject o{{QStringLiteral("id"), m.id},
                  {QStringLiteral("conversation_id"), m.conversationId},
                  {QStringLiteral("sender_id"), senderId},
                  {QStringLiteral("body"), m.body},
                  {QStringLiteral("created_at"), serverNow()},
                  {QStringLiteral("is_mine"), true}};
    if (!m.clientMsgId.isEmpty()) o.insert(QStringLiteral("client_msg_id"), m.clientMsgId);
    if (m.replyTo > 0) o.insert(QStringLiteral("reply_to_message_id"), m.replyTo);
    if (!m.mediaId.isEmpty()) o.insert(QStringLiteral("media_id"), m.mediaId);
    if (!m.fileName.isEmpty()) {
        o.insert(QStringLiteral("attachment_name"), m.fileName);
        o.insert(QStringLiteral("attachment_mime"), QString::fromUtf8(m.mime));
        o.insert(QStringLiteral("attachment_size_bytes"), qint64(m.data.size()));
        o.insert(QStringLiteral("attachment_url"), QStringLiteral("files/%1").arg(m.id));
    }
    if (!m.waveform.isEmpty()) {
        QJsonArray levels;
        for (int level : m.waveform) levels.append(level);
        o.insert(QStringLiteral("attachment_media"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("audio")},
                                                                 {QStringLiteral("waveform"), levels}});
    }
    return o;
}

// With a shape other than these two, the reply carries no copy of the message.
Reply FakeChatSend::answer(const Stored& m) {
    QJsonObject reply{{QStringLiteral("ok"), true}};
    if (shape_ == ReplyShape::MessageMap) reply.insert(QStringLiteral("message"), copyOf(m));
    else if (shape_ == ReplyShape::MessagesList) reply.insert(QStringLiteral("messages"), QJsonArray{copyOf(m)});
    if (!conversation_.isEmpty()) reply.insert(QStringLiteral("conversation"), conversation_);
    // Callers have stored the message by now, so the client sees no answer although the send
    // worked, and its retry gets the first copy.
    if (loseReplies_ > 0) {
        --loseReplies_;
        return Reply::hang();
    }
    return Reply::json(reply);
}

// Stores `m` unless its client id is already held; answers with the (first) stored copy.
Reply FakeChatSend::stored(const RecordedRequest& r, Stored m) {
    // a voice note's waveform comes as "audio_waveform", comma-separated levels
    const QString wave = r.value(QStringLiteral("audio_waveform"));
    // Empty parts are skipped and text that is no number becomes 0, so "3, 7,,x" gives 3, 7, 0.
    if (m.waveform.isEmpty() && !wave.isEmpty())
        for (const QString& part : wave.split(QLatin1Char(','), Qt::SkipEmptyParts)) m.waveform.append(part.trimmed().toInt());
    // A repeat returns the message as first stored: its new body or file is ignored and no new id
    // is used.
    if (const Stored* held = find(m.clientMsgId)) return answer(*held);
    m.id = ++nextId_;
    stored_.append(m);
    return answer(stored_.last());
}

Reply FakeChatSend::sendMessage(const RecordedRequest& r) {
    // Scripted answers come before validation, so even an invalid request uses up one of them.
    if (auto s = scripted()) return *s;
    Stored m;
    m.conversationId = r.intValue(QStringLiteral("conversation_id"));
    // "chat_id" and "message" are second names for the conversation and the body, read only when
    // the first name gives nothing.
    if (m.conversationId <= 0) m.conversationId = r.intValue(QStringLiteral("chat_id"));
    m.clientMsgId = r.value(QStringLiteral("client_msg_id"));
    m.body = r.value(QStringLiteral("body"));
    if (m.body.isEmpty()) m.body = r.value(QStringLiteral("message"));
    m.action = r.action();
    m.mentions = r.value(QStringLiteral("mentions"));
    m.replyTo = r.intValue(QStringLiteral("reply_to_message_id"));
    if (m.conversationId <= 0) return Reply::error(422, QStringLiteral("conversation_required"));
    return stored(r, m);
}

Reply FakeChatSend::sendMedia(const RecordedRequest& r) {
    if (auto s = scripted()) return *s;
    Stored m;
    m.conversationId = r.intValue(QStringLiteral("conversation_id"));
    m.clientMsgId = r.value(QStringLiteral("client_msg_id"));
    m.body = r.value(QStringLiteral("body"));
    m.mediaId = r.value(QStringLiteral("media_id"));
    m.action = r.action();
    // Only the media id is required here; the conversation id is stored without a check.
    if (m.mediaId.isEmpty()) return Reply::error(422, QStringLiteral("media_required"));
    return stored(r, m);
}

Reply FakeChatSend::sendAttachment(const RecordedRequest& r) {
    if (auto s = scripted()) return *s;
    const RecordedFile* file = r.file(QStringLiteral("file"));
    // A body that did not parse as multipart and one without a "file" part get the same answer.
    if (!r.multipartOk || !file) return Reply::error(400, QStringLiteral("file_required"));
    Stored m;
    m.conversationId = r.intValue(QStringLiteral("conversation_id"));
    m.clientMsgId = r.formValue(QStringLiteral("client_msg_id"));
    m.body = r.formValue(QStringLiteral("body"));
    m.action = r.action();
    m.fileName = file->fileName;
    m.mime = file->contentType;
    m.data = file->data;
    m.mentions = r.formValue(QStringLiteral("mentions"));
    m.replyTo = r.intValue(QStringLiteral("reply_to_message_id"));
    return stored(r, m);
}

Reply FakeChatSend::uploadBegin(const RecordedRequest& r) {
    if (auto s = scripted()) return *s;
    const QString cid = r.value(QStringLiteral("client_msg_id"));
    // The message already exists, for example because the reply to finish was lost. The client
    // gets it at once, with no upload id, and need not send the bytes again.
    if (const Stored* held = find(cid)) {
        QJsonObject reply{{QStringLiteral("done"), true}, {QStringLiteral("message"), copyOf(*held)}};
        return Reply::json(reply);
    }
    // A known client id keeps its upload id and the bytes received so far, which is what lets the
    // client resume. Name, type and size are taken anew from every begin.
    if (!uploads_.contains(cid)) {
        Upload u;
        u.id = QStringLiteral("up-%1").arg(++nextUpload_);
        u.conversationId = r.intValue(QStringLiteral("conversation_id"));
        u.clientMsgId = cid;
        u.size = r.intValue(QStringLiteral("size"));
        uploads_.insert(cid, u);
    }
    Upload& u = uploads_[cid];
    u.name = r.value(QStringLiteral("name"));
    u.mime = r.value(QStringLiteral("mime")).toUtf8();
    u.size = r.intValue(QStringLiteral("size"));
    QJsonObject reply{{QStringLiteral("upload_id"), u.id}, {QStringLiteral("received"), qint64(u.data.size())}};
    if (!chunkSize_.isUndefined()) reply.insert(QStringLiteral("chunk_size"), chunkSize_);
    // Overwrites the true count set above, so the client can be told a wrong resume point while
    // the kept bytes stay unchanged.
    if (beginReceived_) reply.insert(QStringLiteral("received"), *beginReceived_);
    return Reply::json(reply);
}

Reply FakeChatSend::uploadChunk(const RecordedRequest& r) {
    if (auto s = scripted()) return *s;
    const QString id = r.formValue(QStringLiteral("upload_id"));
    Upload* u = nullptr;
    // Chunks name the upload id, but the table is keyed by client id, so the entries have to be
    // searched.
    for (auto it = uploads_.begin(); it != uploads_.end(); ++it)
        if (it->id == id) u = &*it;
    if (!u) return Reply::error(404, QStringLiteral("upload_not_found"));
    const RecordedFile* chunk = r.file(QStringLiteral("chunk"));
    if (!r.multipartOk || !chunk || chunk->fileName != QLatin1String("part.bin"))
        return Reply::error(400, QStringLiteral("chunk_required"));
    const qint64 offset = r.formValue(QStringLiteral("offset")).toLongLong();
    // Noted before the offset is checked, so refused chunks appear in both lists too, at matching
    // positions.
    chunkOffsets_.append(offset);
    chunkSizes_.append(chunk->data.size());
    // A scripted conflict refuses even a chunk with the right offset and keeps none of its bytes.
    if (conflicts_ > 0) {
        --conflicts_;
        QJsonObject body{{QStringLiteral("error"), QStringLiteral("offset_mismatch")}};
        if (!conflictReceived_.isUndefined()) body.insert(QStringLiteral("received"), conflictReceived_);
        return Reply::json(body, 409);
    }
    // Chunks may only continue where the data ends. With 8 bytes held, a chunk at offset 4 gets
    // 409 and "received" 8, which is where the client has to go on.
    if (offset != u->data.size())
        return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("offset_mismatch")},
                                       {QStringLiteral("received"), qint64(u->data.size())}},
                           409);
    // A scripted count stands for a server that answers "ok" but keeps nothing.
    if (!chunkReceived_.isUndefined())
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("received"), chunkReceived_}});
    u->data.append(chunk->data);
    return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("received"), qint64(u->data.size())}});
}

Reply FakeChatSend::uploadFinish(const RecordedRequest& r) {
    if (auto s = scripted()) return *s;
    const QString id = r.value(QStringLiteral("upload_id"));
    for (auto it = uploads_.begin(); it != uploads_.end(); ++it) {
        if (it->id != id) continue;
        // Compared with the size from the latest begin: 8 bytes of a declared 10 are answered with
        // 409 and "received" 8.
        if (it->data.size() != it->size)
            return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("incomplete")},
                                           {QStringLiteral("received"), qint64(it->data.size())}},
                               409);
        // The upload entry stays, so a repeated finish gets here again, and stored() then finds
        // the client id and returns the first copy.
        Stored m;
        m.conversationId = it->conversationId;
        m.clientMsgId = it->clientMsgId;
        m.body = r.value(QStringLiteral("body"));
        m.action = r.action();
        // Name and type were given at begin; the finish request only adds the body, mentions and
        // reply target.
        m.fileName = it->name;
        m.mime = it->mime;
        m.data = it->data;
        m.mentions = r.value(QStringLiteral("mentions"));
        m.replyTo = r.intValue(QStringLiteral("reply_to_message_id"));
        return stored(r, m);
    }
    return Reply::error(404, QStringLiteral("upload_not_found"));
}

// Stalls and failures are not consulted here, so fetching the policy does not use up a script
// meant for a send.
Reply FakeChatSend::mediaPolicy(const RecordedRequest&) {
    if (down_) return Reply::drop();
    // An undefined limit stands for a policy that cannot be had and gives a 500 instead of an
    // empty reply.
    if (videoLimit_.isUndefined()) return Reply::error(500, QStringLiteral("policy_unavailable"));
    return Reply::json(QJsonObject{{QStringLiteral("video_original_limit_bytes"), videoLimit_}});
}

}  // namespace quilta::test
