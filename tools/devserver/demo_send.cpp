// The demo server's sending actions besides plain texts: stickers and GIFs ("send_media"), files
// in one request ("send_attachment") or in resumable chunks ("upload_begin", "upload_chunk",
// "upload_finish"), the video limit ("media_policy"), and one message per client message id: a
// send that repeats an id the workspace already holds answers with the stored copy.
#include "demo_server.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QUrl>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

constexpr qint64 kChunkBytes = 4194304;
constexpr qint64 kVideoLimitBytes = 524288000;
constexpr qint64 kMaxUploadBytes = 600ll * 1024 * 1024;

}  // namespace

struct DemoServer::SendState {
    struct Upload {
        QString id;
        qint64 conversationId = 0;
        QString clientMsgId;
        QString name;
        QString mime;
        qint64 size = 0;
        qint64 received = 0;  // the demo keeps the count, not the bytes
    };
    QHash<QString, Upload> uploads;  // by client message id
    QHash<QString, QJsonObject> attachments;  // client message id -> attachment fields of its copy
    struct Held {
        QByteArray data;
        QByteArray mime;
    };
    QHash<QString, Held> files;  // client message id -> the bytes of a small file sent in one piece
    int nextUpload = 0;
};

Reply DemoServer::demoFile(const Request& r) {
    if (!send_) return Reply::error(404, QStringLiteral("not_found"));
    const auto it = send_->files.constFind(r.value(QStringLiteral("cid")));
    if (it == send_->files.constEnd()) return Reply::error(404, QStringLiteral("not_found"));
    return Reply::text(it->data, it->mime.isEmpty() ? QByteArray("application/octet-stream") : it->mime);
}

std::optional<Reply> DemoServer::sendAction(const Request& r) {
    if (!send_) send_ = std::make_shared<SendState>();
    const QString action = r.action();
    const QString cid = r.value(QStringLiteral("client_msg_id"));
    const bool stores = action == QLatin1String("send_message") || action == QLatin1String("send_media") ||
                        action == QLatin1String("send_attachment");

    auto conversationOf = [&r]() {
        qint64 id = r.intValue(QStringLiteral("conversation_id"));
        return id > 0 ? id : r.intValue(QStringLiteral("chat_id"));
    };
    // The copy of a message the workspace already holds under this client id, if any.
    auto heldCopy = [this](qint64 conversationId, const QString& clientId) -> std::optional<QJsonObject> {
        if (clientId.isEmpty()) return std::nullopt;
        const DemoConversation* c = workspace_.conversation(conversationId);
        if (!c) return std::nullopt;
        for (const DemoMessage& m : c->messages) {
            if (m.clientMsgId != clientId) continue;
            QJsonObject copy = workspace_.messageJson(*c, m);
            const QJsonObject extra = send_->attachments.value(clientId);
            for (auto it = extra.begin(); it != extra.end(); ++it) copy.insert(it.key(), it.value());
            return copy;
        }
        return std::nullopt;
    };
    // Stores a message (unless held) and answers with its copy and the conversation.
    auto store = [&](qint64 conversationId, const QString& clientId, QString body, const QJsonObject& extra) -> Reply {
        if (!workspace_.isMember(conversationId, workspace_.meId()))
            return Reply::error(404, QStringLiteral("conversation_not_found"));
        std::optional<QJsonObject> copy = heldCopy(conversationId, clientId);
        if (!copy) {
            if (body.trimmed().isEmpty()) body = extra.value(QStringLiteral("attachment_name")).toString();
            if (!extra.isEmpty() && !clientId.isEmpty()) send_->attachments.insert(clientId, extra);
            // The fields go with the stored message, so that "open_conversation" sends them too.
            const DemoMessage m = workspace_.append(conversationId, workspace_.meId(), body, clientId,
                                                    r.intValue(QStringLiteral("reply_to_message_id")), extra);
            copy = heldCopy(conversationId, clientId);
            if (!copy) copy = workspace_.messageJson(*workspace_.conversation(conversationId), m);
            announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_created")},
                                 {QStringLiteral("conversation_id"), conversationId},
                                 {QStringLiteral("message_id"), m.id},
                                 {QStringLiteral("sender_id"), workspace_.meId()}});
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true},
                                       {QStringLiteral("message"), *copy},
                                       {QStringLiteral("conversation"),
                                        workspace_.conversationJson(*workspace_.conversation(conversationId))}});
    };

    if (stores) {
        const qint64 conv = conversationOf();
        if (const auto held = heldCopy(conv, cid))
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("message"), *held}});
        if (action == QLatin1String("send_message")) return std::nullopt;  // a new text: the usual path
        if (action == QLatin1String("send_media")) {
            const QString media = r.value(QStringLiteral("media_id"));
            if (media.isEmpty()) return Reply::error(422, QStringLiteral("media_required"));
            return store(conv, cid, r.value(QStringLiteral("body")),
                         QJsonObject{{QStringLiteral("media_id"), media}, {QStringLiteral("media_type"), QStringLiteral("sticker")}});
        }
        const quilta::test::RecordedFile* file = r.file(QStringLiteral("file"));
        if (!r.multipartOk || !file) return Reply::error(400, QStringLiteral("file_required"));
        QJsonObject fields{{QStringLiteral("attachment_name"), file->fileName},
                           {QStringLiteral("attachment_mime"), QString::fromUtf8(file->contentType)},
                           {QStringLiteral("attachment_size_bytes"), qint64(file->data.size())}};
        // small files are kept, so they play and open again as sent (voice notes among them)
        if (!cid.isEmpty() && file->data.size() <= 8 * 1024 * 1024) {
            send_->files.insert(cid, SendState::Held{file->data, file->contentType});
            QUrl url = servers_.chatUrl().resolved(QUrl(QStringLiteral("modules/chat/demo_file")));
            url.setQuery(QStringLiteral("cid=") + QString::fromLatin1(QUrl::toPercentEncoding(cid)));
            fields.insert(QStringLiteral("attachment_url"), url.toString());
        }
        const QString wave = r.value(QStringLiteral("audio_waveform"));
        if (!wave.isEmpty()) {
            QJsonArray levels;
            for (const QString& part : wave.split(QLatin1Char(','), Qt::SkipEmptyParts)) levels.append(part.trimmed().toInt());
            fields.insert(QStringLiteral("attachment_media"),
                          QJsonObject{{QStringLiteral("kind"), QStringLiteral("audio")}, {QStringLiteral("waveform"), levels}});
        }
        return store(conv, cid, r.formValue(QStringLiteral("body")), fields);
    }

    if (action == QLatin1String("media_policy"))
        return Reply::json(QJsonObject{{QStringLiteral("video_original_limit_bytes"), kVideoLimitBytes}});

    if (action == QLatin1String("upload_begin")) {
        const qint64 conv = r.intValue(QStringLiteral("conversation_id"));
        if (const auto held = heldCopy(conv, cid))
            return Reply::json(QJsonObject{{QStringLiteral("done"), true}, {QStringLiteral("message"), *held}});
        const qint64 size = r.intValue(QStringLiteral("size"));
        if (cid.isEmpty() || size <= 0 || size > kMaxUploadBytes) return Reply::error(422, QStringLiteral("bad_upload"));
        if (!workspace_.isMember(conv, workspace_.meId())) return Reply::error(404, QStringLiteral("conversation_not_found"));
        SendState::Upload& u = send_->uploads[cid];
        if (u.id.isEmpty() || u.size != size) {
            u = SendState::Upload();
            u.id = QStringLiteral("demo-up-%1").arg(++send_->nextUpload);
            u.size = size;
        }
        u.conversationId = conv;
        u.clientMsgId = cid;
        u.name = r.value(QStringLiteral("name"));
        u.mime = r.value(QStringLiteral("mime"));
        return Reply::json(QJsonObject{{QStringLiteral("upload_id"), u.id},
                                       {QStringLiteral("chunk_size"), kChunkBytes},
                                       {QStringLiteral("received"), u.received}});
    }

    auto byUploadId = [this](const QString& id) -> SendState::Upload* {
        for (auto it = send_->uploads.begin(); it != send_->uploads.end(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    };
    if (action == QLatin1String("upload_chunk")) {
        SendState::Upload* u = byUploadId(r.formValue(QStringLiteral("upload_id")));
        if (!u) return Reply::error(404, QStringLiteral("upload_not_found"));
        const quilta::test::RecordedFile* chunk = r.file(QStringLiteral("chunk"));
        if (!r.multipartOk || !chunk) return Reply::error(400, QStringLiteral("chunk_required"));
        if (r.intValue(QStringLiteral("offset")) != u->received || u->received + chunk->data.size() > u->size)
            return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("offset_mismatch")},
                                           {QStringLiteral("received"), u->received}},
                               409);
        u->received += chunk->data.size();
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("received"), u->received}});
    }
    if (action == QLatin1String("upload_finish")) {
        SendState::Upload* u = byUploadId(r.value(QStringLiteral("upload_id")));
        if (!u) return Reply::error(404, QStringLiteral("upload_not_found"));
        if (u->received != u->size)
            return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("incomplete")},
                                           {QStringLiteral("received"), u->received}},
                               409);
        const SendState::Upload done = *u;
        send_->uploads.remove(done.clientMsgId);
        return store(done.conversationId, done.clientMsgId, r.value(QStringLiteral("body")),
                     QJsonObject{{QStringLiteral("attachment_name"), done.name},
                                 {QStringLiteral("attachment_mime"), done.mime},
                                 {QStringLiteral("attachment_size_bytes"), done.size}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
