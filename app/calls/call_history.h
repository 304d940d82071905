#pragma once
// The call history of the signed-in user as the chat server keeps it: one record per call (also
// calls of the company telephone system), the folding of runs of calls with the same party into
// one list row, and the process-wide count of missed calls not yet seen that the rail and the
// drawer show on the calls entry.
//
// Requests go through Api::callHistory ("modules/chat_calls/history_v1.php"): "list", "detail"
// and "contact" are reads, "seen" is a write.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

// One call-history record. It keeps its map exactly as it came and reads every key on demand
// with the lenient readers, so nothing the server sends is lost and a malformed value reads as
// 0, "" or false. Entries the new-call picker makes use the same keys.
class QUILTA_APP_EXPORT CallRecord {
public:
    CallRecord() = default;
    explicit CallRecord(QJsonObject map) : map_(std::move(map)) {}

    const QJsonObject& map() const { return map_; }

    qint64 id() const;              // "id"; 0 for an entry that stands for a contact
    qint64 conversationId() const;  // "conversation_id"
    qint64 peerId() const;          // "peer_user_id"
    QString name() const;           // "peer_name"
    QString avatar() const;         // "peer_avatar"
    QString started() const;        // "started_at"
    QString disposition() const;    // "disposition"
    QString source() const;         // "source"
    QString mode() const;           // "mode"
    qint64 durationSeconds() const; // "duration_seconds"
    bool isGroup() const;           // "is_group"
    bool isPhone() const { return source() == QLatin1String("phone"); }
    bool isVideo() const { return mode() == QLatin1String("video"); }
    // "missed" is true, or "disposition" is "missed".
    bool missed() const;
    // "can_call" when the map has the key; otherwise a one-to-one call with a conversation that
    // did not come from the phone system.
    bool canCall() const;
    // What picks the avatar's colour, by the rule of the chat lists: the person's user id; for a
    // group its conversation; otherwise (the phone system) the name.
    QVariant avatarSeed() const;

    // A copy with one key set.
    CallRecord with(const QString& key, const QJsonValue& value) const;

    bool operator==(const CallRecord& other) const { return map_ == other.map_; }

private:
    QJsonObject map_;
};

// The folding key of a record: conversation id, peer user id and source joined by ":".
QUILTA_APP_EXPORT QString callGroupKey(const CallRecord& record);

// Folds neighbouring records with the same key into one group, in order: A, A, B, A gives
// [[A, A], [B], [A]]. Direction, disposition, mode and time play no part.
QUILTA_APP_EXPORT QList<QList<CallRecord>> groupConsecutiveCalls(const QList<CallRecord>& records);

// A "list" reply's "can_start_call"; true when the key is absent.
QUILTA_APP_EXPORT bool callHistoryCanStartCall(const QJsonObject& reply);

// The records of a "list" reply's "items" (non-maps skipped; anything but a list is empty).
QUILTA_APP_EXPORT QList<CallRecord> callRecordsOf(const QJsonObject& reply);

// Appends to `into` the records whose id is not yet among them (also among the new ones: the
// first of two equal ids wins). Records without an id are always kept.
QUILTA_APP_EXPORT void mergeCallRecords(QList<CallRecord>& into, const QList<CallRecord>& incoming);

// The count of unseen missed calls, refreshed every 30 s while the home shell is open.
class QUILTA_APP_EXPORT CallHistoryBadge : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPeriodMs = 30'000;

    static CallHistoryBadge& I();
    // A fresh instance (stopped, count 0); the old one is deleted.
    static void resetForTest();

    // 0 at creation; the calls page also writes it from its list replies.
    Observable<qint64> count{0};

    // Starts the 30-s refresh (keeping a running timer) and refreshes at once.
    void start();
    // Stops the timer; the count stays.
    void stop();
    bool isRunning() const { return running_; }
    // A token change resets the count to 0 first; then, unless a refresh is in flight or nobody
    // is signed in, asks the server for the count. A failure keeps the count; a reply that comes
    // back under another token is dropped.
    void refresh();
    bool isBusy() const { return busy_; }

private:
    CallHistoryBadge() = default;
    void arm();
    QCoro::Task<void> fetch(QString token);

    std::unique_ptr<ClockTimer> timer_;
    bool running_ = false;
    std::optional<QString> lastToken_;
    bool busy_ = false;
};

}  // namespace quilta
