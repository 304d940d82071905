// Start-up, the polls, the bake and the documents of the office.
#include "office/view/office_loader.h"

#include "l10n/connection_strings.h"

#include <QCoro/QCoroTimer>

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json_text.h"
#include "core/net/server_reach.h"
#include "office/sim/office_char_req.h"
#include "office/sim/office_sim.h"
#include "office/view/office_scene.h"
#include "office/world/office_world.h"
#include "office/world/world_builder.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtGui/QImage>

namespace quilta::office {

namespace {

Q_LOGGING_CATEGORY(lcOfficeBoot, "quilta-office")

// A failure of start-up that is not a server error.
class OfficeBootError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result of the worker: the bake and its pictures, decoded off the UI thread.
struct OfficeBakeJob {
    // When the bake is not ok, images stays empty and error holds the reason.
    OBakeResult bake;
    std::vector<QImage> images;  // background, sky night, sky day, then the atlas pages
};

QImage officeDecode(const QByteArray& rgba, int w, int h) {
    // Returns a null image for an empty size or a buffer that is too short. The product is
    // computed in qsizetype because 40000 x 40000 x 4 would overflow an int.
    if (w <= 0 || h <= 0 || rgba.size() < qsizetype(w) * h * 4) return {};
    QImage img(reinterpret_cast<const uchar*>(rgba.constData()), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied);
    // The image above only borrows the bytes of the caller. Converting to another format gives one
    // that owns its pixels and can outlive the buffer.
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Runs on a worker thread, so it takes its inputs by value and touches nothing of the loader or
// the scene.
OfficeBakeJob officeRunBake(QJsonObject layout, std::vector<OCharReq> requests, std::optional<OBaked> previous) {
    OfficeBakeJob job;
    job.bake = bakeOfficeResult(layout, requests, previous ? &*previous : nullptr);
    if (!job.bake.ok) return job;
    const OBaked& b = job.bake.result;
    job.images.push_back(officeDecode(b.bg, b.bgW, b.bgH));
    job.images.push_back(officeDecode(b.skyNight, b.skyW, kSkyH));
    job.images.push_back(officeDecode(b.skyDay, b.skyW, kSkyH));
    // Atlas page i ends up at index 3 + i. A picture that cannot be decoded is still added as a
    // null image, so the positions hold.
    for (size_t i = 0; i < b.atlas.size(); ++i) job.images.push_back(officeDecode(b.atlas[i], b.atlasW, b.atlasH[i]));
    return job;
}

// Texts for coroutine bodies (no string literals of the QStringLiteral kind there).
QString ofs(const char* s) { return QString::fromLatin1(s); }

// The floor keys that readAccess accepts from the saved preferences; any other saved value is
// ignored.
const QStringList& officeFloorKeys() {
    static const QStringList keys{QStringLiteral("1"),   QStringLiteral("2"),    QStringLiteral("3"),  QStringLiteral("4"),
                                  QStringLiteral("fab"), QStringLiteral("yard"), QStringLiteral("all")};
    return keys;
}

// A revision as text: whole numbers below 9e15 in decimal, other numbers with 6 digits; anything
// else but a text or a boolean reads as an empty text.
QString officeRevText(const QJsonValue& v) {
    static const JsonTextRules rules{6, QString(), false};
    return jsonText(v, rules);
}

}  // namespace

// A null pointer and an exception not derived from std::exception both read as "error". The
// message is passed on unchanged, because bootFailed searches it for "403".
QString officeErrorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("error");
}

QString officeChromeText(const OfficeScene& scene, const QString& key) {
    const QString fromServer = scene.tr(key);
    // A text equal to its own key counts as not loaded. If the app has no words of its own for the
    // key either, the key itself is returned.
    if (fromServer != key) return fromServer;
    // The office could not load its texts (the server did not answer): the app's own words.
    static const QHash<QString, QString> ownKeys{{QStringLiteral("ov3_app_offline"), QStringLiteral("office_offline")},
                                                 {QStringLiteral("ov3_app_forbidden"), QStringLiteral("office_forbidden")},
                                                 {QStringLiteral("ov3_app_retry"), QStringLiteral("retry")}};
    const QString own = ownKeys.value(key);
    return own.isEmpty() ? fromServer : connectionText(own);
}

OfficeLoader::OfficeLoader(std::shared_ptr<OfficeSource> source, OfficeScene& scene, Options options, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      scene_(scene),
      options_(std::move(options)),
      timers_(options_.clock ? options_.clock : &Clock::I()) {}

// Coroutines may still be waiting for an answer when the loader goes. disposed_ stops those that
// look while it is being torn down. Afterwards only their QPointer tells them, so they test self
// before reading disposed_ or another member.
OfficeLoader::~OfficeLoader() {
    disposed_ = true;
    liveTimer_.reset();
    worldTimer_.reset();
    queueTimer_.reset();
    retryTimer_.reset();
    rebuildTimer_.reset();
}

quint64 OfficeLoader::seed() const { return options_.seed.value_or(quint64(QDateTime::currentMSecsSinceEpoch())); }

// Builds a repeating timer out of single shots: each shot starts the next and then calls fire. The
// callback keeps the address of the slot, so slot must be a member that lives as long as the
// loader.
void OfficeLoader::startPeriodic(std::unique_ptr<ClockTimer>& slot, qint64 ms, std::function<void()> fire) {
    QPointer<OfficeLoader> self(this);
    std::unique_ptr<ClockTimer>* where = &slot;
    slot = timers_->startTimer(ms, [self, where, ms, fire] {
        if (!self || self->disposed_) return;
        self->startPeriodic(*where, ms, fire);
        fire();
    });
}

// Goes through guardedPoll, so a poll of the same kind that is still out is not doubled.
void OfficeLoader::pollAfterPause() {
    fireAndForget(guardedPoll(QStringLiteral("live")));
    fireAndForget(guardedPoll(QStringLiteral("v3")));
}

void OfficeLoader::logMalformed(const QString& what) {
    // Polls repeat every few seconds, and the same bad entry would otherwise fill the log; each
    // distinct text is written once.
    if (loggedMalformed_.contains(what)) return;
    loggedMalformed_.insert(what);
    qCWarning(lcOfficeBoot).noquote() << "[ai-tv] office: skipped" << what;
}

// Collects who needs a figure: agents, people who are present, factory workers, then the requests
// of liveCharReqs. The first request with an id wins, so this order decides which record is used
// for a duplicate. hasUnbaked and rebake both call it and so agree on who is needed.
std::vector<OCharReq> OfficeLoader::charRequests(const QJsonObject& live) {
    std::vector<OCharReq> out;
    QSet<QString> ids;
    const auto add = [&](OCharReq r) {
        if (ids.contains(r.id)) return;
        ids.insert(r.id);
        out.push_back(std::move(r));
    };
    const auto each = [&](const char* list, const char* idKey, const char* kind, bool onlyPresent) {
        const QJsonValue v = live.value(QLatin1String(list));
        if (!v.isArray()) return;
        for (const QJsonValue& e : v.toArray()) {
            if (!e.isObject()) {
                logMalformed(QString::fromLatin1(list) + QStringLiteral(" entry that is not a map"));
                continue;
            }
            const QJsonObject o = e.toObject();
            const QJsonValue id = o.value(QLatin1String(idKey));
            if (!id.isDouble()) {
                logMalformed(QString::fromLatin1(list) + QStringLiteral(" entry without a numeric ") + QLatin1String(idKey));
                continue;
            }
            // Only a boolean true counts as present. A missing field or the number 1 leaves the
            // person out, without a log line.
            if (onlyPresent && o.value(QLatin1String("present")) != QJsonValue(true)) continue;
            try {
                // An entry that charReq rejects is logged and left out; the others are still
                // taken.
                add(OSim::charReq(QLatin1String(kind), qint64(id.toDouble()), o));
            } catch (const std::exception& err) {
                logMalformed(QString::fromLatin1(list) + QStringLiteral(": ") + QString::fromUtf8(err.what()));
            }
        }
    };
    each("agents", "uid", "agent", false);
    each("people", "id", "person", true);
    // Factory workers of the last world document walk the office as people.
    const QJsonObject factory = scene_.worldDoc().value(QLatin1String("factory")).toObject();
    for (const QJsonValue& w : factory.value(QLatin1String("workers")).toArray()) {
        // A worker that is not a map reads as an empty one, has no uid and is skipped by the next
        // test.
        const QJsonObject o = w.toObject();
        const QJsonValue uid = o.value(QLatin1String("uid"));
        if (!uid.isDouble()) continue;
        QJsonObject rec{{QStringLiteral("id"), uid}, {QStringLiteral("department_id"), 1}};
        if (o.contains(QLatin1String("name"))) rec.insert(QStringLiteral("name"), o.value(QLatin1String("name")));
        try {
            add(OSim::charReq(QStringLiteral("person"), qint64(uid.toDouble()), rec));
        } catch (const std::exception&) {
        }
    }
    for (OCharReq& r : liveCharReqs()) add(std::move(r));
    return out;
}

// Lets the polls apply an answer directly when everybody in it already has a figure, and bake only
// when someone is new.
bool OfficeLoader::hasUnbaked(const QJsonObject& live) {
    for (const OCharReq& r : charRequests(live))
        if (!scene_.bakedIds().contains(r.id)) return true;
    return false;
}

// ---- start-up

QCoro::Task<void> OfficeLoader::boot() {
    // One start-up at a time: the 10-s retry and the retry control cannot both run one.
    if (booting_ || disposed_) co_return;
    booting_ = true;
    // Dropping the waiting retry keeps it from starting again behind a start-up begun by hand.
    retryTimer_.reset();
    QPointer<OfficeLoader> self(this);
    co_await runBoot();
    // runBoot turns a failed request into bootFailed instead of throwing it on, so this is reached
    // after a failure too and the next attempt is let in.
    if (self) booting_ = false;
}

// The order matters: access first, then the map and art the layout is completed with, then the
// layout and the live document, the world, the first bake and only then the live data. After each
// wait the loader may be gone or disposed, so self and disposed_ are tested before a member is
// used.
QCoro::Task<void> OfficeLoader::runBoot() {
    QPointer<OfficeLoader> self(this);
    QString failure;
    try {
        co_await readAccess();
        if (!self || disposed_) co_return;
        co_await readMapAndArt();
        if (!self || disposed_) co_return;
        load_.step(ofs("world"));
        scene_.uiTick();
        const QString lang = scene_.docLang();
        // The arguments are named locals so that they live in the coroutine frame while a request
        // is out.
        const QMap<QString, QString> noQuery;
        const QString callLayout = ofs("layout");
        const QJsonObject layoutAnswer = co_await source_->get(callLayout, lang, noQuery);
        if (!self || disposed_) co_return;
        load_.step(ofs("art"));
        scene_.uiTick();
        const QString callLive = ofs("live");
        const QJsonObject live = co_await source_->get(callLive, lang, noQuery);
        if (!self || disposed_) co_return;
        load_.step(ofs("agents"));
        scene_.uiTick();

        scene_.setLayoutTexts(layoutAnswer.value(QLatin1String("copy")).toObject());
        QJsonObject layout = layoutAnswer.value(QLatin1String("layout")).toObject();
        layout.insert(ofs("v3"), true);
        // Products and floors are added only if readMapAndArt obtained them; without them the
        // layout goes on as the server sent it.
        if (products_) layout.insert(ofs("saasProducts"), *products_);
        if (floors_) layout.insert(ofs("upper"), *floors_);
        // Kept for later bakes as well, and set before rebake, which returns at once without a
        // layout.
        layout_ = layout;
        scene_.install(buildWorld(layout), seed());

        co_await rebake(live);
        if (!self || disposed_) co_return;
        // rebake can return normally without having installed anything. The empty atlas shows
        // that, and the start fails instead of going on without figures.
        if (scene_.atlas().empty()) throw OfficeBootError("the first bake was dropped");
        const QStringList problems = scene_.applyLive(live);
        for (const QString& p : problems) logMalformed(p);
        scene_.setOnline(true);
        // The world document is optional at start, so its failure is caught here and does not
        // reach the outer handler, which would fail the whole start.
        try {
            const QString callWorld = ofs("world");
            const QJsonObject worldDoc = co_await source_->get(callWorld, lang, noQuery);
            if (!self || disposed_) co_return;
            scene_.applyWorldDoc(worldDoc);
        } catch (...) {
            // The first world poll tries again.
        }
        if (!self || disposed_) co_return;
        scene_.showOverview();
        // Called directly and not through guardedPoll. It handles a failed request itself, so the
        // office opens even when the queue does not answer.
        co_await pollQueue();
        if (!self || disposed_) co_return;
        load_.step(ofs("queue"));
        // Comes after showOverview, so the saved camera has the last word.
        scene_.restoreCamera();
        // The periodic polls start only now, when the world, the bake and the first answers are in
        // place. A failed start never gets here and relies on the retry in bootFailed.
        startPeriodic(queueTimer_, 5000, [this] { fireAndForget(guardedPoll(ofs("v3"))); });
        startPeriodic(liveTimer_, 5000, [this] { fireAndForget(guardedPoll(ofs("live"))); });
        startPeriodic(worldTimer_, 30000, [this] { fireAndForget(guardedPoll(ofs("world"))); });
        emit booted();
        co_return;
    } catch (...) {
        failure = officeErrorText(std::current_exception());
    }
    if (!self || disposed_) co_return;
    bootFailed(failure);
}

// Separates a refusal from an outage by looking for "403" in the text, whether it comes from
// readAccess or from a server error. A refusal arms neither the retry timer nor the reach
// callback, since asking again by itself would change nothing.
void OfficeLoader::bootFailed(const QString& text) {
    qCWarning(lcOfficeBoot).noquote() << "[ai-tv] office boot: " + text;
    if (text.contains(QLatin1String("403"))) {
        load_.error = officeChromeText(scene_, QStringLiteral("ov3_app_forbidden"));
        scene_.uiTick();
        emit repaint();
        return;
    }
    load_.error = officeChromeText(scene_, QStringLiteral("ov3_app_offline"));
    scene_.uiTick();
    emit repaint();
    QPointer<OfficeLoader> self(this);
    // The servers answering again is the moment to try, not only the next timer.
    ServerReach::I().whenBack(this, [self] {
        // The error text doubles as the sign that the start is still failed. retry clears it, so a
        // callback that comes after that does nothing.
        if (self && !self->disposed_ && !self->load_.error.isEmpty()) self->retry();
    });
    // Fires once. If that start fails too, bootFailed arms it again, so attempts go on about 10 s
    // after each failure until the office is shown.
    retryTimer_ = timers_->startTimer(10000, [self] {
        if (!self || self->disposed_ || self->scene_.shown()) return;
        fireAndForget(self->boot());
    });
}

bool OfficeLoader::retryOffered() const { return load_.retryOffered(officeChromeText(scene_, QStringLiteral("ov3_app_forbidden"))); }

void OfficeLoader::retry() {
    // Cleared before the start begins, so that the old message leaves the screen at once and not
    // after the first answer.
    load_.error.clear();
    scene_.uiTick();
    emit repaint();
    fireAndForget(boot());
}

bool OfficeLoader::retryPending() const { return retryTimer_ && retryTimer_->isActive(); }

// ---- polls

QCoro::Task<void> OfficeLoader::guardedPoll(QString kind) {
    // A tick whose previous call of the same kind is still out is skipped: a late older answer
    // can never roll newer data back.
    if (inFlight_.contains(kind) || disposed_) co_return;
    // The kinds are guarded separately, so a slow world request does not hold up the live or queue
    // polls.
    inFlight_.insert(kind);
    QPointer<OfficeLoader> self(this);
    // A kind other than "live" or "world" polls the queue.
    if (kind == u"live") co_await pollLive();
    else if (kind == u"world") co_await pollWorld();
    else co_await pollQueue();
    // The polls catch the failures of their requests, so the kind is released after a failed one
    // as well. If it stayed in the set, each later tick of that kind would be skipped.
    if (self) inFlight_.remove(kind);
}

QCoro::Task<void> OfficeLoader::pollLive() {
    QPointer<OfficeLoader> self(this);
    try {
        const QString call = ofs("live");
        const QString lang = scene_.docLang();
        const QMap<QString, QString> noQuery;
        const QJsonObject answer = co_await source_->get(call, lang, noQuery);
        if (!self || disposed_ || !scene_.sim()) co_return;
        // Newcomers are baked before the answer is applied, so that their figures exist when the
        // simulation first shows them.
        if (hasUnbaked(answer)) {
            co_await rebake(answer);
            if (!self || disposed_ || !scene_.sim()) co_return;
        }
        const QStringList problems = scene_.applyLive(answer);
        for (const QString& p : problems) logMalformed(p);
        // The UI is ticked only when the connection state changes, not on each successful poll.
        if (!scene_.online()) {
            scene_.setOnline(true);
            scene_.uiTick();
        }
    } catch (...) {
        if (!self || disposed_) co_return;
        if (scene_.online()) {
            scene_.setOnline(false);
            scene_.uiTick();
        }
    }
}

QCoro::Task<void> OfficeLoader::pollWorld() {
    QPointer<OfficeLoader> self(this);
    try {
        const QString call = ofs("world");
        const QString lang = scene_.docLang();
        const QMap<QString, QString> noQuery;
        const QJsonObject answer = co_await source_->get(call, lang, noQuery);
        if (!self || disposed_) co_return;
        // Must come before hasUnbaked, because charRequests reads the factory workers from the
        // document stored in the scene.
        scene_.applyWorldDoc(answer);
        // A worker who is not baked yet: bake now (the simulation shows every worker).
        if (scene_.sim()) {
            // Copied, because the simulation may receive a newer document while the bake is
            // awaited.
            const QJsonObject live = scene_.sim()->live;
            if (hasUnbaked(live)) {
                co_await rebake(live);
                if (!self || disposed_) co_return;
            }
        }
        scene_.uiTick();
    } catch (...) {
        // A failed world poll keeps the last document and, unlike the live poll, leaves the online
        // state alone.
        if (self && !disposed_) scene_.uiTick();
    }
}

// Bakes the figures for live on a worker thread and installs the result. The first caller runs the
// loop, and calls made meanwhile only leave their inputs and wait, so two bakes never overlap.
QCoro::Task<void> OfficeLoader::rebake(QJsonObject live) {
    if (!layout_) co_return;
    QPointer<OfficeLoader> self(this);
    if (baking_) {
        // One bake at a time: the running one is followed by a bake with these inputs (and the
        // layout current then), and this call ends when that is in.
        bakePending_ = true;
        // Later inputs replace earlier ones: three calls during one bake lead to a single further
        // bake, with the document of the third.
        pendingLive_ = live;
        const std::chrono::milliseconds step(20);
        while (self && !disposed_ && baking_) {
            QCoro::Task<> pause = QCoro::sleepFor(step);
            co_await pause;
        }
        // A waiting call returns normally even if the running bake failed; only the call that ran
        // it gets the exception.
        co_return;
    }
    baking_ = true;
    try {
        do {
            // Cleared before the inputs are gathered, so that a request arriving during the bake
            // sets it again and causes another round.
            bakePending_ = false;
            std::vector<OCharReq> requests = charRequests(live);
            QSet<QString> ids;
            for (const OCharReq& r : requests) ids.insert(r.id);
            // The worker gets its own copies of the last bake and the layout, because the members
            // may be replaced while it runs.
            std::optional<OBaked> previous = scene_.baked();
            const QJsonObject layout = *layout_;
            auto future = QtConcurrent::run(officeRunBake, layout, std::move(requests), std::move(previous));
            OfficeBakeJob job = co_await future;
            if (!self || disposed_) co_return;
            if (!job.bake.ok) throw OfficeBootError(job.bake.error.toStdString());
            // The ids come from the same list that was baked. hasUnbaked compares against them
            // later, so a different set would cause needless bakes or leave somebody without a
            // figure.
            scene_.installBake(std::move(job.bake.result), std::move(job.images), ids);
            emit repaint();
            if (bakePending_) live = pendingLive_;
        } while (bakePending_);
    } catch (...) {
        // Both flags are reset before the error goes on; with baking_ left set, each later call
        // would wait for a bake that no longer runs.
        if (self) {
            baking_ = false;
            bakePending_ = false;
        }
        throw;
    }
    baking_ = false;
}

// ---- access, documents and the work-queue poll

QCoro::Task<void> OfficeLoader::readAccess() {
    QPointer<OfficeLoader> self(this);
    const QString call = ofs("access");
    const QString lang = scene_.docLang();
    const QMap<QString, QString> noQuery;
    const QJsonObject answer = co_await source_->get(call, lang, noQuery);
    if (!self || disposed_) co_return;
    // Anything but a boolean true refuses, including a missing field. The "403" in the message is
    // what makes bootFailed show the forbidden text and stop retrying.
    if (answer.value(QLatin1String("allowed")) != QJsonValue(true)) throw OfficeBootError("403 forbidden");
    const QJsonValue copy = answer.value(QLatin1String("copy"));
    // A missing or null copy is accepted and read as an empty map; another type stops the start.
    if (!copy.isUndefined() && !copy.isNull() && !copy.isObject()) throw OfficeBootError("access copy is not a map");
    scene_.setAccessTexts(copy.toObject());
    // The saved choices are a convenience: if a preference cannot be read, those already restored
    // stay and the start goes on.
    try {
        const QString camKey = ofs("office.cam");
        const std::optional<QString> cam = co_await source_->prefGet(camKey);
        if (!self || disposed_) co_return;
        // Only known camera modes are taken over, so an outdated or damaged preference has no
        // effect.
        if (cam && (*cam == u"free" || *cam == u"floor" || *cam == u"room")) scene_.restoreChoices(cam, std::nullopt, std::nullopt);
        const QString floorKey = ofs("office.floor");
        const std::optional<QString> floor = co_await source_->prefGet(floorKey);
        if (!self || disposed_) co_return;
        if (floor && officeFloorKeys().contains(*floor)) scene_.restoreChoices(std::nullopt, floor, std::nullopt);
        const QString roomKey = ofs("office.room");
        const std::optional<QString> room = co_await source_->prefGet(roomKey);
        if (!self || disposed_) co_return;
        // Unlike the camera and the floor, the room is always passed on, as an empty text when
        // none was saved.
        scene_.restoreChoices(std::nullopt, std::nullopt, room.value_or(QString()));
    } catch (...) {
    }
    if (!self || disposed_) co_return;
    load_.step(ofs("access"));
    scene_.uiTick();
}

QCoro::Task<void> OfficeLoader::readMapAndArt() {
    QPointer<OfficeLoader> self(this);
    const QString lang = scene_.docLang();
    const QMap<QString, QString> noQuery;
    std::optional<QJsonObject> manifest;
    // This first queue request is made only for its manifest. If it fails, the office starts
    // without map and art documents.
    try {
        const QString callQueue = ofs("v3");
        const QJsonObject queue = co_await source_->get(callQueue, lang, noQuery);
        if (queue.value(QLatin1String("manifest")).isObject()) manifest = queue.value(QLatin1String("manifest")).toObject();
    } catch (...) {
    }
    if (!self || disposed_) co_return;
    try {
        const QString callCtl = ofs("ctl");
        const QJsonObject ctl = co_await source_->get(callCtl, lang, noQuery);
        if (self) ctl_ = ctl;
    } catch (...) {
        // A failed request clears ctl_, so no answer from an earlier attempt remains in use.
        if (self) ctl_ = {};
    }
    if (!self || disposed_ || !manifest) co_return;
    const QString mapRev = officeRevText(manifest->value(QLatin1String("map_rev")));
    const QString artRev = officeRevText(manifest->value(QLatin1String("art_rev")));
    const QString mapName = ofs("mapa");
    const std::optional<QJsonObject> map = co_await revisionDoc(mapName, mapRev);
    if (!self || disposed_) co_return;
    const QString artName = ofs("arte");
    const std::optional<QJsonObject> art = co_await revisionDoc(artName, artRev);
    if (!self || disposed_) co_return;
    if (map) {
        const QJsonValue floors = map->value(QLatin1String("floors"));
        const QJsonValue products = map->value(QLatin1String("products"));
        // A missing or null list is allowed and clears the member below. A value of another type
        // fails the call before floors_, products_ or mapRev_ has changed.
        if ((!floors.isUndefined() && !floors.isNull() && !floors.isArray()) ||
            (!products.isUndefined() && !products.isNull() && !products.isArray()))
            throw OfficeBootError("map document: floors or products is not a list");
        floors_ = floors.isArray() ? std::optional<QJsonArray>(floors.toArray()) : std::nullopt;
        products_ = products.isArray() ? std::optional<QJsonArray>(products.toArray()) : std::nullopt;
        // Set only when a document arrived. Otherwise the old revision stays, so applyQueueAnswer
        // notices the difference again at a later poll, while the pause in revisionDoc limits how
        // often the server is asked.
        mapRev_ = officeRevText(map->value(QLatin1String("rev")));
    }
    if (art) {
        setOfficeArtDoc(*art);
        artRev_ = officeRevText(art->value(QLatin1String("rev")));
    }
}

QCoro::Task<std::optional<QJsonObject>> OfficeLoader::revisionDoc(QString name, QString rev) {
    // Looks in the preferences first and then asks the server, unless that revision failed
    // recently. An empty result means there is no document of this revision for now, and the
    // caller keeps what it has.
    if (rev.isEmpty()) co_return std::nullopt;
    QPointer<OfficeLoader> self(this);
    const QString key = ofs("office.v3.") + name;
    // Revisions are compared as normalised text, so a numeric "rev" matches its manifest entry.
    try {
        const std::optional<QString> cached = co_await source_->prefGet(key);
        if (!self || disposed_) co_return std::nullopt;
        if (cached) {
            const QJsonDocument doc = QJsonDocument::fromJson(cached->toUtf8());
            // A stored document is used only if its own revision is the wanted one. Damaged text
            // does not parse to an object and leads on to the server.
            if (doc.isObject() && officeRevText(doc.object().value(QLatin1String("rev"))) == rev) {
                docFrom_[name] = ofs("cache");
                co_return doc.object();
            }
        }
    } catch (...) {
    }
    if (!self || disposed_) co_return std::nullopt;
    // A revision the server failed to deliver is not asked for again within a minute.
    const QString backoffKey = name + u'@' + rev;
    if (docBackoffUntil_.value(backoffKey, 0) > timers_->nowMs()) co_return std::nullopt;
    try {
        const QString lang = scene_.docLang();
        QMap<QString, QString> query;
        query.insert(ofs("rev"), rev);
        const QJsonObject answer = co_await source_->get(name, lang, query);
        if (!self || disposed_) co_return std::nullopt;
        // An answer with another revision is neither stored nor returned and counts as a failure:
        // revision 7 in reply to a request for 8 starts the pause.
        if (officeRevText(answer.value(QLatin1String("rev"))) == rev) {
            const QString text = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
            // Nobody waits for the write; the document is returned straight away.
            fireAndForget(source_->prefSet(key, text));
            docFrom_[name] = ofs("fetch");
            docBackoffUntil_.remove(backoffKey);
            co_return answer;
        }
    } catch (...) {
    }
    // Reached after an exception and after a wrong revision alike. The time comes from the same
    // clock as the timers, and the test above reads it in the same unit.
    if (self) docBackoffUntil_[backoffKey] = timers_->nowMs() + 60000;
    co_return std::nullopt;
}

QCoro::Task<void> OfficeLoader::pollQueue() {
    if (!scene_.layer()) co_return;
    QPointer<OfficeLoader> self(this);
    // Remembers which layer the request was made for, since an await leaves time for the layer to
    // be replaced.
    const int generation = scene_.generation();
    try {
        const QString call = ofs("v3");
        const QString lang = scene_.docLang();
        const QMap<QString, QString> noQuery;
        const QJsonObject answer = co_await source_->get(call, lang, noQuery);
        if (!self || disposed_) co_return;
        if (scene_.generation() != generation) co_return;  // the layer was replaced meanwhile
        applyQueueAnswer(answer);
    } catch (...) {
        if (!self || disposed_) co_return;
        // A failure that belongs to a replaced layer must not mark the new one as offline.
        if (scene_.generation() == generation) scene_.setQueueOffline();
    }
    scene_.uiTick();
}

void OfficeLoader::applyQueueAnswer(const QJsonObject& answer) {
    const QStringList problems = scene_.applyQueue(answer);
    for (const QString& p : problems) logMalformed(p);
    // The queue and the games are applied before the revisions are looked at, so their data is
    // taken over even when a rebuild follows or is already running.
    scene_.applyGames(answer);
    // A new map or art revision rebuilds the office in place (one rebuild at a time).
    const QJsonValue manifest = answer.value(QLatin1String("manifest"));
    if (!manifest.isObject() || rebuilding_ || !layout_ || !scene_.sim()) return;
    const QString newMap = officeRevText(manifest.toObject().value(QLatin1String("map_rev")));
    const QString newArt = officeRevText(manifest.toObject().value(QLatin1String("art_rev")));
    // An empty revision never causes a rebuild. With mapRev_ "7", a map_rev of 7 and no art_rev
    // nothing happens; a map_rev of 8 goes on to the rebuild.
    if ((newMap.isEmpty() || newMap == mapRev_) && (newArt.isEmpty() || newArt == artRev_)) return;
    // Set before the rebuild is launched, so that the next queue answer returns at the test above
    // and does not start a second one.
    rebuilding_ = true;
    fireAndForget(rebuild(manifest.toObject()));
}

}  // namespace quilta::office
