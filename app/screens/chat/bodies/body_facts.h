#pragma once
// The decisions behind the bodies of media and file messages: the addresses a picture is loaded
// from (preview, display, with the notification photo's own address), the card sizes, the name a
// picture opens under, the play address of a voice note and the text of the grey stand-in.
// Plain functions over a message, testable without pixels.
#include "app_export.h"
#include "core/media/notification_photo.h"
#include "core/models/message.h"

#include <QtCore/QSize>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT BodyValues {
    bool own = false;
    QString absoluteUrl;   // the attachment address made absolute ("" stays "")
    QString localPath;     // the file of an own message still being sent
    std::optional<NotificationPhotoAccess> photoAccess;  // pictures from a notification source only
    QString displayUrl;    // the photo access's address, else the absolute URL, else the local path
    QString previewUrl;    // the server's preview, absolute
    QString firstUrl;      // the preview when there is no photo access and it exists, else the display URL
};
// `userId`: the signed-in user (0 when none).
QUILTA_APP_EXPORT BodyValues bodyValues(const Message& message, qint64 userId);

// The border of a card or text bubble: amber for the current search match (wins), red for a
// failed own message, none otherwise.
enum class BodyBorder { None, Failed, SearchHit };
QUILTA_APP_EXPORT BodyBorder bodyBorder(const Message& message, bool isSearchHit);

// Card geometry.
inline constexpr double kPictureCardWidth = 220;
inline constexpr double kPictureMinHeight = 80;
inline constexpr double kPictureMaxHeight = 260;
inline constexpr double kStickerWidth = 176;
inline constexpr double kGatePictureHeight = 200;
// The picture's media area height: the processed record's aspect at 220 px wide, else the aspect
// of the picture as decoded (`decoded`, for pictures the server has not measured, such as one just
// sent), kept within 80 … 260; 180 while neither is known.
QUILTA_APP_EXPORT double pictureMediaHeight(const Message& message, std::optional<QSize> decoded = std::nullopt);
// Whether the processed record gives the picture's width and height.
QUILTA_APP_EXPORT bool pictureSizeRecorded(const Message& message);
// A video counts as portrait when the processed record's width is at least 1 and below its height.
QUILTA_APP_EXPORT bool videoIsPortrait(const Message& message);
// 190 for portrait videos, 250 otherwise.
QUILTA_APP_EXPORT double videoCardWidth(const Message& message);
// The blurred stand-in's height: 300 for portrait videos, 160 otherwise.
QUILTA_APP_EXPORT double videoGateHeight(const Message& message);

// The download button is offered: an attachment address, not deleted, not a GIF or sticker.
QUILTA_APP_EXPORT bool bodyCanDownload(const Message& message);

// The name a picture opens under: "attachment_name", else "media_alt", else "imagem".
QUILTA_APP_EXPORT QString pictureOpenName(const Message& message);

// What the attachment viewer is asked to open.
struct QUILTA_APP_EXPORT OpenTarget {
    QString url;
    QString name;
    bool operator==(const OpenTarget&) const = default;
};
// With a photo access: its address, and "notification-image.jpg" when the name has no picture
// extension. Without one: the given address and name.
QUILTA_APP_EXPORT OpenTarget notificationPhotoTarget(const std::optional<NotificationPhotoAccess>& access,
                                                     const QString& url, const QString& name);

// The grey stand-in's text: "media_alt", else "attachment_name", else "Media unavailable".
QUILTA_APP_EXPORT QString mediaFallbackText(const Message& message);

// A voice note's play address: the processed record's "play_url" when the record is ready, else
// the absolute attachment address, else the local path.
QUILTA_APP_EXPORT QString audioPlayAddress(const Message& message);
// The upload key of a voice note: "client_msg_id" while pending without a server id, else "".
QUILTA_APP_EXPORT QString audioUploadKey(const Message& message);

}  // namespace quilta
