/*
 * Works out lengths, sizes, addresses and card forms for video messages and link previews from
 * their records alone. The functions keep no state; videoCardHeight builds on videoAspectRatio,
 * and the others can be called in any order.
 */
#include "core/media/video_facts.h"

#include "core/models/message.h"
#include "core/net/app_config.h"

#include <algorithm>
#include <cmath>

namespace quilta {

QString formatMediaDuration(qint64 ms) {
    // Rounded to the nearest second, halves away from zero.
    const qint64 seconds = ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
    // Rounding comes before the split, so 59,500 ms becomes 60 seconds and shows as "1:00", not
    // "0:60". 499 ms rounds to 0 and gives the empty text, as do negative lengths.
    if (seconds < 1) return {};
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0) return QString::number(minutes) + QLatin1Char(':') + rest;
    return QString::number(hours) + QLatin1Char(':') + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0'))
           + QLatin1Char(':') + rest;
}

// The result is always above zero, whatever the record holds, so videoCardHeight can divide by it.
double videoAspectRatio(const std::optional<AttachmentMedia>& media, std::optional<double> playerRatio) {
    if (playerRatio && std::isfinite(*playerRatio) && *playerRatio > 0) return *playerRatio;
    const double w = media && media->width >= 1 ? double(media->width) : VideoCardSize::kDefaultWidth;
    const double h = media && media->height >= 1 ? double(media->height) : VideoCardSize::kDefaultHeight;
    return w / h;
}

double videoCardHeight(const std::optional<AttachmentMedia>& media, double width, bool uploading, double textScale,
                       std::optional<double> playerRatio) {
    const double ratio = videoAspectRatio(media, playerRatio);
    double height = std::clamp(width / ratio, VideoCardSize::kMinHeight, VideoCardSize::kMaxHeight);
    // Applied after the clamp, so it can exceed the normal maximum. A width of 260 at 16:9 gives
    // 146.25, raised to 160 while uploading at text scale 1; above a scale of 2.375 the minimum
    // passes 380.
    if (uploading) height = std::max(height, VideoCardSize::kUploadingMinHeight * textScale);
    return height;
}

QString videoSourceOf(const Message& message) {
    const std::optional<AttachmentMedia>& media = message.attachmentMediaInfo();
    // Being ready is not enough: without a play address the uploaded file is used.
    if (media && media->ready() && !media->playUrl.isEmpty()) return AppConfig::absChat(media->playUrl);
    if (!message.attachmentUrl().isEmpty()) return AppConfig::absChat(message.attachmentUrl());
    return message.localPath();
}

QString videoPosterOf(const Message& message) {
    const std::optional<AttachmentMedia>& media = message.attachmentMediaInfo();
    return media ? AppConfig::absChat(media->posterUrl) : QString();
}

bool videoUploading(const Message& message) {
    return message.sendState() == QLatin1String("pending") && message.id() <= 0;
}

bool videoProcessing(const std::optional<AttachmentMedia>& media) { return media && media->preparing(); }

// An audio or video record without a play address has nothing to play here and becomes an external
// card, as does any other kind.
LinkMediaForm linkMediaFormOf(const LinkMedia& media) {
    if (media.kind == QLatin1String("audio") && !media.playUrl.isEmpty()) return LinkMediaForm::Audio;
    if (media.kind == QLatin1String("video") && !media.playUrl.isEmpty()) return LinkMediaForm::Video;
    return LinkMediaForm::External;
}

double linkExternalWidth(const LinkMedia& media) {
    return media.isShort ? LinkMediaSize::kShortWidth : LinkMediaSize::kExternalWidth;
}

// Must branch on the same flag as linkExternalWidth, since the two together fix the picture's
// height: 260 wide at 16:9 is 146.25 high, 190 wide at 9:16 about 338.
double linkExternalRatio(const LinkMedia& media) {
    return media.isShort ? LinkMediaSize::kShortRatio : LinkMediaSize::kWideRatio;
}

QString linkOpenAddress(const LinkPreview& preview) {
    if (preview.media && !preview.media->openUrl.isEmpty()) return preview.media->openUrl;
    return preview.url;
}

QString linkProviderLine(const LinkPreview& preview) {
    const QString provider = preview.media ? preview.media->provider : QString();
    return (provider.isEmpty() ? preview.siteName : provider).toUpper();
}

quint32 linkTileColor(const LinkMedia& media) {
    return media.kind == QLatin1String("youtube") ? 0xFFFF0033u : 0xFF1AB7EAu;
}

}  // namespace quilta
