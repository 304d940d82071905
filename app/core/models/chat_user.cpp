/*
 * Builds user records from two kinds of JSON, Qt's own values and a simdjson reply, through one
 * templated field reader, so that both give the same record. Each record is an immutable shared
 * block holding the fields and a presence state worked out from the presence text, which has to be
 * computed again whenever that text differs; copies share the block. Role labels from simdjson
 * replies pass through a small per-thread cache. Whether presences can be believed at the moment
 * is one process-wide flag, applied when the state is asked for and not stored in the records.
 */
#include "chat_user.h"

#include "core/base/json.h"
#include "core/models/fast_texts.h"
#include "core/models/key_index.h"

#include <QtCore/QJsonObject>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilta {
namespace {

using L1 = QLatin1String;

bool isNone(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }
bool isNone(const FastValue& v) { return v.isNone(); }

// Lower-cased and trimmed before the comparison, so " Online " gives "available"; a word other
// than these two comes back in that cleaned form.
QString manualPresenceWord(const QString& text) {
    const QString v = text.toLower().trimmed();
    if (v == L1("online")) return QStringLiteral("available");
    if (v == L1("offline")) return QStringLiteral("invisible");
    return v;
}

// The role labels of either kind of map, a repeated key keeping its last value.
void readLabels(const QJsonObject& labels, QMap<QString, QString>& out) {
    for (auto it = labels.begin(); it != labels.end(); ++it) out.insert(it.key(), asStr(it.value()));
}
// The uncached way, which the caching reader below falls back on for empty maps, for labels that
// are not texts and for maps it has not kept.
void readLabelsOnce(const FastMap& labels, QMap<QString, QString>& out) {
    labels.forEach([&out](std::string_view key, const FastValue& value) { out.insert(fastText(key), asStr(value)); });
}
// Users of one role carry the same labels: the last few label maps read on this thread are kept
// and handed out again (a QMap is shared), so a big directory makes a few maps, not one per user.
// A map is kept by its entries' texts, only where every label is a text.
void readLabels(const FastMap& labels, QMap<QString, QString>& out) {
    if (labels.isEmpty()) return readLabelsOnce(labels, out);
    using Entry = std::pair<std::string_view, std::string_view>;
    // The entries are owned strings because the views collected in `read` point into the parsed
    // reply, which may be gone by the next call.
    struct Kept {
        std::vector<std::pair<std::string, std::string>> entries;
        QMap<QString, QString> map;
        bool is(const std::vector<Entry>& read) const {
            // An empty map marks a slot not filled yet. Empty label maps return before the cache
            // is consulted, so none is missed here. Entries are compared in reply order: the same
            // labels in another order count as a different map.
            if (map.isEmpty() || entries.size() != read.size()) return false;
            for (std::size_t i = 0; i < read.size(); ++i)
                if (entries[i].first != read[i].first || entries[i].second != read[i].second) return false;
            return true;
        }
    };
    // Per thread, so no lock is needed. The slots are overwritten in turn: a fifth distinct map
    // replaces the first.
    thread_local std::array<Kept, 4> kept;
    thread_local std::size_t nextKept = 0;
    thread_local std::vector<Entry> read;
    read.clear();
    bool keepable = true;
    labels.forEach([&](std::string_view key, const FastValue& value) {
        std::string_view label;
        // One label that is not a text makes the whole map uncacheable, since the kept entries
        // could not tell it apart from another value; the remaining entries are then skipped.
        if (!keepable || value.element().get_string().get(label) != simdjson::SUCCESS) {
            keepable = false;
            return;
        }
        read.emplace_back(key, label);
    });
    if (!keepable) return readLabelsOnce(labels, out);
    for (const Kept& k : kept)
        if (k.is(read)) {
            out = k.map;
            return;
        }
    readLabelsOnce(labels, out);
    // `out` has to come in empty, as it does from default-built fields: anything it held before
    // would be kept under these entries and handed to later users.
    Kept& slot = kept[nextKept++ % kept.size()];
    slot.entries.assign(read.begin(), read.end());
    slot.map = out;
}

// A code unit of 0x80 or more leaves a high bit in the combined value, so one test after the loop
// covers the whole text. An empty text counts as ASCII.
bool isAscii(QStringView s) {
    char16_t any = 0;
    for (QChar c : s) any |= c.unicode();
    return any < 0x80;
}

// Whether the text lowered by Qt is the lower-case `word`, and raised, the upper-case one: an
// ASCII text is compared without a changed copy.
bool isWord(const QString& text, QLatin1String word) {
    // The shortcut is limited to ASCII because some other characters change into ASCII letters:
    // the Kelvin sign lowers to "k", for example.
    if (isAscii(text)) return text.compare(word, Qt::CaseInsensitive) == 0;
    return text.toLower() == word;
}
bool isRaisedWord(const QString& text, QLatin1String word) {
    if (isAscii(text)) return text.compare(word, Qt::CaseInsensitive) == 0;
    return text.toUpper() == word;
}

// An unrecognised word counts as Offline, not as None, so "invisible" reads as Offline and None is
// left to the empty text. Nothing is trimmed here: "online" with a space in front would be Offline
// too.
ChatUser::PresenceState stateOf(const QString& presence) {
    if (presence.isEmpty()) return ChatUser::PresenceState::None;
    if (isWord(presence, L1("online")) || isWord(presence, L1("available"))) return ChatUser::PresenceState::Online;
    if (isWord(presence, L1("away")) || isWord(presence, L1("ausente"))) return ChatUser::PresenceState::Away;
    if (isWord(presence, L1("busy"))) return ChatUser::PresenceState::Busy;
    return ChatUser::PresenceState::Offline;
}

}  // namespace

std::shared_ptr<const ChatUser::Data> ChatUser::make(Fields f) {
    auto d = std::make_shared<Data>();
    // Read before the next line moves the fields away.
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

QString ChatUser::clientManualPresence(const QJsonValue& value) { return manualPresenceWord(asStr(value)); }

namespace {

// The one list of keys that both the enumerators and the name tables are made from, in the same
// order, so an enumerator finds the value of its own key. A new key is added here and then read in
// readFields.
#define QUILTA_USER_KEYS(X)                                                                        \
    X(Id, "id") X(UserId, "user_id") X(Name, "name") X(FullName, "full_name")                    \
    X(DisplayName, "display_name") X(Email, "email") X(AvatarUrl, "avatar_url") X(Avatar, "avatar") \
    X(AvatarUrlCamel, "avatarUrl") X(Role, "role") X(Presence, "presence") X(Status, "status")    \
    X(ManualStatus, "manual_status") X(ManualPresence, "manual_presence") X(IsBot, "is_bot")       \
    X(IsCallTest, "is_call_test") X(IsAgent, "is_agent") X(IsAiAgent, "is_ai_agent")              \
    X(IsPhoneRelay, "is_phone_relay") X(IsGuest, "is_guest") X(RoleLabels, "role_labels")         \
    X(DepartmentName, "department_name") X(Phone, "phone") X(AgentIcon, "agent_icon")             \
    X(AgentSpecialty, "agent_specialty") X(LastSeenAt, "last_seen_at")                             \
    X(PresenceUpdatedAt, "presence_updated_at") X(ConversationId, "conversation_id")               \
    X(ContactScope, "contact_scope") X(ContactStatus, "contact_status")                            \
    X(ContactHandle, "contact_handle") X(Handle, "handle") X(CompanyName, "company_name")

enum UserKey { QUILTA_KEY_ENUM_LIST(QUILTA_USER_KEYS) kUserKeyCount };

const QHash<QString, int>& userKeys() {
    static const QHash<QString, int> table = detail::keyTable<kUserKeyCount>({QUILTA_KEY_NAME_LIST(QUILTA_USER_KEYS)});
    return table;
}

using UserValues = detail::KeyIndex<kUserKeyCount>;
using FastUserValues = detail::KeyIndex<kUserKeyCount, FastValue>;

// The first of the keys whose value is present and not null; null when none is.
template <class Values>
const auto& firstPresent(const Values& v, std::initializer_list<int> keys) {
    // An empty text is present and stops the search: with "name" set to "" the "full_name" is not
    // looked at.
    for (int key : keys)
        if (!isNone(v[key])) return v[key];
    return v[*keys.begin()];
}

// The fields from the values of either kind of map, into fields as default-built.
template <class Values>
void readFields(const Values& v, ChatUser::Fields& f) {
    // Fields read through `texts` are not to be relied on until texts.make() at the end; nothing
    // in between looks at them.
    detail::TextsOf<decltype(v[0])> texts;
    f.id = asInt(firstPresent(v, {kId, kUserId}));
    texts.read(f.name, firstPresent(v, {kName, kFullName, kDisplayName}));
    texts.read(f.email, v[kEmail]);
    texts.read(f.avatarUrl, firstPresent(v, {kAvatarUrl, kAvatar, kAvatarUrlCamel}));
    f.role = asWord(v[kRole]);
    f.presence = asWord(firstPresent(v, {kPresence, kStatus}));
    // Unlike the firstPresent picks, an empty text also gives way here: an empty "manual_status"
    // beside a "manual_presence" of "online" gives "available".
    const QString manualStatus = asWord(v[kManualStatus]);
    f.manualPresence = manualPresenceWord(manualStatus.isEmpty() ? asWord(v[kManualPresence]) : manualStatus);
    // The role has to be read before this line, because a role of "bot" in any case marks a bot
    // even without the flag.
    f.isBot = asBool(v[kIsBot]) || isRaisedWord(f.role, L1("BOT"));
    f.isCallTest = asBool(v[kIsCallTest]);
    f.isAgent = asBool(v[kIsAgent]);
    // Left unset when the key is missing, so that toJson can tell "not said" from an explicit
    // false.
    if (!isNone(v[kIsAiAgent])) f.isAiAgent = asBool(v[kIsAiAgent]);
    f.isPhoneRelay = asBool(v[kIsPhoneRelay]);
    f.isGuest = asBool(v[kIsGuest]);
    readLabels(asMap(v[kRoleLabels]), f.roleLabels);
    f.departmentName = asWord(v[kDepartmentName]);
    texts.read(f.phone, v[kPhone]);
    texts.read(f.agentIcon, v[kAgentIcon]);
    texts.read(f.agentSpecialty, v[kAgentSpecialty]);
    texts.read(f.lastSeenAt, firstPresent(v, {kLastSeenAt, kPresenceUpdatedAt}));
    f.conversationId = asInt(v[kConversationId]);
    f.contactScope = asWord(v[kContactScope]);
    f.contactStatus = asWord(v[kContactStatus]);
    texts.read(f.contactHandle, firstPresent(v, {kContactHandle, kHandle}));
    f.companyName = asWord(v[kCompanyName]);
    texts.make();
}

}  // namespace

ChatUser ChatUser::fromJson(const QJsonValue& value) {
    auto d = std::make_shared<Data>();
    readFields(UserValues(asMap(value), userKeys()), d->f);
    // The fields were filled in place inside the shared block, bypassing make(), so the state has
    // to be set here, after the presence is read.
    d->state = stateOf(d->f.presence);
    return ChatUser(std::move(d));
}

ChatUser ChatUser::fromFast(const FastJsonValue& value) {
    static const FastKeyTable keys = FastKeyTable({QUILTA_KEY_NAME_LIST(QUILTA_USER_KEYS)});
    simdjson::dom::object map;
    // A value that is not a map gives the same user as fromJson gives for null.
    if (value.element.get_object().get(map) != simdjson::SUCCESS) return fromJson(QJsonValue());
    // Read in place: the record's one allocation besides its texts.
    auto d = std::make_shared<Data>();
    readFields(FastUserValues(map, keys), d->f);
    d->state = stateOf(d->f.presence);
    return ChatUser(std::move(d));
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
    // These flags are written when true, while "is_bot" and "is_guest" are written either way.
    if (f.isCallTest) o.insert(QStringLiteral("is_call_test"), true);
    if (f.isAgent) o.insert(QStringLiteral("is_agent"), true);
    // Written whenever it was set, false included, to keep the three cases apart.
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
    // With nothing to change the copy shares the block. Otherwise the fields are copied and go
    // through the public constructor, which works out the state again from the new presence.
    if (!changes.presence && !changes.manualPresence) return *this;
    Fields f = d_->f;
    if (changes.presence) f.presence = *changes.presence;
    if (changes.manualPresence) f.manualPresence = *changes.manualPresence;
    return ChatUser(std::move(f));
}

namespace {
bool& presenceKnownFlag() {
    static bool known = true;
    return known;
}
}  // namespace

bool ChatUser::presenceKnown() { return presenceKnownFlag(); }
void ChatUser::setPresenceKnown(bool known) { presenceKnownFlag() = known; }

std::optional<QString> ChatUser::presenceState() const {
    // A user without a presence still answers none. The stored state is untouched, so the earlier
    // answer returns once the flag is set again.
    if (!presenceKnownFlag() && d_->state != PresenceState::None) return QStringLiteral("offline");
    switch (d_->state) {
    case PresenceState::None: return std::nullopt;
    case PresenceState::Online: return QStringLiteral("online");
    case PresenceState::Away: return QStringLiteral("away");
    case PresenceState::Busy: return QStringLiteral("busy");
    case PresenceState::Offline: return QStringLiteral("offline");
    }
    // The switch covers every enumerator; this line answers for a value outside them.
    return std::nullopt;
}

QString ChatUser::roleLabel(const QString& lang) const {
    const QMap<QString, QString>& labels = d_->f.roleLabels;
    // For "ja" the order is "jp", "en", "pt"; for "fr" it is "fr", "en", "pt". A label stored as
    // an empty text counts as found and is returned.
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
    // Zero and negative ids name no user, so no agent is made from them.
    if (id < 1) return std::nullopt;
    return AssistantAgent(id, asStr(m.value(L1("name"))));
}

}  // namespace quilta
