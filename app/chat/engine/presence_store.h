#pragma once
// Presence: the signed-in user's presence refreshed every 7 s while the window is in the
// foreground, the manual presence the user chooses (kept and sent again while the server cannot
// be reached, rolled back when it refuses), and the one operation that applies a user's presence
// to the session user, the company directory and the conversation list.
#include "app_export.h"
#include "chat/engine/conversation_list_store.h"
#include "chat/engine/engine_ticker.h"
#include "core/base/observable.h"
#include "core/models/chat_user.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT PresenceStore : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPeriodMs = 7'000;

    // `directory` and `conversations` must outlive the store.
    PresenceStore(Observable<QList<ChatUser>>* directory, ConversationListStore* conversations,
                  QObject* parent = nullptr);
    ~PresenceStore() override;

    // A session began (the refresh ticks from now on) or ended (it stops); `generation` is the
    // engine's session generation from then on.
    void start(qint64 generation);
    void stop(qint64 generation);
    void setForeground(bool foreground) { foreground_ = foreground; }

    // Asks the server for the user's presence; never fails.
    QCoro::Task<void> refreshMine();
    // The user's manual choice: shown at once, then sent; see the header comment.
    QCoro::Task<void> update(QString manualPresence);
    void apply(qint64 userId, const QString& manualPresence, const QString& presence);

    // An unconfirmed choice of an ended session is dropped.
    void dropStale();
    // Sends the unconfirmed choice again; a refusal rolls it back. False when the server could
    // still not be reached or the session ended meanwhile (other changes then wait as well).
    QCoro::Task<bool> resendPending();

    bool timerRunning() const { return timer_ != nullptr; }
    bool refreshing() const { return refreshing_; }
    bool hasPending() const { return pending_.has_value(); }

signals:
    // A short message for the user.
    void said(const QString& text);
    // A choice is waiting to be sent again.
    void pendingRecorded();

private:
    struct Pending {
        QString manualPresence;
        QString previousPresence;  // as before the first unconfirmed choice
        QString previousManualPresence;
        qint64 generation = 0;
    };
    void tick();
    QCoro::Task<void> timedRefresh();
    void record(const QString& manualPresence, const ChatUser& before);
    void rollBack(const Pending& pending, const QString& serverText);

    Observable<QList<ChatUser>>* directory_;
    ConversationListStore* conversations_;
    std::unique_ptr<EngineTicker> timer_;
    bool refreshing_ = false;
    bool foreground_ = true;
    qint64 generation_ = 0;
    std::optional<Pending> pending_;
};

}  // namespace quilta
