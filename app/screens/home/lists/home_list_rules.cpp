// The home lists' membership, search and order.
#include "screens/home/lists/home_list_rules.h"

#include "chat/engine/message_preview.h"
#include "core/text/app_lang.h"

#include <algorithm>
#include <array>

namespace quilta {

// Text of nothing but spaces becomes an empty needle, which the list builders treat as no search
// at all; "  Ana " becomes "ana".
QString normalizedSearch(const QString& text) { return text.trimmed().toLower(); }

// An entry is found by conversation id and reused only while the raw last-message text it was
// built from is unchanged; otherwise the line is built again and replaces the old one. The size
// check runs before the insert, so the map can reach 20,001 entries before the next call empties
// it.
QString PreviewCache::preview(const Conversation& c) {
    // Held for the last 20,000 conversations seen; a fuller cache simply starts again.
    if (lines_.size() > 20'000 || lang_ != AppLang::current()) {
        lines_.clear();
        // Stored together with the clearing, so lines built under one language are not handed out
        // under another, and the next call does not clear again.
        lang_ = AppLang::current();
    }
    auto it = lines_.find(c.id());
    if (it == lines_.end() || it->raw != c.lastMessagePreview()) {
        it = lines_.insert(c.id(), Line{c.lastMessagePreview(), conversationPreview(c)});
    }
    return it->line;
}

// Expects a needle from normalizedSearch. The name and badge are tried first, so the preview is
// only built or looked up when they fail. Without a cache the preview is computed on each call.
bool conversationMatches(const Conversation& c, const QString& needle, PreviewCache* previews) {
    if (needle.isEmpty()) return true;
    // `needle` is lower case already; a case-blind search spares a lower-cased copy per text.
    if (c.displayName().contains(needle, Qt::CaseInsensitive)) return true;
    if (c.isSelf() && selfMemoBadge().contains(needle, Qt::CaseInsensitive)) return true;
    const QString preview = previews ? previews->preview(c) : conversationPreview(c);
    return preview.contains(needle, Qt::CaseInsensitive);
}

QList<qint64> ChatsListResult::ids() const {
    QList<qint64> out;
    out.reserve(rows.size());
    for (const Conversation& c : rows) out.append(c.id());
    return out;
}

// `knownIds` must cover every conversation, not just the Site ones, or a visitor could appear both
// as a row and in the queue. No queue gives an empty list.
QList<ExternalQueueItem> waitingSiteItems(const std::optional<ExternalQueue>& queue, const QSet<qint64>& knownIds) {
    QList<ExternalQueueItem> items;
    if (!queue) return items;
    for (const ExternalQueueItem& item : queue->items()) {
        if (item.kind() != QLatin1String("site")) continue;
        if (item.isParticipant()) continue;
        if (knownIds.contains(item.conversationId())) continue;
        items.append(item);
    }
    // Pending visitors come first whatever their time; within each half the newest message leads,
    // and equal times keep the queue's order.
    std::stable_sort(items.begin(), items.end(), [](const ExternalQueueItem& a, const ExternalQueueItem& b) {
        if (a.pending() != b.pending()) return a.pending();
        return a.lastMessageAt() > b.lastMessageAt();
    });
    return items;
}

namespace {

// The Chats order: the self memo first, then pinned, then by last-message time, newest first;
// equal ones keep their order. Each of the four parts (self memo pinned or not, pinned, the rest)
// keeps the engine's order, which is by time already, so a part is usually only checked, not
// sorted: one new message costs one pass, not a sort of every conversation.
void orderChats(QList<Conversation>& list, const QSet<qint64>& pinned) {
    std::array<QList<Conversation>, 4> parts;
    parts[3].reserve(list.size());
    for (Conversation& c : list) {
        const bool pin = !pinned.isEmpty() && pinned.contains(c.id());
        // The index is the display order: 0 pinned self memo, 1 unpinned self memo, 2 pinned, 3
        // the rest. A pinned ordinary chat gives 2 + 0 = 2.
        parts[(c.isSelf() ? 0 : 2) + (pin ? 0 : 1)].append(std::move(c));
    }
    const auto newer = [](const Conversation& a, const Conversation& b) { return a.lastMessageAt() > b.lastMessageAt(); };
    // The conversations were moved out above, so the emptied shells must go before the parts are
    // appended.
    list.clear();
    list.reserve(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size());
    for (QList<Conversation>& part : parts) {
        if (!std::is_sorted(part.cbegin(), part.cend(), newer)) std::stable_sort(part.begin(), part.end(), newer);
        list.append(std::move(part));
    }
}

}  // namespace

// The steps depend on their order: tab filter, bucket counts, stage, search, then sorting. Counts
// are taken before the stage and search narrow anything, so typing in the search field does not
// change them or the chosen stage.
ChatsListResult buildChatsList(const ChatsListInput& in) {
    ChatsListResult out;
    const QString needle = normalizedSearch(in.search);

    QList<Conversation> kept;
    kept.reserve(in.conversations.size());
    QSet<qint64> allIds;  // the Site list's queue leaves out visitors with a conversation
    if (in.siteMode) allIds.reserve(in.conversations.size());
    for (const Conversation& c : in.conversations) {
        // Collected before the tab filter, so a visitor whose conversation sits under another tab
        // is still left out of the queue.
        if (in.siteMode) allIds.insert(c.id());
        const QString& tab = c.listTab();
        const bool keep = in.siteMode ? tab == QLatin1String("site")
                                      : (tab == QLatin1String("chats") || tab == QLatin1String("groups"));
        if (keep) kept.append(c);
    }

    QList<ExternalQueueItem> queue;
    if (in.siteMode) {
        const QList<ExternalQueueItem> waiting = waitingSiteItems(in.queue, allIds);
        QStringList buckets;
        buckets.reserve(kept.size() + waiting.size());
        for (const Conversation& c : kept) buckets.append(c.flowBucket());
        for (const ExternalQueueItem& item : waiting) buckets.append(item.flowBucket());
        out.counts = countSiteBuckets(buckets);
        // The filter below follows this resolved stage, not the stored one, and the result carries
        // it back to the caller.
        out.stage = siteStageFor(in.storedStage, out.counts);
        if (out.stage != QLatin1String("all")) {
            QList<Conversation> staged;
            for (const Conversation& c : kept)
                if (c.flowBucket() == out.stage) staged.append(c);
            kept = std::move(staged);
            for (const ExternalQueueItem& item : waiting)
                if (item.flowBucket() == out.stage) queue.append(item);
        } else {
            queue = waiting;
        }
        // The queue section is only shown while nobody searches.
        if (!needle.isEmpty()) queue.clear();
    }

    if (!needle.isEmpty()) {
        QList<Conversation> found;
        for (const Conversation& c : kept)
            if (conversationMatches(c, needle, in.previews)) found.append(c);
        kept = std::move(found);
    }

    // Site rows keep the order of the input conversations; pins play no part there.
    if (!in.siteMode) orderChats(kept, in.pinnedIds);
    out.rows = std::move(kept);
    out.queue = std::move(queue);
    return out;
}

// Groups come first in their given order, followed by "groups" conversations not already added.
// The search looks at names only, not at previews.
QList<Conversation> buildGroupsList(const QList<GroupItem>& groups, const QList<Conversation>& conversations,
                                    const QString& search) {
    const QString needle = normalizedSearch(search);
    QHash<qint64, int> byId;
    byId.reserve(conversations.size());
    for (int i = 0; i < conversations.size(); ++i) byId.insert(conversations[i].id(), i);

    QList<Conversation> rows;
    QSet<qint64> groupIds;
    for (const GroupItem& g : groups) {
        if (!needle.isEmpty() && !g.name().toLower().contains(needle)) continue;
        // Recorded only after the name matched, so a group that fails here can still enter below
        // through its conversation's own display name.
        groupIds.insert(g.id());
        const auto it = byId.constFind(g.id());
        // The engine's conversation is preferred; a group without one still gets a row, made from
        // the group itself.
        rows.append(it != byId.constEnd() ? conversations[*it] : g.toConversation());
    }
    for (const Conversation& c : conversations) {
        if (c.listTab() != QLatin1String("groups")) continue;
        if (groupIds.contains(c.id())) continue;
        if (!needle.isEmpty() && !c.displayName().toLower().contains(needle)) continue;
        rows.append(c);
    }
    return rows;
}

const QStringList& peopleFilterValues() {
    static const QStringList kValues{QStringLiteral("all"), QStringLiteral("company"), QStringLiteral("personal")};
    return kValues;
}

namespace {
// The needle must already be lower case, since only the fields are lowered here.
bool personMatches(const ChatUser& u, const QString& needle) {
    if (needle.isEmpty()) return true;
    return u.name().toLower().contains(needle) || u.email().toLower().contains(needle) ||
           u.role().toLower().contains(needle) || u.contactHandle().toLower().contains(needle);
}
}  // namespace

// Incoming requests are counted over all personal contacts before filter and search, so the number
// stays the same whatever is shown. Only accepted contacts can become rows from `personal`; any
// filter other than "company" or "personal" shows both sources.
PeopleListResult buildPeopleList(const QList<ChatUser>& directory, const QList<ChatUser>& personal,
                                 const QString& filter, const QString& search) {
    PeopleListResult out;
    QList<ChatUser> accepted;
    for (const ChatUser& u : personal) {
        if (u.contactStatus() == QLatin1String("accepted")) accepted.append(u);
        else if (u.contactStatus() == QLatin1String("incoming")) ++out.incoming;
    }
    QList<ChatUser> people;
    if (filter == QLatin1String("company")) {
        people = directory;
    } else if (filter == QLatin1String("personal")) {
        people = accepted;
    } else {
        people = directory;
        // Someone who is both in the directory and an accepted contact appears once, with the
        // directory's entry.
        QSet<qint64> inDirectory;
        for (const ChatUser& u : directory) inDirectory.insert(u.id());
        for (const ChatUser& u : accepted)
            if (!inDirectory.contains(u.id())) people.append(u);
    }
    const QString needle = normalizedSearch(search);
    for (const ChatUser& u : people)
        if (personMatches(u, needle)) out.rows.append(u);
    // With both sources shown, people of equal name keep directory entries ahead of personal ones.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const ChatUser& a, const ChatUser& b) { return a.name() < b.name(); });
    return out;
}

// Scales below 1 keep the base height, and growth stops at 200: 1.5 gives 64 + 19 = 83, and no
// scale exceeds 264.
double chatsRowHeight(double s) { return 64 + std::clamp(38 * (s - 1), 0.0, 200.0); }
// Same rule with a steeper slope: 1.5 gives 84 + 28 = 112, and the ceiling is 284.
double siteRowHeight(double s) { return 84 + std::clamp(56 * (s - 1), 0.0, 200.0); }

}  // namespace quilta
