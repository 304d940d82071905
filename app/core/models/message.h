#pragma once
// One chat message as the application holds it, whatever its origin: a server reply, a realtime
// event, the local message cache or the outbox.
//
// Two readers, because the cache and outbox form carries device-local fields under keys that
// begin with an underscore ("_local_path", "_send_state" …):
//   Message::fromJson        server JSON; every underscore key is ignored, so a reply can never
//                            point the outbox at a device file or fake a send state;
//   Message::fromStoredJson  our own cache/outbox rows (what toJson/encode wrote), which reads them.
//
// A Message is an immutable value: copying it copies one shared pointer. Everything a message
// list reads per paint (list key, kind predicates, preview address, AI run label …) is worked out
// once when the message is built.
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "core/models/media_records.h"
#include "core/models/tool_activity.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quilta {

struct FastJsonValue;

struct QUILTA_APP_EXPORT Reaction {
    QString emoji;
    qint64 count = 0;
    bool mine = false;  // the signed-in user is among those who reacted
    QList<qint64> userIds;

    // A "reactions" list, entries of one emoji merged, emojis in order of first appearance.
    static QList<Reaction> listFromJson(const QJsonValue& value);

    OrderedJsonObject toJson() const;  // {"emoji", "count", "mine", "user_ids"}
    QJsonObject toJsonObject() const;

    bool operator==(const Reaction&) const = default;
};

struct QUILTA_APP_EXPORT ReadReceipt {
    qint64 userId = 0;
    QString name;
    QString avatarUrl;
    QString readAt;  // as received

    static ReadReceipt fromJson(const QJsonValue& value);

    OrderedJsonObject toJson() const;  // {"user_id", "name", "avatar_url", "read_at"}
    QJsonObject toJsonObject() const;

    bool operator==(const ReadReceipt&) const = default;
};

// Every field of a message. The engine fills one directly to build a message without JSON.
struct MessageFields {
    std::optional<qint64> localId;
    qint64 id = 0;
    qint64 conversationId = 0;
    qint64 senderId = 0;
    QString senderName;
    QString senderAvatarUrl;
    QString body;
    QString source;
    QString createdAt;  // as received; read with parseTs where a time is needed
    bool isMine = false;
    QString attachmentUrl;
    QString attachmentThumbnailUrl;
    QString attachmentPath;
    QString attachmentName;
    QString attachmentKind;
    QString attachmentMime;
    qint64 attachmentSizeBytes = 0;
    QJsonObject attachmentMedia;  // the server's processed-media facts (see attachmentMediaInfo())
    QJsonObject attachmentScan;   // the safety-scan verdict
    QString mediaType;
    QString mediaId;
    QString mediaAlt;
    QJsonObject location;
    qint64 replyToMessageId = 0;
    QJsonObject replyTo;
    QJsonArray mentions;
    QList<ReadReceipt> reads;
    qint64 readCount = 0;
    QList<Reaction> reactions;
    QJsonObject notification;
    std::optional<QJsonValue> toolActivityRaw;
    QJsonObject aiRuntime;  // "model", "provider", "route", "orchestrator", "duration_ms"
    bool isPinned = false;
    QString displayKind;  // "internal_note", "auto_to_client", "external"
    QJsonObject displayLabels;
    QJsonObject externalSender;
    QString clientMsgId;
    QString sendState = QStringLiteral("sent");  // "sent", "pending" or "failed"
    QString localPath;  // device file of an attachment not yet uploaded
    qint64 sendAttempts = 0;
    QString lastSendError;
    bool isDeleted = false;
    QString deletedText;
    qint64 deleteAllUntil = 0;  // server seconds until which the sender may delete for everyone
    QJsonObject pretranslation;
    QJsonObject legacyAttachment;

    bool operator==(const MessageFields&) const = default;
};

// Values a Message copy may replace; unset ones are kept.
struct MessageChanges {
    std::optional<QJsonObject> attachmentMedia = std::nullopt;
    std::optional<QString> sendState = std::nullopt;
    std::optional<qint64> sendAttempts = std::nullopt;
    std::optional<QString> lastSendError = std::nullopt;
    std::optional<QList<Reaction>> reactions = std::nullopt;
    std::optional<bool> isPinned = std::nullopt;
};

// Whether a media reference belongs to the built-in sticker, GIF and emoji packs.
QUILTA_APP_EXPORT bool isPackMediaRef(const QString& mediaType, const QString& address);

namespace detail {
struct MessageData {
    enum Flag : quint32 {
        HasAttachment = 1u << 0,
        Image = 1u << 1,
        Video = 1u << 2,
        Audio = 1u << 3,
        Gif = 1u << 4,
        Sticker = 1u << 5,
        Location = 1u << 6,
        PackMedia = 1u << 7,
        CallLog = 1u << 8,
        Notification = 1u << 9,
        InternalNote = 1u << 10,
        AutoToClient = 1u << 11,
        ExternalSender = 1u << 12,
        LegacyMissing = 1u << 13,
        Pending = 1u << 14,
        Failed = 1u << 15,
    };
    MessageFields f;
    quint32 flags = 0;
    QString key;
    QString attachmentPreviewUrl;
    QString aiRuntimeDuration;
    QString aiRuntimeLabel;
    std::optional<ToolActivity> toolActivity;
    std::optional<AttachmentMedia> attachmentMediaInfo;
};
}  // namespace detail

class QUILTA_APP_EXPORT Message {
public:
    Message();  // every field at its default
    explicit Message(MessageFields fields);

    // Server JSON (conversation replies, realtime events). Underscore keys are ignored.
    static Message fromJson(const QJsonObject& map, qint64 fallbackConversationId = 0);
    static Message fromJson(const QJsonValue& value, qint64 fallbackConversationId = 0);
    // The same as fromJson, read straight from a parsed reply (fast_json.h).
    static Message fromFast(const FastJsonValue& value, qint64 fallbackConversationId = 0);
    // Our own cache and outbox rows: also reads the device-local underscore keys.
    static Message fromStoredJson(const QJsonObject& map, qint64 fallbackConversationId = 0);
    static Message fromStoredJson(const QJsonValue& value, qint64 fallbackConversationId = 0);
    // A stored row's JSON text; an unreadable text gives a default message.
    static Message decode(const QByteArray& jsonText, qint64 fallbackConversationId = 0);

    // The cache and outbox form, keys in their fixed order.
    OrderedJsonObject toJson() const;
    QJsonObject toJsonObject() const;
    QByteArray encode() const;  // the JSON text of toJson()

    // A copy with the given values replaced; it goes through the stored JSON form, so every
    // field passes the readers again (reactions are merged by emoji again).
    Message copyWith(const MessageChanges& changes) const;

    const MessageFields& fields() const { return d_->f; }

    std::optional<qint64> localId() const { return d_->f.localId; }
    qint64 id() const { return d_->f.id; }
    qint64 conversationId() const { return d_->f.conversationId; }
    qint64 senderId() const { return d_->f.senderId; }
    const QString& senderName() const { return d_->f.senderName; }
    const QString& senderAvatarUrl() const { return d_->f.senderAvatarUrl; }
    const QString& body() const { return d_->f.body; }
    const QString& source() const { return d_->f.source; }
    const QString& createdAt() const { return d_->f.createdAt; }
    bool isMine() const { return d_->f.isMine; }
    const QString& attachmentUrl() const { return d_->f.attachmentUrl; }
    const QString& attachmentThumbnailUrl() const { return d_->f.attachmentThumbnailUrl; }
    const QString& attachmentPath() const { return d_->f.attachmentPath; }
    const QString& attachmentName() const { return d_->f.attachmentName; }
    const QString& attachmentKind() const { return d_->f.attachmentKind; }
    const QString& attachmentMime() const { return d_->f.attachmentMime; }
    qint64 attachmentSizeBytes() const { return d_->f.attachmentSizeBytes; }
    const QJsonObject& attachmentMedia() const { return d_->f.attachmentMedia; }
    const QJsonObject& attachmentScan() const { return d_->f.attachmentScan; }
    const QString& mediaType() const { return d_->f.mediaType; }
    const QString& mediaId() const { return d_->f.mediaId; }
    const QString& mediaAlt() const { return d_->f.mediaAlt; }
    const QJsonObject& location() const { return d_->f.location; }
    qint64 replyToMessageId() const { return d_->f.replyToMessageId; }
    const QJsonObject& replyTo() const { return d_->f.replyTo; }
    const QJsonArray& mentions() const { return d_->f.mentions; }
    const QList<ReadReceipt>& reads() const { return d_->f.reads; }
    qint64 readCount() const { return d_->f.readCount; }
    const QList<Reaction>& reactions() const { return d_->f.reactions; }
    const QJsonObject& notification() const { return d_->f.notification; }
    const std::optional<QJsonValue>& toolActivityRaw() const { return d_->f.toolActivityRaw; }
    const QJsonObject& aiRuntime() const { return d_->f.aiRuntime; }
    bool isPinned() const { return d_->f.isPinned; }
    const QString& displayKind() const { return d_->f.displayKind; }
    const QJsonObject& displayLabels() const { return d_->f.displayLabels; }
    const QJsonObject& externalSender() const { return d_->f.externalSender; }
    const QString& clientMsgId() const { return d_->f.clientMsgId; }
    const QString& sendState() const { return d_->f.sendState; }
    const QString& localPath() const { return d_->f.localPath; }
    qint64 sendAttempts() const { return d_->f.sendAttempts; }
    const QString& lastSendError() const { return d_->f.lastSendError; }
    bool isDeleted() const { return d_->f.isDeleted; }
    const QString& deletedText() const { return d_->f.deletedText; }
    qint64 deleteAllUntil() const { return d_->f.deleteAllUntil; }
    const QJsonObject& pretranslation() const { return d_->f.pretranslation; }
    const QJsonObject& legacyAttachment() const { return d_->f.legacyAttachment; }

    // List key: "c:<clientMsgId>" while only the outbox copy exists, then "m:<id>".
    const QString& key() const { return d_->key; }
    bool isPending() const { return has(Flag::Pending); }
    bool isFailed() const { return has(Flag::Failed); }
    bool inOutbox() const { return d_->f.isMine && (isPending() || isFailed()); }
    bool hasAttachment() const { return has(Flag::HasAttachment); }
    bool isImage() const { return has(Flag::Image); }
    bool isVideo() const { return has(Flag::Video); }
    bool isAudio() const { return has(Flag::Audio); }
    bool isGif() const { return has(Flag::Gif); }
    bool isSticker() const { return has(Flag::Sticker); }
    bool isLocation() const { return has(Flag::Location); }
    bool isPackMedia() const { return has(Flag::PackMedia); }
    bool isCallLog() const { return has(Flag::CallLog); }
    bool isNotification() const { return has(Flag::Notification); }
    bool isInternalNote() const { return has(Flag::InternalNote); }
    bool isAutoToClient() const { return has(Flag::AutoToClient); }
    bool isSystemLine() const { return isInternalNote() || isAutoToClient(); }
    bool isExternalSender() const { return has(Flag::ExternalSender); }
    bool isLegacyMissing() const { return has(Flag::LegacyMissing); }
    // The thumbnail for still images that have one; GIFs and pack media use the full address.
    const QString& attachmentPreviewUrl() const { return d_->attachmentPreviewUrl; }
    const std::optional<ToolActivity>& toolActivity() const { return d_->toolActivity; }
    // `attachmentMedia` read as a record; none when the map is empty.
    const std::optional<AttachmentMedia>& attachmentMediaInfo() const { return d_->attachmentMediaInfo; }
    // An AI reply's run time ("3.4s", "42s", "1m01s"), empty without one.
    const QString& aiRuntimeDuration() const { return d_->aiRuntimeDuration; }
    // An AI reply's route, provider and model ("OVIK · Opus 4"), empty without run facts.
    const QString& aiRuntimeLabel() const { return d_->aiRuntimeLabel; }

    bool operator==(const Message& other) const { return d_ == other.d_ || d_->f == other.d_->f; }

private:
    using Flag = detail::MessageData::Flag;
    explicit Message(std::shared_ptr<const detail::MessageData> d) : d_(std::move(d)) {}
    bool has(Flag f) const { return (d_->flags & f) != 0; }

    std::shared_ptr<const detail::MessageData> d_;
};

}  // namespace quilta
