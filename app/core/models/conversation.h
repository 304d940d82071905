#pragma once
// One entry of the chat workspace: a direct chat, a group, the user's own memo conversation
// ("self"), a website visitor's chat ("site"), a conversation attached to a business demand
// ("context") or one bridged to an outside portal. The record keeps the whole map it was read
// from and writes it back with its own values laid over it, so keys it does not model survive
// the local cache.
//
// Derived values are asked per row and per frame by the lists; everything that depends only on
// the record's own data is worked out once when the record is built, so a call is a field read
// (plus the UI-language look-up for the few language-dependent texts).
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "core/models/chat_user.h"
#include "core/models/lazy_json.h"

#include <QtCore/QJsonObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>
#include <mutex>
#include <optional>

namespace quilta {

class Conversation;

// The first non-empty trimmed text of the group-name candidates of a conversation or group map:
// "group_name", group."group_name", group."name", and, when other_user is group-like (its
// "is_group" is true or its id is below 0), other_user."group_name" and other_user."name".
QUILTA_APP_EXPORT QString groupNameFrom(const QJsonObject& map);
// The same for the group photo: "group_photo_url", "group_photo_media_url", the group's
// "group_photo_url", "group_photo_media_url", "avatar_url", other_user's "group_photo_url",
// "group_photo_media_url", and, when other_user is group-like, its "avatar_url".
QUILTA_APP_EXPORT QString groupPhotoFrom(const QJsonObject& map);
// A server label map (language code -> label) in the UI language: "ja" or "pt" when the UI is
// in one of them, else "en"; then "en", "pt", "ja"; the first non-empty trimmed label.
QUILTA_APP_EXPORT QString pickServerLabel(const QJsonObject& labels);

// Texts of the memo conversation the user keeps with themselves.
QUILTA_APP_EXPORT QString selfMemoTitle();
QUILTA_APP_EXPORT QString selfMemoSubtitle();
QUILTA_APP_EXPORT QString selfMemoEmpty();
QUILTA_APP_EXPORT QString selfMemoBadge();

// The business-context block of a context conversation, read on demand.
class QUILTA_APP_EXPORT ChatContext {
public:
    ChatContext() = default;
    explicit ChatContext(QJsonObject raw) : raw_(std::move(raw)) {}

    const QJsonObject& raw() const { return raw_; }
    qint64 id() const;
    QString code() const;
    QString title() const;
    QString type() const;
    QString status() const;
    QString dueDate() const;
    QString entityUrl() const;
    QString clientName() const;
    qint64 participantCount() const;
    QString audience() const;
    QString sector() const;

    bool operator==(const ChatContext& other) const { return raw_ == other.raw_; }

private:
    QJsonObject raw_;
};

// One entry of the workspace's group list (the raw group map).
class QUILTA_APP_EXPORT GroupItem {
public:
    GroupItem() = default;
    explicit GroupItem(QJsonObject raw);

    const QJsonObject& raw() const { return raw_; }
    qint64 id() const { return id_; }            // "conversation_id", else "id"; never negative
    const QString& name() const { return name_; }  // trimmed "name", else groupNameFrom
    bool muted() const;
    qint64 unread() const;
    QString lastAt() const;
    QString preview() const;
    const QString& photoUrl() const { return photoUrl_; }

    Conversation toConversation() const;

    bool operator==(const GroupItem& other) const { return raw_ == other.raw_; }

private:
    QJsonObject raw_;
    qint64 id_ = 0;
    QString name_;
    QString photoUrl_;
};

class QUILTA_APP_EXPORT Conversation {
public:
    // What a copy may change; an unset member keeps the current value, so a copy can never clear
    // the assignee id or the other user.
    struct Changes {
        std::optional<qint64> assignedUserId{};
        std::optional<QString> assignedUserName{};
        std::optional<QString> assigneeAvatar{};
        std::optional<QString> lastMessageAt{};
        std::optional<QString> lastMessagePreview{};
        std::optional<bool> muted{};
        std::optional<ChatUser> otherUser{};
        std::optional<QString> siteStatus{};
        std::optional<qint64> unreadCount{};
    };

    Conversation();  // as read from an empty map
    // Reads a map (anything else reads as an empty map). The raw map keeps the object's own order.
    static Conversation fromJson(const QJsonValue& value);
    // Reads an ordered map; the raw map keeps exactly this order.
    static Conversation fromJson(const OrderedJsonObject& map);
    // The same as fromJson(QJsonValue), read straight from a parsed reply (fast_json.h): the raw
    // map is made from the reply only when asked for (it holds the parsed reply until then).
    static Conversation fromFast(const FastJsonValue& value);
    // The cache and wire form: the raw map in its order with the typed values laid over it.
    OrderedJsonObject toJson() const;
    Conversation copyWith(const Changes& changes) const;

    // Fields.
    qint64 id() const { return d_->id; }
    const QString& type() const { return d_->type; }
    const QString& source() const { return d_->source; }
    const QString& name() const { return d_->name; }
    const std::optional<ChatUser>& otherUser() const { return d_->otherUser; }
    const QString& lastMessageAt() const { return d_->lastMessageAt; }
    const QString& lastMessagePreview() const { return d_->lastMessagePreview; }
    qint64 unreadCount() const { return d_->unreadCount; }
    bool muted() const { return d_->muted; }
    bool isParticipant() const { return d_->isParticipant; }
    qint64 otherLastReadMessageId() const { return d_->otherLastReadMessageId; }
    const QString& siteStatus() const { return d_->siteStatus; }
    qint64 threadId() const { return d_->threadId; }
    std::optional<qint64> assignedUserId() const { return d_->assignedUserId; }
    const QString& assignedUserName() const { return d_->assignedUserName; }
    const QString& assigneeAvatar() const { return d_->assigneeAvatar; }
    const QString& departmentName() const { return d_->departmentName; }
    const QString& groupPhotoUrl() const { return d_->groupPhotoUrl; }
    // The context, visitor and external blocks are made from the raw map when first asked for.
    const std::optional<ChatContext>& context() const;
    const QJsonObject& visitor() const;
    // The map the record was read from, in its order (the map itself is shared by every copy;
    // this ordered view of it is built per call, so keep calls out of per-row code).
    OrderedJsonObject raw() const;
    // The same map for keyed look-ups.
    const QJsonObject& rawObject() const { return d_->rawObject->get(); }

    // Derived values.
    bool isSite() const { return d_->source == QLatin1String("site"); }
    bool isContext() const { return d_->source == QLatin1String("context"); }
    bool isGroup() const { return d_->isGroup; }
    bool isSelf() const { return d_->isSelf; }
    QString displayName() const;
    const QString& avatarUrl() const { return d_->avatarUrl; }
    QString avatarName() const;
    qint64 avatarSeed() const { return d_->avatarSeed; }
    std::optional<qint64> counterpartId() const { return d_->counterpartId; }
    const QString& listTab() const { return d_->listTab; }  // "site", "context", "groups" or "chats"
    const QString& groupNameNested() const { return d_->groupNameNested; }
    const QJsonObject& external() const;
    bool isExternal() const { return d_->ext.present; }
    bool isPortal() const { return d_->ext.isPortal; }
    const QString& externalKind() const { return d_->ext.kind; }
    const QString& externalParty() const { return d_->ext.party; }
    QString externalRoleLabel() const;
    const QString& externalDisplayName() const { return d_->ext.displayName; }
    const QString& externalPerson() const { return d_->ext.person; }
    const QString& portalUrl() const { return d_->ext.portalUrl; }
    qint64 externalAssigneeId() const { return d_->ext.assigneeId; }
    bool hasHandoffGroup() const { return d_->ext.hasGroup; }
    const QString& flowStatus() const { return d_->flowStatus; }
    // "pending", "active", "resolved" or "archived". waitingPortalIds: the conversation ids of
    // the queue's waiting portal threads (ExternalQueue::waitingPortalIds).
    QString flowBucket() const;
    QString flowBucket(const QSet<qint64>& waitingPortalIds) const;

    // Same typed values and same raw map (in the same order).
    bool operator==(const Conversation& other) const;

private:
    // The external block's facts, read once from the raw map.
    struct External {
        bool present = false;  // a non-empty external map
        bool isPortal = false;
        bool isSiteKind = false;
        QString kind;
        QString party;
        QString displayName;
        QString person;
        QString portalUrl;
        QString siteStatus;
        QString status;
        // Trimmed role labels in the three languages the label pick reads.
        QString roleJa;
        QString rolePt;
        QString roleEn;
        qint64 assigneeId = 0;
        bool hasGroup = false;
    };
    struct Data {
        qint64 id = 0;
        QString type;
        QString source;
        QString name;
        std::optional<ChatUser> otherUser;
        QString lastMessageAt;
        QString lastMessagePreview;
        qint64 unreadCount = 0;
        bool muted = false;
        bool isParticipant = true;
        qint64 otherLastReadMessageId = 0;
        QString siteStatus;
        qint64 threadId = 0;
        std::optional<qint64> assignedUserId;
        QString assignedUserName;
        QString assigneeAvatar;
        QString departmentName;
        QString groupPhotoUrl;
        bool hasContext = false;   // "context" is a map
        QString contextTitle;      // its title
        bool hasVisitor = false;   // "visitor" is a non-empty map
        // The map read. A QJsonObject's order is its own (sorted) key order, so the ordered form
        // is kept only when the record was read from an ordered map, and otherwise built when
        // written: decoding a workspace then costs no copy of every key.
        std::shared_ptr<const LazyJsonObject> rawObject;
        std::optional<OrderedJsonObject> rawOrder;
        // The blocks of the raw map, made once for every copy; none where the map has none.
        struct Blocks {
            explicit Blocks(std::shared_ptr<const LazyJsonObject> raw) : raw(std::move(raw)) {}
            const Blocks& made() const;
            std::shared_ptr<const LazyJsonObject> raw;
            mutable std::once_flag once;
            mutable std::optional<ChatContext> context;
            mutable QJsonObject visitor;
            mutable QJsonObject external;
        };
        std::shared_ptr<const Blocks> blocks;

        // Facts of the raw map alone.
        bool rawHasGroupName = false;  // a non-null "group_name"
        bool rawIsGroup = false;
        bool isSelf = false;
        QString rawListTab;  // "list_tab" when it names a tab
        QString groupNameNested;
        External ext;

        // Values that also depend on fields a copy may change; refreshed by derive().
        bool isGroup = false;
        QString resolvedName;  // the display name below the self-memo title and above the fall-back
        QString avatarUrl;
        qint64 avatarSeed = 0;
        std::optional<qint64> counterpartId;
        QString listTab;
        QString flowStatus;
        QString flowNotWaiting;  // the flow bucket when the conversation is not a waiting portal thread
        QString flowWaiting;     // ... and when it is
    };

    explicit Conversation(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
    template <class Values>
    static Conversation read(const Values& v, std::shared_ptr<const LazyJsonObject> rawObject,
                             std::optional<OrderedJsonObject> rawOrder);
    static void derive(Data& d);
    bool sameFields(const Conversation& other) const;

    std::shared_ptr<const Data> d_;
};

}  // namespace quilta
