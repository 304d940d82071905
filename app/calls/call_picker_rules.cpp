/*
 * Collects whom the user can call and makes the result searchable by name. Contacts, personal
 * contacts, conversations and groups are read in that order into one collector, keyed by text such
 * as "user:7" or "group:12", so a person or group found in several sources appears once. The order
 * matters, because a later entry replaces an earlier one, except that plain groups only fill gaps.
 * CallPickerIndex then takes the candidates, sorts them once and answers searches from that copy.
 */
#include "calls/call_picker_rules.h"

#include "core/models/chat_user.h"
#include "core/models/conversation.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>
#include <numeric>

namespace quilta {

bool callPickerSkipsUser(const ChatUser& user) {
    // Comes first so that a call-test user stays listed even if one of the tests below would
    // exclude it.
    if (user.isCallTest()) return false;
    // isAiAgent() decides when it holds a value, even false; isAgent() counts only when it holds
    // none.
    const bool agent = user.isAiAgent().value_or(user.isAgent());
    return user.isBot() || user.isPhoneRelay() || agent;
}

namespace {

// Keeps candidates in order of first appearance. The hash maps a key to its index in list, which
// stays valid because entries are only appended or overwritten in place.
struct CallPickerCollector {
    QList<CallPickerCandidate> list;
    QHash<QString, qsizetype> at;

    bool has(const QString& key) const { return at.contains(key); }
    void put(const QString& key, QJsonObject entry) {
        const auto it = at.constFind(key);
        if (it != at.constEnd()) {
            list[*it].entry = CallRecord(std::move(entry));
            return;
        }
        at.insert(key, list.size());
        list.append({key, CallRecord(std::move(entry))});
    }
};

}  // namespace

QList<CallPickerCandidate> callPickerCandidates(const QList<ChatUser>& contacts, const QList<ChatUser>& personalContacts,
                                                const QList<Conversation>& conversations, const QList<GroupItem>& groups) {
    CallPickerCollector c;
    const QString quilta = QStringLiteral("quilta");
    // A personal contact whose request is still open (sent or received) cannot be called yet.
    QSet<qint64> pending;
    for (const ChatUser& u : personalContacts) {
        const QString& status = u.contactStatus();
        // An empty status does not block the person; any other value except "accepted" does.
        if (!status.isEmpty() && status != QLatin1String("accepted")) pending.insert(u.id());
    }
    for (const QList<ChatUser>* people : {&contacts, &personalContacts}) {
        for (const ChatUser& u : *people) {
            if (callPickerSkipsUser(u)) continue;
            // The pending test applies to this list only: someone who is also in contacts keeps
            // the entry made there. The conversation loop tests it again, so an open request does
            // not come back through a chat.
            if (people == &personalContacts && pending.contains(u.id())) continue;
            c.put(QStringLiteral("user:") + QString::number(u.id()),
                  QJsonObject{{QStringLiteral("peer_user_id"), u.id()},
                              {QStringLiteral("peer_name"), u.name()},
                              {QStringLiteral("peer_avatar"), u.avatarUrl()},
                              {QStringLiteral("conversation_id"), u.conversationId()},
                              {QStringLiteral("source"), quilta}});
        }
    }
    for (const Conversation& conv : conversations) {
        if (conv.type() == QLatin1String("self") || conv.isSelf()) continue;
        if (conv.isSite() || conv.isContext()) continue;
        const std::optional<ChatUser>& other = conv.otherUser();
        if (!conv.isGroup() && other && callPickerSkipsUser(*other)) continue;
        if (!conv.isGroup() && other && pending.contains(other->id())) continue;
        qint64 otherId = 0;
        // The loaded user's id is preferred and the counterpart id stands in when there is none.
        // With id 7 the key becomes "user:7", the same as the contact's, so this entry replaces
        // the contact's and brings the conversation's id along.
        if (!conv.isGroup()) otherId = other && other->id() > 0 ? other->id() : conv.counterpartId().value_or(0);
        const QString key = conv.isGroup() ? QStringLiteral("group:") + QString::number(conv.id())
                                           : QStringLiteral("user:") + QString::number(otherId);
        const QString otherPicture = other ? other->avatarUrl() : QString();
        c.put(key, QJsonObject{{QStringLiteral("peer_user_id"), otherId},
                               {QStringLiteral("peer_name"), conv.displayName()},
                               {QStringLiteral("peer_avatar"), otherPicture.isEmpty() ? conv.groupPhotoUrl() : otherPicture},
                               {QStringLiteral("conversation_id"), conv.id()},
                               {QStringLiteral("is_group"), conv.isGroup()},
                               {QStringLiteral("source"), quilta}});
    }
    for (const GroupItem& g : groups) {
        const QString key = QStringLiteral("group:") + QString::number(g.id());
        // An entry made from a conversation is richer, with a picture among its fields, so the
        // plain group must not overwrite it.
        if (c.has(key)) continue;
        c.put(key, QJsonObject{{QStringLiteral("peer_name"), g.name()},
                               {QStringLiteral("conversation_id"), g.id()},
                               {QStringLiteral("is_group"), true},
                               {QStringLiteral("source"), quilta}});
    }
    return c.list;
}

CallPickerIndex::CallPickerIndex(const QList<CallPickerCandidate>& candidates) {
    QList<CallRecord> all;
    all.reserve(candidates.size());
    for (const CallPickerCandidate& c : candidates) all.append(c.entry);
    QStringList names;
    names.reserve(all.size());
    for (const CallRecord& r : std::as_const(all)) names.append(r.name());
    std::vector<qsizetype> order(size_t(all.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Sorts indices, not records, so names and records stay aligned through the same index. Equal
    // names keep the candidates' order. The comparison is case-sensitive, which puts "Zoe" before
    // "adam".
    std::stable_sort(order.begin(), order.end(), [&names](qsizetype a, qsizetype b) { return names[a] < names[b]; });
    entries_.reserve(all.size());
    lowered_.reserve(all.size());
    for (qsizetype i : order) {
        entries_.append(all[i]);
        // lowered_ must stay parallel to entries_, as filter() uses one index for both.
        lowered_.append(names[i].toLower());
    }
}

QList<CallRecord> CallPickerIndex::filter(const QString& text) const {
    const QString needle = text.toLower();
    QList<CallRecord> out;
    // Matches anywhere in the name, so "ann" finds "Joanna". Empty text matches every entry and
    // returns the whole sorted list.
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (lowered_[i].contains(needle)) out.append(entries_[i]);
    }
    return out;
}

}  // namespace quilta
