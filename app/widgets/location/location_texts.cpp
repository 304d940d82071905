/*
 * Gives the location views their relative times, their directions link and one shared tick. The
 * ticker counts its subscribers: the first starts the timer, and destroying the last handle drops
 * it.
 */
#include "widgets/location/location_texts.h"

#include "core/map/tile_layers.h"
#include "core/text/i18n.h"
#include "widgets/map/quilta_map.h"

#include <QtCore/QUrlQuery>

namespace quilta {

QString agoText(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid()) return {};
    // Whole units, rounded down: 59.9 s counts as 59 s, and 3599 s as 59 min.
    const qint64 s = qMax<qint64>(0, (Clock::I().nowMs() - time->toMSecsSinceEpoch()) / 1000);
    if (s < 5) return quilta::tr("agora", "たった今", "just now");
    const QString n = QString::number(s);
    if (s < 60) return quilta::tr(QStringLiteral("há ") + n + QStringLiteral(" s"), n + QStringLiteral("秒前"), n + QStringLiteral("s ago"));
    if (s >= 3600) {
        const QString h = QString::number(s / 3600);
        return quilta::tr(QStringLiteral("há ") + h + QStringLiteral(" h"), h + QStringLiteral("時間前"), h + QStringLiteral(" h ago"));
    }
    const QString m = QString::number(s / 60);
    return quilta::tr(QStringLiteral("há ") + m + QStringLiteral(" min"), m + QStringLiteral("分前"), m + QStringLiteral(" min ago"));
}

QUrl directionsUrl(double lat, double lng) {
    const QString dest = QString::number(lat, 'f', 6) + QLatin1Char(',') + QString::number(lng, 'f', 6);
    return QUrl(MapHosts::directionsBase() + QStringLiteral("/?daddr=") + dest + QStringLiteral("&dirflg=d"));
}

void openDirections(double lat, double lng) {
    // Does nothing while no link opener is set.
    if (mapLinkOpener()) mapLinkOpener()(directionsUrl(lat, lng).toString());
}

LocationTicker& LocationTicker::I() {
    static LocationTicker ticker;
    return ticker;
}

LocationTicker::Subscription::~Subscription() {
    LocationTicker& t = LocationTicker::I();
    if (--t.subscribers_ <= 0) {
        t.subscribers_ = 0;
        t.timer_.reset();
    }
}

std::unique_ptr<LocationTicker::Subscription> LocationTicker::subscribe() {
    // Only the step from 0 to 1 arms the timer; later subscribers join the running period, so
    // their first tick may come sooner than 5 s.
    if (subscribers_++ == 0) arm();
    return std::make_unique<Subscription>();
}

void LocationTicker::arm() {
    timer_ = Clock::I().startTimer(kPeriodMs, [this] {
        // Arms the next period before the signal: if a slot drops the last subscription, the new
        // timer goes with it. The other way round, it would run on with no subscribers.
        arm();
        emit tick();
    });
}

}  // namespace quilta
