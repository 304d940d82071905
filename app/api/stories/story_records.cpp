/*
 * Wraps the server's JSON for stories and their authors and reads the fields on demand, so a
 * replaced record shows at the next getter call. The creation time and the decoded thumbnail are
 * cached, and setRecord drops both. Local state such as seen and localPath sits beside the record
 * and survives its replacement; sending() and ready() combine the two.
 */
#include "api/stories/story_records.h"

#include "core/base/json.h"

namespace quilta {

namespace {

QString storyKey(const char* key) { return QString::fromLatin1(key); }

}  // namespace

qint64 storyIdOf(const QJsonValue& value) { return asInt(value); }

QString normalAudience(const QString& mode) {
    if (mode == QLatin1String("except") || mode == QLatin1String("only")) return mode;
    return QStringLiteral("all");
}

StoryItem::StoryItem(QJsonObject record) : record_(std::move(record)) {}

void StoryItem::setRecord(QJsonObject record) {
    record_ = std::move(record);
    thumbCache_.reset();
    // Has to be cleared with the cache: left true, thumbBytes() would return the emptied cache and
    // not decode the new thumbnail.
    thumbTried_ = false;
    createdCache_.reset();
}

qint64 StoryItem::id() const { return asInt(record_.value(storyKey("id"))); }
qint64 StoryItem::userId() const { return asInt(record_.value(storyKey("user_id"))); }
QString StoryItem::kind() const { return asStr(record_.value(storyKey("kind"))); }
QString StoryItem::status() const { return asStr(record_.value(storyKey("status"))); }
QString StoryItem::text() const { return asStr(record_.value(storyKey("text"))); }
QString StoryItem::bg() const { return asStr(record_.value(storyKey("bg"))); }
QString StoryItem::font() const { return asStr(record_.value(storyKey("font"))); }
QString StoryItem::thumb() const { return asStr(record_.value(storyKey("thumb"))); }
QString StoryItem::mediaUrl() const { return asStr(record_.value(storyKey("media_url"))); }
QString StoryItem::posterUrl() const { return asStr(record_.value(storyKey("poster_url"))); }
qint64 StoryItem::durationMs() const { return asInt(record_.value(storyKey("duration_ms"))); }
qint64 StoryItem::views() const { return asInt(record_.value(storyKey("views"))); }
qint64 StoryItem::audienceCount() const { return asInt(record_.value(storyKey("audience_count"))); }
bool StoryItem::mine() const { return asBool(record_.value(storyKey("mine"))); }

QString StoryItem::audience() const {
    const QString a = asStr(record_.value(storyKey("audience")));
    // Only an empty value becomes "all"; unlike in normalAudience, an unknown mode comes through
    // unchanged.
    return a.isEmpty() ? QStringLiteral("all") : a;
}

std::optional<QDateTime> StoryItem::createdAt() const {
    // The outer optional tells whether parsing was tried and the inner one holds its result, so a
    // bad date is not parsed again.
    if (!createdCache_) createdCache_ = parseTs(record_.value(storyKey("created_at")));
    return *createdCache_;
}
std::optional<QDateTime> StoryItem::expiresAt() const { return parseTs(record_.value(storyKey("expires_at"))); }

bool StoryItem::processing() const { return status() == QLatin1String("processing"); }

bool StoryItem::sending() const { return !localKey.isEmpty() && id() < 1 && !failed; }

bool StoryItem::ready() const {
    const QString s = status();
    if (s == QLatin1String("ready")) return true;
    // A local file can stand in for the server's copy. Without one, an image with status "sending"
    // is not ready, while a text story with that status is.
    if (hasLocal() && (s == QLatin1String("processing") || s == QLatin1String("sending"))) return true;
    return kind() == QLatin1String("text") && s == QLatin1String("sending");
}

const std::optional<QByteArray>& StoryItem::thumbBytes() const {
    if (thumbTried_) return thumbCache_;
    thumbTried_ = true;
    const QString t = thumb();
    const qsizetype at = t.indexOf(QLatin1String("base64,"));
    // In "data:image/png;base64,AAAA" the marker is at 15 and the data starts at 22; a marker at
    // 0, with nothing before it, is refused.
    if (at > 0) {
        const auto decoded = QByteArray::fromBase64Encoding(t.mid(at + 7).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded) thumbCache_ = *decoded;
    }
    return thumbCache_;
}

std::shared_ptr<StoryAuthor> StoryAuthor::fromJson(const QJsonObject& json) {
    auto a = std::make_shared<StoryAuthor>();
    a->userId = asInt(json.value(storyKey("user_id")));
    a->name = asStr(json.value(storyKey("name")));
    a->avatarUrl = asStr(json.value(storyKey("avatar_url")));
    a->mine = asBool(json.value(storyKey("mine")));
    for (const QJsonValue& v : asList(json.value(storyKey("stories")))) {
        if (!v.isObject()) continue;
        auto item = std::make_shared<StoryItem>(v.toObject());
        item->seen = asBool(v.toObject().value(storyKey("seen")));
        // The order is kept as received, since latest() takes the last story.
        a->stories.append(item);
    }
    return a;
}

std::optional<QDateTime> StoryAuthor::latestAt() const {
    const StoryItemPtr l = latest();
    return l ? l->createdAt() : std::nullopt;
}

// Counted afresh on each call, because the shared stories can be marked seen elsewhere. An author
// without stories gives 0, so allSeen() is then true.
int StoryAuthor::unseen() const {
    int n = 0;
    for (const StoryItemPtr& s : stories)
        if (!s->seen) ++n;
    return n;
}

}  // namespace quilta
