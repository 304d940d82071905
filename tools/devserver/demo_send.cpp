// The demo server's sending actions besides plain texts: stickers and GIFs ("send_media"), files
// in one request ("send_attachment") or in resumable chunks ("upload_begin", "upload_chunk",
// "upload_finish"), the video limit ("media_policy"), and one message per client message id: a
// send that repeats an id the workspace already holds answers with the stored copy.
#include "demo_server.h"

#include "core/base/owner_only.h"
#include "support/fake_chat_stories.h"
#include "support/fake_media_host.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QUrl>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

// Four mebibytes, the piece size "upload_begin" proposes to the client. "upload_chunk" does not
// check against it: it takes a piece of another length as long as the offset matches and the total
// stays within the announced size.
constexpr qint64 kChunkBytes = 4194304;
// 500 * 1024 * 1024. This number is only reported by "media_policy"; "upload_begin" measures
// against kMaxUploadBytes instead.
constexpr qint64 kVideoLimitBytes = 524288000;
constexpr qint64 kMaxUploadBytes = 600ll * 1024 * 1024;

// The kind of a sent file, as a real server files it: by the MIME type's family.
QString attachmentKindOf(const QString& mime) {
    // The slash is part of the match, so "IMAGE/PNG" gives "image" but "imagery/x" falls through
    // to "file", as does an empty type.
    for (const char* family : {"image", "audio", "video"})
        if (mime.startsWith(QLatin1String(family) + QLatin1Char('/'), Qt::CaseInsensitive)) return QString::fromLatin1(family);
    return QStringLiteral("file");
}

// Each byte goes through quint8 first because a plain char may be signed, and a byte such as 0xFF
// would otherwise spread its sign over the higher bits. The caller must make sure that four bytes
// are there from `at` on. The bytes 00 00 01 02 give 258.
quint32 be32(const QByteArray& d, qsizetype at) {
    return (quint32(quint8(d[at])) << 24) | (quint32(quint8(d[at + 1])) << 16) | (quint32(quint8(d[at + 2])) << 8) |
           quint32(quint8(d[at + 3]));
}
// The same reading with the lowest byte first, as WAV stores its numbers: 10 00 00 00 gives 16.
// The caller checks the bounds here too.
quint32 le32(const QByteArray& d, qsizetype at) {
    return quint32(quint8(d[at])) | (quint32(quint8(d[at + 1])) << 8) | (quint32(quint8(d[at + 2])) << 16) |
           (quint32(quint8(d[at + 3])) << 24);
}

// The length of an MP4/M4A recording from its movie header ("moov" > "mvhd"), 0 when unknown.
qint64 mp4DurationMs(const QByteArray& d, qsizetype from, qsizetype to, int depth = 0) {
    // Walks the boxes lying side by side between `from` and `to`, stepping over those it does not
    // need and going down only into "moov". Each box starts with a 32-bit size, which counts the
    // header as well, and a four-letter type. The depth limit ends the descent when "moov" boxes
    // are nested inside one another.
    qsizetype at = from;
    while (depth < 4 && at + 8 <= to) {
        qint64 size = be32(d, at);
        const QByteArray type = d.mid(at + 4, 4);
        qsizetype header = 8;
        // Two sizes have a special meaning: 1 says that the real size follows the type as 64 bits,
        // which makes the header 16 bytes long, and 0 says that the box reaches to the end of the
        // range.
        if (size == 1 && at + 16 <= to) {
            size = (qint64(be32(d, at + 8)) << 32) | be32(d, at + 12);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        // A size below the header length would make the walk stand still or go backwards, and one
        // past `to` would lead to reads outside the box, so both end with "unknown".
        if (size < header || at + size > to) return 0;
        if (type == "moov") return mp4DurationMs(d, at + header, at + size, depth + 1);
        if (type == "mvhd" && size >= header + 32) {
            const qsizetype body = at + header;
            const int version = quint8(d[body]);
            quint64 scale = 0;
            quint64 length = 0;
            // Version 1 keeps its two timestamps in 64 bits each, which moves the time scale from
            // byte 12 to 20 and the length from 16 to 24, and makes the length itself 64 bits
            // wide.
            if (version == 1 && size >= header + 44) {
                scale = be32(d, body + 20);
                length = (quint64(be32(d, body + 24)) << 32) | be32(d, body + 28);
            } else {
                scale = be32(d, body + 12);
                length = be32(d, body + 16);
            }
            // The length counts units of 1/scale second: 88200 at a scale of 44100 gives 2000 ms.
            // A scale of zero would divide by zero and is answered as unknown.
            return scale > 0 ? qint64(length * 1000 / scale) : 0;
        }
        at += size;
    }
    return 0;
}

// The length of a WAV recording from its format and data chunks, 0 when unknown.
qint64 wavDurationMs(const QByteArray& d) {
    // The first 12 bytes are "RIFF", a size and "WAVE"; the chunks start right after them, which
    // is why the walk begins at 12.
    if (d.size() < 12 || !d.startsWith("RIFF") || d.mid(8, 4) != "WAVE") return 0;
    quint32 byteRate = 0;
    for (qsizetype at = 12; at + 8 <= d.size();) {
        const QByteArray id = d.mid(at, 4);
        const quint32 size = le32(d, at + 4);
        // The byte rate lies 8 bytes into the format chunk's body, hence 16 from the chunk's
        // start, and the four bytes read there end at 20.
        if (id == "fmt " && at + 20 <= d.size()) byteRate = le32(d, at + 16);
        // The data chunk ends the search, so the format chunk has to come before it; otherwise the
        // rate is still 0 and the length unknown. With 32000 bytes a second, 80000 bytes give 2500
        // ms. The product is taken in 64 bits because size * 1000 soon exceeds 32.
        if (id == "data") return byteRate > 0 ? qint64(quint64(size) * 1000 / byteRate) : 0;
        // Chunks are padded to an even length and the padding is not counted in their size: a
        // chunk of 17 bytes moves the walk on by 8 + 17 + 1 = 26.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return 0;
}

// The length of a recorded voice note, as a real server would read it from the file.
qint64 audioDurationMs(const QByteArray& data) {
    // The content decides, not the declared MIME type. A zero from the WAV reader means "not WAV
    // or no length found", and the bytes are then tried as MP4.
    if (const qint64 wav = wavDurationMs(data)) return wav;
    return mp4DurationMs(data, 0, data.size());
}

}  // namespace

// What the sending actions remember between requests. It is created on first use by sendAction or
// by a restore, so the const readers and demoFile must allow for a null send_. The maps are keyed
// by client message id, which ties an upload, its stored message and its kept bytes together.
struct DemoServer::SendState {
    // An upload that has begun but is not finished. The rule 0 <= received <= size holds
    // throughout: "upload_chunk" refuses a piece that would break it and restoreUploads refuses a
    // saved state that does.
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
    // heldCopy lays these fields over the message's own JSON, so a repeated send gets the same
    // attachment back as the first one.
    QHash<QString, QJsonObject> attachments;  // client message id -> attachment fields of its copy
    struct Held {
        QByteArray data;
        QByteArray mime;
    };
    QHash<QString, Held> files;  // client message id -> the bytes of a small file sent in one piece
    QSet<QString> filesKept;     // those already written into the state folder
    // Raised before use, so the first upload is "demo-up-1".
    int nextUpload = 0;
};

namespace {

// The client's id never names a file itself: its hash does (any length, no path characters).
QString demoHeldFileName(const QString& clientMsgId) {
    // 40 hex digits and ".bin", whatever the id looks like. The name cannot be turned back into
    // the id, so the saved index has to carry the ids themselves.
    return QString::fromLatin1(QCryptographicHash::hash(clientMsgId.toUtf8(), QCryptographicHash::Sha1).toHex()) + QStringLiteral(".bin");
}

// Writes a kept file once into `folder`/files/ (owner-only); false when it could not be written.
bool demoKeepFile(const QString& folder, const QString& key, const QByteArray& data) {
    const QDir files(QDir(folder).filePath(QStringLiteral("files")));
    return OwnerOnly::ensureFolder(files.path()) && OwnerOnly::writeWhole(files.filePath(demoHeldFileName(key)), data);
}

// An empty result and a missing one differ: a kept file of zero bytes comes back as an empty
// array, while nullopt means that the file could not be opened.
std::optional<QByteArray> demoKeptFile(const QString& folder, const QString& key) {
    QFile file(QDir(QDir(folder).filePath(QStringLiteral("files"))).filePath(demoHeldFileName(key)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

// Story pictures share the folder with sent files. The prefix keeps a picture named like some
// client message id from getting the same hash and overwriting that file.
QString demoStoryFileKey(const QString& name) { return QStringLiteral("story:") + name; }

}  // namespace

// Writes the files not yet on disk and returns an index from client message id to MIME type for
// the saved state. The method is const, yet it updates filesKept behind the shared pointer.
QJsonObject DemoServer::heldFilesState(const QString& folder) const {
    QJsonObject index;
    if (!send_) return index;
    for (auto it = send_->files.cbegin(); it != send_->files.cend(); ++it) {
        if (!send_->filesKept.contains(it.key())) {
            // A file that could not be written is left out of the index, so the index names
            // nothing that was not stored, and as it is not marked as kept, the next call tries it
            // again.
            if (!demoKeepFile(folder, it.key(), it->data)) continue;
            send_->filesKept.insert(it.key());
        }
        index.insert(it.key(), QString::fromLatin1(it->mime));
    }
    return index;
}

// Works like heldFilesState for the pictures of created stories, but a list of names is enough
// here because no MIME type is saved with them.
QJsonArray DemoServer::storyFilesState(const QString& folder) const {
    QJsonArray names;
    if (!stories_) return names;
    for (const QString& name : stories_->createdMediaNames()) {
        if (!storyFilesKept_.contains(name)) {
            if (!demoKeepFile(folder, demoStoryFileKey(name), stories_->mediaData(name))) continue;
            storyFilesKept_.insert(name);
        }
        names.append(name);
    }
    return names;
}

// False only means that the stories are not installed yet, so installStories has to come first. A
// picture missing on disk does not count as a failure.
bool DemoServer::restoreStoryFiles(const QString& folder, const QJsonArray& names) {
    if (!stories_) return false;
    for (const QJsonValue& v : names) {
        const QString name = v.toString();
        const std::optional<QByteArray> data = demoKeptFile(folder, demoStoryFileKey(name));
        if (!data) continue;  // gone: that story shows without its picture
        stories_->addMedia(name, *data);
        // Already on disk, so the next storyFilesState lists it without writing it again.
        storyFilesKept_.insert(name);
    }
    return true;
}

// Takes the index that heldFilesState made. An empty one returns before send_ is created, since
// there is nothing to hold.
void DemoServer::restoreHeldFiles(const QString& folder, const QJsonObject& index) {
    if (index.isEmpty()) return;
    if (!send_) send_ = std::make_shared<SendState>();
    for (auto it = index.constBegin(); it != index.constEnd(); ++it) {
        const std::optional<QByteArray> data = demoKeptFile(folder, it.key());
        if (!data) continue;  // gone: that attachment no longer opens
        send_->files.insert(it.key(), SendState::Held{*data, it.value().toString().toLatin1()});
        send_->filesKept.insert(it.key());
    }
}

// The counterpart of restoreUploads. Without any sending state it still gives an empty "uploads"
// array, because the restore takes a missing array as a bad state.
QJsonObject DemoServer::uploadsStateJson() const {
    QJsonArray open;
    QJsonObject attachments;
    if (send_) {
        for (const SendState::Upload& u : send_->uploads)
            open.append(QJsonObject{{QStringLiteral("id"), u.id},
                                    {QStringLiteral("conversation_id"), u.conversationId},
                                    {QStringLiteral("client_msg_id"), u.clientMsgId},
                                    {QStringLiteral("name"), u.name},
                                    {QStringLiteral("mime"), u.mime},
                                    {QStringLiteral("size"), u.size},
                                    {QStringLiteral("received"), u.received}});
        for (auto it = send_->attachments.cbegin(); it != send_->attachments.cend(); ++it) attachments.insert(it.key(), it.value());
    }
    return QJsonObject{{QStringLiteral("uploads"), open},
                       {QStringLiteral("attachments"), attachments},
                       {QStringLiteral("next_upload"), send_ ? send_->nextUpload : 0}};
}

bool DemoServer::restoreUploads(const QJsonObject& state) {
    if (!state.value(QStringLiteral("uploads")).isArray()) return false;
    // The uploads are gathered in a local map first, so a bad entry found halfway returns false
    // with the current state untouched.
    QHash<QString, SendState::Upload> uploads;
    for (const QJsonValue& v : state.value(QStringLiteral("uploads")).toArray()) {
        const QJsonObject o = v.toObject();
        SendState::Upload u;
        u.id = o.value(QStringLiteral("id")).toString();
        u.conversationId = o.value(QStringLiteral("conversation_id")).toInteger();
        u.clientMsgId = o.value(QStringLiteral("client_msg_id")).toString();
        u.name = o.value(QStringLiteral("name")).toString();
        u.mime = o.value(QStringLiteral("mime")).toString();
        u.size = o.value(QStringLiteral("size")).toInteger();
        u.received = o.value(QStringLiteral("received")).toInteger();
        // One bad entry rejects the whole state, for example 120 bytes received of 100. Received
        // equal to size is fine: that upload has all its bytes and only waits for "upload_finish".
        if (u.id.isEmpty() || u.clientMsgId.isEmpty() || u.size <= 0 || u.received < 0 || u.received > u.size) return false;
        uploads.insert(u.clientMsgId, u);
    }
    if (!send_) send_ = std::make_shared<SendState>();
    // The open uploads are replaced as a whole, whereas the saved attachment fields are added to
    // those already there.
    send_->uploads = uploads;
    const QJsonObject attachments = state.value(QStringLiteral("attachments")).toObject();
    for (auto it = attachments.constBegin(); it != attachments.constEnd(); ++it) send_->attachments.insert(it.key(), it.value().toObject());
    // The counter never goes back, or a new upload could get an id that an open one already has.
    // With 2 here and 5 in the state the next id is "demo-up-6"; with 5 here and 2 in the state it
    // is "demo-up-6" as well.
    send_->nextUpload = std::max(send_->nextUpload, state.value(QStringLiteral("next_upload")).toInt());
    return true;
}

// Serves the address that "send_attachment" puts into "attachment_url". Files over the size limit
// there and files sent in chunks are not held, so asking for them gives 404.
Reply DemoServer::demoFile(const Request& r) {
    if (!send_) return Reply::error(404, QStringLiteral("not_found"));
    const auto it = send_->files.constFind(r.value(QStringLiteral("cid")));
    if (it == send_->files.constEnd()) return Reply::error(404, QStringLiteral("not_found"));
    // In byte ranges, as a real file host answers: a player seeks in a sent video by asking for a range.
    return quilta::test::FakeMediaHost::withRange(r, it->data, it->mime.isEmpty() ? QByteArray("application/octet-stream") : it->mime);
}

// Returns nullopt when the action is not handled here, and chatAction then goes on to its next
// handler. The lambdas below are shared by the actions: heldCopy recognises a repeat, and store
// adds the message and builds the reply.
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
        // An empty id identifies nothing. Without this line a send without an id would match the
        // first message stored without one and be answered with that.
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
        // The conversation is dereferenced below without another check, so this test has to come
        // first.
        if (!workspace_.isMember(conversationId, workspace_.meId()))
            return Reply::error(404, QStringLiteral("conversation_not_found"));
        // The single-request actions have already looked for a held copy, but "upload_finish"
        // comes here directly and relies on this check.
        std::optional<QJsonObject> copy = heldCopy(conversationId, clientId);
        if (!copy) {
            // A file or picture without a caption has no text: its name stays in "attachment_name".
            if (body.trimmed().isEmpty()) body.clear();
            // Has to happen before heldCopy is asked again below, as that is where the first reply
            // gets its attachment fields from.
            if (!extra.isEmpty() && !clientId.isEmpty()) send_->attachments.insert(clientId, extra);
            // The fields go with the stored message, so that "open_conversation" sends them too.
            const DemoMessage m = workspace_.append(conversationId, workspace_.meId(), body, clientId,
                                                    r.intValue(QStringLiteral("reply_to_message_id")), extra);
            copy = heldCopy(conversationId, clientId);
            // Without a client id heldCopy finds nothing, so the message just stored is turned
            // into JSON directly.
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
        // Checked before anything is validated: a repeat still gets its message when the sticker
        // has meanwhile left the catalogue or the file part is missing.
        if (const auto held = heldCopy(conv, cid))
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("message"), *held}});
        if (action == QLatin1String("send_message")) return std::nullopt;  // a new text: the usual path
        if (action == QLatin1String("send_media")) {
            const QString media = r.value(QStringLiteral("media_id"));
            if (media.isEmpty()) return Reply::error(422, QStringLiteral("media_required"));
            // The catalogue says what it is (a GIF or a sticker) and where its picture is.
            const QJsonObject item = mediaCatalogueItem(media);
            if (item.isEmpty()) return Reply::error(422, QStringLiteral("media_not_found"), QStringLiteral("This GIF or sticker is gone."));
            // A relative address is completed with the chat server's; an absolute one stays as it
            // is.
            const QString url = servers_.chatUrl().resolved(QUrl(item.value(QStringLiteral("url")).toString())).toString();
            return store(conv, cid, r.value(QStringLiteral("body")),
                         QJsonObject{{QStringLiteral("media_id"), media},
                                     {QStringLiteral("media_type"), item.value(QStringLiteral("kind"))},
                                     {QStringLiteral("media_alt"), item.value(QStringLiteral("alt"))},
                                     {QStringLiteral("attachment_url"), url},
                                     {QStringLiteral("attachment_kind"), QStringLiteral("image")}});
        }
        const quilta::test::RecordedFile* file = r.file(QStringLiteral("file"));
        if (!r.multipartOk || !file) return Reply::error(400, QStringLiteral("file_required"));
        QJsonObject fields{{QStringLiteral("attachment_name"), file->fileName},
                           {QStringLiteral("attachment_mime"), QString::fromUtf8(file->contentType)},
                           {QStringLiteral("attachment_kind"), attachmentKindOf(QString::fromUtf8(file->contentType))},
                           {QStringLiteral("attachment_size_bytes"), qint64(file->data.size())}};
        // small files are kept, so they play and open again as sent (voice notes among them)
        if (!cid.isEmpty() && file->data.size() <= 8 * 1024 * 1024) {
            // Up to and including 8 MiB, and only with a client id, because the id is the key in
            // the address below. Otherwise the message is stored without "attachment_url".
            send_->files.insert(cid, SendState::Held{file->data, file->contentType});
            QUrl url = servers_.chatUrl().resolved(QUrl(QStringLiteral("modules/chat/demo_file")));
            // Encoded in full, so that an id containing "&" or "#" does not cut the query short.
            url.setQuery(QStringLiteral("cid=") + QString::fromLatin1(QUrl::toPercentEncoding(cid)));
            fields.insert(QStringLiteral("attachment_url"), url.toString());
        }
        const QString wave = r.value(QStringLiteral("audio_waveform"));
        if (!wave.isEmpty()) {
            QJsonArray levels;
            // Empty parts are dropped and anything that is not a number becomes 0: "3, 7,,12"
            // gives [3, 7, 12].
            for (const QString& part : wave.split(QLatin1Char(','), Qt::SkipEmptyParts)) levels.append(part.trimmed().toInt());
            QJsonObject media{{QStringLiteral("kind"), QStringLiteral("audio")}, {QStringLiteral("waveform"), levels}};
            // An unknown length is left out rather than sent as 0.
            if (const qint64 ms = audioDurationMs(file->data); ms > 0) media.insert(QStringLiteral("duration_ms"), ms);
            fields.insert(QStringLiteral("attachment_media"), media);
        }
        return store(conv, cid, r.formValue(QStringLiteral("body")), fields);
    }

    if (action == QLatin1String("media_policy"))
        return Reply::json(QJsonObject{{QStringLiteral("video_original_limit_bytes"), kVideoLimitBytes}});

    if (action == QLatin1String("upload_begin")) {
        const qint64 conv = r.intValue(QStringLiteral("conversation_id"));
        // The message is already stored, for example when the reply to "upload_finish" got lost,
        // so the client is told that it has nothing left to send.
        if (const auto held = heldCopy(conv, cid))
            return Reply::json(QJsonObject{{QStringLiteral("done"), true}, {QStringLiteral("message"), *held}});
        const qint64 size = r.intValue(QStringLiteral("size"));
        if (cid.isEmpty() || size <= 0 || size > kMaxUploadBytes) return Reply::error(422, QStringLiteral("bad_upload"));
        if (!workspace_.isMember(conv, workspace_.meId())) return Reply::error(404, QStringLiteral("conversation_not_found"));
        // The subscript creates the entry when there is none, which is why the checks come first:
        // a refused request leaves no blank upload behind.
        SendState::Upload& u = send_->uploads[cid];
        // The same client id with the same size resumes: after one full chunk of a 10 MiB file the
        // reply says received 4194304 and the client goes on from there. A different size means a
        // different file, so it starts again from 0 under a new id.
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

    // The map is keyed by client message id, so the upload id has to be searched for. The pointer
    // leads into the map and must not be used after an entry is added or removed.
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
        // Pieces must arrive in order without gaps or overlaps. If a piece is sent twice, the
        // second has offset 0 while received is already 4194304; it is refused, and the count in
        // the reply tells the client where to continue.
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
        // Copied because `u` points into the entry that the next line removes.
        const SendState::Upload done = *u;
        send_->uploads.remove(done.clientMsgId);
        // No "attachment_url" here: only the bytes were counted, so there is nothing to serve. The
        // kind comes from the MIME type the client announced at the beginning.
        return store(done.conversationId, done.clientMsgId, r.value(QStringLiteral("body")),
                     QJsonObject{{QStringLiteral("attachment_name"), done.name},
                                 {QStringLiteral("attachment_mime"), done.mime},
                                 {QStringLiteral("attachment_kind"), attachmentKindOf(done.mime)},
                                 {QStringLiteral("attachment_size_bytes"), done.size}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
