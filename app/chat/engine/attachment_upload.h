#pragma once
// Files the user sends: the checks and the outbox copy made when a file is queued, and its upload
// when the flusher reaches it, in one multipart request up to 8 MiB and in resumable chunks above.
//
// The chunked protocol: "upload_begin" tells where the server stands (a restarted upload resumes
// there), each "upload_chunk" carries one slice read by random access (the file is never read
// whole), a 409 moves the offset to the server's count, "upload_finish" yields the message.
// Server values are never trusted blindly: the chunk size is kept within sane bounds, offsets
// within the file, and a server that stops letting the upload advance ends the attempt as a
// transient failure instead of being asked forever.
#include "app_export.h"
#include "chat/engine/outbox.h"
#include "core/models/message.h"
#include "core/net/api_cancel.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

// Sizes above this go in chunks.
inline constexpr qint64 kSingleUploadMaxBytes = 8388608;
// Chunk size when the server names none (or a value of 0 or below).
inline constexpr qint64 kDefaultChunkBytes = 8388608;
// Bounds for a server's chunk size.
inline constexpr qint64 kMinChunkBytes = 65536;
inline constexpr qint64 kMaxChunkBytes = 33554432;
// Chunk answers in a row that leave the offset where it was before the attempt gives up.
inline constexpr int kMaxStalledChunks = 3;
// Time-out of "upload_finish".
inline constexpr int kUploadFinishTimeoutMs = 120000;

inline constexpr qint64 kDefaultVideoLimitBytes = 524288000;
inline constexpr qint64 kAudioLimitBytes = 52428800;
inline constexpr qint64 kApkLimitBytes = 62914560;
inline constexpr qint64 kFileLimitBytes = 10485760;

// "video", "audio", "apk", "image" or "file", from the file name's extension and the MIME type.
QUILTA_APP_EXPORT QString attachmentClassOf(const QString& fileName, const QString& mime);
// The largest size a file of this class may have.
QUILTA_APP_EXPORT qint64 attachmentLimitBytes(const QString& attachmentClass, qint64 videoLimitBytes);
// The message shown when a file of this class is above `limitBytes`, in the UI language.
QUILTA_APP_EXPORT QString attachmentTooLargeText(const QString& attachmentClass, qint64 limitBytes);
// A video or audio file whose MIME type does not say so gets one that does.
QUILTA_APP_EXPORT QString fixedAttachmentMime(const QString& attachmentClass, const QString& fileName,
                                              const QString& mime);
// "image", "audio", "video" or "file" by the MIME type.
QUILTA_APP_EXPORT QString attachmentKindOf(const QString& mime);
// The MIME type for a file name (by extension), else for the path, else "application/octet-stream".
QUILTA_APP_EXPORT QString attachmentMimeFor(const QString& fileName, const QString& path);

// The next upload progress map: none removes the entry; a change below 0.01 (not reaching 1) is
// dropped; values are clamped to 0..1. Returns whether the map changed.
QUILTA_APP_EXPORT bool applyUploadProgress(QMap<QString, double>& progress, const QString& clientId,
                                           std::optional<double> fraction);

// An integer from a server value: an integer as is, another number truncated, a text parsed;
// none when the value is absent or does not read as an integer.
QUILTA_APP_EXPORT std::optional<qint64> serverCount(const QJsonValue& value);

// How one upload reports back: cancellation of its requests, whether it was discarded, progress.
struct UploadHooks {
    ApiCancel cancel;
    std::function<bool()> discarded;
    std::function<void(double)> progress;
};

// Uploads the outbox copy at `path` (size `size`) of entry `message` with the common send fields;
// the reply map of "send_attachment" or of the chunked upload. Throws ApiException (a discarded
// upload with the code "cancelled").
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> uploadAttachment(Message message, QString path, qint64 size,
                                                            ApiParams common, UploadHooks hooks);
// The chunked upload alone.
QUILTA_APP_EXPORT QCoro::Task<QJsonObject> uploadInParts(Message message, QString path, qint64 size,
                                                         UploadHooks hooks);

// Photo re-encoding before upload: (source file, target path, source MIME type) -> the path of a
// re-encoded JPEG written at the target, or none to send the source unchanged.
using PreparePhotoUpload = std::function<QCoro::Task<std::optional<QString>>(QString, QString, QString)>;

// One file the user wants to send.
struct AttachmentRequest {
    qint64 conversationId = 0;
    QString path;
    QString fileName;
    QString caption;
    qint64 durationMs = 0;
    QList<int> waveform;
    PendingSender sender;
    std::optional<Message> reply = std::nullopt;
    QString stamp;
    qint64 videoLimitBytes = kDefaultVideoLimitBytes;
    PreparePhotoUpload preparePhoto = {};  // unset: files go as they are
};

// The outcome: the pending message to queue, or the text to show; and the video limit in force
// (refreshed from the server for videos).
struct PreparedAttachment {
    std::optional<Message> message;
    QString error;
    qint64 videoLimitBytes = kDefaultVideoLimitBytes;
};

// Checks the file, copies it into the outbox folder (or has the photo re-encoded there) and
// builds its pending message. Never throws.
QUILTA_APP_EXPORT QCoro::Task<PreparedAttachment> prepareAttachment(AttachmentRequest request);

}  // namespace quilta
