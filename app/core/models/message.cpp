/*
 * Reads a chat message from JSON into one record of fields, works out the values that follow from
 * them, and writes the record back in the cache and outbox form. Qt maps and simdjson maps are
 * first gathered into a table indexed by known key, then one shared template fills the fields and
 * derive() adds key, flags and labels. The finished record is held as shared constant data, so a
 * change means building a new message. Copying with changes writes the fields out and reads them
 * in again, so a field missing from either side is lost there.
 */
#include "message.h"

#include "core/base/json.h"
#include "core/models/fast_json.h"
#include "core/models/key_index.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <array>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace quilta {
namespace {

using Data = detail::MessageData;

// How the readers read a value, a map's entry and a map, for Qt's values and for the values of
// a parsed reply (fast_json.h) alike: each gives the same field from the same JSON.
inline bool present(const QJsonValue& v) { return !v.isNull() && !v.isUndefined(); }
inline bool present(const FastValue& v) { return !v.isNone(); }

// QJsonObject::value gives Undefined for a missing key, which present() rejects just as it rejects
// null, so both read alike.
inline QJsonValue get(const QJsonObject& map, const char* key) { return map.value(QLatin1String(key)); }
inline FastValue get(const FastMap& map, const char* key) { return map.value(key); }

inline QJsonObject mapOf(const QJsonValue& v) { return asMap(v); }
// A simdjson element is only a view into the parser's document, so maps that a message keeps are
// turned into Qt objects here.
inline QJsonObject mapOf(const FastValue& v) { return asMap(v).toJson(); }

inline const QJsonValue& jsonOf(const QJsonValue& v) { return v; }
inline QJsonValue jsonOf(const FastValue& v) { return v.toJson(); }

inline std::optional<QJsonArray> listOf(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    return v.toArray();
}
inline std::optional<QJsonArray> listOf(const FastValue& v) {
    simdjson::dom::array a;
    // The none test comes first, since a missing value has no element to ask.
    if (v.isNone() || v.element().get_array().get(a) != simdjson::SUCCESS) return std::nullopt;
    return toQJsonArray(a);
}

// The first value that is not none (JSON null counts as absent).
template <class V>
V firstPresent(std::initializer_list<V> values) {
    // Presence decides here, not content: an empty text or a 0 wins over later values. {"body":
    // "", "content": "hi"} gives the empty body.
    for (const V& v : values)
        if (present(v)) return v;
    // A default value is itself not present, so callers can pass the result on to asInt or asStr
    // like any missing key.
    return {};
}

// The first value whose text is non-empty.
template <class V>
QString firstNonEmpty(std::initializer_list<V> values) {
    // Here content decides, so an empty text gives way to the next candidate. An empty
    // "attachment_name" beside a nested name "a.png" gives "a.png".
    for (const V& v : values) {
        QString text = asStr(v);
        if (!text.isEmpty()) return text;
    }
    return {};
}

// The first of `keys` whose value in `map` is not none; later keys are not looked up.
template <class Map>
auto firstPresentIn(const Map& map, std::initializer_list<const char*> keys) -> decltype(get(map, "")) {
    for (const char* key : keys) {
        auto v = get(map, key);
        if (present(v)) return v;
    }
    return {};
}

// f(item) for each item of a list value; nothing for any other value.
template <class F>
void forEachItem(const QJsonValue& list, F f) {
    if (!list.isArray()) return;
    const QJsonArray items = list.toArray();
    for (const QJsonValue& item : items) f(item);
}
template <class F>
void forEachItem(const FastValue& list, F f) {
    simdjson::dom::array items;
    if (list.isNone() || list.element().get_array().get(items) != simdjson::SUCCESS) return;
    for (const simdjson::dom::element item : items) f(FastValue(item));
}

inline bool isMap(const QJsonValue& v) { return v.isObject(); }
inline bool isMap(const FastValue& v) { return v.isObject(); }

// The text of a value that is a non-empty JSON text, else none.
inline std::optional<QString> nonEmptyText(const QJsonValue& v) {
    // Only a real JSON text passes; a number or a boolean in the list gives none and is not taken
    // for an emoji.
    if (!v.isString() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}
inline std::optional<QString> nonEmptyText(const FastValue& v) {
    std::string_view text;
    if (v.isNone() || v.element().get_string().get(text) != simdjson::SUCCESS || text.empty()) return std::nullopt;
    return fastText(text);
}

// Every top-level key the reader knows.
#define QUILTA_MESSAGE_KEYS(X)                                                                                      \
    X(LocalId, "_local_id") X(Id, "id") X(MessageId, "message_id") X(ConversationId, "conversation_id")              \
    X(ChatId, "chat_id") X(SenderId, "sender_id") X(SenderUserId, "sender_user_id") X(UserId, "user_id")             \
    X(SenderName, "sender_name") X(Sender, "sender") X(SenderAvatarUrl, "sender_avatar_url") X(Body, "body")         \
    X(Content, "content") X(MessageText, "message") X(Source, "source") X(CreatedAt, "created_at")                   \
    X(Timestamp, "timestamp") X(SentAt, "sent_at") X(IsMine, "is_mine") X(Mine, "mine")                              \
    X(AttachmentUrl, "attachment_url") X(Attachment, "attachment") X(Media, "media")                                 \
    X(AttachmentThumbnailUrl, "attachment_thumbnail_url") X(AttachmentPath, "attachment_path")                       \
    X(AttachmentName, "attachment_name") X(AttachmentKind, "attachment_kind") X(AttachmentMime, "attachment_mime")   \
    X(AttachmentSizeBytes, "attachment_size_bytes") X(AttachmentMedia, "attachment_media")                           \
    X(MediaType, "media_type") X(MediaId, "media_id") X(MediaAlt, "media_alt") X(Location, "location")               \
    X(ReplyToMessageId, "reply_to_message_id") X(ReplyToId, "reply_to_id") X(ReplyTo, "reply_to")                    \
    X(ReplyToText, "reply_to_text") X(Mentions, "mentions") X(Reads, "reads") X(ReadCount, "read_count")             \
    X(Reactions, "reactions") X(Notification, "notification") X(ToolActivity, "tool_activity")                       \
    X(AiRuntime, "ai_runtime") X(IsPinned, "is_pinned") X(Pinned, "_pinned") X(DisplayKind, "display_kind")          \
    X(DisplayLabels, "display_labels") X(ExternalSender, "external_sender") X(ClientMsgId, "client_msg_id")          \
    X(SendState, "_send_state") X(LocalPath, "_local_path") X(Attempts, "_attempts") X(Error, "_error")              \
    X(Deleted, "deleted") X(DeletedForEveryone, "deleted_for_everyone") X(DeletedText, "deleted_text")               \
    X(DeleteAllUntil, "delete_all_until") X(Pretranslation, "pretranslation")                                        \
    X(AttachmentStatus, "attachment_status") X(LegacyAttachment, "legacy_attachment")

// The enumerators come from the same list as the key texts and in the same order. An enumerator is
// therefore the position of its text in the tables below, and kKeyCount is their size. A new key
// goes into the list, never into the enum alone.
enum Key : int {
#define QUILTA_KEY_ENUM(name, text) k##name,
    QUILTA_MESSAGE_KEYS(QUILTA_KEY_ENUM)
#undef QUILTA_KEY_ENUM
    kKeyCount
};

// The message map's values by known key, gathered in one walk over the map: one walk over a
// dozen entries costs far less than sixty look-ups of keys that are mostly absent.
template <class Value>
using MessageKeys = detail::KeyIndex<kKeyCount, Value>;

// Built on the first call and kept, so reading many messages pays for the table once. Initialising
// a local static is thread-safe in C++.
const QHash<QString, int>& qtKeys() {
    static const QHash<QString, int> table = detail::keyTable<kKeyCount>({QUILTA_KEY_NAME_LIST(QUILTA_MESSAGE_KEYS)});
    return table;
}

// The same list in the form needed for parsed replies. Both tables give a key the same number,
// which lets readFields() use k[kBody] on either kind of map.
const FastKeyTable& fastKeys() {
    static const FastKeyTable table({QUILTA_KEY_NAME_LIST(QUILTA_MESSAGE_KEYS)});
    return table;
}

// Signed overflow is undefined in C++, so the builtin does the sum and reports whether it fitted.
// A sum can only overflow when both numbers have the same sign, so the sign of b alone tells which
// limit to return: the largest value plus 1 stays the largest value.
qint64 saturatingAdd(qint64 a, qint64 b) {
    qint64 out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

template <class Value>
ReadReceipt readReceipt(const Value& value) {
    const auto o = asMap(value);
    ReadReceipt r;
    // Two spellings are accepted for most fields, and the first one present wins, even if the
    // other holds something else.
    r.userId = asInt(firstPresentIn(o, {"user_id", "id"}));
    r.name = asStr(firstPresentIn(o, {"name", "user_name"}));
    r.avatarUrl = asStr(firstPresentIn(o, {"avatar_url", "avatar"}));
    r.readAt = asStr(get(o, "read_at"));
    return r;
}

template <class Value>
QList<ReadReceipt> readReceipts(const Value& value) {
    QList<ReadReceipt> out;
    forEachItem(value, [&out](const Value& element) {
        if (isMap(element)) out.append(readReceipt(element));
    });
    return out;
}

// A "reactions" list, entries of one emoji merged, emojis in order of first appearance.
template <class Value>
QList<Reaction> readReactions(const Value& value) {
    QList<Reaction> out;
    // The pointer leads into the list, and an append may move the items, so it is used at once and
    // never kept for the next entry.
    auto find = [&out](const QString& emoji) -> Reaction* {
        for (Reaction& r : out)
            if (r.emoji == emoji) return &r;
        return nullptr;
    };
    forEachItem(value, [&](const Value& element) {
        if (isMap(element)) {
            const auto o = asMap(element);
            Reaction next;
            next.emoji = asStr(firstPresentIn(o, {"emoji", "reaction"}));
            // This leaves the lambda, not the function: one entry without an emoji is skipped and
            // the rest are still read.
            if (next.emoji.isEmpty()) return;
            // An entry that names no count stands for one reaction.
            next.count = asInt(get(o, "count"), 1);
            next.mine = asBool(firstPresentIn(o, {"mine", "is_mine", "selected"}));
            forEachItem(get(o, "user_ids"), [&next](const Value& id) { next.userIds.append(asInt(id)); });
            // Entries for one emoji add up: count 2 with users 1 and 2, then count 3 with user 3
            // and mine set, give count 5, mine true and users 1, 2, 3. The user lists are joined
            // as they are, without looking for repeats.
            if (Reaction* earlier = find(next.emoji)) {
                earlier->count = saturatingAdd(earlier->count, next.count);
                earlier->mine = earlier->mine || next.mine;
                earlier->userIds += next.userIds;
            } else {
                out.append(std::move(next));
            }
        } else if (const std::optional<QString> emoji = nonEmptyText(element)) {
            // A bare emoji counts one more and forgets who reacted.
            if (Reaction* earlier = find(*emoji)) {
                // A bare emoji brings no user id, so a kept list would name fewer users than the
                // count says. Count 2 with two users becomes count 3 with none.
                earlier->count = saturatingAdd(earlier->count, 1);
                earlier->userIds.clear();
            } else {
                out.append(Reaction{*emoji, 1, false, {}});
            }
        }
    });
    return out;
}

// Reads every field from the map's values by key (MessageKeys over a QJsonObject or a parsed
// map). `stored` says whether the map is one of our own cache/outbox rows; only then are the
// device-local underscore keys read.
template <class Value>
void readFields(MessageFields& f, const MessageKeys<Value>& k, qint64 fallbackConversationId, bool stored) {
    // The nested maps are opened once, as second sources for the flat keys. When one is missing,
    // its map is empty and the look-ups below simply find nothing.
    const auto att = asMap(k[kAttachment]);
    const auto media = asMap(k[kMedia]);
    const auto sender = asMap(k[kSender]);

    // The presence test keeps localId unset for a row without the key; a plain asInt would turn
    // that into a set 0, which writeFields() would then write.
    if (stored && present(k[kLocalId])) f.localId = asInt(k[kLocalId]);
    f.id = asInt(firstPresent({k[kId], k[kMessageId]}));
    // The caller's conversation id counts only when neither key is present.
    f.conversationId = asInt(firstPresent({k[kConversationId], k[kChatId]}), fallbackConversationId);
    f.senderId = asInt(firstPresent({k[kSenderId], k[kSenderUserId], k[kUserId]}));
    f.senderName = asStr(firstPresent({k[kSenderName], get(sender, "name")}));
    f.senderAvatarUrl = asStr(firstPresent({k[kSenderAvatarUrl], get(sender, "avatar_url")}));
    f.body = asStr(firstPresent({k[kBody], k[kContent], k[kMessageText]}));
    f.source = asStr(k[kSource]);
    f.createdAt = asStr(firstPresent({k[kCreatedAt], k[kTimestamp], k[kSentAt]}));
    f.isMine = asBool(firstPresent({k[kIsMine], k[kMine]}));

    f.attachmentUrl = asStr(k[kAttachmentUrl]);
    // An empty flat address falls back to the nested maps as well, but between those two presence
    // decides, the attachment before the media.
    if (f.attachmentUrl.isEmpty()) f.attachmentUrl = asStr(firstPresent({get(att, "url"), get(media, "url")}));
    f.attachmentThumbnailUrl = asStr(firstPresent({k[kAttachmentThumbnailUrl], get(att, "thumbnail_url")}));
    // From here on some fields choose by content and others by presence. With firstNonEmpty an
    // empty flat key can't hide a filled nested one, so swapping the two helpers changes results.
    f.attachmentPath = firstNonEmpty({k[kAttachmentPath], get(att, "path"), get(media, "path")});
    f.attachmentName = firstNonEmpty({k[kAttachmentName], get(att, "name")});
    f.attachmentKind = firstNonEmpty({k[kAttachmentKind], get(att, "kind")});
    f.attachmentMime = asStr(firstPresent({k[kAttachmentMime], get(att, "mime")}));
    f.attachmentSizeBytes = asInt(firstPresent({k[kAttachmentSizeBytes], get(att, "size_bytes")}));
    f.attachmentMedia = mapOf(k[kAttachmentMedia]);
    // Of the nested attachment map only the scan part is kept as a map. writeFields() puts it back
    // under the same nesting, so a stored row is read by this same line.
    f.attachmentScan = mapOf(get(att, "scan"));
    f.mediaType = firstNonEmpty({k[kMediaType], get(media, "type")});
    f.mediaId = firstNonEmpty({k[kMediaId], get(media, "id")});
    f.mediaAlt = firstNonEmpty({k[kMediaAlt], get(media, "alt")});
    f.location = mapOf(k[kLocation]);

    f.replyToMessageId = asInt(firstPresent({k[kReplyToMessageId], k[kReplyToId]}));
    f.replyTo = mapOf(k[kReplyTo]);
    if (f.replyTo.isEmpty()) {
        // A reply given only as text is wrapped into a small map, so that users of replyTo meet
        // one form. "reply_to_id" 9 with "reply_to_text" "ok" becomes {"id": 9, "body": "ok"}. A
        // filled "reply_to" map is left alone.
        const QString replyText = asStr(k[kReplyToText]);
        if (!replyText.isEmpty())
            f.replyTo = QJsonObject{{QStringLiteral("id"), asInt(k[kReplyToId])}, {QStringLiteral("body"), replyText}};
    }
    if (std::optional<QJsonArray> mentions = listOf(k[kMentions])) f.mentions = std::move(*mentions);

    // The receipts must be read before the count, because their number is its fallback. Three
    // receipts and no "read_count" give 3, while a given count is taken even if it differs from
    // the list.
    f.reads = readReceipts(k[kReads]);
    f.readCount = asInt(k[kReadCount], f.reads.size());
    f.reactions = readReactions(k[kReactions]);
    f.notification = mapOf(k[kNotification]);
    // The value is kept in whatever JSON type it came, and stays unset for a missing key or null.
    // derive() parses it later.
    if (present(k[kToolActivity])) f.toolActivityRaw = jsonOf(k[kToolActivity]);
    f.aiRuntime = mapOf(k[kAiRuntime]);

    // The server's pinned flag is "is_pinned"; "_pinned" is how our cache keeps it.
    f.isPinned = asBool(stored ? firstPresent({k[kIsPinned], k[kPinned]}) : k[kIsPinned]);
    f.displayKind = asStr(k[kDisplayKind]);
    f.displayLabels = mapOf(k[kDisplayLabels]);
    f.externalSender = mapOf(k[kExternalSender]);
    f.clientMsgId = asStr(k[kClientMsgId]);
    // For a server message these fields keep the defaults of MessageFields. A stored row without a
    // send state counts as sent.
    if (stored) {
        f.sendState = asStr(k[kSendState], QStringLiteral("sent"));
        f.localPath = asStr(k[kLocalPath]);
        f.sendAttempts = asInt(k[kAttempts]);
        f.lastSendError = asStr(k[kError]);
    }
    f.isDeleted = asBool(firstPresent({k[kDeleted], k[kDeletedForEveryone]}));
    f.deletedText = asStr(k[kDeletedText]);
    f.deleteAllUntil = asInt(k[kDeleteAllUntil]);
    f.pretranslation = mapOf(k[kPretranslation]);
    // The map is taken only under this one status; with any other, legacyAttachment stays empty
    // and the rest of the message is read as usual.
    if (asStr(k[kAttachmentStatus]) == QLatin1String("missing_legacy")) f.legacyAttachment = mapOf(k[kLegacyAttachment]);
}

// The cache and outbox form, written to any sink with insert(key, value).
template <class Sink>
void writeFields(const MessageFields& f, Sink& out) {
    // The lambda passes each value on with its own type, so the sink's matching insert() overload
    // is chosen. A new field of another type needs an overload in TextSink too.
    auto put = [&out](const char* key, const auto& value) { out.insert(QLatin1String(key), value); };
    // An empty map is written as null, which reads back as an empty map.
    auto mapOrNull = [](const QJsonObject& map) { return map.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(map); };

    // The order of the calls is the key order in the ordered object and in the text, while a
    // QJsonObject sorts its keys. Keys written under a condition are those whose absence reads
    // back as the same empty value.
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
    // An unset value becomes null, which present() rejects on reading, so it comes back unset.
    put("tool_activity", f.toolActivityRaw ? *f.toolActivityRaw : QJsonValue(QJsonValue::Null));
    put("ai_runtime", mapOrNull(f.aiRuntime));
    // "is_pinned" is never written here. Reading a stored row prefers that key, so its absence is
    // what lets "_pinned" decide.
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
        // readFields() looks at the status before it takes the map, so the two keys belong
        // together. The status is taken from the map itself.
        put("attachment_status", asStr(f.legacyAttachment.value(QLatin1String("status"))));
        put("legacy_attachment", f.legacyAttachment);
    }
}

// Writes the cache form straight to compact JSON text, keys in the order they come. Plain ASCII
// texts, integers and booleans are written here; anything else goes through Qt's writer, so the
// text is byte for byte what OrderedJsonObject::toJsonText gives, several times faster.
class TextSink {
public:
    // An empty buffer means that no key has been written yet. beginValue() and finish() both rely
    // on that, so nothing else may put text in before the first key.
    TextSink() { text_.reserve(1024); }
    void insert(QLatin1String key, qint64 value) {
        beginValue(key);
        text_ += QByteArray::number(value);
    }
    void insert(QLatin1String key, bool value) {
        beginValue(key);
        text_ += value ? "true" : "false";
    }
    void insert(QLatin1String key, const QString& value) {
        beginValue(key);
        // Such a text needs no escaping and has one byte per character, so toLatin1() is exact.
        // Quotes, backslashes, control characters and everything beyond 0x7e take the slower way
        // through Qt's writer.
        if (isPlainAscii(value)) {
            text_ += '"';
            text_ += value.toLatin1();
            text_ += '"';
        } else {
            text_ += compactJson(QJsonValue(value));
        }
    }
    void insert(QLatin1String key, const QJsonObject& value) {
        beginValue(key);
        text_ += value.isEmpty() ? QByteArray("{}") : compactJson(value);
    }
    void insert(QLatin1String key, const QJsonArray& value) {
        beginValue(key);
        text_ += value.isEmpty() ? QByteArray("[]") : compactJson(value);
    }
    void insert(QLatin1String key, const QJsonValue& value) {
        beginValue(key);
        // This overload also receives the nulls of mapOrNull. Undefined has no JSON text of its
        // own, so it is written as null as well.
        if (value.isNull() || value.isUndefined()) text_ += "null";
        else text_ += compactJson(value);
    }
    // Without a single insert the opening brace is still missing, hence the two cases. The buffer
    // is moved out, so this is the last call on a sink.
    QByteArray finish() {
        text_ += text_.isEmpty() ? "{}" : "}";
        return std::move(text_);
    }

private:
    void beginValue(QLatin1String key) {
        // The first key opens the object and each later one adds a comma, as in
        // {"id":5,"body":"hi"}.
        text_ += text_.isEmpty() ? '{' : ',';
        text_ += '"';
        // The key goes in without escaping. That holds because writeFields() passes only literals
        // made of plain letters and underscores; a key with a quote in it would break the text.
        text_ += QByteArrayView(key.data(), key.size());
        text_ += "\":";
    }
    static bool isPlainAscii(const QString& s) {
        for (QChar c : s) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u > 0x7e || u == u'"' || u == u'\\') return false;
        }
        return true;
    }
    QByteArray text_;
};

// ----- derived values -----

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// `name` ends in "." + one of `extensions`, letters compared without case (ASCII only, as the
// extension patterns are plain ASCII).
bool endsWithExtension(const QString& name, std::initializer_list<const char*> extensions) {
    for (const char* ext : extensions) {
        const qsizetype n = qsizetype(std::strlen(ext));
        // There must be room for the dot as well, which keeps start - 1 within the name. For "png"
        // the shortest match is ".png": size 4, start 1, dot at 0.
        if (name.size() < n + 1) continue;
        const qsizetype start = name.size() - n;
        if (name.at(start - 1) != QLatin1Char('.')) continue;
        bool same = true;
        for (qsizetype i = 0; i < n && same; ++i) {
            const char16_t c = name.at(start + i).unicode();
            const char16_t e = char16_t(ext[i]);
            // Setting bit 0x20 turns an ASCII capital into its small letter: P is 0x50 and p is
            // 0x70. The letter test is needed because the bit changes other characters too: 0x13
            // would become 0x33, the digit 3. The extensions themselves must be given in lower
            // case.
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

// Accepts the family alone or followed by a slash: "image" and "image/png" pass, "imagery" does
// not. The size is tested before at(), which must not read past the end. Letters are compared
// exactly, so derive() passes the kind in lower case.
bool isKind(const QString& kind, QLatin1String family) {
    return kind == family || (kind.startsWith(family) && kind.size() > family.size() && kind.at(family.size()) == QLatin1Char('/'));
}

// Pads with a zero on the left, 5 to "05"; a longer number is not cut.
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString runtimeDuration(const QJsonObject& ai) {
    const qint64 ms = asInt(ai.value(QLatin1String("duration_ms")));
    // A missing, zero or negative duration gives no text at all.
    if (ms < 1) return {};
    if (ms < 10'000) {
        // Whole-number arithmetic avoids the rounding of floating point: 1,250 ms gives 1,300 /
        // 100 = 13 tenths, shown as 1.3s.
        const qint64 tenths = (ms + 50) / 100;  // halves up
        return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QLatin1Char('s');
    }
    if (ms < 60'000) return QString::number((ms + 500) / 1000) + QLatin1Char('s');
    qint64 minutes = ms / 60'000;
    // The remainder is rounded by itself, so it can reach 60 and need the carry below. 125,400 ms
    // gives 2 minutes and 5,900 / 1,000 = 5 seconds, shown as 2m05s.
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
    // The steps depend on their order. The prefix goes first, while its separators are still there
    // to be removed with it. Separators must become spaces before the family search, because an
    // underscore counts as a word character and \b would not match beside it: "cortex_mini" turns
    // into "cortex mini" and then "Cortex mini".
    text.remove(claudePrefix);
    text.replace(separators, QStringLiteral(" "));
    QString out;
    // Marks the end of the text already copied. What lies between two matches is copied unchanged,
    // and the rest after the last match follows the loop.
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
    // A local provider gets one fixed label, and its route is not read, so it can't show up in the
    // result.
    if (localProvider.match(provider).hasMatch()) providerLabel = QStringLiteral("OVIK");
    else route = asStr(ai.value(QLatin1String("route"))).trimmed();
    QString orchestrator;
    // The orchestrator is asked only when there is neither a route nor a provider to show.
    if (route.isEmpty() && providerLabel.isEmpty()) orchestrator = asStr(ai.value(QLatin1String("orchestrator"))).trimmed();

    QStringList parts;
    for (const QString& part : {route, providerLabel, orchestrator, modelLabel(asStr(ai.value(QLatin1String("model"))))}) {
        if (part.isEmpty()) continue;
        // Parts that differ only in case are shown once, in the spelling that came first. Route
        // "edge", provider "Edge" and model "cortex" give "edge · Cortex".
        bool seen = false;
        for (const QString& earlier : parts) seen = seen || earlier.compare(part, Qt::CaseInsensitive) == 0;
        if (!seen) parts << part;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

// Works out every derived value of d->f.
void derive(Data* d) {
    // Runs once for each record, after all fields are filled and before the record is shared as
    // constant. The values are not worked out again, so a field changed later would leave them
    // stale.
    const MessageFields& f = d->f;

    // A message without a server id is known by its client id, and by the server id from then on.
    // Client id "ab" with id 0 gives "c:ab", and with id 42 "m:42", so the key changes when the id
    // arrives. The prefixes keep the two sorts of id from colliding.
    if (!f.clientMsgId.isEmpty() && f.id < 1) d->key = QStringLiteral("c:") + f.clientMsgId;
    else d->key = QStringLiteral("m:") + QString::number(f.id);

    quint32 flags = 0;
    auto set = [&flags](Data::Flag flag, bool on) {
        if (on) flags |= flag;
    };
    // A local path alone is enough, so a file that has no address yet already counts as an
    // attachment.
    const bool has = !f.attachmentUrl.isEmpty() || !f.attachmentName.isEmpty() || !f.localPath.isEmpty();
    const QString kind = f.attachmentKind.toLower();
    const QString& mime = f.attachmentMime;
    const QString& name = f.attachmentName;
    // Image, video and audio exclude one another, and the order of the tests settles conflicts: an
    // image by any sign is neither of the others. Each can be told by kind, MIME type or file
    // name.
    const bool image = has && (isKind(kind, QLatin1String("image")) || mime.startsWith(QLatin1String("image/")) || nameIsImage(name));
    const bool audioKind = isKind(kind, QLatin1String("audio"));
    const bool audioName = nameIsAudio(name);
    // Audio signs in the kind or the name rule out video before its own signs are looked at. A
    // "note.webm" of kind "audio" with the type "video/webm" is therefore audio, although its name
    // and type both say video.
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
    // The name alone can make something an image, so kind and MIME type are asked again before a
    // thumbnail is used. "clip.png" with the type "video/mp4" keeps its full address.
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
}

// The record can be changed only inside this function. Returning it as a pointer to constant data
// lets copies of a message share it, with no copying of fields.
std::shared_ptr<const Data> build(MessageFields fields) {
    auto d = std::make_shared<Data>();
    d->f = std::move(fields);
    derive(d.get());
    return d;
}

template <class Value>
std::shared_ptr<const Data> read(const MessageKeys<Value>& keys, qint64 fallbackConversationId, bool stored) {
    auto d = std::make_shared<Data>();
    // The same two steps as build(), but the fields are read straight into the new record.
    // derive() has to come second, as it sees only what is already there.
    readFields(d->f, keys, fallbackConversationId, stored);
    derive(d.get());
    return d;
}

std::shared_ptr<const Data> read(const QJsonObject& map, qint64 fallbackConversationId, bool stored) {
    // The index is a temporary that lives until the call returns, which is as long as readFields()
    // needs it.
    return read(MessageKeys<QJsonValue>(map, qtKeys()), fallbackConversationId, stored);
}

const std::shared_ptr<const Data>& emptyData() {
    // Default messages share this one record, so making one costs no reading or deriving, and
    // their data pointer is never null.
    static const std::shared_ptr<const Data> empty = build(MessageFields{});
    return empty;
}

}  // namespace

// ----- Reaction, ReadReceipt -----

QList<Reaction> Reaction::listFromJson(const QJsonValue& value) { return readReactions(value); }

// The ordered object keeps the keys in this sequence; toJsonObject() below goes through it, so
// both forms have the same fields.
OrderedJsonObject Reaction::toJson() const {
    QJsonArray ids;
    for (qint64 id : userIds) ids.append(id);
    return {{QStringLiteral("emoji"), emoji}, {QStringLiteral("count"), count}, {QStringLiteral("mine"), mine}, {QStringLiteral("user_ids"), ids}};
}

QJsonObject Reaction::toJsonObject() const { return toJson().toJsonObject(); }

// A list drops entries that are not maps, but here such a value gives a receipt with default
// fields.
ReadReceipt ReadReceipt::fromJson(const QJsonValue& value) { return readReceipt(value); }

OrderedJsonObject ReadReceipt::toJson() const {
    return {{QStringLiteral("user_id"), userId}, {QStringLiteral("name"), name}, {QStringLiteral("avatar_url"), avatarUrl}, {QStringLiteral("read_at"), readAt}};
}

QJsonObject ReadReceipt::toJsonObject() const { return toJson().toJsonObject(); }

bool isPackMediaRef(const QString& mediaType, const QString& address) {
    // Either sign is enough: the type, compared without case, or the folder in the address. With
    // an empty type the address alone decides.
    const QString type = mediaType.toLower();
    return type == QLatin1String("sticker") || type == QLatin1String("gif") || type == QLatin1String("emoji") ||
           address.contains(QLatin1String("/assets/chat-media/"));
}

// ----- Message -----

Message::Message() : d_(emptyData()) {}

Message::Message(MessageFields fields) : d_(build(std::move(fields))) {}

// The false keeps a server reply from setting device-local state such as the send state or the
// local path.
Message Message::fromJson(const QJsonObject& map, qint64 fallbackConversationId) {
    return Message(read(map, fallbackConversationId, false));
}

Message Message::fromJson(const QJsonValue& value, qint64 fallbackConversationId) {
    return fromJson(asMap(value), fallbackConversationId);
}

Message Message::fromFast(const FastJsonValue& value, qint64 fallbackConversationId) {
    simdjson::dom::object map;
    // Anything but an object is read like an empty map, so the caller still gets a message, with
    // the fallback conversation id.
    if (value.element.get_object().get(map) != simdjson::SUCCESS) return fromJson(QJsonObject(), fallbackConversationId);
    // The index holds views into the parsed reply, so the parser's document must stay alive until
    // this returns.
    return Message(read(MessageKeys<FastValue>(map, fastKeys()), fallbackConversationId, false));
}

Message Message::fromStoredJson(const QJsonObject& map, qint64 fallbackConversationId) {
    return Message(read(map, fallbackConversationId, true));
}

Message Message::fromStoredJson(const QJsonValue& value, qint64 fallbackConversationId) {
    return fromStoredJson(asMap(value), fallbackConversationId);
}

Message Message::decode(const QByteArray& jsonText, qint64 fallbackConversationId) {
    // Broken text raises no error. Qt gives an empty document and object for it, and the result is
    // an empty message with the fallback conversation id and the send state "sent".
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

QByteArray Message::encode() const {
    // Writes the text directly, without building a JSON tree first. The keys come in the order of
    // toJson(), and decode() reads the result back.
    TextSink out;
    writeFields(d_->f, out);
    return out.finish();
}

Message Message::copyWith(const MessageChanges& c) const {
    // All fields are written out, the given changes replace their keys, and the result is read as
    // a new message. This way the derived values are worked out anew: a send state of "failed"
    // also sets the Failed flag.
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
    // The change goes under the cache's own key, the one toJsonObject() has just written, so it
    // replaces the old value.
    if (c.isPinned) json.insert(QLatin1String("_pinned"), *c.isPinned);
    // It has to be the stored reader: the server reader would skip the underscore keys, and the
    // copy would lose its local id, send state, attempts, error and pin.
    return fromStoredJson(json, d_->f.conversationId);
}

}  // namespace quilta
