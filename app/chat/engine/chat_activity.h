#pragma once
// Who is typing, recording or (for AI agents) working or streaming an answer, per conversation,
// and the signed-in user's own typing announcements. Times and timers come from Clock::I(), so
// tests drive the lifetimes with a hand-moved clock.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/models/engine_records.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quilta {

using ActivityMap = QHash<qint64, QList<Activity>>;  // the engine's activity map

// Others' activity. The map lives with its owner (the engine's observable); every change is a
// new map handed to `publish`.
class QUILTA_APP_EXPORT ChatActivity {
public:
    static constexpr qint64 kShortLifetimeMs = 6000;     // "typing", "recording"
    static constexpr qint64 kLongLifetimeMs = 200000;    // other phases and streamed text
    static constexpr qint64 kFinishedLifetimeMs = 5000;  // a finished stream stays this long
    static constexpr qint64 kCheckSlackMs = 100;

    struct Hooks {
        std::function<ActivityMap()> read;
        std::function<void(ActivityMap)> publish;
        std::function<qint64()> meId;  // the signed-in user, whose own activity is never shown
    };

    explicit ChatActivity(Hooks hooks);
    ~ChatActivity();
    ChatActivity(const ChatActivity&) = delete;
    ChatActivity& operator=(const ChatActivity&) = delete;

    static const QStringList& phases();

    // A typing/phase event (or a synchronisation's "active_phase", passed as both objects).
    void applyActivity(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    // An AI agent's "agent_stream" event carrying the whole answer so far.
    void applyStream(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    // The user stopped (or their message arrived): a stream stays briefly marked finished,
    // anything else leaves at once.
    void endActivity(qint64 conversationId, qint64 userId);
    void clearActivity(qint64 conversationId, qint64 userId);
    // Forgets every pending removal check (sign-out).
    void cancelChecks();
    int pendingChecks() const;

private:
    void put(qint64 conversationId, const Activity& entry);
    void arm(qint64 conversationId, qint64 userId, qint64 expiresAt, qint64 delayMs);
    void check(qint64 conversationId, qint64 userId, qint64 expiresAt);

    Hooks hooks_;
    std::vector<std::unique_ptr<ClockTimer>> checks_;
};

// The signed-in user's typing and recording announcements: at most one "start" per 3 s per
// conversation (an immediate one when switching between typing and recording), and a "stop"
// 5 s after the last keystroke, never without a "start" before it.
class QUILTA_APP_EXPORT TypingAnnouncer {
public:
    static constexpr qint64 kRepeatMs = 3000;
    static constexpr qint64 kStopAfterMs = 5000;

    struct Hooks {
        std::function<bool()> signedIn;                  // a session token is stored
        std::function<bool(qint64)> isSelfConversation;  // the user's own memo conversation
        // Sends "typing": state "start" or "stop"; `recording` adds "phase" "recording".
        std::function<void(qint64 conversationId, const QString& state, bool recording)> send;
    };

    explicit TypingAnnouncer(Hooks hooks);
    ~TypingAnnouncer();
    TypingAnnouncer(const TypingAnnouncer&) = delete;
    TypingAnnouncer& operator=(const TypingAnnouncer&) = delete;

    void sendTyping(qint64 conversationId, bool active, bool recording = false);
    // Forgets every conversation's state and stop timer without sending anything.
    void reset();

    // When the last "start" went out (ms since 1970) and whether it announced a recording.
    const QHash<qint64, qint64>& sentAt() const { return sentAt_; }
    const QHash<qint64, bool>& recording() const { return recording_; }
    bool hasStopTimer(qint64 conversationId) const { return stopTimers_.contains(conversationId); }

private:
    void stop(qint64 conversationId);

    Hooks hooks_;
    QHash<qint64, qint64> sentAt_;
    QHash<qint64, bool> recording_;
    std::map<qint64, std::unique_ptr<ClockTimer>> stopTimers_;
};

}  // namespace quilta
