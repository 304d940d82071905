#pragma once
// What fills the office scene from the host's data source: start-up (access, the map and art
// documents by revision, layout, live data, the first bake, the world document, the work queue),
// the periodic polls that keep it current, the bakes in a worker and the live rebuild for a new
// map or art revision. A plain object without a widget: the office view shows what it loads and
// follows its signals; tests drive it with a scene of their own.
//
// Everything runs on the UI thread except the bake (and the decoding of its pixels), which runs in
// a worker; its result is put in the scene on the UI thread at once. The polls go on while the
// view's frames are paused (page hidden).
#include "office/view/office_loading.h"
#include "office/view/office_source.h"

#include <QCoro/QCoroTask>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quilta {
class Clock;
class ClockTimer;
}  // namespace quilta

namespace quilta::office {

class OfficeScene;
struct OCharReq;

// A text of the office's own chrome: the server's, else (before its texts arrive) the app's.
QString officeChromeText(const OfficeScene& scene, const QString& key);

class OfficeLoader : public QObject {
    Q_OBJECT
public:
    struct Options {
        Clock* clock = nullptr;       // timers (default Clock::I())
        std::optional<quint64> seed;  // the simulation's (default: the wall clock's ms)
    };
    // `scene` must outlive the loader.
    OfficeLoader(std::shared_ptr<OfficeSource> source, OfficeScene& scene, Options options, QObject* parent = nullptr);
    ~OfficeLoader() override;

    // The data source the office was built with (the dialogs over the view call through it too).
    const std::shared_ptr<OfficeSource>& source() const { return source_; }

    // ---- start-up
    // Starts the start-up (one at a time: the 10-s retry and the retry control cannot both run one).
    QCoro::Task<void> boot();
    // What the loading screen shows.
    const OfficeLoadState& loading() const { return load_; }
    bool retryOffered() const;
    // The retry control of the loading screen.
    void retry();
    bool booting() const { return booting_; }
    bool retryPending() const;

    // ---- polls
    // Calls running per kind: "live", "v3", "world".
    bool inFlight(const QString& kind) const { return inFlight_.contains(kind); }
    // After a pause of the application: the live and work-queue documents at once.
    void pollAfterPause();
    // Character requests for a bake of this live document (malformed entries skipped).
    std::vector<OCharReq> charRequests(const QJsonObject& live);
    // Someone in this live document is not baked yet.
    bool hasUnbaked(const QJsonObject& live);

    // ---- revisions of the map and art documents
    const QString& mapRev() const { return mapRev_; }
    const QString& artRev() const { return artRev_; }
    // Where a document was last taken from: "cache" or "fetch" (empty when never).
    QString docSource(const QString& name) const { return docFrom_.value(name); }
    const QJsonObject& queueControls() const { return ctl_; }
    // The queue controls document (start-up reads it from the server).
    void setQueueControls(const QJsonObject& ctl) { ctl_ = ctl; }
    bool rebuilding() const { return rebuilding_; }
    int rebuildsDone() const { return rebuildsDone_; }
    // A work-queue answer: the figures, the game rooms and, for new map or art revisions, a
    // rebuild (one at a time).
    void applyQueueAnswer(const QJsonObject& answer);

signals:
    // Start-up is through: the office is built, baked and polled.
    void booted();
    // New pictures or a new loading state to show.
    void repaint();

private:
    friend struct OfficeClockDelay;

    QCoro::Task<void> runBoot();
    QCoro::Task<void> guardedPoll(QString kind);
    QCoro::Task<void> pollLive();
    QCoro::Task<void> pollWorld();
    QCoro::Task<void> pollQueue();
    QCoro::Task<void> rebake(QJsonObject live);
    QCoro::Task<void> readAccess();
    QCoro::Task<void> readMapAndArt();
    QCoro::Task<std::optional<QJsonObject>> revisionDoc(QString name, QString rev);
    // Rebuilds world, simulation, layer and pictures for a new map or art revision (started by a
    // work-queue answer with `rebuilding_` set; always clears it at its end).
    QCoro::Task<void> rebuild(QJsonObject manifest);
    void bootFailed(const QString& text);
    void logMalformed(const QString& what);
    void startPeriodic(std::unique_ptr<ClockTimer>& slot, qint64 ms, std::function<void()> fire);
    quint64 seed() const;

    std::shared_ptr<OfficeSource> source_;
    OfficeScene& scene_;
    Options options_;
    Clock* timers_;
    bool disposed_ = false;
    bool booting_ = false;
    OfficeLoadState load_;

    // Documents and revisions.
    std::optional<QJsonObject> layout_;
    std::optional<QJsonArray> floors_, products_;
    QString mapRev_, artRev_;
    QMap<QString, QString> docFrom_;
    QJsonObject ctl_;
    bool rebuilding_ = false;
    int rebuildsDone_ = 0;
    bool baking_ = false;
    // A bake asked for while one runs: baked again with the latest live data when it ends.
    bool bakePending_ = false;
    QJsonObject pendingLive_;
    std::unique_ptr<ClockTimer> retryTimer_, rebuildTimer_;
    std::unique_ptr<ClockTimer> liveTimer_, worldTimer_, queueTimer_;
    QSet<QString> inFlight_;
    QSet<QString> loggedMalformed_;
    QMap<QString, qint64> docBackoffUntil_;
};

}  // namespace quilta::office
