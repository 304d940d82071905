/*
 * Turns conversation maps, from Qt JSON or from a simdjson reply, into immutable shared records.
 * Every reader ends in the templated read(), which fills the plain fields and then calls derive()
 * for the values that depend on several of them: title, avatar, list tab and flow buckets.
 * copyWith() changes a copy of the fields and runs derive() again. The raw map is kept beside the
 * fields, so toJson() can give back keys the record does not know, and the context, visitor and
 * external blocks are built from it on first use. Group list items become conversations by the
 * same path.
 */
#include "conversation.h"

#include "core/base/json.h"
#include "core/models/external_queue.h"
#include "core/models/fast_texts.h"
#include "core/models/key_index.h"
#include "core/text/i18n.h"

#include <limits>
#include <type_traits>

namespace quilta {
namespace {

using L1 = QLatin1String;

// The reader reads either kind of map alike: a QJsonObject with its QJsonValues, or a map of a
// parsed reply with its FastValues (fast_json.h).
bool isNone(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }
bool isNone(const FastValue& v) { return v.isNone(); }
QJsonValue lookup(const QJsonObject& m, L1 key) { return m.value(key); }
FastValue lookup(const FastMap& m, L1 key) { return m.value(std::string_view(key.data(), size_t(key.size()))); }

// Answers Undefined when no key qualifies, which isNone() takes for none like a null.
QJsonValue firstPresent(const QJsonObject& m, std::initializer_list<L1> keys) {
    for (L1 key : keys) {
        const QJsonValue v = m.value(key);
        if (!isNone(v)) return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// A name candidate as text: none and the text "null" are empty; then trimmed.
template <class Value>
QString candidate(const Value& v) { return asStr(v).trimmed(); }

// An "other_user" map may describe a group instead of a person: it then carries the flag or a
// negative id, such as -12.
template <class Map>
bool groupLike(const Map& otherUser) {
    return asBool(lookup(otherUser, L1("is_group"))) || asInt(lookup(otherUser, L1("id"))) < 0;
}

// One name or photo candidate: a value at hand, or a key of a nested map (none when the map is
// not to be read).
template <class Map, class Value>
struct Source {
    // A source keeps pointers, not copies, so what it refers to has to outlive the
    // firstCandidate() call it is written for.
    Source(const Value& value) : value(&value) {}  // NOLINT: a value reads as its own source
    Source(const Map* map, L1 key) : map(map), key(key) {}
    // One of `value` and `map` is set. Both are null when a map pointer was passed as null, and
    // that source is skipped.
    const Value* value = nullptr;
    const Map* map = nullptr;
    L1 key{nullptr};
};

// The first non-empty candidate; the keys are read only as far as needed.
template <class Map, class Value>
QString firstCandidate(std::initializer_list<Source<Map, Value>> sources) {
    for (const Source<Map, Value>& s : sources) {
        if (!s.value && !s.map) continue;
        // The nested lookup happens inside the loop, so later keys cost nothing once a name is
        // found. A text of blanks is trimmed to empty and does not end the search.
        QString t = s.value ? candidate(*s.value) : candidate(lookup(*s.map, s.key));
        if (!t.isEmpty()) return t;
    }
    return {};
}

// The tab names accepted from the server. Another text is dropped, and derive() then works out the
// tab from the other fields.
bool isTabName(const QString& s) {
    return s == L1("site") || s == L1("context") || s == L1("groups") || s == L1("chats");
}

// The values the group name and photo candidates read: the map's own "group_name",
// "group_photo_url", "group_photo_media_url", and its "group" and "other_user" maps.
template <class Map, class Value>
struct GroupSources {
    GroupSources(const Value& groupName, const Value& photoUrl, const Value& photoMediaUrl, const Value& group,
                 const Value& otherUser)
        : groupName(groupName), photoUrl(photoUrl), photoMediaUrl(photoMediaUrl), group(asMap(group)),
          other(asMap(otherUser)), otherIfGroupLike(groupLike(other) ? &other : nullptr) {}

    // Members are initialised in the order declared here, so `other` has to stay above the pointer
    // that may refer to it. Because of that pointer into the object itself, an instance is to be
    // used where it was built, not copied or moved.
    Value groupName, photoUrl, photoMediaUrl;
    Map group;
    Map other;
    const Map* otherIfGroupLike;

    // The map's own "group_name" comes first, then the "group" map, then a group-like
    // "other_user". With a blank "group_name" and a "group" whose "name" is "Sales", the answer is
    // "Sales".
    QString name() const {
        return firstCandidate<Map, Value>({groupName, {&group, L1("group_name")}, {&group, L1("name")},
                                           {otherIfGroupLike, L1("group_name")}, {otherIfGroupLike, L1("name")}});
    }
    // The group photo keys of "other_user" are read in any case, but its "avatar_url" counts just
    // when it is group-like: otherwise that picture belongs to a person.
    QString photo() const {
        return firstCandidate<Map, Value>({photoUrl, photoMediaUrl, {&group, L1("group_photo_url")},
                                           {&group, L1("group_photo_media_url")}, {&group, L1("avatar_url")},
                                           {&other, L1("group_photo_url")}, {&other, L1("group_photo_media_url")},
                                           {otherIfGroupLike, L1("avatar_url")}});
    }
};

using JsonGroupSources = GroupSources<QJsonObject, QJsonValue>;

// The result is built directly in the caller's object, which C++17 guarantees for a returned
// temporary, so its pointer into itself stays right.
JsonGroupSources groupSourcesOf(const QJsonObject& map) {
    return JsonGroupSources(map.value(L1("group_name")), map.value(L1("group_photo_url")),
                            map.value(L1("group_photo_media_url")), map.value(L1("group")), map.value(L1("other_user")));
}

// The enumerators and the key names both come from this list in the same order; read() relies on
// that when it asks for a value by enumerator.
#define QUILTA_CONVERSATION_KEYS(X)                                                                \
    X(Id, "id") X(ConversationId, "conversation_id") X(Type, "type") X(Source, "source")         \
    X(Name, "name") X(OtherUser, "other_user") X(LastMessageAt, "last_message_at")                \
    X(UpdatedAt, "updated_at") X(LastMessagePreview, "last_message_preview")                      \
    X(LastMessage, "last_message") X(UnreadCount, "unread_count") X(Muted, "muted")               \
    X(IsParticipant, "is_participant") X(OtherLastReadMessageId, "other_last_read_message_id")    \
    X(SiteStatus, "site_status") X(ThreadId, "thread_id") X(AssignedUserId, "assigned_user_id")   \
    X(Assignee, "assignee") X(AssignedUserName, "assigned_user_name")                              \
    X(AssigneeAvatar, "assignee_avatar") X(DepartmentName, "department_name")                     \
    X(GroupPhotoUrl, "group_photo_url") X(GroupPhotoMediaUrl, "group_photo_media_url")            \
    X(Group, "group") X(GroupName, "group_name") X(Context, "context") X(Visitor, "visitor")       \
    X(IsGroup, "is_group") X(IsSelf, "is_self") X(ListTab, "list_tab") X(External, "external")

enum ConversationKey { QUILTA_KEY_ENUM_LIST(QUILTA_CONVERSATION_KEYS) kConversationKeyCount };

const QHash<QString, int>& conversationKeys() {
    static const QHash<QString, int> table =
        detail::keyTable<kConversationKeyCount>({QUILTA_KEY_NAME_LIST(QUILTA_CONVERSATION_KEYS)});
    return table;
}

using ConversationValues = detail::KeyIndex<kConversationKeyCount>;
using FastConversationValues = detail::KeyIndex<kConversationKeyCount, FastValue>;

// The first of two values that is present and not null.
template <class Value>
Value orElse(const Value& first, const Value& second) { return isNone(first) ? second : first; }

ChatUser userOf(const QJsonValue& v) { return ChatUser::fromJson(v); }
// The document may be null because ChatUser::fromFast() reads the element alone.
ChatUser userOf(const FastValue& v) { return ChatUser::fromFast({nullptr, v.element()}); }

}  // namespace

// ---- free functions -------------------------------------------------------------------------

QString groupNameFrom(const QJsonObject& map) { return groupSourcesOf(map).name(); }

QString groupPhotoFrom(const QJsonObject& map) { return groupSourcesOf(map).photo(); }

namespace {
// The label pick over labels already read as trimmed texts.
QString pickLabel(const QString& ja, const QString& pt, const QString& en) {
    // The current language is tried first, then English, Portuguese and Japanese; a language other
    // than "ja" and "pt" starts at English. With Portuguese chosen and just a Japanese label
    // filled in, the Japanese one is returned.
    const QString lang = AppLang::current();
    const QString& first = lang == L1("ja") ? ja : lang == L1("pt") ? pt : en;
    for (const QString* s : {&first, &en, &pt, &ja})
        if (!s->isEmpty()) return *s;
    return {};
}
}  // namespace

QString pickServerLabel(const QJsonObject& labels) {
    if (labels.isEmpty()) return {};
    return pickLabel(candidate(labels.value(L1("ja"))), candidate(labels.value(L1("pt"))),
                     candidate(labels.value(L1("en"))));
}

QString selfMemoTitle() {
    // tr() takes its texts in the order Portuguese, Japanese, English, here and in the calls
    // below.
    return tr(QStringLiteral("Eu (memo)"), QStringLiteral("自分（メモ）"), QStringLiteral("Me (notes)"));
}

QString selfMemoSubtitle() {
    return tr(QStringLiteral("Só você vê esta conversa"), QStringLiteral("このトークはあなただけに表示されます"),
              QStringLiteral("Only you can see this chat"));
}

QString selfMemoEmpty() {
    return tr(QStringLiteral("Anote ideias, guarde fotos, arquivos, áudios e links ou encaminhe mensagens para cá. "
                             "Só você vê, em todos os seus aparelhos."),
              QStringLiteral("アイデアのメモや、写真・ファイル・音声・リンクの保存、メッセージの転送に使えます。"
                             "あなただけが、すべての端末で見られます。"),
              QStringLiteral("Jot down ideas, keep photos, files, voice notes and links, or forward messages here. "
                             "Only you can see it, on all your devices."));
}

QString selfMemoBadge() { return tr(QStringLiteral("memo"), QStringLiteral("メモ"), QStringLiteral("notes")); }

// ---- ChatContext ----------------------------------------------------------------------------

qint64 ChatContext::id() const { return asInt(raw_.value(L1("id"))); }
// Like id(), these getters look their key up in the raw map on each call; nothing is cached.
QString ChatContext::code() const { return asStr(raw_.value(L1("code"))); }
QString ChatContext::title() const { return asStr(raw_.value(L1("title"))); }
QString ChatContext::type() const { return asStr(raw_.value(L1("type"))); }
QString ChatContext::status() const { return asStr(raw_.value(L1("status"))); }
QString ChatContext::dueDate() const { return asStr(raw_.value(L1("due_date"))); }
QString ChatContext::entityUrl() const { return asStr(raw_.value(L1("entity_url"))); }
QString ChatContext::clientName() const { return asStr(raw_.value(L1("client_name"))); }
qint64 ChatContext::participantCount() const { return asInt(raw_.value(L1("participant_count"))); }
QString ChatContext::audience() const { return asStr(raw_.value(L1("audience"))); }
QString ChatContext::sector() const { return asStr(raw_.value(L1("sector"))); }

// ---- GroupItem ------------------------------------------------------------------------------

GroupItem::GroupItem(QJsonObject raw) : raw_(std::move(raw)) {
    // "conversation_id" wins over "id". A negative id is turned positive: -42 gives 42.
    const qint64 id = asInt(firstPresent(raw_, {L1("conversation_id"), L1("id")}));
    // The one negative id without a positive counterpart reads as no id.
    id_ = id == std::numeric_limits<qint64>::min() ? 0 : (id < 0 ? -id : id);
    const QString name = asStr(raw_.value(L1("name"))).trimmed();
    // The item's own name wins; a missing or blank one falls back on the nested group names.
    name_ = name.isEmpty() ? groupNameFrom(raw_) : name;
    photoUrl_ = groupPhotoFrom(raw_);
}

// These read the raw map when called, while the id, name and photo were settled in the
// constructor.
bool GroupItem::muted() const { return asBool(raw_.value(L1("muted"))); }
qint64 GroupItem::unread() const { return asInt(raw_.value(L1("unread_count"))); }
QString GroupItem::lastAt() const { return asStr(firstPresent(raw_, {L1("last_message_at"), L1("updated_at")})); }
QString GroupItem::preview() const { return asStr(raw_.value(L1("last_message_preview"))); }

Conversation GroupItem::toConversation() const {
    // Starts from the raw map so that keys unknown here are carried along, then replaces what this
    // class has cleaned up.
    OrderedJsonObject m = OrderedJsonObject::fromJsonObject(raw_);
    // Needed although the raw map may hold an id already: that one can be negative, and
    // Conversation prefers "id" to "conversation_id".
    m.insert(QStringLiteral("id"), id_);
    // Makes derive() treat the result as a group whatever the item said of itself.
    m.insert(QStringLiteral("type"), QStringLiteral("group"));
    m.insert(QStringLiteral("name"), name_);
    m.insert(QStringLiteral("group_photo_url"), photoUrl_);
    m.insert(QStringLiteral("last_message_preview"), preview());
    m.insert(QStringLiteral("last_message_at"), lastAt());
    m.insert(QStringLiteral("unread_count"), unread());
    m.insert(QStringLiteral("muted"), muted());
    return Conversation::fromJson(m);
}

// ---- Conversation ---------------------------------------------------------------------------

Conversation::Conversation() {
    // Built once and shared by every default conversation. It comes from the ordinary reader, so
    // its raw map exists too and the other methods need no null test. read() must not
    // default-construct a Conversation, since that would re-enter this initialisation.
    static const Conversation empty = fromJson(QJsonValue());
    d_ = empty.d_;
}

Conversation Conversation::fromJson(const QJsonValue& value) {
    QJsonObject map = asMap(value);
    // Indexed before the next line moves the map away.
    const ConversationValues v(map, conversationKeys());
    return read(v, std::make_shared<const LazyJsonObject>(std::move(map)), std::nullopt);
}

Conversation Conversation::fromJson(const OrderedJsonObject& map) {
    QJsonObject object = map.toJsonObject();
    const ConversationValues v(object, conversationKeys());
    // The ordered map is kept as well, because a QJsonObject sorts its keys and raw() could not
    // restore the original order from it.
    return read(v, std::make_shared<const LazyJsonObject>(std::move(object)), map);
}

Conversation Conversation::fromFast(const FastJsonValue& value) {
    static const FastKeyTable keys({QUILTA_KEY_NAME_LIST(QUILTA_CONVERSATION_KEYS)});
    simdjson::dom::object map;
    // A value that is not a map gives the same conversation as a null does in fromJson().
    if (value.element.get_object().get(map) != simdjson::SUCCESS) return fromJson(QJsonValue());
    const FastConversationValues v(map, keys);
    // The document goes along with the map because a simdjson object is a view into its document,
    // and the raw map may be asked for long after the reply was read.
    auto raw = std::make_shared<const FastLazyObject>(value.doc, map);
    return read(v, std::move(raw), std::nullopt);
}

template <class Values>
Conversation Conversation::read(const Values& v, std::shared_ptr<const LazyJsonObject> rawObject,
                                std::optional<OrderedJsonObject> rawOrder) {
    using Value = std::decay_t<decltype(v[0])>;
    using Map = decltype(asMap(v[0]));
    auto d = std::make_shared<Data>();
    detail::TextsOf<Value> texts;

    // The fallback is for a missing or null id, not for zero: "id" 0 beside "conversation_id" 7
    // gives 0.
    d->id = asInt(orElse(v[kId], v[kConversationId]));
    d->type = asWord(v[kType], QStringLiteral("direct"));
    d->source = asWord(v[kSource]);
    const GroupSources<Map, Value> groupSources(v[kGroupName], v[kGroupPhotoUrl], v[kGroupPhotoMediaUrl], v[kGroup],
                                                v[kOtherUser]);
    // Worked out before the name, which falls back on it, and kept because derive() uses it as the
    // last choice for the title.
    d->groupNameNested = groupSources.name();
    if (!texts.read(d->name, v[kName])) d->name = d->groupNameNested;
    // Stays unset for anything but a map; derive() reads that absence as a hint of a group and as
    // having no counterpart.
    if (v[kOtherUser].isObject()) d->otherUser = userOf(v[kOtherUser]);
    texts.read(d->lastMessageAt, orElse(v[kLastMessageAt], v[kUpdatedAt]));
    texts.read(d->lastMessagePreview, orElse(v[kLastMessagePreview], v[kLastMessage]));
    d->unreadCount = asInt(v[kUnreadCount]);
    d->muted = asBool(v[kMuted]);
    d->isParticipant = asBool(v[kIsParticipant], true);
    d->otherLastReadMessageId = asInt(v[kOtherLastReadMessageId]);
    d->siteStatus = asWord(v[kSiteStatus]);
    d->threadId = asInt(v[kThreadId]);
    const Map assignee = asMap(v[kAssignee]);
    // The flat keys win over the "assignee" map: a null "assigned_user_id" beside an assignee with
    // id 5 gives 5. If neither is given the field stays unset.
    const Value assigneeId = orElse(v[kAssignedUserId], lookup(assignee, L1("id")));
    if (!isNone(assigneeId)) d->assignedUserId = asInt(assigneeId);
    texts.read(d->assignedUserName, orElse(v[kAssignedUserName], lookup(assignee, L1("name"))));
    texts.read(d->assigneeAvatar, orElse(v[kAssigneeAvatar], lookup(assignee, L1("avatar_url"))));
    d->departmentName = asWord(v[kDepartmentName]);
    d->groupPhotoUrl = groupSources.photo();
    // The blocks themselves are made from the raw map when asked for; what the record's own
    // values need of them is read here.
    if (v[kContext].isObject()) {
        // An empty "context" map still counts as a context, whereas an empty "visitor" or
        // "external" map counts as none.
        d->hasContext = true;
        d->contextTitle = asStr(lookup(asMap(v[kContext]), L1("title")));
    }
    d->hasVisitor = !asMap(v[kVisitor]).isEmpty();

    // Kept as fields because copyWith() runs derive() again without going back to the raw map.
    d->rawHasGroupName = !isNone(v[kGroupName]);
    d->rawIsGroup = asBool(v[kIsGroup]);
    d->isSelf = d->type == L1("self") || asBool(v[kIsSelf]);
    const QString listTab = asStr(v[kListTab]);
    if (isTabName(listTab)) d->rawListTab = listTab;

    External& e = d->ext;
    const Map b = asMap(v[kExternal]);
    e.present = !b.isEmpty();
    if (e.present) {
        e.kind = asStr(lookup(b, L1("kind")));
        e.isSiteKind = e.kind == L1("site");
        // Whatever is not "site" is a portal, a block without a kind included.
        e.isPortal = !e.isSiteKind;
        e.party = asStr(lookup(b, L1("party")));
        e.portalUrl = asStr(lookup(b, L1("portal_url")));
        e.displayName = asStr(lookup(b, L1("display_name"))).trimmed();
        e.person = asStr(lookup(b, L1("person"))).trimmed();
        e.siteStatus = asStr(lookup(b, L1("site_status")));
        e.status = asStr(lookup(b, L1("status")));
        const Map labels = asMap(lookup(b, L1("role_labels")));
        // All three languages are kept and the choice is left to externalRoleLabel(), so a change
        // of language shows without reading the record again.
        e.roleJa = candidate(lookup(labels, L1("ja")));
        e.rolePt = candidate(lookup(labels, L1("pt")));
        e.roleEn = candidate(lookup(labels, L1("en")));
        e.assigneeId = asInt(lookup(b, L1("assigned_user_id")));
        e.hasGroup = asBool(lookup(b, L1("has_group")));
    }

    // Has to come before derive(), which uses the name and may have got it through `texts`.
    texts.make();
    // Takes its share of the raw map before the next line moves the pointer away. A conversation
    // without any block gets no holder, so the accessors test their flag before they touch it.
    if (d->hasContext || d->hasVisitor || e.present) d->blocks = std::make_shared<const Data::Blocks>(rawObject);
    d->rawObject = std::move(rawObject);
    d->rawOrder = std::move(rawOrder);
    derive(*d);
    return Conversation(std::move(d));
}

// Works out every dependent value from the fields of `d` alone. It has to run after any change to
// them, and it must set each result in every branch: on a copy the previous results are still
// there, hence the clear() and reset() below.
void Conversation::derive(Data& d) {
    // A "group_name" marks a group just when there is no other user; a type of "group" or the flag
    // is enough by itself.
    d.isGroup = d.type == L1("group") || (!d.otherUser && d.rawHasGroupName) || d.rawIsGroup;

    const bool isContext = d.source == L1("context");
    // The context title counts when the source is "context"; it then wins over the conversation's
    // own name, the other user's name and the nested group name.
    const QString contextTitle = isContext ? d.contextTitle : QString();
    if (!contextTitle.isEmpty()) d.resolvedName = contextTitle;
    else if (!d.name.isEmpty()) d.resolvedName = d.name;
    else if (d.otherUser && !d.otherUser->name().isEmpty()) d.resolvedName = d.otherUser->name();
    else d.resolvedName = d.groupNameNested;

    if (d.isGroup) d.avatarUrl = d.groupPhotoUrl;
    else if (d.otherUser) d.avatarUrl = d.otherUser->avatarUrl();
    else d.avatarUrl.clear();

    // A person has one colour wherever they appear (lists, headers, message rows, calls): the
    // seed is their user id; a group or a chat without a person keeps the conversation's id.
    const bool person = !d.isGroup && d.otherUser && d.otherUser->id() > 0;
    // A memo to oneself takes the user's id without the test for a positive one. A direct chat 90
    // with user 7 gets the seed 7, a group 90 keeps 90.
    d.avatarSeed = (d.isSelf && d.otherUser) || person ? d.otherUser->id() : d.id;
    if (d.isGroup || d.isSelf || !d.otherUser) d.counterpartId.reset();
    else d.counterpartId = d.otherUser->id();

    const External& e = d.ext;
    const bool hasExternal = e.present;
    // The server's tab is taken first, then the site, then the context source. Without an external
    // block or a context it is a plain group or chat. What remains, such as a direct chat with a
    // portal block, goes under "context".
    if (!d.rawListTab.isEmpty()) d.listTab = d.rawListTab;
    else if (d.source == L1("site") || (hasExternal && e.isSiteKind)) d.listTab = QStringLiteral("site");
    else if (isContext) d.listTab = QStringLiteral("context");
    else if (!hasExternal && !d.hasContext) d.listTab = d.isGroup ? QStringLiteral("groups") : QStringLiteral("chats");
    else d.listTab = QStringLiteral("context");

    // The conversation's own status wins, then the block's "site_status", then its "status"; the
    // first that is not empty is taken.
    d.flowStatus = !d.siteStatus.isEmpty() ? d.siteStatus : !e.siteStatus.isEmpty() ? e.siteStatus : e.status;
    // An assigned id of 0 means nobody here and gives way to the external block's id.
    const qint64 assignee = d.assignedUserId && *d.assignedUserId >= 1 ? *d.assignedUserId : e.assigneeId;
    // Whether a portal is waiting is known just when flowBucket() is asked, so both answers are
    // prepared here. For anything but a portal waiting makes no difference, and one answer serves
    // for both.
    d.flowNotWaiting = siteFlowBucket(d.flowStatus, assignee, false, e.isPortal);
    d.flowWaiting = e.isPortal ? siteFlowBucket(d.flowStatus, assignee, true, true) : d.flowNotWaiting;
}

OrderedJsonObject Conversation::toJson() const {
    const Data& d = *d_;
    OrderedJsonObject o{
        {QStringLiteral("id"), d.id},
        {QStringLiteral("type"), d.type},
        {QStringLiteral("source"), d.source},
        {QStringLiteral("name"), d.name},
    };
    if (d.otherUser) o.insert(QStringLiteral("other_user"), d.otherUser->toJson().toJsonObject());
    o.insert(QStringLiteral("last_message_at"), d.lastMessageAt);
    o.insert(QStringLiteral("last_message_preview"), d.lastMessagePreview);
    o.insert(QStringLiteral("unread_count"), d.unreadCount);
    o.insert(QStringLiteral("muted"), d.muted);
    o.insert(QStringLiteral("site_status"), d.siteStatus);
    // Nobody assigned is written as null, so the key is there in every record.
    o.insert(QStringLiteral("assigned_user_id"), d.assignedUserId ? QJsonValue(*d.assignedUserId) : QJsonValue());
    o.insert(QStringLiteral("assigned_user_name"), d.assignedUserName);
    o.insert(QStringLiteral("assignee_avatar"), d.assigneeAvatar);
    o.insert(QStringLiteral("group_photo_url"), d.groupPhotoUrl);
    // Without a raw map the known keys are the whole answer. Otherwise they are laid over the raw
    // map: changes made by copyWith() win over what the server sent, and keys not listed above,
    // such as "thread_id", come through from the raw map.
    if (d.rawObject->isEmpty()) return o;
    OrderedJsonObject out = raw();
    out.overlay(o);
    return out;
}

OrderedJsonObject Conversation::raw() const {
    // Uses the kept key order if there is one; otherwise the map is made from the QJsonObject,
    // whose keys are sorted.
    return d_->rawOrder ? *d_->rawOrder : OrderedJsonObject::fromJsonObject(d_->rawObject->get());
}

Conversation Conversation::copyWith(const Changes& c) const {
    // With nothing to change the result shares the same data, which also lets operator== answer at
    // once. A member added to Changes has to be tested here too, or a change of it alone would be
    // lost.
    if (!c.assignedUserId && !c.assignedUserName && !c.assigneeAvatar && !c.lastMessageAt && !c.lastMessagePreview
        && !c.muted && !c.otherUser && !c.siteStatus && !c.unreadCount)
        return *this;
    // Copies the fields but shares the raw map and the blocks. The raw map thus still holds the
    // values first read, and toJson() puts the changed ones over them.
    auto d = std::make_shared<Data>(*d_);
    if (c.assignedUserId) d->assignedUserId = c.assignedUserId;
    if (c.assignedUserName) d->assignedUserName = *c.assignedUserName;
    if (c.assigneeAvatar) d->assigneeAvatar = *c.assigneeAvatar;
    if (c.lastMessageAt) d->lastMessageAt = *c.lastMessageAt;
    if (c.lastMessagePreview) d->lastMessagePreview = *c.lastMessagePreview;
    if (c.muted) d->muted = *c.muted;
    if (c.otherUser) d->otherUser = c.otherUser;
    if (c.siteStatus) d->siteStatus = *c.siteStatus;
    if (c.unreadCount) d->unreadCount = *c.unreadCount;
    // A new other user, status or assignee can alter the title, avatar, tab and buckets, so they
    // are worked out again before the record becomes constant.
    derive(*d);
    return Conversation(std::move(d));
}

const Conversation::Data::Blocks& Conversation::Data::Blocks::made() const {
    // Copies of a conversation share this holder, possibly across threads; call_once lets one
    // caller build the blocks while the others wait for them.
    std::call_once(once, [this] {
        const QJsonObject& map = raw->get();
        const QJsonValue contextValue = map.value(L1("context"));
        // The same test as in read(), so the context is filled exactly when `hasContext` is set.
        if (contextValue.isObject()) context = ChatContext(contextValue.toObject());
        visitor = asMap(map.value(L1("visitor")));
        external = asMap(map.value(L1("external")));
    });
    return *this;
}

const std::optional<ChatContext>& Conversation::context() const {
    // A lasting empty value, because the method returns a reference. The two accessors below do
    // the same.
    static const std::optional<ChatContext> none;
    // The flag comes first: without any block `blocks` was not created. The reference returned
    // belongs to the shared data, so it is good while this conversation or a copy sharing the
    // blocks lives.
    return d_->hasContext ? d_->blocks->made().context : none;
}

const QJsonObject& Conversation::visitor() const {
    static const QJsonObject none;
    return d_->hasVisitor ? d_->blocks->made().visitor : none;
}

const QJsonObject& Conversation::external() const {
    static const QJsonObject none;
    return d_->ext.present ? d_->blocks->made().external : none;
}

QString Conversation::displayName() const {
    if (d_->isSelf) return selfMemoTitle();
    if (!d_->resolvedName.isEmpty()) return d_->resolvedName;
    return d_->isGroup ? tr(QStringLiteral("Grupo"), QStringLiteral("グループ"), QStringLiteral("Group"))
                       : tr(QStringLiteral("Conversa"), QStringLiteral("トーク"), QStringLiteral("Conversation"));
}

QString Conversation::avatarName() const {
    // A memo is shown under its own title, but its avatar goes by the user's name, matching the
    // seed taken from the same user in derive().
    if (d_->isSelf && d_->otherUser && !d_->otherUser->name().isEmpty()) return d_->otherUser->name();
    return displayName();
}

QString Conversation::externalRoleLabel() const {
    const External& e = d_->ext;
    if (e.roleJa.isEmpty() && e.rolePt.isEmpty() && e.roleEn.isEmpty()) return {};
    return pickLabel(e.roleJa, e.rolePt, e.roleEn);
}

QString Conversation::flowBucket() const { return d_->flowNotWaiting; }

QString Conversation::flowBucket(const QSet<qint64>& waitingPortalIds) const {
    // An id in the set matters just for a portal; both answers were prepared in derive().
    return d_->ext.isPortal && waitingPortalIds.contains(d_->id) ? d_->flowWaiting : d_->flowNotWaiting;
}

bool Conversation::sameFields(const Conversation& other) const {
    const Data& a = *d_;
    const Data& b = *other.d_;
    // The derived values are left out because they follow from these fields and the raw map. A new
    // field that copyWith() can change belongs in this comparison, as the raw map does not show
    // such changes.
    return a.id == b.id && a.type == b.type && a.source == b.source && a.name == b.name && a.otherUser == b.otherUser
        && a.lastMessageAt == b.lastMessageAt && a.lastMessagePreview == b.lastMessagePreview
        && a.unreadCount == b.unreadCount && a.muted == b.muted && a.isParticipant == b.isParticipant
        && a.otherLastReadMessageId == b.otherLastReadMessageId && a.siteStatus == b.siteStatus
        && a.threadId == b.threadId && a.assignedUserId == b.assignedUserId && a.assignedUserName == b.assignedUserName
        && a.assigneeAvatar == b.assigneeAvatar && a.departmentName == b.departmentName
        && a.groupPhotoUrl == b.groupPhotoUrl;
    // The context and visitor blocks are the raw map's, which operator== compares.
}

bool Conversation::operator==(const Conversation& other) const {
    if (d_ == other.d_) return true;
    if (!sameFields(other)) return false;
    // The cheap tests ran first; the raw maps come last because comparing them may mean building
    // them. If neither side kept a key order, the plain objects are compared without making
    // ordered copies.
    if (!d_->rawOrder && !other.d_->rawOrder) return *d_->rawObject == *other.d_->rawObject;
    return raw() == other.raw();
}

}  // namespace quilta
