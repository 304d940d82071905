#pragma once
// Records around message media: the processing state of an uploaded video or voice note, link
// previews with their playable media, and the sticker/GIF/emoji catalogue.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// The server's processed-media facts of an attachment (a message's "attachment_media" map).
struct QUILTA_APP_EXPORT AttachmentMedia {
    QString status;      // "queued"/"processing" while the server prepares it, "ready" when done
    QString posterUrl;
    QString playUrl;
    qint64 progress = 0;  // per cent
    qint64 durationMs = 0;
    qint64 width = 0;
    qint64 height = 0;
    QList<int> waveform;  // voice-note levels, each 0..100

    // None for an empty map.
    static std::optional<AttachmentMedia> fromJson(const QJsonObject& map);
    static std::optional<AttachmentMedia> fromJson(const QJsonValue& value);

    bool ready() const { return status == QLatin1String("ready"); }
    bool preparing() const { return status == QLatin1String("queued") || status == QLatin1String("processing"); }

    bool operator==(const AttachmentMedia&) const = default;
};

// The playable media of a link preview ("audio", "video", "youtube" …).
struct QUILTA_APP_EXPORT LinkMedia {
    QString kind;
    QString provider;
    QString playUrl;
    QString openUrl;
    QString thumbnailUrl;
    bool hls = false;
    bool isShort = false;
    qint64 durationMs = 0;

    // None when the value is not a map or its "kind" text is empty.
    static std::optional<LinkMedia> fromJson(const QJsonValue& value);

    bool operator==(const LinkMedia&) const = default;
};

// The preview of one web address.
struct QUILTA_APP_EXPORT LinkPreview {
    QString url;
    QString title;
    QString description;
    QString imageUrl;
    QString siteName;
    std::optional<LinkMedia> media;

    // Reads the "preview" object of a link-preview reply. The address is its "url", or the
    // requested address when absent; none when that address is empty.
    static std::optional<LinkPreview> fromJson(const QJsonValue& preview, const QString& requestedUrl);

    bool operator==(const LinkPreview&) const = default;
};

// One entry of the sticker/GIF/emoji catalogue.
struct QUILTA_APP_EXPORT MediaItem {
    QString id;    // trimmed
    QString kind;  // "emoji", "gif", "sticker"
    QString alt;
    QString value;  // the character of an emoji entry
    QString url;
    QString previewUrl;
    bool animated = false;
    bool favorite = false;

    // `pageKind` is the kind of the catalogue page being loaded, used when "kind" is absent.
    static MediaItem fromJson(const QJsonValue& value, const QString& pageKind);
    MediaItem withFavorite(bool favorite) const;

    bool operator==(const MediaItem&) const = default;
};

struct QUILTA_APP_EXPORT MediaCategory {
    QString id;
    QString icon;
    QString label;

    static MediaCategory fromJson(const QJsonValue& value);

    bool operator==(const MediaCategory&) const = default;
};

// Values a MediaCatalogState copy may replace; unset ones are kept.
struct MediaCatalogChanges {
    std::optional<QList<MediaItem>> items = std::nullopt;
    std::optional<bool> hasMore = std::nullopt;
    std::optional<bool> loading = std::nullopt;
    std::optional<bool> error = std::nullopt;
};

// The catalogue page a user browses.
struct QUILTA_APP_EXPORT MediaCatalogState {
    QString kind = QStringLiteral("emoji");
    QString query;
    QString category;
    QList<MediaItem> items;
    std::optional<qint64> cursor;  // next page; none before the first reply and after the last page
    bool hasMore = false;
    bool loading = false;
    bool error = false;

    // Keeps kind, query and category; always takes `cursor`; takes each given change.
    MediaCatalogState copyWith(std::optional<qint64> cursor, const MediaCatalogChanges& changes = {}) const;

    bool operator==(const MediaCatalogState&) const = default;
};

}  // namespace quilta
