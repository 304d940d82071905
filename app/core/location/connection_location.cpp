/*
 * Decides when a location ping is due and sends it. Starting arms a minute timer and reads the
 * preferences; that read sets the policy, the interval and the earliest next time, then pings or
 * first shows the company notice. The timer, a return to the foreground and the notice all lead to
 * the same tick, which checks every condition itself, so calling it too often does no harm. Since
 * the object can be destroyed or stopped during a wait, coroutines check a QPointer before
 * touching members, and a generation number marks replies that belong to an ended session.
 */
#include "core/location/connection_location.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/location_api.h"
#include "core/location/location_prompts.h"
#include "core/location/location_records.h"
#include "core/location/precise_location.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "platform/one_shot.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcConnectionLocation, "quilta-connection-location")

namespace {

std::unique_ptr<ConnectionLocation>& connectionLocationSlot() {
    static std::unique_ptr<ConnectionLocation> slot;
    return slot;
}

bool connectionHasToken() { return Session::I().isLoggedIn(); }

// The position for a company ping: none when the service is off, the permission is refused or
// anything fails; asks the system for the permission when it was not decided yet.
QCoro::Task<void> connectionCompanyFix(OneShot<std::optional<PositionFix>> result) {
    try {
        const std::shared_ptr<LocationPlatform> platform = LocationPlatform::shared();
        if (!co_await platform->isServiceEnabled()) {
            result.settle(std::nullopt);
            co_return;
        }
        LocationPermission permission = co_await platform->checkPermission();
        // Only `denied` leads to the system's question; any other value is judged as it was read.
        if (permission == LocationPermission::denied) permission = co_await platform->requestPermission();
        if (permission != LocationPermission::whileInUse && permission != LocationPermission::always) {
            result.settle(std::nullopt);
            co_return;
        }
        result.settle(co_await LocationAccess::current());
    } catch (...) {
        // Settling here lets the ping go out without a position at once; otherwise the waiting
        // side would sit until its time limit.
        result.settle(std::nullopt);
    }
}

}  // namespace

QString systemLocationName() {
    return tr("o GeoClue, o serviço de localização do Linux", "Linux の位置情報サービス GeoClue", "GeoClue, the Linux location service");
}

ConnectionLocation& ConnectionLocation::I() {
    auto& slot = connectionLocationSlot();
    if (!slot) slot = std::make_unique<ConnectionLocation>();
    return *slot;
}

void ConnectionLocation::resetForTest() { connectionLocationSlot().reset(); }

ConnectionLocation::~ConnectionLocation() { QObject::disconnect(lifecycle_); }

void ConnectionLocation::start() {
    if (started_) return;
    started_ = true;
    // Without a GUI application there are no state changes to follow, and foreground_ keeps its
    // initial true.
    if (qGuiApp) {
        lifecycle_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                             [this](Qt::ApplicationState state) { setForeground(state == Qt::ApplicationActive); });
    }
    armTimer();
    fireAndForget(refresh(true));
}

void ConnectionLocation::stop() {
    if (!started_) return;
    started_ = false;
    // Makes a preferences read still under way drop its reply, and a ping still under way leave
    // nextMs_ alone.
    ++generation_;
    QObject::disconnect(lifecycle_);
    timer_.reset();
    noticeRetry_.reset();
    enabled_ = false;
    company_ = false;
    loaded_ = false;
}

void ConnectionLocation::armTimer() {
    timer_ = Clock::I().startTimer(kTickMs, [this] {
        // Each firing arms the next one, so the interval continues whatever the tick does.
        armTimer();
        fireAndForget(tick());
    });
}

void ConnectionLocation::setEnabledLocally(bool on) {
    enabled_ = on;
    // Makes a ping due at once, but sends none: the next tick does, normally within a minute.
    if (on) nextMs_ = 0;
}

void ConnectionLocation::setForeground(bool resumed) {
    const bool was = foreground_;
    foreground_ = resumed;
    // Under the personal policy ticks in the background send nothing, so a ping that fell due
    // meanwhile is caught up here.
    if (resumed && !was) fireAndForget(tick());
}

QCoro::Task<void> ConnectionLocation::refresh(bool opening) {
    if (!connectionHasToken() || refreshing_) co_return;
    refreshing_ = true;
    const int gen = generation_;
    QPointer<ConnectionLocation> self(this);
    QJsonObject reply;
    try {
        reply = co_await LocationApi::prefs();
    } catch (...) {
        if (self) refreshing_ = false;
        qCInfo(lcConnectionLocation) << "preferences not read";
        co_return;
    }
    if (!self) co_return;
    // Cleared before the generation check: leaving on an outdated reply with the flag still set
    // would block all later reads.
    refreshing_ = false;
    if (gen != generation_) co_return;
    loaded_ = true;
    company_ = asStr(reply.value(QLatin1String("policy"))) == QLatin1String("company");
    // Under the company policy a reply without "active" counts as switched on; the personal policy
    // needs an explicit "enabled".
    if (company_) enabled_ = reply.contains(QLatin1String("active")) ? asBool(reply.value(QLatin1String("active"))) : true;
    else enabled_ = asBool(reply.value(QLatin1String("enabled")));
    // The personal policy has no notice to wait for, so it counts as acknowledged.
    noticeAcked_ = company_ ? !asStr(reply.value(QLatin1String("notice_ack_at"))).isEmpty() : true;
    // A missing interval becomes 15 minutes; 2 is raised to 5 and 600 lowered to 240.
    intervalMin_ = int(std::clamp<qint64>(asInt(reply.value(QLatin1String("interval_min")), 15), 5, 240));
    retentionDays_ = int(std::clamp<qint64>(asInt(reply.value(QLatin1String("retention_days")), 30), 1, 365));
    const auto last = locationDate(asMap(reply.value(QLatin1String("last"))).value(QLatin1String("created_at")));
    // Due one minute before the full interval, because ticks come only once a minute: a last ping
    // at 12:00 with 15 minutes gives 12:14, so the ping need not slip past 12:15. Without a last
    // ping it is due now.
    nextMs_ = last ? last->toMSecsSinceEpoch() + qint64(intervalMin_) * 60000 - 60000 : 0;
    qCInfo(lcConnectionLocation) << "policy" << (company_ ? "company" : "personal") << "enabled" << enabled_ << "every"
                                 << intervalMin_ << "min";
    if (company_ && !noticeAcked_) {
        // No tick here: the notice sends the first ping itself once it is acknowledged.
        fireAndForget(showNotice());
        co_return;
    }
    co_await tick(opening ? QStringLiteral("open") : QStringLiteral("interval"));
}

QCoro::Task<void> ConnectionLocation::tick(QString reason) {
    // Reached when the first read failed or was dropped, so it is tried again on each tick until
    // one succeeds. The refresh then does the pinging.
    if (started_ && !loaded_ && connectionHasToken()) {
        fireAndForget(refresh(true));
        co_return;
    }
    if (!started_ || !enabled_ || !(foreground_ || company_) || busy_ || !connectionHasToken() || (company_ && !noticeAcked_) ||
        Clock::I().nowMs() < nextMs_)
        co_return;
    // A company fix may take 45 s and the request comes on top, so the next minute's tick can
    // arrive while this one still waits.
    busy_ = true;
    const int gen = generation_;
    QPointer<ConnectionLocation> self(this);
    try {
        std::optional<PositionFix> position;
        if (company_) {
            position = co_await companyPosition();
        } else {
            const bool allowed = co_await LocationAccess::granted();
            if (!self) co_return;
            if (!allowed) {
                // nextMs_ stays as it is, so the permission is looked at again on the next tick,
                // whereas a missing fix waits five minutes.
                busy_ = false;
                co_return;
            }
            position = co_await LocationAccess::current();
            if (!self) co_return;
            if (!position) {
                nextMs_ = Clock::I().nowMs() + kRetryMs;
                busy_ = false;
                co_return;
            }
        }
        if (!self) co_return;
        const QJsonObject reply = co_await LocationApi::ping(position, reason);
        if (!self) co_return;
        // Without "next_in_s" the interval is used, 15 minutes giving 900 s; 0 becomes 60 s and
        // anything above a day becomes 86,400 s.
        const qint64 wait = std::clamp<qint64>(asInt(reply.value(QLatin1String("next_in_s")), qint64(intervalMin_) * 60), 60, 86400);
        if (gen == generation_) nextMs_ = Clock::I().nowMs() + wait * 1000;
        qCInfo(lcConnectionLocation) << "ping sent," << reason << (position ? "with position" : "IP only") << "; next in" << wait << "s";
    } catch (const ApiException& e) {
        if (!self) co_return;
        // Pinging then rests until the preferences are read again or the user switches it on;
        // other errors only delay it.
        if (e.code() == QLatin1String("disabled")) enabled_ = false;
        else nextMs_ = Clock::I().nowMs() + kRetryMs;
        qCInfo(lcConnectionLocation) << "ping failed:" << e.code();
    } catch (...) {
        if (!self) co_return;
        nextMs_ = Clock::I().nowMs() + kRetryMs;
    }
    busy_ = false;
}

QCoro::Task<std::optional<PositionFix>> ConnectionLocation::companyPosition() {
    OneShot<std::optional<PositionFix>> result;
    // The limit and the fix settle the same result, and the first one ends the wait. The timer
    // must stay a local variable, as it has to live as long as the wait. The fix runs as a
    // separate task that does not use this object, so it may outlast it.
    auto limit = Clock::I().startTimer(kCompanyFixMs, [result] { result.settle(std::nullopt); });
    fireAndForget(connectionCompanyFix(result));
    co_return co_await result;
}

QCoro::Task<void> ConnectionLocation::showNotice() {
    if (noticeShowing_) co_return;
    const std::shared_ptr<LocationPrompts> prompts = LocationPrompts::shared();
    if (!prompts->canShowNotice()) {
        // Asks again every 3 s until the notice can be shown, the session stops or the notice is
        // acknowledged.
        noticeRetry_ = Clock::I().startTimer(kNoticeRetryMs, [this] {
            if (started_ && !noticeAcked_) fireAndForget(showNotice());
        });
        co_return;
    }
    noticeShowing_ = true;
    QPointer<ConnectionLocation> self(this);
    try {
        co_await prompts->showConnectionNotice(intervalMin_, retentionDays_);
        if (!self) co_return;
        // Set before the server is told, so a failed acknowledgement does not hold back pings now;
        // as the server then still has no "notice_ack_at", a later refresh shows the notice again.
        noticeAcked_ = true;
        try {
            co_await LocationApi::ackNotice();
        } catch (...) {
        }
        if (!self) co_return;
        nextMs_ = 0;
        co_await tick(QStringLiteral("open"));
    } catch (...) {
    }
    if (self) noticeShowing_ = false;
}

}  // namespace quilta
