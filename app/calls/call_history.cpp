/*
 * Reads call records out of server JSON, prepares them for the history list and keeps the
 * missed-call count current. A list reply becomes records in callRecordsOf; mergeCallRecords and
 * groupConsecutiveCalls then work on such lists by id and by folding key. The badge runs its own
 * cycle: start arms a timer, a tick arms the next one and calls refresh, and fetch writes the
 * count. The session token ties a count to one user, and busy_ holds back a second request.
 */
#include "calls/call_history.h"

#include "api/calls/call_history_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_params.h"
#include "core/net/session.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace quilta {

qint64 CallRecord::id() const { return asInt(map_.value(QLatin1String("id"))); }
qint64 CallRecord::conversationId() const { return asInt(map_.value(QLatin1String("conversation_id"))); }
qint64 CallRecord::peerId() const { return asInt(map_.value(QLatin1String("peer_user_id"))); }

// A one-to-one record without a peer id falls back to its conversation: peer 0 with conversation
// 12 gives 12. The invalid QVariant at the end means that neither id was usable.
QVariant CallRecord::avatarSeed() const {
    if (!isGroup() && peerId() > 0) return QVariant::fromValue<qint64>(peerId());
    if (conversationId() > 0) return QVariant::fromValue<qint64>(conversationId());
    return {};
}
QString CallRecord::name() const { return asStr(map_.value(QLatin1String("peer_name"))); }
QString CallRecord::avatar() const { return asStr(map_.value(QLatin1String("peer_avatar"))); }
QString CallRecord::started() const { return asStr(map_.value(QLatin1String("started_at"))); }
QString CallRecord::disposition() const { return asStr(map_.value(QLatin1String("disposition"))); }
QString CallRecord::source() const { return asStr(map_.value(QLatin1String("source"))); }
QString CallRecord::mode() const { return asStr(map_.value(QLatin1String("mode"))); }
qint64 CallRecord::durationSeconds() const { return asInt(map_.value(QLatin1String("duration_seconds"))); }
bool CallRecord::isGroup() const { return asBool(map_.value(QLatin1String("is_group"))); }

bool CallRecord::missed() const {
    return asBool(map_.value(QLatin1String("missed"))) || disposition() == QLatin1String("missed");
}

bool CallRecord::canCall() const {
    // The server's answer wins even when it is false; the rule below serves only maps without the
    // key.
    if (map_.contains(QLatin1String("can_call"))) return asBool(map_.value(QLatin1String("can_call")));
    return !isGroup() && !isPhone() && conversationId() > 0;
}

CallRecord CallRecord::with(const QString& key, const QJsonValue& value) const {
    QJsonObject m = map_;
    m.insert(key, value);
    return CallRecord(std::move(m));
}

QString callGroupKey(const CallRecord& record) {
    return QString::number(record.conversationId()) + QLatin1Char(':') + QString::number(record.peerId()) +
           QLatin1Char(':') + record.source();
}

QList<QList<CallRecord>> groupConsecutiveCalls(const QList<CallRecord>& records) {
    QList<QList<CallRecord>> groups;
    QString lastKey;
    for (const CallRecord& r : records) {
        const QString key = callGroupKey(r);
        // The emptiness test comes first because groups.last() needs an existing group. lastKey
        // changes only when a group opens, since its members share one key.
        if (!groups.isEmpty() && key == lastKey) {
            groups.last().append(r);
        } else {
            groups.append({r});
            lastKey = key;
        }
    }
    return groups;
}

bool callHistoryCanStartCall(const QJsonObject& reply) {
    if (!reply.contains(QLatin1String("can_start_call"))) return true;
    return asBool(reply.value(QLatin1String("can_start_call")));
}

QList<CallRecord> callRecordsOf(const QJsonObject& reply) {
    QList<CallRecord> out;
    const QJsonValue items = reply.value(QLatin1String("items"));
    if (!items.isArray()) return out;
    for (const QJsonValue& v : items.toArray()) {
        if (v.isObject()) out.append(CallRecord(v.toObject()));
    }
    return out;
}

void mergeCallRecords(QList<CallRecord>& into, const QList<CallRecord>& incoming) {
    QSet<qint64> ids;
    for (const CallRecord& r : std::as_const(into)) ids.insert(r.id());
    for (const CallRecord& r : incoming) {
        const qint64 id = r.id();
        // With 5, 4 in the list, incoming 4, 3, 3 leaves 5, 4, 3. The id > 0 test keeps records
        // without an id even after 0 has entered the set.
        if (id > 0 && ids.contains(id)) continue;
        ids.insert(id);
        into.append(r);
    }
}

// ---- CallHistoryBadge ------------------------------------------------------------------------

namespace {
// Kept out of the coroutine: GCC 12 cannot build a coroutine frame around QStringLiteral.
QCoro::Task<QJsonObject> callBadgeRequest() { return CallHistoryApi::latest(1); }

CallHistoryBadge*& callBadgeInstance() {
    static CallHistoryBadge* instance = nullptr;
    return instance;
}
}  // namespace

CallHistoryBadge& CallHistoryBadge::I() {
    CallHistoryBadge*& instance = callBadgeInstance();
    if (!instance) instance = new CallHistoryBadge();
    return *instance;
}

void CallHistoryBadge::resetForTest() {
    CallHistoryBadge*& instance = callBadgeInstance();
    delete instance;
    instance = new CallHistoryBadge();
}

void CallHistoryBadge::start() {
    if (!running_) {
        running_ = true;
        arm();
    }
    refresh();
}

void CallHistoryBadge::stop() {
    running_ = false;
    timer_.reset();
}

void CallHistoryBadge::arm() {
    QPointer<CallHistoryBadge> self(this);
    timer_ = Clock::I().startTimer(kPeriodMs, [self] {
        // A tick that comes after stop() or after deletion returns before arming another, which
        // ends the chain.
        if (!self || !self->running_) return;
        self->arm();
        self->refresh();
    });
}

void CallHistoryBadge::refresh() {
    const QString token = Session::I().token();
    // lastToken_ starts without a value, so the first refresh counts as a change too. This step
    // precedes the busy check so that a sign-out or a change of user clears the old count even
    // while a request is in flight.
    if (lastToken_ != token) {
        lastToken_ = token;
        count.set(0);
    }
    if (busy_ || token.isEmpty()) return;
    // Set before the coroutine starts, because fetch clears it at its end; set afterwards, a fetch
    // that finished at once would leave it stuck at true.
    busy_ = true;
    fireAndForget(fetch(token));
}

// The token is taken by value because the coroutine outlives the caller's reference to it. During
// the wait the badge may be deleted or the user may change, so both are tested before the count is
// written.
QCoro::Task<void> CallHistoryBadge::fetch(QString token) {
    QPointer<CallHistoryBadge> self(this);
    try {
        const QJsonObject reply = co_await callBadgeRequest();
        if (self && Session::I().token() == token) self->count.set(asInt(reply.value(QLatin1String("missed_unseen_count"))));
    } catch (...) {
        // The count stays; the next tick tries again.
    }
    // Reached after success and failure alike; otherwise refresh() would send no further request.
    if (self) self->busy_ = false;
}

}  // namespace quilta
