/*
 * Derives from a message the plain values its body is drawn with: addresses, border, sizes, names
 * and fallback texts. The functions keep no state of their own, and most are a chain of choices
 * where the first usable value wins.
 */
#include "screens/chat/bodies/body_facts.h"

#include "core/net/app_config.h"
#include "core/text/i18n.h"
#include "screens/chat/message_bubble.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quilta {

// displayUrl takes the access thumbnail, then the attachment's address, then the local file.
// firstUrl prefers the preview, except when photoAccess is set: then the preview is passed over
// and displayUrl is used.
BodyValues bodyValues(const Message& m, qint64 userId) {
    BodyValues v;
    v.own = m.isMine();
    v.absoluteUrl = m.attachmentUrl().isEmpty() ? QString() : AppConfig::absChat(m.attachmentUrl());
    v.localPath = m.localPath();
    if (m.isImage()) v.photoAccess = notificationPhotoAccess(m, userId);
    if (v.photoAccess && !v.photoAccess->thumbnailUrl().isEmpty()) v.displayUrl = v.photoAccess->thumbnailUrl();
    else if (!v.absoluteUrl.isEmpty()) v.displayUrl = v.absoluteUrl;
    else v.displayUrl = v.localPath;
    v.previewUrl = m.attachmentPreviewUrl().isEmpty() ? QString() : AppConfig::absChat(m.attachmentPreviewUrl());
    v.firstUrl = !v.photoAccess && !v.previewUrl.isEmpty() ? v.previewUrl : v.displayUrl;
    return v;
}

// A search hit hides the failed border when both apply.
BodyBorder bodyBorder(const Message& m, bool isSearchHit) {
    if (isSearchHit) return BodyBorder::SearchHit;
    if (deliveryState(m) == DeliveryState::Failed) return BodyBorder::Failed;
    return BodyBorder::None;
}

bool pictureSizeRecorded(const Message& m) {
    const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
    return am && am->width >= 1 && am->height >= 1;
}

// The recorded size goes before the decoded one, so the height is known before the picture loads.
// A 4000 by 3000 picture gets three quarters of the card width, then is clamped to the limits.
// Both sizes need sides of at least 1, which rules out a division by zero; without either the
// height is 180.
double pictureMediaHeight(const Message& m, std::optional<QSize> decoded) {
    QSize size;
    if (pictureSizeRecorded(m)) size = QSize(m.attachmentMediaInfo()->width, m.attachmentMediaInfo()->height);
    else if (decoded && decoded->width() >= 1 && decoded->height() >= 1) size = *decoded;
    else return 180;
    return std::clamp(kPictureCardWidth * double(size.height()) / double(size.width()), kPictureMinHeight, kPictureMaxHeight);
}

// Square videos and those without a recorded size count as landscape, and so get the 250 by 160
// card.
bool videoIsPortrait(const Message& m) {
    const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
    return am && am->width >= 1 && am->width < am->height;
}

double videoCardWidth(const Message& m) { return videoIsPortrait(m) ? 190 : 250; }
double videoGateHeight(const Message& m) { return videoIsPortrait(m) ? 300 : 160; }

bool bodyCanDownload(const Message& m) {
    return !m.attachmentUrl().isEmpty() && !m.isDeleted() && m.mediaType() != QLatin1String("gif") &&
           m.mediaType() != QLatin1String("sticker");
}

QString pictureOpenName(const Message& m) {
    if (!m.attachmentName().isEmpty()) return m.attachmentName();
    if (!m.mediaAlt().isEmpty()) return m.mediaAlt();
    return QStringLiteral("imagem");
}

// Without access the address and name pass through unchanged. With it the thumbnail replaces the
// address, and the name is kept only if it ends in a picture extension: "a.PNG" stays, "a.pdf"
// becomes "notification-image.jpg".
OpenTarget notificationPhotoTarget(const std::optional<NotificationPhotoAccess>& access, const QString& url,
                                   const QString& name) {
    if (!access) return {url, name};
    static const QRegularExpression pictureExt(QStringLiteral("\\.(?:jpe?g|png|webp|gif|bmp)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return {access->thumbnailUrl(), pictureExt.match(name).hasMatch() ? name : QStringLiteral("notification-image.jpg")};
}

// The description goes before the file name here, the reverse of pictureOpenName().
QString mediaFallbackText(const Message& m) {
    if (!m.mediaAlt().isEmpty()) return m.mediaAlt();
    if (!m.attachmentName().isEmpty()) return m.attachmentName();
    return tr("Mídia indisponível", "メディアを表示できません", "Media unavailable");
}

// The processed version is used only when it is ready and has an address; otherwise the original
// attachment, and for a message with no attachment address the local file.
QString audioPlayAddress(const Message& m) {
    const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
    if (am && am->ready()) {
        const QString play = am->playUrl.isEmpty() ? QString() : AppConfig::absChat(am->playUrl);
        if (!play.isEmpty()) return play;
    }
    if (!m.attachmentUrl().isEmpty()) return AppConfig::absChat(m.attachmentUrl());
    return m.localPath();
}

// Empty as soon as the message has a server id or is no longer pending, and an empty key makes
// AudioBubble::timeText() go back from the percentage to the time.
QString audioUploadKey(const Message& m) {
    return m.sendState() == QLatin1String("pending") && m.id() < 1 ? m.clientMsgId() : QString();
}

}  // namespace quilta
