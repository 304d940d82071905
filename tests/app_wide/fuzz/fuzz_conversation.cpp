// libFuzzer target over the conversation, user and website-visitor queue readers. The input is
// decoded as JSON; the root and its direct members are fed to every reader, each derived value
// is asked in every base UI language, and each record is written and read back:
// - a user's stored form reads back as the same user (less its last-seen time) and is a fixed point;
// - a conversation's written form, read again, is a fixed point from the second reading on
//   (the first writing puts the other user into its stored form, which some name and photo
//   candidates read), both through the ordered form and through JSON text;
// - a queue's written form reads back as the same queue.
// Any crash, sanitizer report or abort is a finding.
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quilta;

namespace quilta {
// Neither the preference store nor the text tables are part of this target: a bare language
// value and the base triple stand in for them.
Observable<QString>& AppLang::code() {
    static Observable<QString> value(QStringLiteral("en"));
    return value;
}
QString tr(const QString& pt, const QString& ja, const QString& en) {
    const QString c = AppLang::current();
    return c == QLatin1String("ja") ? ja : c == QLatin1String("pt") ? pt : en;
}
}  // namespace quilta

namespace {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_conversation: %s\n", what);
    std::abort();
}

// True when Qt's own text round trip keeps the value (it does not for lone surrogates).
bool textStable(const QJsonObject& o) { return QJsonDocument::fromJson(QJsonDocument(o).toJson()).object() == o; }

QJsonObject viaText(const OrderedJsonObject& o) { return QJsonDocument::fromJson(o.toJsonText()).object(); }

size_t touch(const Conversation& c, const QSet<qint64>& waiting) {
    size_t n = 0;
    for (const char* lang : {"pt", "ja", "en"}) {
        AppLang::code().set(QString::fromLatin1(lang));
        n += c.displayName().size() + c.avatarName().size() + c.externalRoleLabel().size();
    }
    n += c.avatarUrl().size() + c.listTab().size() + c.flowStatus().size() + c.flowBucket().size() +
         c.flowBucket(waiting).size() + c.groupNameNested().size() + c.externalKind().size() +
         c.externalParty().size() + c.externalDisplayName().size() + c.externalPerson().size() + c.portalUrl().size();
    n += size_t(c.isSite()) + c.isContext() + c.isGroup() + c.isSelf() + c.isExternal() + c.isPortal() +
         c.hasHandoffGroup() + size_t(c.avatarSeed() & 1) + size_t(c.externalAssigneeId() & 1) +
         size_t(c.counterpartId().value_or(0) & 1);
    if (c.context()) {
        const ChatContext& x = *c.context();
        n += size_t(x.id() & 1) + x.code().size() + x.title().size() + x.type().size() + x.status().size() +
             x.dueDate().size() + x.entityUrl().size() + x.clientName().size() + size_t(x.participantCount() & 1) +
             x.audience().size() + x.sector().size();
    }
    return n;
}

void fuzzUser(const QJsonValue& v) {
    const ChatUser u = ChatUser::fromJson(v);
    for (const char* lang : {"ja", "pt", "en", "zh"}) (void)u.roleLabel(QString::fromLatin1(lang));
    (void)u.presenceState();
    (void)u.isPersonal();
    const OrderedJsonObject stored = u.toJson();
    const ChatUser back = ChatUser::fromJson(viaText(stored));
    ChatUser::Fields expected = u.fields();
    expected.lastSeenAt.clear();
    if (textStable(stored.toJsonObject())) {
        check(back.fields() == expected, "user: stored form reads back differently");
        check(back.toJson() == stored, "user: stored form is not a fixed point");
    }
    const ChatUser direct = ChatUser::fromJson(stored.toJsonObject());
    check(direct.fields() == expected, "user: stored object reads back differently");
    const ChatUser copy = u.copyWith({.presence = u.manualPresence(), .manualPresence = u.presence()});
    check(copy.presence() == u.manualPresence() && copy.id() == u.id(), "user: copy lost a field");
}

void fuzzConversation(const QJsonValue& v, const QSet<qint64>& waiting) {
    const Conversation c = Conversation::fromJson(v);
    touch(c, waiting);
    const Conversation c2 = Conversation::fromJson(c.toJson());
    touch(c2, waiting);
    const OrderedJsonObject j2 = c2.toJson();
    const Conversation c3 = Conversation::fromJson(j2);
    check(c3.toJson() == j2, "conversation: written form is not a fixed point");
    check(c3 == c2, "conversation: second reading differs");
    const OrderedJsonObject raw1 = c.raw();
    const OrderedJsonObject raw2 = c2.raw();
    for (const auto& e : raw1.entries()) check(raw2.contains(e.first), "conversation: writing dropped a raw key");

    // Through JSON text, as the cache stores it: the same values, whatever the key order.
    if (textStable(j2.toJsonObject())) {
        const Conversation t = Conversation::fromJson(viaText(j2));
        check(t.toJson().toJsonObject() == j2.toJsonObject(), "conversation: text form reads back differently");
        check(t.listTab() == c2.listTab() && t.flowBucket(waiting) == c2.flowBucket(waiting),
              "conversation: derived values differ after the text form");
    }

    // Copies change only what they are given and never touch the raw map.
    const Conversation m = c.copyWith({.muted = !c.muted(), .unreadCount = 7});
    check(m.muted() != c.muted() && m.unreadCount() == 7 && m.raw() == c.raw() && m.id() == c.id(),
          "conversation: copy changed the wrong fields");
    check(m.toJson().value(QStringLiteral("muted")) == QJsonValue(m.muted()), "conversation: copy not written");
    touch(m, waiting);

    const GroupItem g(c.rawObject());
    const Conversation gc = g.toConversation();
    check(gc.id() >= 0 && gc.type() == QLatin1String("group") && gc.isGroup(), "group: conversation is not a group");
    touch(gc, waiting);
    (void)pickServerLabel(c.rawObject());
}

QSet<qint64> fuzzQueue(const QJsonValue& v) {
    const auto q = ExternalQueue::fromJson(v);
    if (!q) return {};
    for (const ExternalQueueItem& i : q->items()) {
        (void)i.flowBucket();
        (void)(i.name().size() + i.company().size() + i.preview().size() + i.assignedUserName().size() +
               i.contextCode().size() + i.contextTitle().size() + i.contextSector().size() + i.lastMessageAt().size());
        (void)(i.threadId() + i.badge() + i.unreadCount() + i.isParticipant() + i.hasMessages() + i.hasGroup());
    }
    const auto back = ExternalQueue::fromJson(q->toJson().toJsonObject());
    check(back && *back == *q, "queue: written form reads back differently");
    return q->waitingPortalIds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    QList<QJsonValue> inputs;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        inputs << o;
        for (auto it = o.begin(); it != o.end() && inputs.size() < 32; ++it) inputs << it.value();
    } else if (doc.isArray()) {
        const QJsonArray a = doc.array();
        inputs << a;
        for (qsizetype i = 0; i < a.size() && inputs.size() < 32; ++i) inputs << a.at(i);
    } else {
        inputs << QJsonValue();
    }
    QSet<qint64> waiting;
    for (const QJsonValue& v : inputs) waiting.unite(fuzzQueue(v));
    for (const QJsonValue& v : inputs) {
        fuzzUser(v);
        fuzzConversation(v, waiting);
        (void)groupNameFrom(v.toObject());
        (void)groupPhotoFrom(v.toObject());
    }
    return 0;
}
