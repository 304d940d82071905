#pragma once
// The moving part of the office: every character that walks through the world (agents,
// colleagues, factory workers and the live layers' figures), the corridor robots, the forklift,
// the street cars, short-lived particles and a feed of notable happenings.
//
// One OSim per world. The live and world documents are handed in as decoded JSON maps
// (applyData, applyWorld); the view calls update once per frame. OSim holds the records (actors,
// robots, cars, particles, the feed) and the frame; its parts act on them: trips (spots and
// walking), elevators, behaviour (decisions, intents, routines) and machines (robots, cars,
// emitters). Everything runs on one thread;
// callbacks (onFeed, onTaskIntent, onTick) are called synchronously and must not call update.
//
// Determinism: every random choice draws from the one generator handed in at construction, in
// program order; "now" (feed times, the age of server time stamps) comes from the injected clock.
// The same seed, clock and document sequence give the same scene, frame for frame (dumpSim).
//
// Ownership: actors are held by shared_ptr. A removed actor may still be referred to by another
// actor's partner or patrol peer until that actor decides again; it stays alive while referred
// to. Spots are shared_ptr too (the world's and the transient ones made here).
#include "office/sim/office_char_req.h"
#include "office/world/office_pathfinder.h"
#include "office/world/office_world.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QPoint>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace quilta::office {

struct OActor;
struct OIntent;
struct ORoutine;
class OSimTrips;
class OSimElevators;
class OSimBehaviour;
class OSimMachines;
using OActorP = std::shared_ptr<OActor>;
using OSpotP = std::shared_ptr<OSpot>;
using OIntentP = std::shared_ptr<OIntent>;
using ORoutineP = std::shared_ptr<ORoutine>;
// Run once with the actor concerned (arrivals, pending actions, boarding).
using OActorFn = std::function<void(const OActorP&)>;

// The simulation's random source: a seedable 64-bit Mersenne twister read as reals in [0, 1).
class OSimRng {
public:
    explicit OSimRng(quint64 seed = 1) : gen_(seed) {}
    double next() { return double(gen_() >> 11) * (1.0 / 9007199254740992.0); }
    int below(int n) { return n <= 0 ? 0 : std::min(n - 1, int(next() * n)); }
    bool coin() { return next() < 0.5; }

private:
    std::mt19937_64 gen_;
};

// "Now" as a local date-time.
using OClock = std::function<QDateTime()>;

// One decision for one actor; `key` is its identity.
struct OIntent {
    QString kind;
    QString key;
    std::optional<QString> room;
    std::optional<QString> what;
    bool viaFactory = false;
    OActorP partner;
    std::optional<QJsonObject> talk;
    std::optional<QJsonObject> worker;
    std::optional<QJsonObject> requester;
};

// A short idle activity; `until` is 0 while the actor is still on its way.
struct ORoutine {
    QString kind;
    double until = 0;
    OActorP partner;
};

struct OFeedItem {
    QDateTime at;
    QString kind;  // "start", "fab_start", "event", "arrive", "leave"
    OActorP actor;
    OIntentP intent;
    QJsonObject event;  // the live event of an "event" item (its "action" says what happened)
};

struct OParticle {
    QString kind;  // "steam", "spark", "bit", "z", "note"
    double x = 0, y = 0, vx = 0, vy = 0;
    double life = 0, gravity = 0, fade = 0, alpha = 1, wobble = 0;
    std::optional<QString> color;
    std::optional<QString> text;
};

struct ORobot {
    double x = 0, y = 0;
    double wait = 0;
    int facing = 1;
    QString base;
    bool forklift = false;
    ORoom* fabRoom = nullptr;
    std::vector<QPoint> path;
    int pathIndex = 0;
};

struct OCar {
    int lane = 1;  // +1 to the right at y 876, −1 to the left at y 904
    int paint = 0;
    double x = 0, speed = 0, y = 0, cruise = 0;
    OLight* light = nullptr;  // in the world's lights while the car exists
};

// A trip inside the elevators between two floors.
struct ORide {
    OActorFn onArrive;
    OSpotP spot;
    OElevator* from = nullptr;
    OElevator* to = nullptr;
    double at = 0;
};

// Waiting at a car's stop; `start` boards it.
struct OCarWait {
    OElevator* car = nullptr;
    OActorFn start;
    double since = 0;
};

struct OActor {
    OActor(QString k, qint64 i, QJsonObject d) : kind(std::move(k)), id(i), data(std::move(d)) {}

    QString kind;
    qint64 id = 0;
    QJsonObject data;
    std::optional<QString> charId;
    std::optional<QString> bubble;
    QString bubbleKind;
    double bubbleUntil = 0;
    double cheerUntil = 0;
    QString name;
    double x = 0, y = 0;
    double dirX = 0, dirY = 0;
    double sidestep = 0;
    double walkDist = 0;
    double blockedFor = 0;
    double doorWait = 0;
    double speed = 44;
    double poseClock = 0;
    double phase = 0;
    QString dir = QStringLiteral("down");
    QString pose = QStringLiteral("stand");
    QString state = QStringLiteral("idle");
    int walkFrame = 0;
    int poseFlip = 0;
    bool visible = false;
    bool seated = false;
    bool carrying = false;
    bool leaving = false;
    bool entering = false;
    std::vector<QPoint> path;
    int pathIndex = 0;
    OSpotP target;
    OSpotP spot;
    OSpotP home;
    OSpotP talkSpot;
    OActorFn onArrive;
    OIntentP intent;
    ORoutineP routine;
    double routineAt = 0;
    double talkSince = 0;
    double leaveAt = 0;
    QString tagColor = QStringLiteral("#5af2d6");
    OObj* chair = nullptr;
    OElevator* rideIn = nullptr;
    OElevator* rideOut = nullptr;
    OIntentP pendingIntent;
    std::optional<OCarWait> carWait;
    OActorFn pendingAction;
    double pendingAt = 0;
    std::optional<QString> pendingPose;
    std::optional<ORide> ride;
    std::optional<QString> benchKind;
    bool exitOnFoot = false;
    double patrolUntil = 0;
    double patrolSince = 0;
    OActorP patrolPeer;
    std::optional<QString> patrolRoom;

    bool removed = false;  // taken out of the simulation
};

// Keys kept in insertion order and bounded to the newest `limit` (seen events, done talks).
class OBoundedKeys {
public:
    explicit OBoundedKeys(int limit = 10000) : limit_(limit) {}
    bool contains(const QString& key) const { return set_.contains(key); }
    // Adds the key; false when it was there already.
    bool insert(const QString& key);
    int size() const { return int(set_.size()); }
    void setLimit(int limit) { limit_ = limit; }

private:
    int limit_;
    QSet<QString> set_;
    std::deque<QString> order_;
};

class OSim {
public:
    OSim(OWorld& world, OSimRng rng = OSimRng(1), OClock clock = {});
    ~OSim();
    OSim(const OSim&) = delete;
    OSim& operator=(const OSim&) = delete;

    // The character request of an agent or person record (see office_char_req.h).
    static OCharReq charReq(const QString& kind, qint64 id, const QJsonObject& data);

    // ---- state
    OWorld& world;
    OPathfinder pathfinder;
    std::vector<OActorP> actors;
    std::vector<ORobot> robots;
    std::vector<OCar> cars;
    std::deque<OParticle> particles;
    std::deque<OFeedItem> feed;
    std::map<qint64, OActorP> agents;
    std::map<qint64, OActorP> people;
    std::map<qint64, OActorP> tasks;
    QHash<int, ODoor*> doorAt;
    QHash<QString, std::vector<OSpotP>> spotsByRoom;
    OSimRng rng;
    OClock clock;
    OBoundedKeys doneTalks;
    OBoundedKeys seenEvents;
    QJsonObject live;
    std::optional<QJsonObject> worldDoc;
    std::map<qint64, QJsonObject> fabWorkers;
    bool liveApplied = false;
    bool fabSeen = false;
    std::map<qint64, QJsonObject> lastEvent;
    double t = 0;
    bool night = false;
    std::function<void(const OFeedItem&)> onFeed;
    OActorFn onTaskIntent;
    std::function<void(double dt, double t)> onTick;
    bool upperElevators = false;
    int topLevel = 9;
    QHash<QString, QJsonObject> games;
    double carTimer = 1;
    // When set, the walking step adds the nanoseconds spent scanning for other characters (for the
    // benchmark's share of the scan).
    qint64* walkScanNanos = nullptr;

    // ---- the simulation's parts
    OSimTrips& trips() { return *trips_; }
    const OSimTrips& trips() const { return *trips_; }
    OSimElevators& elevators() { return *elevators_; }
    OSimBehaviour& behaviour() { return *behaviour_; }
    const OSimBehaviour& behaviour() const { return *behaviour_; }

    // ---- actors and shared lists
    OActorP makeActor(const QString& kind, qint64 id, const QJsonObject& data);
    OActorP makeTask(qint64 id, const QJsonObject& data, const QString& charId);
    // Takes the actor out: its spot, claims, home and the references only it reads.
    void removeActor(const OActorP& a);
    // The claim id of an actor ("7:agent").
    static QString claimId(const OActor& a);
    // The spot is free for the actor (unclaimed or claimed by it).
    static bool spotFree(const OSpot& spot, const OActor& a);
    // Adds a particle, dropping the oldest beyond 401.
    void emitParticle(OParticle p);
    // Adds a happening to the feed (not for task figures) and tells onFeed.
    void pushFeed(const QString& kind, const OActorP& actor, const OIntentP& intent, const QJsonObject& event = {});
    bool fabOn() const;
    // Minutes since a server time stamp (Tokyo time when it carries no zone); huge when unreadable.
    double minutesAgo(const QJsonValue& value) const;
    ORoom* roomOfDept(const QJsonValue& id) const;
    QPoint tileOf(double x, double y) const { return world.tileUnder(x, y); }

    // ---- documents; each returns the problems of skipped malformed entries (empty when none)
    QStringList applyData(const QJsonObject& doc);
    QStringList applyWorld(const QJsonObject& doc);

    // ---- frame
    void update(double dt, double t, double darkness);

    // ahash of a one-letter prefix and an id ("e7").
    static quint32 idHash(char16_t prefix, qint64 id);

    // The world's spot behind a raw pointer (a talk spot's pair).
    OSpotP spotRef(const OSpot* s) const { return spotRef_.value(s); }
    // Claims of spots held by an actor's claim id (for tests of the claim bookkeeping).
    int claimsOf(const OActor& a) const;
    // Number of actors ever made that are still alive (held by anybody).
    int liveActorRecords() const;

private:
    friend class OSimTrips;
    friend class OSimElevators;
    friend class OSimBehaviour;
    friend class OSimMachines;

    void newRobot(const QString& roomKey);
    std::map<qint64, QJsonObject> syncActors(bool first, bool fabFirstOn);
    void assignHomes();
    void printFor(const OActorP& a);
    void stepParticles(double dt);
    void stepDoors(double dt);
    void stepLightsAndStations(double dt);
    void releaseClaims(const OActor& a);
    void forgetRefs(const OActorP& a);

    std::unique_ptr<OSimTrips> trips_;
    std::unique_ptr<OSimElevators> elevators_;
    std::unique_ptr<OSimBehaviour> behaviour_;
    std::unique_ptr<OSimMachines> machines_;
    QHash<const OSpot*, OSpotP> spotRef_;
    double frameDt_ = 0;                 // dt of the running frame (for the station emitters)
    std::vector<ODoor*> askedDoors_;     // doors asked for by a blocked walker or robot this frame
    std::vector<std::weak_ptr<OActor>> everMade_;
};

// Every actor (by kind and id), robot, car and the feed as text, for equality tests.
QByteArray dumpSim(const OSim& sim);

}  // namespace quilta::office
