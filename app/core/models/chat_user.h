#pragma once
// A person the chat knows: the signed-in user, colleagues, personal contacts, the other side of a
// direct conversation, bots, AI agents and guests. Read leniently from every shape the chat
// server sends; written in one canonical form for the preferences and the local cache.
#include "app_export.h"
#include "core/base/ordered_json.h"

#include <QtCore/QJsonValue>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace quilta {

struct FastJsonValue;

class QUILTA_APP_EXPORT ChatUser {
public:
    // Every field of the record; a direct build starts from these defaults (the empty user).
    struct Fields {
        qint64 id = 0;
        QString name;
        QString email;
        QString avatarUrl;
        QString role;
        QString presence;        // as the server sent it
        QString manualPresence;  // the client's word ("available", "invisible", ...)
        bool isBot = false;
        bool isCallTest = false;
        bool isAgent = false;
        std::optional<bool> isAiAgent;
        bool isPhoneRelay = false;
        bool isGuest = false;
        QMap<QString, QString> roleLabels;  // language code -> label
        QString departmentName;
        QString phone;
        QString agentIcon;
        QString agentSpecialty;
        QString lastSeenAt;       // server time text
        qint64 conversationId = 0;  // the direct conversation with this user, 0 when none
        QString contactScope;     // "personal" for a personal contact
        QString contactStatus;
        QString contactHandle;
        QString companyName;

        bool operator==(const Fields&) const = default;
    };

    // What a copy may change; an unset member keeps the current value.
    struct Changes {
        std::optional<QString> presence{};
        std::optional<QString> manualPresence{};
    };

    ChatUser();  // the empty user: nobody signed in
    explicit ChatUser(Fields fields);

    static ChatUser fromJson(const QJsonValue& value);
    // The same, read straight from a parsed reply (fast_json.h).
    static ChatUser fromFast(const FastJsonValue& value);
    OrderedJsonObject toJson() const;
    ChatUser copyWith(const Changes& changes) const;

    // Any value to the client's manual-presence word: trimmed, lower case, "online" ->
    // "available", "offline" -> "invisible".
    static QString clientManualPresence(const QJsonValue& value);

    const Fields& fields() const { return d_->f; }
    qint64 id() const { return d_->f.id; }
    const QString& name() const { return d_->f.name; }
    const QString& email() const { return d_->f.email; }
    const QString& avatarUrl() const { return d_->f.avatarUrl; }
    const QString& role() const { return d_->f.role; }
    const QString& presence() const { return d_->f.presence; }
    const QString& manualPresence() const { return d_->f.manualPresence; }
    bool isBot() const { return d_->f.isBot; }
    bool isCallTest() const { return d_->f.isCallTest; }
    bool isAgent() const { return d_->f.isAgent; }
    std::optional<bool> isAiAgent() const { return d_->f.isAiAgent; }
    bool isPhoneRelay() const { return d_->f.isPhoneRelay; }
    bool isGuest() const { return d_->f.isGuest; }
    const QMap<QString, QString>& roleLabels() const { return d_->f.roleLabels; }
    const QString& departmentName() const { return d_->f.departmentName; }
    const QString& phone() const { return d_->f.phone; }
    const QString& agentIcon() const { return d_->f.agentIcon; }
    const QString& agentSpecialty() const { return d_->f.agentSpecialty; }
    const QString& lastSeenAt() const { return d_->f.lastSeenAt; }
    qint64 conversationId() const { return d_->f.conversationId; }
    const QString& contactScope() const { return d_->f.contactScope; }
    const QString& contactStatus() const { return d_->f.contactStatus; }
    const QString& contactHandle() const { return d_->f.contactHandle; }
    const QString& companyName() const { return d_->f.companyName; }

    // "online", "away", "busy", "offline", or none when the presence is empty. While presence
    // is not known (the server does not answer) every known presence reads "offline".
    std::optional<QString> presenceState() const;
    // Whether the presence the server last sent still holds; the engine sets it from whether the
    // server answers. Process-wide, true at start.
    static bool presenceKnown();
    static void setPresenceKnown(bool known);
    // The role label for a UI language code ("ja" is looked up under "jp"), then English,
    // then Portuguese; empty when none is stored.
    QString roleLabel(const QString& lang) const;
    bool isPersonal() const { return d_->f.contactScope == QLatin1String("personal"); }

    bool operator==(const ChatUser& other) const { return d_ == other.d_ || d_->f == other.d_->f; }

    enum class PresenceState : quint8 { None, Online, Away, Busy, Offline };

private:
    struct Data {
        Fields f;
        PresenceState state = PresenceState::None;
    };
    explicit ChatUser(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
    static std::shared_ptr<const Data> make(Fields f);
    std::shared_ptr<const Data> d_;
};

// The workspace's AI assistant user.
class QUILTA_APP_EXPORT AssistantAgent {
public:
    AssistantAgent(qint64 userId, QString name) : userId_(userId), name_(std::move(name)) {}
    // None unless the value is a map whose "user_id" is 1 or more.
    static std::optional<AssistantAgent> fromJson(const QJsonValue& value);

    qint64 userId() const { return userId_; }
    const QString& name() const { return name_; }
    bool operator==(const AssistantAgent&) const = default;

private:
    qint64 userId_;
    QString name_;
};

}  // namespace quilta
