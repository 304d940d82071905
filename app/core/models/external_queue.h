#pragma once
// The company's queue of outside threads: chats started by visitors of the website ("site") and
// threads of outside parties that come in through a portal; and the flow bucket rule that sorts
// queue items and visitor or portal conversations into "pending", "active", "resolved", "archived".
#include "app_export.h"
#include "core/base/ordered_json.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// The flow bucket of a thread: "archived" and "resolved"/"closed" statuses first (compared in
// lower case, not trimmed); then a portal thread is "pending" while it waits for the company,
// a website visitor while nobody (an assignee below 1) has taken it; otherwise "active".
QUILTA_APP_EXPORT QString siteFlowBucket(const QString& status, qint64 assignedUserId, bool pending, bool portal);

// One thread of the queue: a thin view over the item's JSON object, read on demand.
class QUILTA_APP_EXPORT ExternalQueueItem {
public:
    ExternalQueueItem() = default;
    explicit ExternalQueueItem(QJsonObject raw) : raw_(std::move(raw)) {}

    const QJsonObject& raw() const { return raw_; }

    QString kind() const;            // "site" for a website visitor; anything else is a portal thread
    bool isSite() const;
    bool pending() const;            // waits for the company's answer
    qint64 assignedUserId() const;   // below 1: nobody
    QString siteStatus() const;      // "site_status" when not empty, else "status"
    bool isParticipant() const;
    QString lastMessageAt() const;   // server time text
    qint64 threadId() const;
    qint64 badge() const;
    qint64 conversationId() const;   // 0 or less when the thread has no conversation yet
    QString name() const;
    QString company() const;
    QString preview() const;
    QString assignedUserName() const;
    QString contextCode() const;
    QString contextTitle() const;
    QString contextSector() const;
    bool hasMessages() const;
    bool hasGroup() const;
    qint64 unreadCount() const;

    QString flowBucket() const;

    bool operator==(const ExternalQueueItem& other) const { return raw_ == other.raw_; }

private:
    QJsonObject raw_;
};

class QUILTA_APP_EXPORT ExternalQueue {
public:
    ExternalQueue() = default;
    ExternalQueue(QList<ExternalQueueItem> items, qint64 pendingExtra)
        : items_(std::move(items)), pendingExtra_(pendingExtra) {}

    // None for anything but a non-empty map; list elements that are not maps are skipped.
    static std::optional<ExternalQueue> fromJson(const QJsonValue& value);
    // {"items": [item maps...], "pending_extra": n}: reads back as the same queue.
    OrderedJsonObject toJson() const;

    const QList<ExternalQueueItem>& items() const { return items_; }
    qint64 pendingExtra() const { return pendingExtra_; }  // waiting threads beyond the listed ones

    // Conversation ids of the portal threads (kind other than "site") that wait for an answer:
    // the set that Conversation::flowBucket takes.
    QSet<qint64> waitingPortalIds() const;

    bool operator==(const ExternalQueue&) const = default;

private:
    QList<ExternalQueueItem> items_;
    qint64 pendingExtra_ = 0;
};

}  // namespace quilta
