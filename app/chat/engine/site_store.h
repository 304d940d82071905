#pragma once
// Website-visitor and portal conversations: the waiting queue with its poll, the staff workflow's
// actions (take over, transfer, resolve, archive, reopen), opening and leaving portal threads from
// the queue, the one gate through which the website tools send their own actions, and the
// workflow changes the server has not confirmed yet (kept, sent again, rolled back on refusal).
#include "app_export.h"
#include "core/base/observable.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quilta {

class ChatController;
class EngineTicker;

class QUILTA_APP_EXPORT SiteStore {
public:
    static constexpr qint64 kQueuePollPeriodMs = 45'000;

    explicit SiteStore(ChatController& engine);
    ~SiteStore();
    SiteStore(const SiteStore&) = delete;
    SiteStore& operator=(const SiteStore&) = delete;

    // The visitor queue as the server last gave it (none: no queue for this user).
    Observable<std::optional<ExternalQueue>> externalQueue;

    // A queue block of the workspace bootstrap; the poll starts with the first queue.
    void applyQueue(const QJsonValue& block);
    QCoro::Task<void> refreshQueue(bool fresh = false);
    bool queuePollRunning() const { return queuePoll_ != nullptr; }
    // The session ended: the queue and its poll go (its unconfirmed changes are dropped by the
    // next re-send).
    void reset();

    // A workflow action on a conversation, shown at once; an unreachable server keeps it for a
    // later re-send, a refusal rolls it back and says why.
    QCoro::Task<void> action(qint64 conversationId, QString action, bool silent = false);
    // Any other website action, with "ui_lang"; failures reach the caller.
    QCoro::Task<QJsonObject> flow(QString action, QJsonObject params);
    QCoro::Task<void> reopenThread(Conversation conversation);
    QCoro::Task<std::optional<qint64>> openExternal(ExternalQueueItem item);
    QCoro::Task<bool> leaveExternal(qint64 conversationId);

    // Pending workflow actions as "<conversation id>:<action>", oldest first.
    QStringList pendingActions() const;
    // Drops the changes of ended sessions.
    void dropStale();
    // Sends the pending actions of this session once, oldest first; stops at the first one the
    // server cannot be reached for. True when the server accepted one.
    QCoro::Task<bool> resendPending();

private:
    struct Pending {
        qint64 conversationId = 0;
        QString action;
        std::optional<Conversation> before;  // the conversation before the first unconfirmed change
        qint64 generation = 0;
        bool silent = false;
    };
    void record(const Pending& change);
    void drop(qint64 conversationId, const QString& action);
    void rollBack(const Pending& pending, const QString& serverText);

    ChatController& engine_;
    std::unique_ptr<EngineTicker> queuePoll_;
    QList<Pending> pending_;  // oldest first; one per conversation and target
};

}  // namespace quilta
