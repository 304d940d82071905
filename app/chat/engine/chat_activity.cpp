/*
 * Tracks what other users are doing in each conversation and sends the signed-in user's own typing
 * announcements. An event becomes an entry with an expiry time, is placed in a copy of the owner's
 * map, published, and followed by a timer that removes it unless it was renewed. ChatActivity
 * itself holds only those timers, so a change starts from a fresh read of the map. TypingAnnouncer
 * works apart from it, with its own state per conversation.
 */
#include "chat/engine/chat_activity.h"

#include "chat/engine/event_fields.h"
#include "core/base/json.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace quilta {

namespace {

// The result points into `map`, so it holds only while that map lives unchanged; null when the
// conversation or the user has no entry.
const Activity* entryOf(const ActivityMap& map, qint64 conversationId, qint64 userId) {
    const auto it = map.constFind(conversationId);
    if (it == map.constEnd()) return nullptr;
    for (const Activity& a : *it) {
        if (a.userId == userId) return &a;
    }
    return nullptr;
}

}  // namespace

ChatActivity::ChatActivity(Hooks hooks) : hooks_(std::move(hooks)) {}

ChatActivity::~ChatActivity() = default;

const QStringList& ChatActivity::phases() {
    static const QStringList list{QStringLiteral("typing"),  QStringLiteral("recording"), QStringLiteral("thinking"),
                                  QStringLiteral("searching"), QStringLiteral("drawing"), QStringLiteral("writing"),
                                  QStringLiteral("image"),   QStringLiteral("dxf"),       QStringLiteral("model3d")};
    return list;
}

// Any state other than "stop" counts as a start, and an unknown phase is shown as "typing" with
// its short lifetime. A typing event at 10000 ms expires at 16000 and is checked at 16100; a
// "thinking" one would expire at 210000.
void ChatActivity::applyActivity(qint64 conversationId, const QJsonObject& event, const QJsonObject& data) {
    // An activity event's fields: from "data" when their text there is not empty, else the top level.
    const EventFields fields(event, data);
    const qint64 userId = asInt(fields.dataFirst("user_id"));
    if (userId <= 0) return;
    if (hooks_.meId && userId == hooks_.meId()) return;
    QString state = asStr(fields.dataFirst("state")).toLower();
    if (state.isEmpty()) state = QStringLiteral("start");
    QString phase = asStr(fields.dataFirst("phase")).toLower();
    if (!phases().contains(phase)) phase = QStringLiteral("typing");
    if (state == QLatin1String("stop")) {
        endActivity(conversationId, userId);
        return;
    }
    const bool brief = phase == QLatin1String("typing") || phase == QLatin1String("recording");
    const qint64 lifetime = brief ? kShortLifetimeMs : kLongLifetimeMs;
    const qint64 expiresAt = Clock::I().nowMs() + lifetime;
    put(conversationId, Activity{userId, asStr(fields.dataFirst("user_name")), phase, expiresAt, QString(), false});
    arm(conversationId, userId, expiresAt, lifetime + kCheckSlackMs);
}

void ChatActivity::applyStream(qint64 conversationId, const QJsonObject& event, const QJsonObject& data) {
    const EventFields fields(event, data);
    const qint64 userId = asInt(fields.dataFirst("user_id"));
    const QString text = asStr(fields.dataFirst("text"));
    if (userId <= 0 || (hooks_.meId && userId == hooks_.meId()) || text.trimmed().isEmpty()) return;
    const ActivityMap map = hooks_.read();
    const Activity* current = entryOf(map, conversationId, userId);
    if (current && current->finished) return;  // a finished stream is not reopened by late events
    QString name = asStr(fields.dataFirst("user_name"));
    if (name.isEmpty() && current) name = current->userName;
    const qint64 expiresAt = Clock::I().nowMs() + kLongLifetimeMs;
    put(conversationId, Activity{userId, name, QStringLiteral("writing"), expiresAt, text, false});
    arm(conversationId, userId, expiresAt, kLongLifetimeMs + kCheckSlackMs);
}

// Only an entry with text is kept as finished: stopped at 50000 ms, it expires at 55000 and is
// checked at 55100. A second stop returns early, so it cannot extend that time.
void ChatActivity::endActivity(qint64 conversationId, qint64 userId) {
    ActivityMap map = hooks_.read();
    const Activity* current = entryOf(map, conversationId, userId);
    if (!current || current->text.isEmpty()) {
        clearActivity(conversationId, userId);
        return;
    }
    if (current->finished) return;
    // Copied before the map is altered, because `map[conversationId]` may detach the shared data
    // that `current` points into.
    Activity done = *current;
    done.finished = true;
    done.expiresAt = Clock::I().nowMs() + kFinishedLifetimeMs;
    QList<Activity>& list = map[conversationId];
    QList<Activity> next;
    for (const Activity& a : list) next.append(a.userId == userId ? done : a);
    list = next;
    hooks_.publish(std::move(map));
    arm(conversationId, userId, done.expiresAt, kFinishedLifetimeMs + kCheckSlackMs);
}

// Publishes nothing when the user has no entry here, and drops the conversation's key with its
// last entry, so no empty list is left behind.
void ChatActivity::clearActivity(qint64 conversationId, qint64 userId) {
    ActivityMap map = hooks_.read();
    const auto it = map.find(conversationId);
    if (it == map.end()) return;
    QList<Activity> rest;
    for (const Activity& a : *it) {
        if (a.userId != userId) rest.append(a);
    }
    if (rest.size() == it->size()) return;
    if (rest.isEmpty()) map.erase(it);
    else *it = rest;
    hooks_.publish(std::move(map));
}

void ChatActivity::cancelChecks() { checks_.clear(); }

int ChatActivity::pendingChecks() const {
    return int(std::count_if(checks_.begin(), checks_.end(), [](const auto& t) { return t && t->isActive(); }));
}

// Leaves one entry per user: the new one takes the first match's place, further matches are
// dropped, and a new user goes to the end. Keeping the place stops the order from jumping at each
// renewal.
void ChatActivity::put(qint64 conversationId, const Activity& entry) {
    ActivityMap map = hooks_.read();
    QList<Activity>& list = map[conversationId];
    QList<Activity> next;
    bool placed = false;
    for (const Activity& a : list) {
        if (a.userId != entry.userId) {
            next.append(a);
        } else if (!placed) {
            next.append(entry);  // the previous entry's place
            placed = true;
        }
    }
    if (!placed) next.append(entry);
    list = next;
    hooks_.publish(std::move(map));
}

// Earlier checks of the same entry are not cancelled; check() tells them apart by the expiry each
// one carries. Timers no longer active are cleared out here, at the next call.
void ChatActivity::arm(qint64 conversationId, qint64 userId, qint64 expiresAt, qint64 delayMs) {
    checks_.erase(std::remove_if(checks_.begin(), checks_.end(), [](const auto& t) { return !t || !t->isActive(); }),
                  checks_.end());
    checks_.push_back(Clock::I().startTimer(delayMs, [this, conversationId, userId, expiresAt] {
        check(conversationId, userId, expiresAt);
    }));
}

// With typing started at 10000 ms and renewed at 13000, the check at 16100 finds expiry 19000
// instead of 16000 and leaves the entry; the one at 19100 removes it.
void ChatActivity::check(qint64 conversationId, qint64 userId, qint64 expiresAt) {
    const ActivityMap map = hooks_.read();
    const Activity* current = entryOf(map, conversationId, userId);
    // A renewed entry carries a later expiry and survives the older checks.
    if (current && current->expiresAt == expiresAt) clearActivity(conversationId, userId);
}

// ---- own typing announcements ----

TypingAnnouncer::TypingAnnouncer(Hooks hooks) : hooks_(std::move(hooks)) {}

TypingAnnouncer::~TypingAnnouncer() = default;

void TypingAnnouncer::sendTyping(qint64 conversationId, bool active, bool recording) {
    if (hooks_.signedIn && !hooks_.signedIn()) return;
    if (conversationId <= 0) return;
    if (hooks_.isSelfConversation && hooks_.isSelfConversation(conversationId)) return;
    if (!active) {
        stop(conversationId);
        return;
    }
    const qint64 now = Clock::I().nowMs();
    const auto last = sentAt_.constFind(conversationId);
    const bool sameKind = recording_.value(conversationId, false) == recording;
    const bool recent = last != sentAt_.constEnd() && now - *last <= kRepeatMs;
    // After a start at 0 ms, keystrokes up to 3000 send nothing and one at 3001 sends "start"
    // again; a switch between typing and recording sends at once.
    if (!(sameKind && recent)) {
        sentAt_.insert(conversationId, now);
        recording_.insert(conversationId, recording);
        if (hooks_.send) hooks_.send(conversationId, QStringLiteral("start"), recording);
    }
    // Set again at every active call, even one that sent nothing, so the stop counts from the
    // latest keystroke.
    stopTimers_[conversationId] = Clock::I().startTimer(kStopAfterMs, [this, conversationId] { stop(conversationId); });
}

// An entry in `sentAt_` means a start is open; without one nothing is sent, so repeated stops are
// silent. The state is removed before sending, so the next keystroke announces a new start without
// waiting.
void TypingAnnouncer::stop(qint64 conversationId) {
    if (!sentAt_.contains(conversationId)) return;
    // Keep the handle alive until this call is over: it may be the timer now firing.
    std::unique_ptr<ClockTimer> timer;
    if (auto it = stopTimers_.find(conversationId); it != stopTimers_.end()) {
        timer = std::move(it->second);
        stopTimers_.erase(it);
        if (timer) timer->cancel();
    }
    sentAt_.remove(conversationId);
    recording_.remove(conversationId);
    if (hooks_.send) hooks_.send(conversationId, QStringLiteral("stop"), false);
}

void TypingAnnouncer::reset() {
    stopTimers_.clear();
    sentAt_.clear();
    recording_.clear();
}

}  // namespace quilta
