#pragma once
// The live work layer: turns the work-queue document (tasks of the AI queue, builds and emulators,
// the reception desk, sales flashes, colleagues present in product rooms) into figures of the
// simulation that come up by elevator, walk to where their work happens, speak in short bubbles,
// celebrate or complain when they finish and leave again. It also answers the overlay's questions
// (room signs, queue counters, a figure's status line).
//
// The layer holds the document's sections, its figures and their records, and answers the overlay;
// the section steps (live_figures.h) turn each section into figures.
//
// One layer per simulation, made right after it and dropped with it. The constructor installs the
// layer's tick and arrival hooks into the simulation (and removes them again when the layer goes).
// Everything runs on the one thread of the simulation; the callbacks are called synchronously.
//
// Texts: the layer only ever asks `tr` for text keys ("ov3_…", "st_work") with named parameters and
// joins the results; the words are the office view's.
//
// Hashes: liveFnv and presenceHash are FNV-1a over the UTF-8 bytes of a text. The art's ahash runs
// over UTF-16 units; the two differ for non-ASCII keys and must never be exchanged.
#include "office/live/office_presence.h"
#include "office/sim/office_sim.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quilta::office {

// 32-bit FNV-1a over the UTF-8 bytes of the text.
quint32 liveFnv(const QString& text);

using OLiveFeed = std::function<void(const QString& text, const QString& color)>;
using OLiveConfetti = std::function<void(double x, double y, int count)>;
// A sale to celebrate: the room, the product (may be empty) and the amount (none when not a number).
using OLiveSale = std::function<void(ORoom& room, const QString& product, std::optional<double> amount)>;

class OLiveTaskFigures;
class OLiveBuildFigures;
class OLiveReceptionFigures;

// A move that waits until the figure is free to walk.
struct OLiveDeferred {
    OSpotP spot;
    QString pose;
};

// The layer's record of one of its figures (kept by the layer, by figure).
class OLiveFigure {
public:
    OLiveFigure(QString k, QString kd, QJsonObject d) : key(std::move(k)), kind(std::move(kd)), data(std::move(d)) {}

    QString key;   // the item's identity in the document ("att" + user id for attendants)
    QString kind;  // "task", "build", "emu", "queue", "qemu", "rclient" or "ratt"
    QJsonObject data;
    QString target;  // "", "arriving", "leaving" or a target key
    bool finished = false;
    double celebrateUntil = 0;
    std::optional<QJsonObject> failure;
    int pos = 0;
    bool serving = false;
    std::optional<OLiveDeferred> deferred;
};

// One machine bench of the server room.
struct OLiveBench {
    std::vector<OObj*> racks;
    std::vector<OSpotP> spots;  // three standing places, left to right
    std::optional<QJsonObject> machine;
};

// The record count a key set keeps (seen finishes, announced lines, sales flashes).
inline constexpr int kLiveKeyLimit = 10000;

class OLiveLayer {
public:
    // `now` gives the wall clock in Unix seconds (presence windows, waiting times); when empty the
    // simulation's clock is read.
    OLiveLayer(OSim& sim, OTr tr, OLiveConfetti confetti, OLiveFeed onFeed, OWallNow now = {});
    ~OLiveLayer();
    OLiveLayer(const OLiveLayer&) = delete;
    OLiveLayer& operator=(const OLiveLayer&) = delete;

    // Applies one work-queue document. A section that is present but not a map is not applied; list
    // entries that are not maps and sub-values of the wrong kind are left out. Each such problem is
    // returned (empty when the document was clean); the rest of the document is applied normally.
    QStringList apply(const QJsonObject& doc);

    bool full() const { return view == u"full"; }
    // The layer's record of a character: null for characters the layer did not make.
    OLiveFigure* figureData(const OActor& actor);
    const OLiveFigure* figureData(const OActor& actor) const;
    // Records held (for tests of the bookkeeping): those of figures gone go at the next tick.
    int figureRecords() const { return int(records_.size()); }

    // ---- queries for the overlay
    QString displayName(const QJsonObject& task) const;
    QString phaseColor(const QJsonObject& task) const;
    QString roomForTask(const QJsonObject& task) const;
    QString clientName(const QJsonObject& client) const;
    // Load of the bench holding the rack: none off any bench, −1 without a machine, −2 offline.
    std::optional<double> rackState(const OObj* rack) const;
    QString roomSuffix(const QString& roomKey) const;
    QString receptionSign() const;
    struct VpsCounts {
        int q = 0, t = 0, u = 0;
        bool operator==(const VpsCounts&) const = default;
    };
    VpsCounts vpsCounts() const;
    // The ten counters of the server room sign, in their order.
    std::vector<std::pair<QString, int>> buildTotals() const;
    QString statusLine(const OActor& actor) const;

    // ---- the section steps (tasks, builds, reception)
    OLiveTaskFigures& taskFigures() { return *taskFigures_; }
    OLiveBuildFigures& buildFigures() { return *buildFigures_; }
    const OLiveBuildFigures& buildFigures() const { return *buildFigures_; }

    // ---- state
    OSim& sim;
    OTr tr;
    OLiveFeed onFeed;
    OLiveConfetti confetti;
    OLiveSale onSale;
    OWallNow now;

    std::vector<OSpotP> attendantSeats;
    std::vector<OSpotP> servingSpots;
    std::vector<OSpotP> lobbySofas;
    std::vector<OSpotP> lobbyFloor;
    QJsonObject reception;
    QJsonObject fronts;
    std::vector<std::pair<qint64, OActorP>> attendants;  // by agent user id, in the order made
    OBoundedKeys flashSeen{kLiveKeyLimit};
    bool firstReception = true;
    int lastWaiting = -1;

    std::vector<std::pair<QString, QString>> productRooms;  // (room key, product)
    std::vector<OLiveBench> benches;
    std::vector<OSpotP> queueSpots;
    QString view = QStringLiteral("none");
    QJsonObject vps;
    QJsonObject builds;
    bool loaded = false;
    bool offline = false;
    bool firstTasks = true;
    bool firstBuilds = true;
    std::vector<std::pair<QString, OActorP>> actors;  // task, build and client figures by key, in the order made
    OBoundedKeys seen{kLiveKeyLimit};
    std::optional<std::pair<std::vector<OSpotP>, std::vector<OSpotP>>> hubWait;  // (sofas, row)
    struct Delayed {
        double at = 0;
        OActorP actor;
        OActorFn action;
    };
    std::vector<Delayed> delayed;
    OBoundedKeys fed{kLiveKeyLimit};

    // Declared last: made after every other field and sharing the simulation's hooks' lifetime.
    OPresenceLayer presence;

    // The figure of a key in `actors`, or null.
    OActorP figureOf(const QString& key) const;
    // The attendant of a user id, or null.
    OActorP attendantOf(qint64 uid) const;

private:
    friend class OLiveTaskFigures;
    friend class OLiveBuildFigures;
    friend class OLiveReceptionFigures;

    // ---- hooks (installed into the simulation)
    void tick(double dt, double t);
    void arrived(const OActorP& actor);

    // ---- figure operations the section steps share
    OActorP make(const QString& key, const QString& kind, const QJsonObject& data, const QString& charId,
                 const QString& name, bool instant, const QString& roomKey);
    void moveTo(const OActorP& actor, const OSpotP& spot, bool instant, const QString& pose);
    void alarm(const OActorP& actor);
    void balloon(const OActorP& actor, const QString& text, const QString& style, double seconds);
    void later(const OActorP& actor, OActorFn action, double seconds);
    void feed(const QString& textKey, const QString& name, const QJsonObject& record, const QString& color);

    // Records a new figure's data; the record goes once the figure is gone.
    OLiveFigure& adopt(const OActorP& actor, OLiveFigure record);
    void forgetGoneRecords();
    struct Held {
        std::weak_ptr<OActor> actor;  // tells a record from one of a character made later at the same address
        OLiveFigure record;
    };
    std::unordered_map<const OActor*, Held> records_;
    std::unique_ptr<OLiveTaskFigures> taskFigures_;
    std::unique_ptr<OLiveBuildFigures> buildFigures_;
    std::unique_ptr<OLiveReceptionFigures> receptionFigures_;
    QHash<const OActor*, QString> cheerBase_;  // the pose of each cheering character before it cheered
    void forgetRemoved();
    double wallNow() const;
};

}  // namespace quilta::office
