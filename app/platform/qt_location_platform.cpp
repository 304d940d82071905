// The geolocation service through QtPositioning.
//
// Qt 6.4 has no permission interface, so the permission is what the position source showed:
// granted once a first fix arrived (remembered on this device), denied for good after an access
// error, not decided before that. No source at all, or a source that closes, means the service
// is off.
//
// The default source is QtPositioning's (the GeoClue2 plugin where GeoClue runs). The environment
// variable QUILTA_POSITION_SOURCE=nmea:<source> reads NMEA sentences instead: <source> is a file,
// replayed in simulation mode, or socket://host:port, read as they come (the demo server's feed).
#include "platform/location_platform.h"
#include "platform/prefs.h"

#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpSocket>
#include <QtPositioning/QGeoPositionInfoSource>
#include <QtPositioning/QNmeaPositionInfoSource>

#include "platform/one_shot.h"

namespace quilta {

// Turns QtPositioning sources into position streams and single requests. Each run owns its source,
// converts its readings with qtFixOf and reports both fixes and errors back to the platform object
// before it signals its own listener. Those reports are what permission, service state and last
// position are built from, so these three change as a side effect of running a source. A grant is
// also kept in Prefs and read back when the platform object is constructed. A run holds a plain
// pointer to the platform, which therefore has to outlive it.
Q_LOGGING_CATEGORY(lcQtLocation, "quilta-location-platform")

namespace {

// Stored text key of the remembered grant. Changing it makes an installed client forget the grant
// and start again as denied.
constexpr const char* kQtLocationGrantedKey = "quilta_location_platform_granted";
// Metres of error per unit of HDOP for NMEA receivers (a typical consumer GPS).
constexpr double kQtNmeaRangeError = 5.0;
// How long requestPermission waits for an answer. The run's own guard adds a second, so a source
// that stays silent ends the wait after 31000 ms at the latest.
constexpr int kQtPermissionProbeMs = 30000;

// Maps a Qt reading to the program's fix. Only attributes the reading carries are copied; the
// others keep the defaults of PositionFix. A reading without a valid timestamp is stamped with the
// current time.
PositionFix qtFixOf(const QGeoPositionInfo& info) {
    PositionFix fix;
    fix.lat = info.coordinate().latitude();
    fix.lng = info.coordinate().longitude();
    fix.timeMs = info.timestamp().isValid() ? info.timestamp().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.accuracyM = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::Direction)) fix.heading = info.attribute(QGeoPositionInfo::Direction);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed)) fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    // A NaN is the one value unequal to itself, so this catches an attribute that is present but
    // undefined. It would otherwise make later comparisons false. Accuracy becomes 0, heading and
    // speed become -1.
    if (!(fix.accuracyM == fix.accuracyM)) fix.accuracyM = 0;  // NaN
    if (!(fix.heading == fix.heading)) fix.heading = -1;
    if (!(fix.speed == fix.speed)) fix.speed = -1;
    return fix;
}

class QtLocationPlatform;

// One source at work: a stream, or a single request when `singleMs` is set.
class QtSourceRun : public PositionSubscription {
public:
    QtSourceRun(QtLocationPlatform* platform, PositionSettings settings, std::optional<int> singleMs);
    // False when no source exists at all.
    bool begin();

private:
    void attach(QGeoPositionInfoSource* source);
    void onFix(const QGeoPositionInfo& info);
    void fail(const QString& reason, QGeoPositionInfoSource::Error error);

    QtLocationPlatform* platform_;
    PositionSettings settings_;
    std::optional<int> singleMs_;
    // Null until attach() runs, which for a socket feed is only after the connection is up. It
    // also clears itself if the source is destroyed, hence the checks before stopUpdates().
    QPointer<QGeoPositionInfoSource> source_;
    // The last fix passed on to the listener, not the last one received; the distance filter
    // measures from here.
    std::optional<PositionFix> lastEmitted_;
    QTimer guard_;
    // Set when the run is over, after a failure and also after the one fix of a single request.
    // From then on onFix() and fail() do nothing.
    bool failed_ = false;
};

class QtLocationPlatform final : public LocationPlatform {
public:
    QtLocationPlatform() {
        // Without a remembered grant the permission stays at denied, which here means not decided
        // yet and is the one state from which requestPermission() starts a source.
        if (Prefs::I().getBool(QString::fromLatin1(kQtLocationGrantedKey))) permission_ = LocationPermission::whileInUse;
    }

    QCoro::Task<bool> isServiceEnabled() override {
        // An earlier source error answers at once; a later fix clears the flag in noteFix().
        if (serviceOff_) co_return false;
        if (nmeaSpec().isEmpty()) {
            // Creating a source is the test for whether one exists. The probe is never started and
            // goes away at the end of the block. A configured NMEA feed skips the test, so its
            // file or host is first tried in begin().
            std::unique_ptr<QGeoPositionInfoSource> probe(QGeoPositionInfoSource::createDefaultSource(nullptr));
            if (!probe) {
                qCInfo(lcQtLocation) << "no position source";
                co_return false;
            }
        }
        co_return true;
    }

    QCoro::Task<LocationPermission> checkPermission() override { co_return permission_; }

    QCoro::Task<LocationPermission> requestPermission() override {
        // A grant and a permanent denial are both final answers, so no source is started for them.
        if (permission_ != LocationPermission::denied) co_return permission_;
        // The source asks the user (GeoClue's agent) when it first starts: the first fix or the
        // first access error is the answer.
        try {
            PositionSettings settings;
            settings.accuracy = PositionAccuracy::medium;
            // The fix itself is dropped. What counts is that noteFix() or noteError() has updated
            // permission_ by the time this returns. A timeout changes nothing there, so the answer
            // stays denied and a later request can ask again.
            co_await currentPosition(settings, kQtPermissionProbeMs);
        } catch (const PositionError&) {
        }
        co_return permission_;
    }

    std::unique_ptr<PositionSubscription> positionStream(const PositionSettings& settings) override {
        auto run = std::make_unique<QtSourceRun>(this, settings, std::nullopt);
        // A null result tells the caller that no source could be set up. A socket feed that cannot
        // be reached is reported later, through the failed signal.
        if (!run->begin()) return nullptr;
        return run;
    }

    QCoro::Task<PositionFix> currentPosition(PositionSettings settings, int timeLimitMs) override {
        auto run = std::make_unique<QtSourceRun>(this, settings, timeLimitMs);
        OneShot<std::optional<PositionFix>> result;
        // Both signals are connected before begin(), since a source may answer while it is being
        // started. The run stays alive in this coroutine's frame until the result is in.
        QObject::connect(run.get(), &PositionSubscription::position, run.get(),
                         [result](const PositionFix& fix) { result.settle(fix); });
        QObject::connect(run.get(), &PositionSubscription::failed, run.get(), [result](const QString&) { result.settle(std::nullopt); });
        if (!run->begin()) throw PositionError("no position source");
        const std::optional<PositionFix> fix = co_await result;
        if (!fix) throw PositionError("no position");
        co_return *fix;
    }

    QCoro::Task<std::optional<PositionFix>> lastKnownPosition() override {
        // A fix seen by this process wins over the one the default source has cached. The cached
        // one does not pass through noteFix(), so it neither grants permission nor fills last_. An
        // NMEA feed has no such cache and gives nothing before its first fix.
        if (last_) co_return last_;
        if (nmeaSpec().isEmpty()) {
            std::unique_ptr<QGeoPositionInfoSource> source(QGeoPositionInfoSource::createDefaultSource(nullptr));
            if (source) {
                const QGeoPositionInfo info = source->lastKnownPosition();
                if (info.isValid()) co_return qtFixOf(info);
            }
        }
        co_return std::nullopt;
    }

    QCoro::Task<bool> openLocationSettings() override { co_return openDesktopLocationPanel(); }
    QCoro::Task<bool> openAppSettings() override { co_return openDesktopLocationPanel(); }

    // Reports from the sources.
    void noteFix(const PositionFix& fix) {
        last_ = fix;
        serviceOff_ = false;
        // Fixes can arrive every second, so the preference is touched only when the state changes.
        // A fix also lifts an earlier permanent denial.
        if (permission_ != LocationPermission::whileInUse) {
            permission_ = LocationPermission::whileInUse;
            Prefs::I().setBool(QString::fromLatin1(kQtLocationGrantedKey), true);
        }
    }
    void noteError(QGeoPositionInfoSource::Error error) {
        // Only access, closed and unknown-source errors change the state. A timeout says nothing
        // about permission or service and is ignored here.
        if (error == QGeoPositionInfoSource::AccessError) {
            permission_ = LocationPermission::deniedForever;
            Prefs::I().remove(QString::fromLatin1(kQtLocationGrantedKey));
        } else if (error == QGeoPositionInfoSource::ClosedError || error == QGeoPositionInfoSource::UnknownSourceError) {
            serviceOff_ = true;
        }
    }

    static QString nmeaSpec() {
        const QString sourceSetting = qEnvironmentVariable("QUILTA_POSITION_SOURCE");
        // "nmea:/tmp/walk.txt" gives "/tmp/walk.txt". An unset variable, another prefix or a bare
        // "nmea:" gives an empty text, which callers take as the default source.
        return sourceSetting.startsWith(QLatin1String("nmea:")) ? sourceSetting.mid(5) : QString();
    }

private:
    // The desktop's own location panel, started without a shell; false when none is known.
    static bool openDesktopLocationPanel() {
        const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower();
        if (desktop.contains(QLatin1String("gnome")) || desktop.contains(QLatin1String("unity")) ||
            desktop.contains(QLatin1String("budgie"))) {
            const QString exe = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
            // The result tells whether the process could be started. With the program not
            // installed, control falls through to false.
            if (!exe.isEmpty()) return QProcess::startDetached(exe, {QStringLiteral("location")});
        }
        return false;
    }

    LocationPermission permission_ = LocationPermission::denied;
    std::optional<PositionFix> last_;
    bool serviceOff_ = false;
};

QtSourceRun::QtSourceRun(QtLocationPlatform* platform, PositionSettings settings, std::optional<int> singleMs)
    : platform_(platform), settings_(settings), singleMs_(singleMs) {
    guard_.setSingleShot(true);
    // A timeout goes through fail() like a source error, so listeners get a single kind of ending.
    connect(&guard_, &QTimer::timeout, this, [this] { fail(QStringLiteral("time limit"), QGeoPositionInfoSource::UpdateTimeoutError); });
}

// Picks and starts the source. Sources are children of this run, and the file or socket is a child
// of its NMEA source, so destroying the run releases them all. Errors found here are noted on the
// platform directly and return false without a failed signal.
bool QtSourceRun::begin() {
    // A single request never waits longer than its limit, whatever the source does.
    if (singleMs_) guard_.start(*singleMs_ + 1000);
    // The guard above starts before the source does because a socket may never connect, in which
    // case requestUpdate() and its own limit never come into play. The extra second lets the
    // source report its own timeout first: with a limit of 30000 the guard fires at 31000.
    const QString nmea = QtLocationPlatform::nmeaSpec();
    if (nmea.isEmpty()) {
        QGeoPositionInfoSource* source = QGeoPositionInfoSource::createDefaultSource(this);
        if (!source) {
            platform_->noteError(QGeoPositionInfoSource::UnknownSourceError);
            return false;
        }
        attach(source);
        return true;
    }
    auto* nmeaSource = new QNmeaPositionInfoSource(
        nmea.startsWith(QLatin1String("socket://")) ? QNmeaPositionInfoSource::RealTimeMode : QNmeaPositionInfoSource::SimulationMode,
        this);
    nmeaSource->setUserEquivalentRangeError(kQtNmeaRangeError);
    if (nmea.startsWith(QLatin1String("socket://"))) {
        const QUrl address(nmea);
        auto* socket = new QTcpSocket(nmeaSource);
        // The source gets its device and is started only once the connection stands. Until then
        // source_ is null and an error has nothing to stop.
        connect(socket, &QTcpSocket::connected, this, [this, nmeaSource, socket] {
            nmeaSource->setDevice(socket);
            attach(nmeaSource);
        });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this](QAbstractSocket::SocketError) { fail(QStringLiteral("feed unreachable"), QGeoPositionInfoSource::ClosedError); });
        socket->connectToHost(address.host(), quint16(address.port()));
        return true;
    }
    auto* file = new QFile(nmea, nmeaSource);
    if (!file->open(QIODevice::ReadOnly)) {
        // Also deletes the file object, its child.
        delete nmeaSource;
        platform_->noteError(QGeoPositionInfoSource::UnknownSourceError);
        return false;
    }
    nmeaSource->setDevice(file);
    attach(nmeaSource);
    return true;
}

// Connects before starting, so a source that reports at once is still heard. For an NMEA source
// the device must be set before this is called.
void QtSourceRun::attach(QGeoPositionInfoSource* source) {
    source_ = source;
    source->setPreferredPositioningMethods(settings_.accuracy >= PositionAccuracy::high
                                               ? QGeoPositionInfoSource::SatellitePositioningMethods
                                               : QGeoPositionInfoSource::AllPositioningMethods);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &QtSourceRun::onFix);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) { fail(QStringLiteral("source error %1").arg(int(error)), error); });
    if (singleMs_) source->requestUpdate(*singleMs_);
    else source->startUpdates();
}

void QtSourceRun::onFix(const QGeoPositionInfo& info) {
    if (failed_ || !info.isValid()) return;
    const PositionFix fix = qtFixOf(info);
    // Reported before the distance filter, so the platform's last position and permission follow
    // every valid fix, including those the listener does not get.
    platform_->noteFix(fix);
    // The first fix always passes. With a filter of 10 m and steps of 4 m along a line, the fixes
    // at 4 m and 8 m are held back and the one at 12 m goes out, because the distance counts from
    // the last emitted fix.
    if (!singleMs_ && settings_.distanceFilterM > 0 && lastEmitted_ &&
        platform_->distanceBetween(lastEmitted_->lat, lastEmitted_->lng, fix.lat, fix.lng) < settings_.distanceFilterM)
        return;
    lastEmitted_ = fix;
    if (singleMs_) {
        guard_.stop();
        failed_ = true;  // nothing more from a single request
        if (source_) source_->stopUpdates();
    }
    // Emitted last, when the run's own state is already settled.
    emit position(fix);
}

// Ends the run once; whichever of guard, socket or source reports first wins. The flag is set
// before stopUpdates() so that anything arriving during the stop is ignored, and the platform
// knows the error before listeners hear of it.
void QtSourceRun::fail(const QString& reason, QGeoPositionInfoSource::Error error) {
    if (failed_) return;
    failed_ = true;
    guard_.stop();
    platform_->noteError(error);
    if (source_) source_->stopUpdates();
    qCInfo(lcQtLocation) << "position source stopped:" << reason;
    emit failed(reason);
}

}  // namespace

std::shared_ptr<LocationPlatform> makeQtLocationPlatform() { return std::make_shared<QtLocationPlatform>(); }

}  // namespace quilta
