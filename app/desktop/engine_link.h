#pragma once
// What the root view needs of the chat engine, behind one small seam: start and stop for a
// session, foreground and background, the open conversation, opening a conversation, the unread
// total and the engine's short messages. Until the engine is connected every operation does
// nothing; tests fill the operations with recording functions.
#include "app_export.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT EngineLink : public QObject {
    Q_OBJECT
public:
    struct Ops {
        std::function<QCoro::Task<void>()> start;
        std::function<QCoro::Task<void>()> stop;
        std::function<void()> onForeground;
        std::function<void()> onBackground;
        // Whether the engine is in its foreground state; without it the link's own record counts.
        std::function<bool()> isForeground;
        // The conversation open now, if any.
        std::function<std::optional<qint64>()> openConversationId;
        // Asks the home shell to open a conversation (the open request of a notification tap).
        std::function<void(qint64)> openConversation;
        // Sets up desktop notifications; called once per process, after the first engine start.
        std::function<void()> initNotifications;
        // Takes a reply typed into a notification that could not be sent directly into the
        // outbox, which keeps and retries it; false when no engine runs to take it.
        std::function<bool(qint64 conversationId, const QString& text)> keepUnsentReply;
        // A conversation was marked as read from a notification: the engine clears its unread
        // count at once (the list badge and the total follow).
        std::function<void(qint64 conversationId)> conversationRead;
    };

    static EngineLink& I();
    static void resetForTest();

    void setOps(Ops ops);
    const Ops& ops() const { return ops_; }

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    void foreground();
    void background();
    bool inForeground() const;
    std::optional<qint64> openConversationId() const;
    void openConversation(qint64 conversationId);
    // Runs initNotifications the first time only.
    void initNotificationsOnce();

    // The engine's unread total; the engine sets it, the root view turns it into the badge.
    Observable<int>& unreadTotal() { return unreadTotal_; }
    // The engine's short messages for the user; the root view shows each as a toast.
    void postToast(const QString& text) { emit toast(text); }

signals:
    void toast(const QString& text);

private:
    EngineLink() = default;
    Ops ops_;
    Observable<int> unreadTotal_{0};
    bool foreground_ = false;
    bool notificationsReady_ = false;
};

}  // namespace quilta
