#pragma once
// The live layer's section steps: each turns one section of the work-queue document into figures of
// the simulation and moves, cheers or sends away the figures already there. They keep nothing of
// their own: the sections, figures and places are the layer's (live_layer.h).
#include "office/live/live_layer.h"

namespace quilta::office {

// The AI work queue: one figure per task, working in its product's room or waiting in the hub.
class OLiveTaskFigures {
public:
    explicit OLiveTaskFigures(OLiveLayer& layer) : layer_(layer) {}
    OLiveTaskFigures(const OLiveTaskFigures&) = delete;
    OLiveTaskFigures& operator=(const OLiveTaskFigures&) = delete;

    void apply(const QJsonObject& vps);
    // The tasks not running, queued first, in queue order.
    std::vector<QJsonObject> waiting() const;
    // Puts or walks a task's figure to its place: its product room when running, else the n-th
    // waiting place of the hub.
    void place(const OActorP& actor, const QJsonObject& task, bool instant, int n);

private:
    std::pair<QString, QString> targetFor(const QJsonObject& task, int n) const;
    void seat(const OActorP& actor);
    std::pair<std::vector<OSpotP>, std::vector<OSpotP>>& waitSpots();
    void finish(const OActorP& actor, const std::optional<QJsonObject>& record);

    OLiveLayer& layer_;
};

// Builds and emulators: running jobs at the four machine benches of the server room, queued jobs in
// the corridor in front of it.
class OLiveBuildFigures {
public:
    explicit OLiveBuildFigures(OLiveLayer& layer) : layer_(layer) {}
    OLiveBuildFigures(const OLiveBuildFigures&) = delete;
    OLiveBuildFigures& operator=(const OLiveBuildFigures&) = delete;

    void apply(const QJsonObject& builds);
    // A job's figure name ("full" view: the job's own name) and its cut form for bubbles.
    QString jobName(const QJsonObject& job, const QString& kind) const;
    QString jobShort(const QJsonObject& job, const QString& kind) const;

private:
    void finish(const OActorP& actor, const std::optional<QJsonObject>& record);

    OLiveLayer& layer_;
};

// The reception desk: two attendants behind the counter, clients served at the counter or waiting
// on the lobby sofas, and the sales flashes handed to the office view.
class OLiveReceptionFigures {
public:
    explicit OLiveReceptionFigures(OLiveLayer& layer) : layer_(layer) {}
    OLiveReceptionFigures(const OLiveReceptionFigures&) = delete;
    OLiveReceptionFigures& operator=(const OLiveReceptionFigures&) = delete;

    void apply(const QJsonObject& reception, const QJsonObject& fronts);

private:
    OLiveLayer& layer_;
};

}  // namespace quilta::office
