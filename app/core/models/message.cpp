#include "message.h"

#include "core/json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <cstring>
#include <initializer_list>
#include <limits>

namespace quilta {
namespace {

using Data = detail::MessageData;

inline bool present(const QJsonValue& v) { return !v.isNull() && !v.isUndefined(); }

inline QJsonValue get(const QJsonObject& map, const char* key) { return map.value(QLatin1String(key)); }

// One place a field may come from: a key of the message map or of one of its nested maps.
struct Src {
    const QJsonObject& map;
    const char* key;
};

// The first source whose value is not none (JSON null counts as absent).
QJsonValue firstPresent(std::initializer_list<Src> sources) {
    for (const Src& s : sources) {
        QJsonValue v = get(s.map, s.key);
        if (present(v)) return v;
    }
    return {};
}

// The first source whose text is non-empty.
QString firstNonEmpty(std::initializer_list<Src> sources) {
    for (const Src& s : sources) {
        QString text = asStr(get(s.map, s.key));
        if (!text.isEmpty()) return text;
    }
    return {};
}

qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

QList<ReadReceipt> readReceipts(const QJsonValue& value) {
    QList<ReadReceipt> out;
    if (!value.isArray()) return out;
    const QJsonArray list = value.toArray();
    for (const QJsonValue& element : list)
        if (element.isObject()) out.append(ReadReceipt::fromJson(element));
    return out;
}

// Reads every field. `stored` says whether the map is one of our own cache/outbox rows; only
// then are the device-local underscore keys read.
MessageFields readFields(const QJsonObject& o, qint64 fallbackConversationId, bool stored) {
    const QJsonObject att = asMap(get(o, "attachment"));
    const QJsonObject media = asMap(get(o, "media"));
    const QJsonObject sender = asMap(get(o, "sender"));

    MessageFields f;
    if (stored) {
        const QJsonValue localId = get(o, "_local_id");
        if (present(localId)) f.localId = asInt(localId);
    }
    f.id = asInt(firstPresent({{o, "id"}, {o, "message_id"}}));
    f.conversationId = asInt(firstPresent({{o, "conversation_id"}, {o, "chat_id"}}), fallbackConversationId);
    f.senderId = asInt(firstPresent({{o, "sender_id"}, {o, "sender_user_id"}, {o, "user_id"}}));
    f.senderName = asStr(firstPresent({{o, "sender_name"}, {sender, "name"}}));
    f.senderAvatarUrl = asStr(firstPresent({{o, "sender_avatar_url"}, {sender, "avatar_url"}}));
    f.body = asStr(firstPresent({{o, "body"}, {o, "content"}, {o, "message"}}));
    f.source = asStr(get(o, "source"));
    f.createdAt = asStr(firstPresent({{o, "created_at"}, {o, "timestamp"}, {o, "sent_at"}}));
    f.isMine = asBool(firstPresent({{o, "is_mine"}, {o, "mine"}}));

    f.attachmentUrl = asStr(get(o, "attachment_url"));
    if (f.attachmentUrl.isEmpty()) f.attachmentUrl = asStr(firstPresent({{att, "url"}, {media, "url"}}));
    f.attachmentThumbnailUrl = asStr(firstPresent({{o, "attachment_thumbnail_url"}, {att, "thumbnail_url"}}));
    f.attachmentPath = firstNonEmpty({{o, "attachment_path"}, {att, "path"}, {media, "path"}});
    f.attachmentName = firstNonEmpty({{o, "attachment_name"}, {att, "name"}});
    f.attachmentKind = firstNonEmpty({{o, "attachment_kind"}, {att, "kind"}});
    f.attachmentMime = asStr(firstPresent({{o, "attachment_mime"}, {att, "mime"}}));
    f.attachmentSizeBytes = asInt(firstPresent({{o, "attachment_size_bytes"}, {att, "size_bytes"}}));
    f.attachmentMedia = asMap(get(o, "attachment_media"));
    f.attachmentScan = asMap(get(att, "scan"));
    f.mediaType = firstNonEmpty({{o, "media_type"}, {media, "type"}});
    f.mediaId = firstNonEmpty({{o, "media_id"}, {media, "id"}});
    f.mediaAlt = firstNonEmpty({{o, "media_alt"}, {media, "alt"}});
    f.location = asMap(get(o, "location"));

    f.replyToMessageId = asInt(firstPresent({{o, "reply_to_message_id"}, {o, "reply_to_id"}}));
    f.replyTo = asMap(get(o, "reply_to"));
    if (f.replyTo.isEmpty()) {
        const QString replyText = asStr(get(o, "reply_to_text"));
        if (!replyText.isEmpty())
            f.replyTo = QJsonObject{{QStringLiteral("id"), asInt(get(o, "reply_to_id"))}, {QStringLiteral("body"), replyText}};
    }
    const QJsonValue mentions = get(o, "mentions");
    if (mentions.isArray()) f.mentions = mentions.toArray();

    f.reads = readReceipts(get(o, "reads"));
    f.readCount = asInt(get(o, "read_count"), f.reads.size());
    f.reactions = Reaction::listFromJson(get(o, "reactions"));
    f.notification = asMap(get(o, "notification"));
    const QJsonValue toolActivity = get(o, "tool_activity");
    if (present(toolActivity)) f.toolActivityRaw = toolActivity;
    f.aiRuntime = asMap(get(o, "ai_runtime"));

    // The server's pinned flag is "is_pinned"; "_pinned" is how our cache keeps it.
    f.isPinned = asBool(stored ? firstPresent({{o, "is_pinned"}, {o, "_pinned"}}) : get(o, "is_pinned"));
    f.displayKind = asStr(get(o, "display_kind"));
    f.displayLabels = asMap(get(o, "display_labels"));
    f.externalSender = asMap(get(o, "external_sender"));
    f.clientMsgId = asStr(get(o, "client_msg_id"));
    if (stored) {
        f.sendState = asStr(get(o, "_send_state"), QStringLiteral("sent"));
        f.localPath = asStr(get(o, "_local_path"));
        f.sendAttempts = asInt(get(o, "_attempts"));
        f.lastSendError = asStr(get(o, "_error"));
    }
    f.isDeleted = asBool(firstPresent({{o, "deleted"}, {o, "deleted_for_everyone"}}));
    f.deletedText = asStr(get(o, "deleted_text"));
    f.deleteAllUntil = asInt(get(o, "delete_all_until"));
    f.pretranslation = asMap(get(o, "pretranslation"));
    if (asStr(get(o, "attachment_status")) == QLatin1String("missing_legacy"))
        f.legacyAttachment = asMap(get(o, "legacy_attachment"));
    return f;
}

// The cache and outbox form, written to any sink with insert(key, value).
template <class Sink>
void writeFields(const MessageFields& f, Sink& out) {
    auto put = [&out](const char* key, const QJsonValue& value) { out.insert(QLatin1String(key), value); };
    auto mapOrNull = [](const QJsonObject& map) { return map.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(map); };

    if (f.localId) put("_local_id", *f.localId);
    put("id", f.id);
    put("conversation_id", f.conversationId);
    put("sender_id", f.senderId);
    put("sender_name", f.senderName);
    put("sender_avatar_url", f.senderAvatarUrl);
    put("body", f.body);
    put("source", f.source);
    put("created_at", f.createdAt);
    put("is_mine", f.isMine);
    put("attachment_url", f.attachmentUrl);
    if (!f.attachmentThumbnailUrl.isEmpty()) put("attachment_thumbnail_url", f.attachmentThumbnailUrl);
    put("attachment_path", f.attachmentPath);
    put("attachment_name", f.attachmentName);
    put("attachment_kind", f.attachmentKind);
    put("attachment_mime", f.attachmentMime);
    put("attachment_size_bytes", f.attachmentSizeBytes);
    put("attachment_media", mapOrNull(f.attachmentMedia));
    if (!f.attachmentScan.isEmpty()) put("attachment", QJsonObject{{QStringLiteral("scan"), f.attachmentScan}});
    put("media_type", f.mediaType);
    put("media_id", f.mediaId);
    put("media_alt", f.mediaAlt);
    if (!f.location.isEmpty()) put("location", f.location);
    put("reply_to_message_id", f.replyToMessageId);
    put("reply_to", mapOrNull(f.replyTo));
    put("mentions", f.mentions);
    QJsonArray reads;
    for (const ReadReceipt& r : f.reads) reads.append(r.toJsonObject());
    put("reads", reads);
    put("read_count", f.readCount);
    QJsonArray reactions;
    for (const Reaction& r : f.reactions) reactions.append(r.toJsonObject());
    put("reactions", reactions);
    put("notification", mapOrNull(f.notification));
    put("tool_activity", f.toolActivityRaw ? *f.toolActivityRaw : QJsonValue(QJsonValue::Null));
    put("ai_runtime", mapOrNull(f.aiRuntime));
    put("_pinned", f.isPinned);
    if (!f.displayKind.isEmpty()) put("display_kind", f.displayKind);
    if (!f.displayLabels.isEmpty()) put("display_labels", f.displayLabels);
    if (!f.externalSender.isEmpty()) put("external_sender", f.externalSender);
    put("client_msg_id", f.clientMsgId);
    put("_send_state", f.sendState);
    put("_local_path", f.localPath);
    put("_attempts", f.sendAttempts);
    put("_error", f.lastSendError);
    if (f.isDeleted) put("deleted", true);
    if (!f.deletedText.isEmpty()) put("deleted_text", f.deletedText);
    if (f.deleteAllUntil > 0) put("delete_all_until", f.deleteAllUntil);
    if (!f.pretranslation.isEmpty()) put("pretranslation", f.pretranslation);
    if (!f.legacyAttachment.isEmpty()) {
        put("attachment_status", asStr(f.legacyAttachment.value(QLatin1String("status"))));
        put("legacy_attachment", f.legacyAttachment);
    }
}

// ----- derived values -----

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// `name` ends in "." + one of `extensions`, letters compared without case (ASCII only, as the
// extension patterns are plain ASCII).
bool endsWithExtension(const QString& name, std::initializer_list<const char*> extensions) {
    for (const char* ext : extensions) {
        const qsizetype n = qsizetype(std::strlen(ext));
        if (name.size() < n + 1) continue;
        const qsizetype start = name.size() - n;
        if (name.at(start - 1) != QLatin1Char('.')) continue;
        bool same = true;
        for (qsizetype i = 0; i < n && same; ++i) {
            const char16_t c = name.at(start + i).unicode();
            const char16_t e = char16_t(ext[i]);
            same = c == e || (isAsciiLetter(c) && (c | 0x20) == e);
        }
        if (same) return true;
    }
    return false;
}

bool nameIsImage(const QString& n) { return endsWithExtension(n, {"png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "avif", "heic"}); }
bool nameIsVideo(const QString& n) { return endsWithExtension(n, {"mp4", "webm", "mov", "m4v", "ogv", "3gp", "3g2", "mkv", "avi"}); }
bool nameIsAudio(const QString& n) {
    return endsWithExtension(n, {"mp3", "m4a", "aac", "wav", "ogg", "opus", "oga", "flac", "amr", "caf", "weba"});
}

bool isKind(const QString& kind, QLatin1String family) {
    return kind == family || (kind.startsWith(family) && kind.size() > family.size() && kind.at(family.size()) == QLatin1Char('/'));
}

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString runtimeDuration(const QJsonObject& ai) {
    const qint64 ms = asInt(ai.value(QLatin1String("duration_ms")));
    if (ms < 1) return {};
    if (ms < 10'000) {
        const qint64 tenths = (ms + 50) / 100;  // halves up
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QLatin1Char('s');
    }
    if (ms < 60'000) return QString::number((ms + 500) / 1000) + QLatin1Char('s');
    qint64 minutes = ms / 60'000;
    qint64 seconds = (ms % 60'000 + 500) / 1000;
    if (seconds == 60) {  // 1m59.6s reads as 2m00s
        ++minutes;
        seconds = 0;
    }
    return QString::number(minutes) + QLatin1Char('m') + twoDigits(seconds) + QLatin1Char('s');
}

QString modelLabel(const QString& model) {
    // White space as JavaScript's \s knows it, so "claude\u00a0opus" loses its prefix too.
    static const QRegularExpression claudePrefix(
        QStringLiteral("^claude[-_\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[-_]+"));
    static const QRegularExpression families(QStringLiteral("\\b(sonnet|opus|haiku|glm|gpt|oss|cortex)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString text = model;
    text.remove(claudePrefix);
    text.replace(separators, QStringLiteral(" "));
    QString out;
    qsizetype last = 0;
    for (auto it = families.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString word = m.captured(1);
        out += QStringView(text).mid(last, m.capturedStart(1) - last);
        out += word.left(1).toUpper() + word.mid(1).toLower();
        last = m.capturedEnd(1);
    }
    out += QStringView(text).mid(last);
    return out.trimmed();
}

QString runtimeLabel(const QJsonObject& ai) {
    if (ai.isEmpty()) return {};
    static const QRegularExpression localProvider(QStringLiteral("^(local|ovik)\\b"), QRegularExpression::CaseInsensitiveOption);
    const QString provider = asStr(ai.value(QLatin1String("provider"))).trimmed();
    QString providerLabel = provider;
    QString route;
    if (localProvider.match(provider).hasMatch()) providerLabel = QStringLiteral("OVIK");
    else route = asStr(ai.value(QLatin1String("route"))).trimmed();
    QString orchestrator;
    if (route.isEmpty() && providerLabel.isEmpty()) orchestrator = asStr(ai.value(QLatin1String("orchestrator"))).trimmed();

    QStringList parts;
    for (const QString& part : {route, providerLabel, orchestrator, modelLabel(asStr(ai.value(QLatin1String("model"))))}) {
        if (part.isEmpty()) continue;
        bool seen = false;
        for (const QString& earlier : parts) seen = seen || earlier.compare(part, Qt::CaseInsensitive) == 0;
        if (!seen) parts << part;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::shared_ptr<const Data> derive(MessageFields fields) {
    auto d = std::make_shared<Data>();
    d->f = std::move(fields);
    const MessageFields& f = d->f;

    if (!f.clientMsgId.isEmpty() && f.id < 1) d->key = QStringLiteral("c:") + f.clientMsgId;
    else d->key = QStringLiteral("m:") + QString::number(f.id);

    quint32 flags = 0;
    auto set = [&flags](Data::Flag flag, bool on) {
        if (on) flags |= flag;
    };
    const bool has = !f.attachmentUrl.isEmpty() || !f.attachmentName.isEmpty() || !f.localPath.isEmpty();
    const QString kind = f.attachmentKind.toLower();
    const QString& mime = f.attachmentMime;
    const QString& name = f.attachmentName;
    const bool image = has && (isKind(kind, QLatin1String("image")) || mime.startsWith(QLatin1String("image/")) || nameIsImage(name));
    const bool audioKind = isKind(kind, QLatin1String("audio"));
    const bool audioName = nameIsAudio(name);
    const bool video = has && !image && !audioKind && !audioName &&
                       (isKind(kind, QLatin1String("video")) || mime.startsWith(QLatin1String("video/")) || nameIsVideo(name));
    const bool audio = has && !image && !video && (audioKind || mime.startsWith(QLatin1String("audio/")) || audioName);
    const bool packMedia = isPackMediaRef(f.mediaType, f.attachmentUrl);
    set(Data::HasAttachment, has);
    set(Data::Image, image);
    set(Data::Video, video);
    set(Data::Audio, audio);
    set(Data::Gif, f.mediaType == QLatin1String("gif"));
    set(Data::Sticker, f.mediaType == QLatin1String("sticker"));
    set(Data::Location, f.mediaType == QLatin1String("location"));
    set(Data::PackMedia, packMedia);
    set(Data::CallLog, f.source.startsWith(QLatin1String("call")));
    set(Data::Notification, f.source.startsWith(QLatin1String("notification")));
    set(Data::InternalNote, f.displayKind == QLatin1String("internal_note"));
    set(Data::AutoToClient, f.displayKind == QLatin1String("auto_to_client"));
    set(Data::ExternalSender, f.displayKind == QLatin1String("external"));
    set(Data::LegacyMissing,
        !has && asStr(f.legacyAttachment.value(QLatin1String("status"))) == QLatin1String("missing_legacy"));
    set(Data::Pending, f.sendState == QLatin1String("pending"));
    set(Data::Failed, f.sendState == QLatin1String("failed"));
    d->flags = flags;

    // GIF images and pack media always show from the full address.
    const QString mimeLower = mime.toLower();
    const bool stillWithThumbnail = image && !video && !packMedia && !kind.startsWith(QLatin1String("video")) &&
                                    !mimeLower.startsWith(QLatin1String("video/")) && mimeLower != QLatin1String("image/gif") &&
                                    !name.toLower().endsWith(QLatin1String(".gif")) && !f.attachmentThumbnailUrl.isEmpty();
    d->attachmentPreviewUrl = stillWithThumbnail ? f.attachmentThumbnailUrl : f.attachmentUrl;

    if (f.toolActivityRaw) d->toolActivity = ToolActivity::fromJson(*f.toolActivityRaw);
    d->attachmentMediaInfo = AttachmentMedia::fromJson(f.attachmentMedia);
    if (!f.aiRuntime.isEmpty()) {
        d->aiRuntimeDuration = runtimeDuration(f.aiRuntime);
        d->aiRuntimeLabel = runtimeLabel(f.aiRuntime);
    }
    return d;
}

const std::shared_ptr<const Data>& emptyData() {
    static const std::shared_ptr<const Data> empty = derive(MessageFields{});
    return empty;
}

}  // namespace

// ----- Reaction, ReadReceipt -----

QList<Reaction> Reaction::listFromJson(const QJsonValue& value) {
    QList<Reaction> out;
    if (!value.isArray()) return out;
    auto find = [&out](const QString& emoji) -> Reaction* {
        for (Reaction& r : out)
            if (r.emoji == emoji) return &r;
        return nullptr;
    };
    const QJsonArray list = value.toArray();
    for (const QJsonValue& element : list) {
        if (element.isObject()) {
            const QJsonObject o = element.toObject();
            Reaction next;
            next.emoji = asStr(firstPresent({{o, "emoji"}, {o, "reaction"}}));
            if (next.emoji.isEmpty()) continue;
            next.count = asInt(get(o, "count"), 1);
            next.mine = asBool(firstPresent({{o, "mine"}, {o, "is_mine"}, {o, "selected"}}));
            const QJsonValue ids = get(o, "user_ids");
            if (ids.isArray())
                for (const QJsonValue& id : ids.toArray()) next.userIds.append(asInt(id));
            if (Reaction* earlier = find(next.emoji)) {
                earlier->count = saturatingAdd(earlier->count, next.count);
                earlier->mine = earlier->mine || next.mine;
                earlier->userIds += next.userIds;
            } else {
                out.append(std::move(next));
            }
        } else if (element.isString() && !element.toString().isEmpty()) {
            // A bare emoji counts one more and forgets who reacted.
            const QString emoji = element.toString();
            if (Reaction* earlier = find(emoji)) {
                earlier->count = saturatingAdd(earlier->count, 1);
                earlier->userIds.clear();
            } else {
                out.append(Reaction{emoji, 1, false, {}});
            }
        }
    }
    return out;
}

OrderedJsonObject Reaction::toJson() const {
    QJsonArray ids;
    for (qint64 id : userIds) ids.append(id);
    return {{QStringLiteral("emoji"), emoji}, {QStringLiteral("count"), count}, {QStringLiteral("mine"), mine}, {QStringLiteral("user_ids"), ids}};
}

QJsonObject Reaction::toJsonObject() const { return toJson().toJsonObject(); }

ReadReceipt ReadReceipt::fromJson(const QJsonValue& value) {
    const QJsonObject o = asMap(value);
    ReadReceipt r;
    r.userId = asInt(firstPresent({{o, "user_id"}, {o, "id"}}));
    r.name = asStr(firstPresent({{o, "name"}, {o, "user_name"}}));
    r.avatarUrl = asStr(firstPresent({{o, "avatar_url"}, {o, "avatar"}}));
    r.readAt = asStr(get(o, "read_at"));
    return r;
}

OrderedJsonObject ReadReceipt::toJson() const {
    return {{QStringLiteral("user_id"), userId}, {QStringLiteral("name"), name}, {QStringLiteral("avatar_url"), avatarUrl}, {QStringLiteral("read_at"), readAt}};
}

QJsonObject ReadReceipt::toJsonObject() const { return toJson().toJsonObject(); }

bool isPackMediaRef(const QString& mediaType, const QString& address) {
    const QString type = mediaType.toLower();
    return type == QLatin1String("sticker") || type == QLatin1String("gif") || type == QLatin1String("emoji") ||
           address.contains(QLatin1String("/assets/chat-media/"));
}

// ----- Message -----

Message::Message() : d_(emptyData()) {}

Message::Message(MessageFields fields) : d_(derive(std::move(fields))) {}

Message Message::fromJson(const QJsonObject& map, qint64 fallbackConversationId) {
    return Message(derive(readFields(map, fallbackConversationId, false)));
}

Message Message::fromJson(const QJsonValue& value, qint64 fallbackConversationId) {
    return fromJson(asMap(value), fallbackConversationId);
}

Message Message::fromStoredJson(const QJsonObject& map, qint64 fallbackConversationId) {
    return Message(derive(readFields(map, fallbackConversationId, true)));
}

Message Message::fromStoredJson(const QJsonValue& value, qint64 fallbackConversationId) {
    return fromStoredJson(asMap(value), fallbackConversationId);
}

Message Message::decode(const QByteArray& jsonText, qint64 fallbackConversationId) {
    return fromStoredJson(QJsonDocument::fromJson(jsonText).object(), fallbackConversationId);
}

OrderedJsonObject Message::toJson() const {
    OrderedJsonObject out;
    writeFields(d_->f, out);
    return out;
}

QJsonObject Message::toJsonObject() const {
    QJsonObject out;
    writeFields(d_->f, out);
    return out;
}

QByteArray Message::encode() const { return toJson().toJsonText(); }

Message Message::copyWith(const MessageChanges& c) const {
    QJsonObject json = toJsonObject();
    if (c.attachmentMedia) json.insert(QLatin1String("attachment_media"), *c.attachmentMedia);
    if (c.sendState) json.insert(QLatin1String("_send_state"), *c.sendState);
    if (c.sendAttempts) json.insert(QLatin1String("_attempts"), *c.sendAttempts);
    if (c.lastSendError) json.insert(QLatin1String("_error"), *c.lastSendError);
    if (c.reactions) {
        QJsonArray reactions;
        for (const Reaction& r : *c.reactions) reactions.append(r.toJsonObject());
        json.insert(QLatin1String("reactions"), reactions);
    }
    if (c.isPinned) json.insert(QLatin1String("_pinned"), *c.isPinned);
    return fromStoredJson(json, d_->f.conversationId);
}

}  // namespace quilta
