/*
 * Turns JSON maps into plain value records for message media, link previews and the media
 * catalogue, and makes changed copies of them. The readers look up fixed keys and convert each
 * value with the helpers of json.h. Those returning an optional give none when the part the record
 * can't do without is missing. The preview reader calls the link media reader, so a preview can
 * exist without playable media. No state is shared, and the copying methods leave their source as
 * it was.
 */
#include "media_records.h"

#include "core/base/json.h"

#include <algorithm>

namespace quilta {

std::optional<AttachmentMedia> AttachmentMedia::fromJson(const QJsonObject& map) {
    if (map.isEmpty()) return std::nullopt;
    AttachmentMedia m;
    m.status = asStr(map.value(QLatin1String("status")));
    m.posterUrl = asStr(map.value(QLatin1String("poster_url")));
    m.playUrl = asStr(map.value(QLatin1String("play_url")));
    m.progress = asInt(map.value(QLatin1String("progress")));
    m.durationMs = asInt(map.value(QLatin1String("duration_ms")));
    m.width = asInt(map.value(QLatin1String("width")));
    m.height = asInt(map.value(QLatin1String("height")));
    const QJsonValue wave = map.value(QLatin1String("waveform"));
    if (wave.isArray()) {
        const QJsonArray levels = wave.toArray();
        // The clamp works on the 64-bit value before the cast to int, so a huge level ends as 100
        // and can't wrap around. [12.9, 140, -3] becomes 12, 100, 0.
        m.waveform.reserve(levels.size());
        // Reals truncate, texts read as integer literals, anything else is 0; then 0..100.
        for (const QJsonValue& level : levels) m.waveform.append(int(std::clamp<qint64>(asInt(level, 0), 0, 100)));
    }
    return m;
}

std::optional<AttachmentMedia> AttachmentMedia::fromJson(const QJsonValue& value) { return fromJson(asMap(value)); }

std::optional<LinkMedia> LinkMedia::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    LinkMedia m;
    m.kind = asStr(map.value(QLatin1String("kind")));
    // Without a kind the other keys are not read at all.
    if (m.kind.isEmpty()) return std::nullopt;
    m.provider = asStr(map.value(QLatin1String("provider")));
    m.playUrl = asStr(map.value(QLatin1String("play_url")));
    m.openUrl = asStr(map.value(QLatin1String("open_url")));
    m.thumbnailUrl = asStr(map.value(QLatin1String("thumbnail_url")));
    m.hls = asBool(map.value(QLatin1String("hls")));
    m.isShort = asBool(map.value(QLatin1String("is_short")));
    m.durationMs = asInt(map.value(QLatin1String("duration_ms")));
    return m;
}

std::optional<LinkPreview> LinkPreview::fromJson(const QJsonValue& preview, const QString& requestedUrl) {
    const QJsonObject map = asMap(preview);
    LinkPreview p;
    p.url = asStr(map.value(QLatin1String("url")), requestedUrl);
    if (p.url.isEmpty()) return std::nullopt;
    p.title = asStr(map.value(QLatin1String("title")));
    p.description = asStr(map.value(QLatin1String("description")));
    p.imageUrl = asStr(map.value(QLatin1String("image_url")));
    p.siteName = asStr(map.value(QLatin1String("site_name")));
    // A missing or kindless media entry only leaves this field none; the preview itself is still
    // returned.
    p.media = LinkMedia::fromJson(map.value(QLatin1String("media")));
    return p;
}

MediaItem MediaItem::fromJson(const QJsonValue& value, const QString& pageKind) {
    const QJsonObject map = asMap(value);
    MediaItem m;
    m.id = asStr(map.value(QLatin1String("id"))).trimmed();
    m.kind = asStr(map.value(QLatin1String("kind")), pageKind);
    m.alt = asStr(map.value(QLatin1String("alt")));
    m.value = asStr(map.value(QLatin1String("value")));
    m.url = asStr(map.value(QLatin1String("url")));
    m.previewUrl = asStr(map.value(QLatin1String("preview_url")));
    m.animated = asBool(map.value(QLatin1String("animated")));
    m.favorite = asBool(map.value(QLatin1String("favorite")));
    return m;
}

MediaItem MediaItem::withFavorite(bool f) const {
    MediaItem copy = *this;
    copy.favorite = f;
    return copy;
}

MediaCategory MediaCategory::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    // The values are matched to the fields by position. All three are texts, so a swapped order
    // would compile and mix them up.
    return {asStr(map.value(QLatin1String("id"))), asStr(map.value(QLatin1String("icon"))),
            asStr(map.value(QLatin1String("label")))};
}

// The cursor is a parameter of its own because none is a real value for it. A caller that only
// switches loading must pass the current cursor again, or the copy loses its place.
MediaCatalogState MediaCatalogState::copyWith(std::optional<qint64> nextCursor, const MediaCatalogChanges& changes) const {
    MediaCatalogState copy = *this;
    copy.cursor = nextCursor;
    // Each change is tested for being given, not for its value, so an empty list or a false does
    // replace the old one.
    if (changes.items) copy.items = *changes.items;
    if (changes.hasMore) copy.hasMore = *changes.hasMore;
    if (changes.loading) copy.loading = *changes.loading;
    if (changes.error) copy.error = *changes.error;
    return copy;
}

}  // namespace quilta
