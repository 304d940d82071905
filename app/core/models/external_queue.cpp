/*
 * Reads the queue's JSON into items that each keep their source object and look a field up by key
 * on every call, so nothing is converted ahead of use. Writing the queue puts those same objects
 * back, which lets keys that no accessor reads survive the round trip. An item finds its bucket by
 * handing its own fields to the free bucket rule.
 */
#include "external_queue.h"

#include "core/base/json.h"

#include <QtCore/QJsonArray>

namespace quilta {
namespace {
using L1 = QLatin1String;
}  // namespace

// A finished status outranks the flags: "Closed" gives "resolved" even with pending set. Any other
// status, such as "open", falls through to them, and there a portal thread ignores the assignee
// while a site thread ignores pending. With assignee 0 and pending false, "open" is "active" for a
// portal but "pending" for a site.
QString siteFlowBucket(const QString& status, qint64 assignedUserId, bool pending, bool portal) {
    if (!status.isEmpty()) {
        const QString s = status.toLower();
        if (s == L1("archived")) return QStringLiteral("archived");
        if (s == L1("resolved") || s == L1("closed")) return QStringLiteral("resolved");
    }
    if (portal) return pending ? QStringLiteral("pending") : QStringLiteral("active");
    return assignedUserId < 1 ? QStringLiteral("pending") : QStringLiteral("active");
}

QString ExternalQueueItem::kind() const { return asStr(raw_.value(L1("kind"))); }
bool ExternalQueueItem::isSite() const { return kind() == L1("site"); }
bool ExternalQueueItem::pending() const { return asBool(raw_.value(L1("pending"))); }
qint64 ExternalQueueItem::assignedUserId() const { return asInt(raw_.value(L1("assigned_user_id"))); }
QString ExternalQueueItem::siteStatus() const {
    const QString s = asStr(raw_.value(L1("site_status")));
    return s.isEmpty() ? asStr(raw_.value(L1("status"))) : s;
}
bool ExternalQueueItem::isParticipant() const { return asBool(raw_.value(L1("is_participant"))); }
QString ExternalQueueItem::lastMessageAt() const { return asStr(raw_.value(L1("last_message_at"))); }
qint64 ExternalQueueItem::threadId() const { return asInt(raw_.value(L1("thread_id"))); }
qint64 ExternalQueueItem::badge() const { return asInt(raw_.value(L1("badge"))); }
qint64 ExternalQueueItem::conversationId() const { return asInt(raw_.value(L1("conversation_id"))); }
QString ExternalQueueItem::name() const { return asStr(raw_.value(L1("name"))); }
QString ExternalQueueItem::company() const { return asStr(raw_.value(L1("company"))); }
QString ExternalQueueItem::preview() const { return asStr(raw_.value(L1("preview"))); }
QString ExternalQueueItem::assignedUserName() const { return asStr(raw_.value(L1("assigned_user_name"))); }
QString ExternalQueueItem::contextCode() const { return asStr(raw_.value(L1("context_code"))); }
QString ExternalQueueItem::contextTitle() const { return asStr(raw_.value(L1("context_title"))); }
QString ExternalQueueItem::contextSector() const { return asStr(raw_.value(L1("context_sector"))); }
bool ExternalQueueItem::hasMessages() const { return asBool(raw_.value(L1("has_messages"))); }
bool ExternalQueueItem::hasGroup() const { return asBool(raw_.value(L1("has_group"))); }
qint64 ExternalQueueItem::unreadCount() const { return asInt(raw_.value(L1("unread_count"))); }

QString ExternalQueueItem::flowBucket() const {
    // Portal means any kind other than "site", so an item without a kind follows the portal rule.
    return siteFlowBucket(siteStatus(), assignedUserId(), pending(), !isSite());
}

std::optional<ExternalQueue> ExternalQueue::fromJson(const QJsonValue& value) {
    const QJsonObject m = asMap(value);
    // An empty map is no queue, yet a map with an empty "items" list is one. toJson() writes both
    // keys even for an empty queue, so that queue reads back as itself.
    if (m.isEmpty()) return std::nullopt;
    QList<ExternalQueueItem> items;
    const QJsonArray list = asList(m.value(L1("items")));
    items.reserve(list.size());
    for (const QJsonValue& v : list)
        if (v.isObject()) items.append(ExternalQueueItem(v.toObject()));
    return ExternalQueue(std::move(items), asInt(m.value(L1("pending_extra"))));
}

OrderedJsonObject ExternalQueue::toJson() const {
    QJsonArray list;
    for (const ExternalQueueItem& item : items_) list.append(item.raw());
    return OrderedJsonObject{{QStringLiteral("items"), list}, {QStringLiteral("pending_extra"), pendingExtra_}};
}

// Threads sharing a conversation id collapse into one entry, so the set's size is not a count of
// waiting threads.
QSet<qint64> ExternalQueue::waitingPortalIds() const {
    QSet<qint64> ids;
    for (const ExternalQueueItem& item : items_)
        if (!item.isSite() && item.pending()) ids.insert(item.conversationId());
    return ids;
}

}  // namespace quilta
