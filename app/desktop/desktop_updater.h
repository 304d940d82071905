#pragma once
// The update checker. 20 s after start and then every four hours it reads the update feed
// ("latest.json" in the update folder, AppConfig::updateFeedUrl) with an HTTP client of its own;
// when the feed names a newer version with an address for this platform on the allowed host it
// publishes an offer, which the home banner and the update row show and a click opens in the
// browser. The client never downloads or installs anything itself: an installed package is
// updated by the system's package tools, so the offer leads to the release page.
//
// State maps: {"state": "download", "version", "notes" (in the UI language, read again when it
// changes), "url"}; after a manual check also
// {"state": "uptodate", "version": the installed version} and {"state": "error", "message"}.
//
// The allowed host of addresses is the feed's own host, over https. A feed served over plain
// http on the loopback interface (the demo server, tests) may also offer http addresses on its
// own host.
#include "app_export.h"
#include "core/base/clock.h"
#include "core/base/observable.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace quilta {

namespace desktop_update {

// -1, 0 or 1: the first three dot-separated parts compared as numbers (other characters of a
// part dropped, a missing or empty part 0), then the build numbers. Further parts are ignored.
QUILTA_APP_EXPORT int compareVersions(const QString& versionA, qint64 buildA, const QString& versionB, qint64 buildB);

struct QUILTA_APP_EXPORT InstalledVersion {
    QString version;
    qint64 build = 0;
    bool operator==(const InstalledVersion&) const = default;
};

// The installed version from the version text and build number: a version text with "+" keeps
// the part before the first "+", and a build number of 0 is taken from the number after the last
// "+" (0 when that is no number).
QUILTA_APP_EXPORT InstalledVersion installedFrom(const QString& versionText, const QString& buildText);

// The feed's key of this platform: "linux-arm64" on 64-bit ARM, else "linux-x86_64".
QUILTA_APP_EXPORT QString platformKey();

// Whether a download address may be offered by the feed at `feed` (see above).
QUILTA_APP_EXPORT bool addressAllowed(const QUrl& address, const QUrl& feed);

}  // namespace desktop_update

class QUILTA_APP_EXPORT DesktopUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFirstCheckMs = 20'000;
    static constexpr qint64 kPeriodMs = 14'400'000;
    static constexpr int kConnectMs = 15000;
    static constexpr int kReceiveMs = 30000;

    static DesktopUpdater& I();
    static void resetForTest();

    // None, or one of the state maps above.
    Observable<std::optional<QJsonObject>>& state() { return state_; }
    bool checking() const { return checking_; }

    // One check 20 s from now, and the periodic check every four hours (one timer, however often
    // this is called). Times come from the process-wide clock.
    void start();
    // One check; a call while one runs returns at once. A manual check also publishes
    // "uptodate" when nothing is newer and "error" when it failed.
    QCoro::Task<void> check(bool manual = false);
    // A manual check that first lets a running one end; the text to tell the user afterwards.
    QCoro::Task<QString> checkNow();
    // The install step of the state "ready": there is none on this system.
    void install() {}

    static desktop_update::InstalledVersion installed();
    // One line for a state: "download", "installing" and "ready" have texts, others none.
    static QString bannerText(const std::optional<QJsonObject>& state);
    // The update row's line for a state (also the outcome of a manual check).
    static QString statusText(const std::optional<QJsonObject>& state);

signals:
    void checkEnded();

private:
    DesktopUpdater();
    void armPeriodic();
    // The offer's notes again in the UI language (after a change of language).
    void relocalizeNotes();
    QCoro::Task<void> runCheck(bool manual);
    void publish(std::optional<QJsonObject> next);

    Observable<std::optional<QJsonObject>> state_;
    QJsonObject offeredNotes_;  // the feed's notes of the version on offer, by language
    bool checking_ = false;
    std::vector<std::unique_ptr<ClockTimer>> firstChecks_;
    std::unique_ptr<ClockTimer> periodic_;
};

}  // namespace quilta
