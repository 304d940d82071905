/*
 * Joins two singletons that act on each other: share maps returned for sent fixes go into the
 * store, and a stored share that turns inactive ends its run in the service. A run is entered in
 * runs_, persisted and only then given a stream; its end follows the same order. QCoro tasks run
 * at once up to their first wait, so changes made before it are in place when the call returns.
 * After a wait the service is used only if its QPointer still holds, while a run stays valid
 * through its shared pointer even once it has left the list.
 */
#include "core/location/live_shares.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/location_api.h"
#include "core/location/location_prompts.h"
#include "core/location/precise_location.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "platform/prefs.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <limits>

namespace quilta {

Q_LOGGING_CATEGORY(lcLiveShare, "quilta-live-share")

namespace {

std::unique_ptr<LocationStore>& liveStoreSlot() {
    static std::unique_ptr<LocationStore> slot;
    return slot;
}
std::unique_ptr<LiveShareService>& liveServiceSlot() {
    static std::unique_ptr<LiveShareService> slot;
    return slot;
}

// Zero stands for nobody signed in.
qint64 liveSignedInUserId() {
    const auto& user = Session::I().user();
    return user ? user->id() : 0;
}

}  // namespace

QString liveShareExpiryText(const QDateTime& at) {
    // Local 18:00 is written as 18:00:00.000 with no zone, while 18:00 at offset +09:00 becomes
    // 09:00:00.000Z.
    if (at.timeSpec() == Qt::LocalTime) return at.toString(Qt::ISODateWithMs);
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// ---- LocationStore ------------------------------------------------------------------------------

LocationStore& LocationStore::I() {
    auto& slot = liveStoreSlot();
    if (!slot) slot = std::make_unique<LocationStore>();
    return *slot;
}

void LocationStore::resetForTest() { liveStoreSlot().reset(); }

void LocationStore::apply(const QJsonObject& map) {
    const qint64 id = asInt(map.value(QLatin1String("share_id")));
    if (id <= 0) return;
    const auto stored = shares_.constFind(id);
    if (stored != shares_.constEnd()) {
        const auto storedAt = stored->positionAt();
        const auto incomingAt = locationDate(map.value(QLatin1String("position_at")));
        const bool incomingActive = asBool(map.value(QLatin1String("active")), true);
        // An older position is still let through when the copy says the share has ended, since the
        // end matters more than the position.
        if (storedAt && incomingAt && *incomingAt < *storedAt && incomingActive) return;
        // The newest copy wins: a share known to have ended does not come back to life from a copy
        // that is not newer (a message stored before the share stopped).
        const bool storedEnded = !asBool(stored->raw().value(QLatin1String("active")), true);
        if (storedEnded && incomingActive) {
            // The latest of the three times dates a copy: a position at 10:04 and an end at 10:05
            // give 10:05.
            const auto stamp = [](const QJsonObject& m) {
                std::optional<QDateTime> best;
                for (const char* key : {"position_at", "ended_at", "updated_at"}) {
                    const auto at = locationDate(m.value(QLatin1String(key)));
                    if (at && (!best || *at > *best)) best = at;
                }
                return best;
            };
            const auto storedStamp = stamp(stored->raw());
            const auto incomingStamp = stamp(map);
            // To revive an ended share the copy must be strictly newer: with 10:05 stored, 10:05
            // is refused and 10:06 accepted. A copy without any time is refused.
            if (!incomingStamp || (storedStamp && *incomingStamp <= *storedStamp)) return;
        }
    }
    LiveShare next = stored != shares_.constEnd() ? stored->merge(map) : LiveShare(map);
    // Both uses of the iterator must come before the insert, which may invalidate it. Appending
    // only new ids keeps order_ free of duplicates and in step with shares_.
    if (stored == shares_.constEnd()) order_.append(id);
    shares_.insert(id, next);
    emit changed();
    // Reads the slot instead of calling I(), so that merging a share never creates the service.
    // The run ends without a request, as the server already reports the share as ended.
    auto& service = liveServiceSlot();
    if (service && service->isRunning(id) && !next.active()) fireAndForget(service->stop(id, false));
}

namespace {

QCoro::Task<void> locationStoreRefresh(qint64 conversationId) {
    try {
        const QJsonObject reply = co_await LocationApi::conversation(conversationId);
        const QJsonValue list = reply.value(QStringLiteral("shares"));
        // The store is looked up again for each share, after the wait, so no reference to it is
        // held across the request.
        if (list.isArray())
            for (const QJsonValue& v : list.toArray())
                if (v.isObject()) LocationStore::I().apply(v.toObject());
    } catch (...) {
        // the cards keep what they show
    }
}

}  // namespace

void LocationStore::refreshConversation(qint64 conversationId) {
    if (conversationId <= 0) return;
    const qint64 now = Clock::I().nowMs();
    const auto last = refreshedAtMs_.constFind(conversationId);
    if (last != refreshedAtMs_.constEnd() && now - *last < kRefreshGapMs) return;
    // Noted before the request goes out, so repeated calls during it are held back, and a failed
    // request also uses up the minute.
    refreshedAtMs_.insert(conversationId, now);
    fireAndForget(locationStoreRefresh(conversationId));
}

std::optional<LiveShare> LocationStore::byId(qint64 shareId) const {
    const auto it = shares_.constFind(shareId);
    if (it == shares_.constEnd()) return std::nullopt;
    return *it;
}

// Walks order_ because a QHash has no dependable order of its own.
QList<LiveShare> LocationStore::forConversation(qint64 conversationId) const {
    QList<LiveShare> out;
    for (qint64 id : order_) {
        const LiveShare& share = shares_[id];
        if (share.conversationId() == conversationId) out.append(share);
    }
    return out;
}

QList<LiveShare> LocationStore::shares() const {
    QList<LiveShare> out;
    out.reserve(order_.size());
    for (qint64 id : order_) out.append(shares_[id]);
    return out;
}

// ---- LiveShareService ---------------------------------------------------------------------------

LiveShareService& LiveShareService::I() {
    auto& slot = liveServiceSlot();
    if (!slot) slot = std::make_unique<LiveShareService>();
    return *slot;
}

void LiveShareService::resetForTest() { liveServiceSlot().reset(); }

LiveShareService::~LiveShareService() = default;

PositionSettings LiveShareService::streamSettings() {
    PositionSettings s;
    s.accuracy = PositionAccuracy::bestForNavigation;
    s.distanceFilterM = kStreamFilterM;
    s.activity = PositionSettings::Activity::otherNavigation;
    s.pauseAutomatically = false;
    s.showBackgroundIndicator = true;
    s.allowBackgroundUpdates = false;
    return s;
}

bool LiveShareService::isRunning(qint64 shareId) const { return findRun(shareId) != nullptr; }

QList<qint64> LiveShareService::runningIds() const {
    QList<qint64> ids;
    for (const RunPtr& run : runs_) ids.append(run->id);
    return ids;
}

LiveShareService::RunPtr LiveShareService::findRun(qint64 id) const {
    for (const RunPtr& run : runs_)
        if (run->id == id) return run;
    return nullptr;
}

void LiveShareService::persist() {
    QJsonArray list;
    const qint64 uid = liveSignedInUserId();
    // The user id is stored with every run so that resume can leave out runs of another account on
    // the same device.
    for (const RunPtr& run : runs_)
        list.append(QJsonObject{{QStringLiteral("id"), run->id},
                                {QStringLiteral("exp"), liveShareExpiryText(run->exp)},
                                {QStringLiteral("uid"), uid}});
    Prefs::I().setString(QString::fromLatin1(kPrefsKey), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

QCoro::Task<void> LiveShareService::start(LiveShare share) {
    // A second start for a running share is ignored, which keeps its send times and leaves one run
    // per id.
    if (share.id() < 1 || !share.active() || findRun(share.id())) co_return;
    auto run = std::make_shared<Run>();
    run->id = share.id();
    const auto expires = share.expiresAt();
    // A share without an expiry gets one hour from now, so every run has an end that the heartbeat
    // can enforce.
    run->exp = expires ? *expires : QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs() + kDefaultLifeMs);
    runs_.append(run);
    persist();
    ensureStream();
    emit changed();
    qCInfo(lcLiveShare) << "run started, share" << run->id;
}

QCoro::Task<bool> LiveShareService::stop(qint64 shareId, bool remote) {
    if (RunPtr run = findRun(shareId)) {
        // The run leaves the list before any request, so positions stop at once even if the server
        // cannot be reached. When the reply is merged below, the store finds no run and does not
        // call back here.
        runs_.removeOne(run);
        persist();
        maybeStopStream();
        emit changed();
        qCInfo(lcLiveShare) << "run ended, share" << shareId << (remote ? "(asking the server)" : "");
    }
    // The request does not depend on a run here, so a share started elsewhere can be stopped too,
    // and a failed stop can be repeated.
    if (!remote) co_return true;
    try {
        const QJsonObject reply = co_await LocationApi::stop(shareId);
        const QJsonObject share = asMap(reply.value(QLatin1String("share")));
        if (!share.isEmpty()) LocationStore::I().apply(share);
        co_return true;
    } catch (...) {
        // The namespace is spelled out because inside a QObject class a plain tr would find
        // QObject::tr first.
        LocationPrompts::I().toast(quilta::tr("Não foi possível parar agora. Tente de novo.", "今は停止できませんでした。もう一度お試しください。",
                                      "Could not stop right now. Try again."));
        co_return false;
    }
}

namespace {
QCoro::Task<void> liveStopQuietly(qint64 shareId) {
    try {
        co_await LocationApi::stop(shareId);
    } catch (...) {
    }
}
}  // namespace

QCoro::Task<void> LiveShareService::stopAll() {
    ++stopAllCount_;
    // The ids are copied first because the list is emptied before the requests that need them.
    const QList<qint64> ids = runningIds();
    runs_.clear();
    stopStreamAndHeartbeat();
    emit changed();
    QPointer<LiveShareService> self(this);
    std::vector<QCoro::Task<void>> stops;
    stops.reserve(ids.size());
    // Creating a task already starts its request, so all stops run side by side and the loop after
    // this one only waits for them. Each task swallows its own errors, so one failure does not
    // keep the others from being awaited.
    for (qint64 id : ids) stops.push_back(liveStopQuietly(id));
    for (auto& task : stops) co_await std::move(task);
    if (!self) co_return;
    persist();
}

QCoro::Task<void> LiveShareService::resume() {
    ++resumeCount_;
    if (!Session::I().isLoggedIn()) co_return;
    QPointer<LiveShareService> self(this);
    try {
        const QString key = QString::fromLatin1(kPrefsKey);
        const QString text = Prefs::I().getString(key);
        if (text.trimmed().isEmpty()) co_return;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isArray()) co_return;  // unreadable: left as it is
        const QJsonArray list = document.array();
        QList<QJsonObject> entries;
        for (const QJsonValue& v : list)
            if (v.isObject()) entries.append(v.toObject());
        const bool allowed = co_await LocationAccess::granted();
        if (!self) co_return;
        if (!allowed) {
            // Without the permission nothing can be sent, so the stored runs are given up instead
            // of being tried at the next session.
            Prefs::I().remove(key);
            co_return;
        }
        // Read after the wait, so a share that expired during the permission check is not resumed.
        const qint64 now = Clock::I().nowMs();
        const qint64 uid = liveSignedInUserId();
        for (const QJsonObject& entry : entries) {
            const qint64 id = asInt(entry.value(QLatin1String("id")));
            const auto exp = locationDate(QJsonValue(asStr(entry.value(QLatin1String("exp")))));
            const qint64 owner = asInt(entry.value(QLatin1String("uid")));
            if (id < 1 || !exp || exp->toMSecsSinceEpoch() <= now || owner != uid) continue;
            auto run = std::make_shared<Run>();
            run->id = id;
            run->exp = *exp;
            // A run begun meanwhile for the same id is replaced in its place, which keeps ids
            // unique.
            if (RunPtr old = findRun(id)) runs_.replace(runs_.indexOf(old), run);
            else runs_.append(run);
        }
        // Rewrites the stored list from runs_, so entries that were skipped as expired, invalid or
        // another user's disappear from it.
        persist();
        if (!runs_.isEmpty()) ensureStream();
        emit changed();
    } catch (...) {
        qCInfo(lcLiveShare) << "resume ended early";
    }
}

void LiveShareService::ensureStream() {
    // Can be called for every new run: an existing stream or heartbeat is kept.
    if (!stream_) {
        try {
            stream_ = LocationPlatform::I().positionStream(streamSettings());
        } catch (...) {
            // With no stream the heartbeat below is still armed, so runs expire on time.
            stream_.reset();
        }
        if (stream_) {
            connect(stream_.get(), &PositionSubscription::position, this, &LiveShareService::onPosition);
            connect(stream_.get(), &PositionSubscription::failed, this, [this](const QString&) { onStreamFailed(); });
        }
    }
    if (!heartbeat_) armHeartbeat();
}

void LiveShareService::maybeStopStream() {
    if (runs_.isEmpty()) stopStreamAndHeartbeat();
}

void LiveShareService::stopStreamAndHeartbeat() {
    if (stream_) {
        // Disconnecting stops further fixes at once; the deletion waits for the event loop,
        // because this can be reached from one of the stream's own signals.
        stream_->disconnect(this);
        stream_.release()->deleteLater();
    }
    heartbeat_.reset();
    streamRetry_.reset();
}

void LiveShareService::armHeartbeat() {
    heartbeat_ = Clock::I().startTimer(kHeartbeatMs, [this] {
        // Armed before the work: if the beat ends the last run, stopping resets the new timer too.
        // Arming afterwards would leave a heartbeat going with no runs.
        armHeartbeat();
        onHeartbeat();
    });
}

void LiveShareService::onHeartbeat() {
    const qint64 now = Clock::I().nowMs();
    // A copy is walked because ending an expired run removes it from runs_ during the loop.
    const QList<RunPtr> snapshot = runs_;
    for (const RunPtr& run : snapshot) {
        if (now >= run->exp.toMSecsSinceEpoch()) {
            // Full seconds count: 29,999 ms gives 29 and waits, 30,000 ms gives 30 and sends. With
            // beats 15 s apart, a device at rest is thus usually reported on every second beat.
            fireAndForget(stop(run->id, false));
        } else if (lastPosition_ && (now - run->lastSentAtMs) / 1000 >= kKeepAliveS) {
            fireAndForget(send(run, *lastPosition_, true));
        }
    }
}

void LiveShareService::onPosition(const PositionFix& fix) {
    // A zero or negative accuracy is refused like one above the limit; 2,000 m itself passes. A
    // refused fix does not become the one the heartbeat repeats.
    if (fix.accuracyM <= 0 || fix.accuracyM > kMaxAccuracyM) return;
    lastPosition_ = fix;
    const QList<RunPtr> snapshot = runs_;
    for (const RunPtr& run : snapshot) fireAndForget(send(run, fix, false));
}

void LiveShareService::onStreamFailed() {
    // The failed stream is dropped so that ensureStream opens a new one; the heartbeat goes on and
    // keeps repeating the last fix meanwhile.
    if (stream_) {
        stream_->disconnect(this);
        stream_.release()->deleteLater();
    }
    qCInfo(lcLiveShare) << "position stream failed; retrying in" << kStreamRetryMs / 1000 << "s";
    LocationPrompts::I().toast(quilta::tr("A localização parou de responder. O compartilhamento continua quando o sinal voltar.",
                                  "位置情報が応答しません。電波が戻ると共有を再開します。",
                                  "Location stopped responding. Sharing resumes when the signal is back."));
    streamRetry_ = Clock::I().startTimer(kStreamRetryMs, [this] {
        // The runs may have ended during the 20 s, and then no stream is wanted.
        if (!runs_.isEmpty()) ensureStream();
    });
}

QCoro::Task<void> LiveShareService::send(RunPtr run, PositionFix fix, bool force) {
    // One request at a time per run: a fix arriving during it is dropped, even a forced one, so
    // updates cannot overtake each other.
    if (run->sending) co_return;
    const qint64 now = Clock::I().nowMs();
    if (now >= run->exp.toMSecsSinceEpoch()) {
        co_await stop(run->id, false);
        co_return;
    }
    if (!force) {
        // A new run has 0 as its last send time and no last position, so the gap is huge and the
        // distance infinite, and its first fix goes out at once.
        const qint64 seconds = (now - run->lastSentAtMs) / 1000;
        if (seconds < kMinGapS) co_return;
        const double moved = run->lastPosition ? LocationPlatform::I().distanceBetween(run->lastPosition->lat, run->lastPosition->lng,
                                                                                         fix.lat, fix.lng)
                                               : std::numeric_limits<double>::infinity();
        // After 10 s a move of 8 m is held back and one of 20 m is sent; after 30 s either goes
        // out.
        if (moved < kSmallMoveM && seconds < kKeepAliveS) co_return;
    }
    run->sending = true;
    // Noted before the request, so a failed update counts as sent: the next one keeps the same
    // gaps instead of retrying at once.
    run->lastSentAtMs = now;
    run->lastPosition = fix;
    QPointer<LiveShareService> self(this);
    bool ended = false;
    try {
        const QJsonObject reply = co_await LocationApi::update(run->id, fix);
        const QJsonObject share = asMap(reply.value(QLatin1String("share")));
        if (!share.isEmpty()) LocationStore::I().apply(share);
    } catch (const ApiException& e) {
        const QString code = e.code();
        if (code == QLatin1String("share_ended") || code == QLatin1String("share_not_found")) {
            const QJsonObject share = asMap(e.body().value(QLatin1String("share")));
            if (!share.isEmpty()) LocationStore::I().apply(share);
            // Only these two codes end the run; any other failure leaves it running for the next
            // fix or heartbeat.
            ended = true;
        }
    } catch (...) {
    }
    run->sending = false;
    // Merging the share above may already have ended the run; this call then finds none and does
    // nothing.
    if (ended && self) co_await stop(run->id, false);
}

}  // namespace quilta
