#include "chat_user.h"

#include "core/json.h"

#include <QtCore/QJsonObject>

namespace quilta {
namespace {

using L1 = QLatin1String;

bool isNone(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// The value of the first key that is present and not null; undefined when none is.
QJsonValue firstPresent(const QJsonObject& m, std::initializer_list<L1> keys) {
    for (L1 key : keys) {
        const QJsonValue v = m.value(key);
        if (!isNone(v)) return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

ChatUser::PresenceState stateOf(const QString& presence) {
    if (presence.isEmpty()) return ChatUser::PresenceState::None;
    const QString p = presence.toLower();
    if (p == L1("online") || p == L1("available")) return ChatUser::PresenceState::Online;
    if (p == L1("away") || p == L1("ausente")) return ChatUser::PresenceState::Away;
    if (p == L1("busy")) return ChatUser::PresenceState::Busy;
    return ChatUser::PresenceState::Offline;
}

}  // namespace

std::shared_ptr<const ChatUser::Data> ChatUser::make(Fields f) {
    auto d = std::make_shared<Data>();
    d->state = stateOf(f.presence);
    d->f = std::move(f);
    return d;
}

ChatUser::ChatUser() {
    // Every empty user shares one instance: default-built lists cost no allocation per row.
    static const std::shared_ptr<const Data> empty = make(Fields{});
    d_ = empty;
}

ChatUser::ChatUser(Fields fields) : d_(make(std::move(fields))) {}

QString ChatUser::clientManualPresence(const QJsonValue& value) {
    const QString v = asStr(value).toLower().trimmed();
    if (v == L1("online")) return QStringLiteral("available");
    if (v == L1("offline")) return QStringLiteral("invisible");
    return v;
}

ChatUser ChatUser::fromJson(const QJsonValue& value) {
    const QJsonObject m = asMap(value);
    Fields f;
    f.id = asInt(firstPresent(m, {L1("id"), L1("user_id")}));
    f.name = asStr(firstPresent(m, {L1("name"), L1("full_name"), L1("display_name")}));
    f.email = asStr(m.value(L1("email")));
    f.avatarUrl = asStr(firstPresent(m, {L1("avatar_url"), L1("avatar"), L1("avatarUrl")}));
    f.role = asStr(m.value(L1("role")));
    f.presence = asStr(firstPresent(m, {L1("presence"), L1("status")}));
    const QJsonValue manualStatus = m.value(L1("manual_status"));
    f.manualPresence = clientManualPresence(asStr(manualStatus).isEmpty() ? m.value(L1("manual_presence")) : manualStatus);
    f.isBot = asBool(m.value(L1("is_bot"))) || f.role.toUpper() == L1("BOT");
    f.isCallTest = asBool(m.value(L1("is_call_test")));
    f.isAgent = asBool(m.value(L1("is_agent")));
    const QJsonValue aiAgent = m.value(L1("is_ai_agent"));
    if (!isNone(aiAgent)) f.isAiAgent = asBool(aiAgent);
    f.isPhoneRelay = asBool(m.value(L1("is_phone_relay")));
    f.isGuest = asBool(m.value(L1("is_guest")));
    const QJsonObject labels = asMap(m.value(L1("role_labels")));
    for (auto it = labels.begin(); it != labels.end(); ++it) f.roleLabels.insert(it.key(), asStr(it.value()));
    f.departmentName = asStr(m.value(L1("department_name")));
    f.phone = asStr(m.value(L1("phone")));
    f.agentIcon = asStr(m.value(L1("agent_icon")));
    f.agentSpecialty = asStr(m.value(L1("agent_specialty")));
    f.lastSeenAt = asStr(firstPresent(m, {L1("last_seen_at"), L1("presence_updated_at")}));
    f.conversationId = asInt(m.value(L1("conversation_id")));
    f.contactScope = asStr(m.value(L1("contact_scope")));
    f.contactStatus = asStr(m.value(L1("contact_status")));
    f.contactHandle = asStr(firstPresent(m, {L1("contact_handle"), L1("handle")}));
    f.companyName = asStr(m.value(L1("company_name")));
    return ChatUser(make(std::move(f)));
}

OrderedJsonObject ChatUser::toJson() const {
    const Fields& f = d_->f;
    OrderedJsonObject o{
        {QStringLiteral("id"), f.id},
        {QStringLiteral("name"), f.name},
        {QStringLiteral("email"), f.email},
        {QStringLiteral("avatar_url"), f.avatarUrl},
        {QStringLiteral("role"), f.role},
        {QStringLiteral("presence"), f.presence},
        {QStringLiteral("manual_presence"), f.manualPresence},
        {QStringLiteral("is_bot"), f.isBot},
    };
    if (f.isCallTest) o.insert(QStringLiteral("is_call_test"), true);
    if (f.isAgent) o.insert(QStringLiteral("is_agent"), true);
    if (f.isAiAgent) o.insert(QStringLiteral("is_ai_agent"), *f.isAiAgent);
    if (f.isPhoneRelay) o.insert(QStringLiteral("is_phone_relay"), true);
    o.insert(QStringLiteral("is_guest"), f.isGuest);
    QJsonObject labels;
    for (auto it = f.roleLabels.begin(); it != f.roleLabels.end(); ++it) labels.insert(it.key(), it.value());
    o.insert(QStringLiteral("role_labels"), labels);
    o.insert(QStringLiteral("department_name"), f.departmentName);
    o.insert(QStringLiteral("phone"), f.phone);
    o.insert(QStringLiteral("agent_icon"), f.agentIcon);
    o.insert(QStringLiteral("agent_specialty"), f.agentSpecialty);
    o.insert(QStringLiteral("conversation_id"), f.conversationId);
    if (!f.contactScope.isEmpty()) o.insert(QStringLiteral("contact_scope"), f.contactScope);
    if (!f.contactStatus.isEmpty()) o.insert(QStringLiteral("contact_status"), f.contactStatus);
    if (!f.contactHandle.isEmpty()) o.insert(QStringLiteral("contact_handle"), f.contactHandle);
    if (!f.companyName.isEmpty()) o.insert(QStringLiteral("company_name"), f.companyName);
    return o;
}

ChatUser ChatUser::copyWith(const Changes& changes) const {
    if (!changes.presence && !changes.manualPresence) return *this;
    Fields f = d_->f;
    if (changes.presence) f.presence = *changes.presence;
    if (changes.manualPresence) f.manualPresence = *changes.manualPresence;
    return ChatUser(std::move(f));
}

std::optional<QString> ChatUser::presenceState() const {
    switch (d_->state) {
    case PresenceState::None: return std::nullopt;
    case PresenceState::Online: return QStringLiteral("online");
    case PresenceState::Away: return QStringLiteral("away");
    case PresenceState::Busy: return QStringLiteral("busy");
    case PresenceState::Offline: return QStringLiteral("offline");
    }
    return std::nullopt;
}

QString ChatUser::roleLabel(const QString& lang) const {
    const QMap<QString, QString>& labels = d_->f.roleLabels;
    const QString first = lang == L1("ja") ? QStringLiteral("jp") : lang;
    for (const QString& code : {first, QStringLiteral("en"), QStringLiteral("pt")}) {
        const auto it = labels.constFind(code);
        if (it != labels.constEnd()) return it.value();
    }
    return {};
}

std::optional<AssistantAgent> AssistantAgent::fromJson(const QJsonValue& value) {
    const QJsonObject m = asMap(value);
    const qint64 id = asInt(m.value(L1("user_id")));
    if (id < 1) return std::nullopt;
    return AssistantAgent(id, asStr(m.value(L1("name"))));
}

}  // namespace quilta
