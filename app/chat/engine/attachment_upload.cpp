/*
 * Turns a chosen file into a pending message and later sends its stored copy to the server.
 * prepareAttachment classifies the file, checks its size, writes the copy into the outbox folder
 * and fills in the message; a refusal comes back as text instead. uploadAttachment then picks a
 * route by size: one multipart request, or uploadInParts, which begins, sends slices and finishes
 * in that order. The offset in that loop follows the server's answers, so resuming and rewinding
 * take the same path. The class strings from attachmentClassOf select the limit, the error text
 * and the MIME correction.
 */
#include "chat/engine/attachment_upload.h"

#include "core/base/json.h"
#include "core/base/owner_only.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMimeDatabase>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace quilta {

Q_DECLARE_LOGGING_CATEGORY(lcOutbox)

namespace {

const QString kOctetStream = QStringLiteral("application/octet-stream");

// Status 0 marks an error raised here and not by an HTTP reply; the body carries the same code as
// the exception.
ApiException cancelledError() {
    return ApiException(0, QStringLiteral("cancelled"), QJsonObject{{QStringLiteral("error"), QStringLiteral("cancelled")}});
}

// Expects low <= high; with the bounds crossed the result is high.
qint64 clampTo(qint64 value, qint64 low, qint64 high) { return std::min(std::max(value, low), high); }

// The server's chunk size, kept within bounds: none or 0 and below gives the default.
qint64 chunkSizeOf(const QJsonValue& value) {
    // For example 1000 is raised to 65536 and 100000000 is lowered to 33554432, while -5 gives the
    // default and not the minimum.
    const qint64 n = serverCount(value).value_or(kDefaultChunkBytes);
    if (n <= 0) return kDefaultChunkBytes;
    return clampTo(n, kMinChunkBytes, kMaxChunkBytes);
}

// A size of 0 reports 0.0, which avoids a division by zero.
void report(const UploadHooks& hooks, qint64 done, qint64 size) {
    if (hooks.progress) hooks.progress(size > 0 ? double(done) / double(size) : 0.0);
}

// An unset hook counts as not discarded; calling an empty std::function would throw.
bool discarded(const UploadHooks& hooks) { return hooks.discarded && hooks.discarded(); }

}  // namespace

// The extension wins over the MIME type for video and audio: "a.webm" sent as audio/webm is still
// "video". The order of the tests is therefore part of the result.
QString attachmentClassOf(const QString& fileName, const QString& mime) {
    static const QRegularExpression video(QStringLiteral("\\.(mp4|mov|m4v|webm|3gp|3g2|mkv|avi|ogv|qt)$"));
    static const QRegularExpression audio(QStringLiteral("\\.(mp3|m4a|aac|wav|ogg|oga|opus|flac|amr|weba|caf)$"));
    const QString name = fileName.toLower();
    const QString type = mime.toLower();
    if (video.match(name).hasMatch()) return QStringLiteral("video");
    if (audio.match(name).hasMatch()) return QStringLiteral("audio");
    if (type.startsWith(QLatin1String("video/"))) return QStringLiteral("video");
    if (type.startsWith(QLatin1String("audio/"))) return QStringLiteral("audio");
    if (name.endsWith(QLatin1String(".apk"))) return QStringLiteral("apk");
    if (type.startsWith(QLatin1String("image/"))) return QStringLiteral("image");
    return QStringLiteral("file");
}

// Images have no limit of their own and share the 10 MiB of plain files.
qint64 attachmentLimitBytes(const QString& attachmentClass, qint64 videoLimitBytes) {
    if (attachmentClass == QLatin1String("video")) return videoLimitBytes;
    if (attachmentClass == QLatin1String("audio")) return kAudioLimitBytes;
    if (attachmentClass == QLatin1String("apk")) return kApkLimitBytes;
    return kFileLimitBytes;
}

QString attachmentTooLargeText(const QString& attachmentClass, qint64 limitBytes) {
    QString kind;
    if (attachmentClass == QLatin1String("video")) kind = tr(QStringLiteral("Vídeos"), QStringLiteral("動画"), QStringLiteral("Videos"));
    else if (attachmentClass == QLatin1String("audio"))
        kind = tr(QStringLiteral("Áudios"), QStringLiteral("音声"), QStringLiteral("Audio files"));
    else kind = tr(QStringLiteral("Arquivos"), QStringLiteral("ファイル"), QStringLiteral("Files"));
    // Whole mebibytes, rounded down: 10485760 gives "10" and 524288000 gives "500".
    const QString mb = QString::number(limitBytes / 1048576);
    return tr(QStringLiteral("Arquivo grande demais. %1 podem ter até %2 MB."),
              QStringLiteral("ファイルが大きすぎます。%1は %2 MB までです。"),
              QStringLiteral("File too large. %1 can be up to %2 MB."))
        .arg(kind, mb);
}

// Corrects only a mismatch: "clip.mov" of class video with application/octet-stream becomes
// video/quicktime, any other such video becomes video/mp4, and a type already starting with video/
// is kept.
QString fixedAttachmentMime(const QString& attachmentClass, const QString& fileName, const QString& mime) {
    if (attachmentClass == QLatin1String("video") && !mime.startsWith(QLatin1String("video/"))) {
        const QString ext = QFileInfo(fileName).suffix().toLower();
        return ext == QLatin1String("mov") ? QStringLiteral("video/quicktime") : QStringLiteral("video/mp4");
    }
    if (attachmentClass == QLatin1String("audio") && !mime.startsWith(QLatin1String("audio/"))) return QStringLiteral("audio/mp4");
    return mime;
}

QString attachmentKindOf(const QString& mime) {
    if (mime.startsWith(QLatin1String("image/"))) return QStringLiteral("image");
    if (mime.startsWith(QLatin1String("audio/"))) return QStringLiteral("audio");
    if (mime.startsWith(QLatin1String("video/"))) return QStringLiteral("video");
    return QStringLiteral("file");
}

QString attachmentMimeFor(const QString& fileName, const QString& path) {
    const QMimeDatabase db;
    for (const QString& name : {fileName, path}) {
        if (name.isEmpty()) continue;
        // Matching by extension looks at the name alone, so the content is not read. The default
        // type means the extension was not recognised, and the path gets its turn.
        const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault()) return type.name();
    }
    return kOctetStream;
}

bool applyUploadProgress(QMap<QString, double>& progress, const QString& clientId, std::optional<double> fraction) {
    if (clientId.isEmpty()) return false;
    if (!fraction) return progress.remove(clientId) > 0;
    double p = *fraction;
    // NaN passes through min and max unpredictably, so it is replaced before clamping.
    if (!std::isfinite(p)) p = 0.0;
    p = std::min(std::max(p, 0.0), 1.0);
    const auto it = progress.constFind(clientId);
    if (it != progress.constEnd()) {
        // With 0.50 stored, 0.505 is dropped, but 1.0 is accepted after 0.995 so that the bar can
        // complete. A step back of 0.01 or more is stored too, as happens when the server rewinds
        // an upload.
        if (std::abs(p - *it) < 0.01 && p < 1.0) return false;
        // Stops a repeated 1.0, which the test above lets through.
        if (p == *it) return false;
    }
    progress.insert(clientId, p);
    return true;
}

std::optional<qint64> serverCount(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) return std::nullopt;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        return asInt(value);
    }
    if (value.isString()) {
        bool ok = false;
        // The whole trimmed text must be an integer: " 42 " gives 42, while "12.5" and an empty
        // text give none.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
        return std::nullopt;
    }
    return std::nullopt;
}

QCoro::Task<QJsonObject> uploadAttachment(Message message, QString path, qint64 size, ApiParams common,
                                          UploadHooks hooks) {
    // Exactly 8388608 bytes still goes in one request. The common fields are not passed to the
    // chunked route, which builds its own parameters.
    if (size > kSingleUploadMaxBytes) co_return co_await uploadInParts(message, path, size, hooks);

    MultipartForm form;
    form.addField(QStringLiteral("action"), QStringLiteral("send_attachment"));
    for (const auto& [name, value] : common.entries()) form.addField(name, formValueText(value));
    form.addField(QStringLiteral("chat_id"), QString::number(message.conversationId()));
    form.addField(QStringLiteral("message"), message.body());
    form.addField(QStringLiteral("attachment_name"), MultipartForm::singleLineName(message.attachmentName()));
    const QByteArray type = message.attachmentMime().isEmpty() ? kOctetStream.toUtf8() : message.attachmentMime().toUtf8();
    form.addFile(QStringLiteral("file"), path, message.attachmentName(), type);

    // The fraction here is of the whole multipart body, whereas the chunked route measures against
    // the file size.
    const SendProgress progress = [hooks](qint64 sent, qint64 total) {
        if (hooks.progress) hooks.progress(total > 0 ? double(sent) / double(total) : 0.0);
    };
    const QString action = QStringLiteral("send_attachment");
    const std::optional<ApiCancel> cancel = hooks.cancel;
    co_return co_await Api::I().chatMultipart(action, form, cancel, progress);
}

QCoro::Task<QJsonObject> uploadInParts(Message message, QString path, qint64 size, UploadHooks hooks) {
    const QString cid = message.clientMsgId();
    const std::optional<ApiCancel> cancel = hooks.cancel;
    const std::optional<int> noTimeout;

    const ApiParams begin{{QStringLiteral("conversation_id"), message.conversationId()},
                          {QStringLiteral("client_msg_id"), cid},
                          {QStringLiteral("name"), MultipartForm::singleLineName(message.attachmentName())},
                          {QStringLiteral("size"), size},
                          {QStringLiteral("mime"), message.attachmentMime()},
                          {QStringLiteral("ui_lang"), Api::apiLang()}};
    const QString beginAction = QStringLiteral("upload_begin");
    // The same client id goes out with each attempt, which lets the server recognise an upload it
    // already knows.
    const QJsonObject started = co_await Api::I().chat(beginAction, begin, noTimeout, cancel);
    // The server already has the finished message, so no bytes are sent and this reply serves as
    // the result.
    if (asBool(started.value(QStringLiteral("done"))) && started.value(QStringLiteral("message")).isObject())
        co_return started;

    const QString uploadId = asStr(started.value(QStringLiteral("upload_id")));
    const qint64 chunk = chunkSizeOf(started.value(QStringLiteral("chunk_size")));
    // A missing or unreadable count starts at 0, and a count beyond the file is cut to its size.
    // When it equals the size, the loop is skipped and the upload goes straight to the finish.
    qint64 received = clampTo(serverCount(started.value(QStringLiteral("received"))).value_or(0), 0, size);
    report(hooks, received, size);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw ApiException(0, file.errorString());

    // The furthest point the server has confirmed in this attempt; passes that do not get past it
    // are counted, and a server that keeps the upload from advancing ends the attempt.
    qint64 furthest = received;
    // Compared with the furthest point and not the previous offset, so bouncing is caught: after
    // 16777216, the answers 8388608, 16777216 and 8388608 make three stalls and end the attempt.
    int stalled = 0;
    while (received < size) {
        if (discarded(hooks)) throw cancelledError();
        // The last slice is shorter: 20000000 bytes in chunks of 8388608 go as 8388608, 8388608
        // and 3222784.
        const qint64 n = std::min(chunk, size - received);
        // Seeks on each pass because the server's answer, not the last read, decides the next
        // offset.
        if (!file.seek(received)) throw ApiException(0, file.errorString());
        const QByteArray bytes = file.read(n);
        // A short read means the file no longer matches the size announced at the start, so the
        // upload cannot be completed consistently.
        if (bytes.size() != n) throw ApiException(0, QStringLiteral("the file changed while it was sent"));

        MultipartForm form;
        form.addField(QStringLiteral("action"), QStringLiteral("upload_chunk"));
        form.addField(QStringLiteral("upload_id"), uploadId);
        form.addField(QStringLiteral("offset"), QString::number(received));
        form.addBytes(QStringLiteral("chunk"), bytes, QStringLiteral("part.bin"), kOctetStream.toUtf8());
        // Fixed for this slice, since received changes once the answer arrives.
        const qint64 base = received;
        // The multipart body is a little larger than the chunk: never report past the chunk's end.
        const SendProgress progress = [hooks, base, n, size](qint64 sent, qint64) {
            report(hooks, base + std::min(sent, n), size);
        };
        const QString chunkAction = QStringLiteral("upload_chunk");

        std::optional<qint64> next;
        try {
            const QJsonObject reply = co_await Api::I().chatMultipart(chunkAction, form, cancel, progress);
            next = received + n;
            // The server's own count takes precedence; without one, the slice is taken as accepted
            // in full.
            if (const auto said = serverCount(reply.value(QStringLiteral("received")))) next = *said;
        } catch (const ApiException& e) {
            // Only a 409 that names an offset is a correction; other failures leave the loop to
            // the caller. An unreadable offset restarts from 0.
            if (e.status() != 409 || !e.body().contains(QStringLiteral("received"))) throw;
            next = serverCount(e.body().value(QStringLiteral("received"))).value_or(0);
        }
        received = clampTo(*next, 0, size);
        if (received > furthest) {
            furthest = received;
            stalled = 0;
        } else if (++stalled >= kMaxStalledChunks) {
            qCWarning(lcOutbox).noquote() << "quilta-outbox" << cid << "upload makes no progress at" << received;
            throw ApiException(0, QStringLiteral("upload_stalled"));
        }
        report(hooks, received, size);
    }
    file.close();
    // The upload may have been discarded during the last slice, after the check in the loop; this
    // is the last check before the finishing request.
    if (discarded(hooks)) throw cancelledError();

    ApiParams finish{{QStringLiteral("upload_id"), uploadId}, {QStringLiteral("body"), message.body()}};
    if (message.replyToMessageId() > 0) finish.set(QStringLiteral("reply_to_message_id"), message.replyToMessageId());
    if (!message.mentions().isEmpty())
        finish.set(QStringLiteral("mentions"), QString::fromUtf8(QJsonDocument(message.mentions()).toJson(QJsonDocument::Compact)));
    finish.set(QStringLiteral("ui_lang"), Api::apiLang());
    const QString finishAction = QStringLiteral("upload_finish");
    const std::optional<int> finishTimeout = kUploadFinishTimeoutMs;
    co_return co_await Api::I().chat(finishAction, finish, finishTimeout, cancel);
}

// Either message or error is set on return. videoLimitBytes is filled in both cases, so a
// refreshed limit reaches the caller even when the file is refused.
QCoro::Task<PreparedAttachment> prepareAttachment(AttachmentRequest request) {
    PreparedAttachment out;
    out.videoLimitBytes = request.videoLimitBytes;
    const QString copyFailed = s(QStringLiteral("outbox_attachment_copy_failed"));
    try {
        const QFileInfo source(request.path);
        if (request.path.isEmpty() || !source.exists() || !source.isFile()) {
            out.error = copyFailed;
            co_return out;
        }
        // Keeps only the last path component, because the name becomes part of the path of the
        // copy.
        QString name = request.fileName.isEmpty() ? source.fileName() : QFileInfo(request.fileName).fileName();
        if (name.isEmpty()) name = QStringLiteral("file");
        QString mime = attachmentMimeFor(name, request.path);
        const QString dir = outboxDir();
        const QString cid = newClientMsgId();
        qint64 size = source.size();

        QString localPath;
        std::optional<QString> photo;
        if (request.preparePhoto) {
            const QString target = QDir(dir).filePath(cid + QStringLiteral(".jpg"));
            const QString sourcePath = request.path;
            const QString sourceMime = mime;
            // The hook is asked for any type of file and decides from the MIME type; none, or a
            // path that is not a file, leads to the plain copy below.
            photo = co_await request.preparePhoto(sourcePath, target, sourceMime);
        }
        if (photo && QFileInfo(*photo).isFile()) {
            // "trip.final.heic" becomes "trip.final.jpg", and ".heic", whose stem is empty,
            // becomes "image.jpg".
            QString stem = QFileInfo(name).completeBaseName();
            if (stem.isEmpty()) stem = QStringLiteral("image");
            name = stem + QStringLiteral(".jpg");
            size = QFileInfo(*photo).size();
            mime = QStringLiteral("image/jpeg");
            localPath = QFileInfo(*photo).absoluteFilePath();
        } else {
            const QString cls = attachmentClassOf(name, mime);
            if (cls == QLatin1String("video")) {
                try {
                    const QString action = QStringLiteral("media_policy");
                    const QJsonObject policy = co_await Api::I().chat(action);
                    if (policy.contains(QStringLiteral("video_original_limit_bytes")))
                        out.videoLimitBytes = asInt(policy.value(QStringLiteral("video_original_limit_bytes")), out.videoLimitBytes);
                } catch (const std::exception&) {
                    // the limit in force stays
                }
            }
            const qint64 limit = attachmentLimitBytes(cls, out.videoLimitBytes);
            // Checked before copying, so a refused file leaves nothing in the outbox folder. A
            // re-encoded photo does not come through here.
            if (size > limit) {
                out.error = attachmentTooLargeText(cls, limit);
                co_return out;
            }
            mime = fixedAttachmentMime(cls, name, mime);
            // The client id in front keeps copies of files with the same name apart.
            localPath = QDir(dir).filePath(cid + QLatin1Char('-') + name);
            // the copy takes the source's mode: narrowed, it is ours alone
            if (!QFile::copy(request.path, localPath) || !OwnerOnly::narrow(localPath)) {
                // Removes a copy that could not be completed or narrowed, so that it does not stay
                // behind without a message.
                QFile::remove(localPath);
                out.error = copyFailed;
                co_return out;
            }
        }

        const Message base = pendingMessage(request.conversationId, request.caption, request.sender, request.reply, cid,
                                            request.stamp);
        MessageFields f = base.fields();
        f.attachmentName = name;
        f.attachmentMime = mime;
        f.attachmentKind = attachmentKindOf(mime);
        f.attachmentSizeBytes = size;
        f.localPath = localPath;
        // The duration travels inside the media object, so it is stored only when there is a
        // waveform.
        if (!request.waveform.isEmpty()) {
            QJsonArray levels;
            for (int level : std::as_const(request.waveform)) levels.append(level);
            f.attachmentMedia = QJsonObject{{QStringLiteral("kind"), QStringLiteral("audio")},
                                            {QStringLiteral("waveform"), levels},
                                            {QStringLiteral("duration_ms"), request.durationMs}};
        }
        // Through the stored form once, so that everything derived from the fields is worked out.
        out.message = Message::fromStoredJson(Message(std::move(f)).toJsonObject(), request.conversationId);
        co_return out;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        // Text with the "Exception:" marker is shown to the user without it: "Exception: disk
        // full" becomes "disk full". Texts mentioning "missing" or "compress", and those without
        // the marker, give the general copy error.
        if (text.contains(QLatin1String("Exception:")) && !text.contains(QLatin1String("missing")) &&
            !text.contains(QLatin1String("compress"))) {
            QString shown = text;
            const qsizetype at = shown.indexOf(QLatin1String("Exception: "));
            // 11 is the length of "Exception: " with its space.
            if (at >= 0) shown.remove(at, 11);
            out.error = shown;
        } else {
            out.error = copyFailed;
        }
        co_return out;
    }
}

}  // namespace quilta
