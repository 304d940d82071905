// Start-up, the polls, the bake and the documents of the office view.
#include "office/view/ai_office_view.h"

#include <QCoro/QCoroTimer>

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json_text.h"
#include "office/live/office_v3.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"
#include "office/world/world_builder.h"

#include <QCoro/QCoroFuture>

#include <QtConcurrent/QtConcurrent>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtGui/QImage>

namespace quilta::office {

namespace {

// Brings the office view from nothing to a running world and keeps it current. runBoot fetches
// access, documents, layout and live data in that order, builds the world and the simulation from
// them, bakes the pictures on a worker thread and then starts three repeating polls. The polls
// feed their answers to the simulation and the layer, and the live and world polls bake again when
// a character without pictures turns up. The coroutines share the view's members and may outlive
// the view, so they hold a QPointer and test it after a wait before they touch a member.
Q_LOGGING_CATEGORY(lcOfficeBoot, "quilta-office")

// A failure of start-up that is not a server error.
class OfficeBootError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result of the worker: the bake and its pictures, decoded off the UI thread.
struct OfficeBakeJob {
    // When bake.ok is false, images stays empty and bake.error holds the reason; _rebake turns
    // that into an exception.
    OBakeResult bake;
    std::vector<QImage> images;  // background, sky night, sky day, then the atlas pages
};

// A bad size or a short buffer gives a null image, so the pictures after it keep their positions.
// A 16 x 16 picture needs 16 * 16 * 4 = 1024 bytes; the product is computed as qsizetype so that
// large sizes do not overflow int.
QImage officeDecode(const QByteArray& rgba, int w, int h) {
    if (w <= 0 || h <= 0 || rgba.size() < qsizetype(w) * h * 4) return {};
    // This image only borrows the bytes of rgba. The conversion to another format below makes an
    // image with its own memory, which may outlive the buffer.
    QImage img(reinterpret_cast<const uchar*>(rgba.constData()), w, h, w * 4, QImage::Format_RGBA8888_Premultiplied);
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Runs on a pool thread, so it takes its inputs by value and touches nothing of the view. The
// order of the pictures is a contract with installBake, which reads them by index.
OfficeBakeJob officeRunBake(QJsonObject layout, std::vector<OCharReq> requests, std::optional<OBaked> previous) {
    OfficeBakeJob job;
    job.bake = bakeOfficeResult(layout, requests, previous ? &*previous : nullptr);
    if (!job.bake.ok) return job;
    const OBaked& b = job.bake.result;
    job.images.push_back(officeDecode(b.bg, b.bgW, b.bgH));
    job.images.push_back(officeDecode(b.skyNight, b.skyW, kSkyH));
    job.images.push_back(officeDecode(b.skyDay, b.skyW, kSkyH));
    for (size_t i = 0; i < b.atlas.size(); ++i) job.images.push_back(officeDecode(b.atlas[i], b.atlasW, b.atlasH[i]));
    return job;
}

// Texts for coroutine bodies (no string literals of the QStringLiteral kind there).
QString ofs(const char* s) { return QString::fromLatin1(s); }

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

// A null pointer and an exception that is not a std::exception both read as "error". bootFailed
// searches this text for "403", so the wording of an exception decides how a failed start-up goes
// on.
QString officeErrorText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("error");
}

void AiOfficeV2View::logMalformed(const QString& what) {
    // Each distinct text is logged once per view; otherwise a bad entry in the live data would
    // fill the log at every 5-second poll.
    if (loggedMalformed_.contains(what)) return;
    loggedMalformed_.insert(what);
    qCWarning(lcOfficeBoot).noquote() << "[ai-tv] office: skipped" << what;
}

// Lists everyone who needs pictures: agents, people who are present, factory workers, then the
// fixed requests of ov3CharReqs. The first request with an id wins, so this order decides whose
// record is used for a duplicate. Bad entries are skipped and never fail the whole list.
std::vector<OCharReq> AiOfficeV2View::charRequests(const QJsonObject& live) {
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
            // Only the boolean true counts as present; a missing field or the number 1 leaves the
            // person out.
            if (onlyPresent && o.value(QLatin1String("present")) != QJsonValue(true)) continue;
            try {
                add(OSim::charReq(QLatin1String(kind), qint64(id.toDouble()), o));
            } catch (const std::exception& err) {
                logMalformed(QString::fromLatin1(list) + QStringLiteral(": ") + QString::fromUtf8(err.what()));
            }
        }
    };
    each("agents", "uid", "agent", false);
    each("people", "id", "person", true);
    // Factory workers of the last world document walk the office as people.
    const QJsonObject factory = _v3.worldDoc.value(QLatin1String("factory")).toObject();
    for (const QJsonValue& w : factory.value(QLatin1String("workers")).toArray()) {
        const QJsonObject o = w.toObject();
        const QJsonValue uid = o.value(QLatin1String("uid"));
        if (!uid.isDouble()) continue;
        // The worker gets a small person record with the fixed department 1. The name is copied
        // only if it exists, so that charReq can tell a missing name from an empty one.
        QJsonObject rec{{QStringLiteral("id"), uid}, {QStringLiteral("department_id"), 1}};
        if (o.contains(QLatin1String("name"))) rec.insert(QStringLiteral("name"), o.value(QLatin1String("name")));
        try {
            add(OSim::charReq(QStringLiteral("person"), qint64(uid.toDouble()), rec));
        } catch (const std::exception&) {
        }
    }
    for (OCharReq& r : ov3CharReqs()) add(std::move(r));
    return out;
}

// ---- start-up

QCoro::Task<void> AiOfficeV2View::_boot() {
    // One start-up at a time: the 10-s retry and the retry control cannot both run one.
    if (booting_ || disposed_) co_return;
    // Set before the first wait, so a second call finds it. runBoot handles its own failures,
    // which is why the flag can simply be cleared after it.
    booting_ = true;
    retryTimer_.reset();
    QPointer<AiOfficeV2View> self(this);
    co_await runBoot();
    if (self) booting_ = false;
}

QCoro::Task<void> AiOfficeV2View::runBoot() {
    QPointer<AiOfficeV2View> self(this);
    QString failure;
    try {
        co_await _v3Access();
        if (!self || disposed_) co_return;
        // The map and art documents must be in before the layout is put together, because their
        // floors and products are merged into it below.
        co_await _v3MapArt();
        if (!self || disposed_) co_return;
        _v3.step(ofs("world"));
        _uiTick();
        const QString lang = _lang();
        const QMap<QString, QString> noQuery;
        const QString callLayout = ofs("layout");
        const QJsonObject layoutAnswer = co_await source_->get(callLayout, lang, noQuery);
        if (!self || disposed_) co_return;
        _v3.step(ofs("art"));
        _uiTick();
        const QString callLive = ofs("live");
        const QJsonObject live = co_await source_->get(callLive, lang, noQuery);
        if (!self || disposed_) co_return;
        _v3.step(ofs("agents"));
        _uiTick();

        QJsonObject copy = layoutAnswer.value(QLatin1String("copy")).toObject();
        // Inserted last, so the access texts win over layout texts with the same key.
        for (auto it = _accessCopy.begin(); it != _accessCopy.end(); ++it) copy.insert(it.key(), it.value());
        _copy = copy;
        QJsonObject layout = layoutAnswer.value(QLatin1String("layout")).toObject();
        layout.insert(ofs("v3"), true);
        // Without a map document these keys are not set here, and the layout keeps what the server
        // sent.
        if (_v3.products) layout.insert(ofs("saasProducts"), *_v3.products);
        if (_v3.floors) layout.insert(ofs("upper"), *_v3.floors);
        _layout = layout;

        std::unique_ptr<OWorld> world = buildWorld(layout);
        // The simulation is built on the object behind the local pointer. Moving that pointer into
        // _world later does not move the object, so a reference to it stays valid.
        auto sim = std::make_unique<OSim>(*world, OSimRng(quint64(QDateTime::currentMSecsSinceEpoch())),
                                          [this] { return options_.now ? options_.now() : QDateTime::currentDateTime(); });
        sim->onFeed = [this](const OFeedItem& item) { _onFeed(item); };
        _v3ElevSetup(*sim, *world);
        // The old layer was built on the old simulation and that one on the old world, so they are
        // destroyed in that order before _world is replaced.
        _layer.reset();
        _sim.reset();
        _world = std::move(world);
        _sim = std::move(sim);
        _statics = _staticDepth(*_world);
        _layer = makeLayer();

        // The bake comes before applyData, so the characters of this answer have their pictures
        // when the simulation learns of them.
        co_await _rebake(live);
        if (!self || disposed_) co_return;
        // _rebake can return without an exception and still leave no atlas page, for example when
        // it was dropped or the bake made none.
        if (_atlas.empty()) throw OfficeBootError("the first bake was dropped");
        const QStringList problems = _sim->applyData(live);
        for (const QString& p : problems) logMalformed(p);
        _live = true;
        try {
            const QString callWorld = ofs("world");
            const QJsonObject worldDoc = co_await source_->get(callWorld, lang, noQuery);
            if (!self || disposed_) co_return;
            _v3.worldDoc = worldDoc;
            if (_sim) _sim->applyWorld(worldDoc);
        } catch (...) {
            // The first world poll tries again.
        }
        if (!self || disposed_) co_return;
        // A tile is 16 units wide, so a world of 160 tiles is centred at 160 * 16 / 2 = 1280. The
        // height 576 is half of the 1152 that _fitZ fits into the view.
        _camX = _world->W * 16 / 2.0;
        _camY = 576;
        _zoom = _fitZ();
        // Awaited directly, so the layer has had its first answer, or is marked offline, before
        // _v3CamBoot runs and the timers start.
        co_await _pollV3();
        if (!self || disposed_) co_return;
        _v3.step(ofs("queue"));
        _v3CamBoot();
        startPeriodic(v3Timer_, 5000, [this] { fireAndForget(guardedPoll(ofs("v3"))); });
        startPeriodic(liveTimer_, 5000, [this] { fireAndForget(guardedPoll(ofs("live"))); });
        startPeriodic(worldTimer_, 30000, [this] { fireAndForget(guardedPoll(ofs("world"))); });
        _clock.startVsync(options_.vsync ? options_.vsync() : timerVsync());
        // The view may have been hidden or deactivated while the calls above were out, so the
        // clock is paused right after it starts.
        if (!active_ || appPaused_ || hidden_) _clock.pause(true);
        _uiTick();
        update();
        co_return;
    } catch (...) {
        // Only the text leaves the handler. The view can be gone by now, so it is tested again
        // before bootFailed touches members.
        failure = officeErrorText(std::current_exception());
    }
    if (!self || disposed_) co_return;
    bootFailed(failure);
}

void AiOfficeV2View::bootFailed(const QString& text) {
    qCWarning(lcOfficeBoot).noquote() << "[ai-tv] office boot: " + text;
    // A refusal is final until the user acts: no timer is started. _v3Access throws "403
    // forbidden" to arrive here. Other failures show the offline text and try again after 10
    // seconds.
    if (text.contains(QLatin1String("403"))) {
        _error = this->tr(QStringLiteral("ov3_app_forbidden"));
        _uiTick();
        update();
        return;
    }
    _error = this->tr(QStringLiteral("ov3_app_offline"));
    _uiTick();
    update();
    QPointer<AiOfficeV2View> self(this);
    // The timer belongs to clock_, which also gives nowMs for the document back-off; _clock is the
    // animation clock. The callback does nothing once a background picture is installed.
    retryTimer_ = clock_->startTimer(10000, [self] {
        if (!self || self->disposed_ || !self->_bg.isNull()) return;
        fireAndForget(self->_boot());
    });
}

void AiOfficeV2View::retry() {
    _error.clear();
    _uiTick();
    update();
    // If a start-up is still running, _boot returns at once and that one goes on.
    fireAndForget(_boot());
}

bool AiOfficeV2View::retryPending() const { return retryTimer_ && retryTimer_->isActive(); }

// ---- polls

QCoro::Task<void> AiOfficeV2View::guardedPoll(QString kind) {
    // A tick whose previous call of the same kind is still out is skipped: a late older answer
    // can never roll newer data back.
    if (inFlight_.contains(kind) || disposed_) co_return;
    // With a 5-second timer, a call that takes 12 seconds makes the ticks at 5 and 10 seconds pass
    // without a request. The polls catch their own exceptions; one that got through would leave
    // the kind in this set and stop its polling for good.
    inFlight_.insert(kind);
    QPointer<AiOfficeV2View> self(this);
    if (kind == u"live") co_await _poll();
    else if (kind == u"world") co_await _pollWorld();
    else co_await _pollV3();
    if (self) inFlight_.remove(kind);
}

QCoro::Task<void> AiOfficeV2View::_poll() {
    QPointer<AiOfficeV2View> self(this);
    try {
        const QString call = ofs("live");
        const QString lang = _lang();
        const QMap<QString, QString> noQuery;
        const QJsonObject answer = co_await source_->get(call, lang, noQuery);
        if (!self || disposed_ || !_sim) co_return;
        // Only an id that is not baked yet asks for a bake. Someone who left keeps their pictures
        // until the next bake, and changed data under a known id does not start one.
        bool fresh = false;
        for (const OCharReq& r : charRequests(answer))
            if (!_bakedIds.contains(r.id)) fresh = true;
        if (fresh) {
            // New characters are baked first and applied afterwards. If the bake fails, the
            // handler below marks the data as not live, _bakedIds stays as it was, and the next
            // answer with the same ids tries again.
            co_await _rebake(answer);
            if (!self || disposed_ || !_sim) co_return;
        }
        const QStringList problems = _sim->applyData(answer);
        for (const QString& p : problems) logMalformed(p);
        if (!_live) {
            _live = true;
            _uiTick();
        }
    } catch (...) {
        if (!self || disposed_) co_return;
        // The interface is told only when the state flips, not at every failed poll.
        if (_live) {
            _live = false;
            _uiTick();
        }
    }
}

QCoro::Task<void> AiOfficeV2View::_pollWorld() {
    QPointer<AiOfficeV2View> self(this);
    try {
        const QString call = ofs("world");
        const QString lang = _lang();
        const QMap<QString, QString> noQuery;
        const QJsonObject answer = co_await source_->get(call, lang, noQuery);
        if (!self || disposed_) co_return;
        // Stored before charRequests runs, because that reads the factory workers from this
        // member. A failed call leaves the previous document in place and does not change _live.
        _v3.worldDoc = answer;
        if (_sim) _sim->applyWorld(answer);
        // A worker who is not baked yet: bake now (the simulation shows every worker).
        if (_sim) {
            bool fresh = false;
            for (const OCharReq& r : charRequests(_sim->live))
                if (!_bakedIds.contains(r.id)) fresh = true;
            if (fresh) {
                const QJsonObject live = _sim->live;
                co_await _rebake(live);
                if (!self || disposed_) co_return;
            }
        }
        _uiTick();
    } catch (...) {
        if (self && !disposed_) _uiTick();
    }
}

std::unique_ptr<OV3Layer> AiOfficeV2View::makeLayer() {
    auto layer = std::make_unique<OV3Layer>(
        *_sim, [this](const QString& key, const OTrParams& params) { return this->tr(key, params); },
        [this](double x, double y, int count) { _confetti(x, y, count); },
        [this](const QString& text, const QString& colour) { _v3Feed(text, colour); },
        [this] { return double(options_.now ? options_.now().toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch()); });
    layer->onSale = [this](const ORoom& room, const QString& product, std::optional<double> amount) { _v3Flash(room, product, amount); };
    return layer;
}

// Throws when a bake fails, so callers must catch. The argument is by value because the loop
// replaces it and the caller's object may change during the wait.
QCoro::Task<void> AiOfficeV2View::_rebake(QJsonObject live) {
    if (!_layout) co_return;
    QPointer<AiOfficeV2View> self(this);
    if (_baking) {
        // One bake at a time: the running one is followed by a bake with these inputs (and the
        // layout current then), and this call ends when that is in.
        bakePending_ = true;
        pendingLive_ = live;
        const std::chrono::milliseconds step(20);
        while (self && !disposed_ && _baking) {
            QCoro::Task<> pause = QCoro::sleepFor(step);
            co_await pause;
        }
        co_return;
    }
    _baking = true;
    try {
        do {
            bakePending_ = false;
            std::vector<OCharReq> requests = charRequests(live);
            // The ids are collected before the requests are moved to the worker; they become
            // _bakedIds only if this bake succeeds.
            QSet<QString> ids;
            for (const OCharReq& r : requests) ids.insert(r.id);
            // The worker gets copies of the last bake, the layout and the requests, so the view
            // may change or be destroyed while it runs.
            std::optional<OBaked> previous = _baked;
            const QJsonObject layout = *_layout;
            auto future = QtConcurrent::run(officeRunBake, layout, std::move(requests), std::move(previous));
            OfficeBakeJob job = co_await future;
            if (!self || disposed_) co_return;
            if (!job.bake.ok) throw OfficeBootError(job.bake.error.toStdString());
            installBake(std::move(job.bake.result), std::move(job.images), ids);
            // There is no wait between the test of bakePending_ and the clearing of _baking below.
            // As all of this runs on the UI thread, a request cannot slip in between and be lost.
            if (bakePending_) live = pendingLive_;
        } while (bakePending_);
    } catch (...) {
        // Without this reset a later call would wait for a bake that never ends. The exception
        // goes on to the start-up or the poll that asked.
        if (self) {
            _baking = false;
            bakePending_ = false;
        }
        throw;
    }
    _baking = false;
}

void AiOfficeV2View::installBake(OBaked baked, std::vector<QImage> images, QSet<QString> ids) {
    // The first three pictures are fixed and the rest are atlas pages, so 5 images give 2 pages. A
    // shorter list changes nothing. Pixmaps are made here and not in the worker because QPixmap
    // belongs to the GUI thread.
    if (images.size() < 3) return;
    _bg = QPixmap::fromImage(std::move(images[0]));
    _skyNight = QPixmap::fromImage(std::move(images[1]));
    _skyDay = QPixmap::fromImage(std::move(images[2]));
    std::vector<QPixmap> pages;
    for (size_t i = 3; i < images.size(); ++i) pages.push_back(QPixmap::fromImage(std::move(images[i])));
    _atlas = std::move(pages);
    _baked = std::move(baked);
    // Replaced together with the pictures, as the polls compare new requests with this set to
    // decide on a bake.
    _bakedIds = std::move(ids);
    ++bakesDone;
    // Emptied once the new pages are in, so that pictures kept from before this bake are not drawn
    // with them.
    _v3.images.tinted.clear();
    _v3.images.sprites.clear();
    _v3.images.fast.clearCopies();
    _v3.images.lightImg = {};
    _uiTick();
    update();
}

// ---- access, documents and the v3 poll

QCoro::Task<void> AiOfficeV2View::_v3Access() {
    QPointer<AiOfficeV2View> self(this);
    const QString call = ofs("access");
    const QString lang = _lang();
    const QMap<QString, QString> noQuery;
    const QJsonObject answer = co_await source_->get(call, lang, noQuery);
    if (!self || disposed_) co_return;
    // Only the boolean true grants access; a missing field is a refusal too.
    if (answer.value(QLatin1String("allowed")) != QJsonValue(true)) throw OfficeBootError("403 forbidden");
    const QJsonValue copy = answer.value(QLatin1String("copy"));
    if (!copy.isUndefined() && !copy.isNull() && !copy.isObject()) throw OfficeBootError("access copy is not a map");
    _accessCopy = copy.toObject();
    // _copy has the access texts from here on. runBoot later replaces _copy with the layout's
    // texts and merges _accessCopy in again, which is why both are kept.
    for (auto it = _accessCopy.begin(); it != _accessCopy.end(); ++it) _copy.insert(it.key(), it.value());
    // Saved choices are optional. An unknown camera or floor value is ignored, and a failing read
    // leaves the remaining ones as they were; start-up goes on either way.
    try {
        const QString camKey = ofs("office.cam");
        const std::optional<QString> cam = co_await source_->prefGet(camKey);
        if (!self || disposed_) co_return;
        if (cam && (*cam == u"free" || *cam == u"floor" || *cam == u"room")) _v3.camPref = *cam;
        const QString floorKey = ofs("office.floor");
        const std::optional<QString> floor = co_await source_->prefGet(floorKey);
        if (!self || disposed_) co_return;
        if (floor && officeFloorKeys().contains(*floor)) _v3.floor = *floor;
        const QString roomKey = ofs("office.room");
        const std::optional<QString> room = co_await source_->prefGet(roomKey);
        if (!self || disposed_) co_return;
        _v3.roomKey = room.value_or(QString());
    } catch (...) {
    }
    if (!self || disposed_) co_return;
    _v3.step(ofs("access"));
    _uiTick();
}

QCoro::Task<void> AiOfficeV2View::_v3MapArt() {
    QPointer<AiOfficeV2View> self(this);
    const QString lang = _lang();
    const QMap<QString, QString> noQuery;
    // Without a manifest there are no revisions to ask for, and the office starts on the plain
    // layout. The ctl call is made all the same.
    std::optional<QJsonObject> manifest;
    try {
        const QString callV3 = ofs("v3");
        const QJsonObject v3 = co_await source_->get(callV3, lang, noQuery);
        if (v3.value(QLatin1String("manifest")).isObject()) manifest = v3.value(QLatin1String("manifest")).toObject();
    } catch (...) {
    }
    if (!self || disposed_) co_return;
    try {
        const QString callCtl = ofs("ctl");
        const QJsonObject ctl = co_await source_->get(callCtl, lang, noQuery);
        if (self) _v3.ctl = ctl;
    } catch (...) {
        if (self) _v3.ctl = {};
    }
    if (!self || disposed_ || !manifest) co_return;
    const QString mapRev = officeRevText(manifest->value(QLatin1String("map_rev")));
    const QString artRev = officeRevText(manifest->value(QLatin1String("art_rev")));
    const QString mapName = ofs("mapa");
    const std::optional<QJsonObject> map = co_await _v3Doc(mapName, mapRev);
    if (!self || disposed_) co_return;
    const QString artName = ofs("arte");
    const std::optional<QJsonObject> art = co_await _v3Doc(artName, artRev);
    if (!self || disposed_) co_return;
    if (map) {
        const QJsonValue floors = map->value(QLatin1String("floors"));
        const QJsonValue products = map->value(QLatin1String("products"));
        // Both lists are checked before anything is stored, so a bad document leaves the earlier
        // floors, products and revision untouched. Missing or null is allowed and clears the
        // stored list.
        if ((!floors.isUndefined() && !floors.isNull() && !floors.isArray()) ||
            (!products.isUndefined() && !products.isNull() && !products.isArray()))
            throw OfficeBootError("map document: floors or products is not a list");
        _v3.floors = floors.isArray() ? std::optional<QJsonArray>(floors.toArray()) : std::nullopt;
        _v3.products = products.isArray() ? std::optional<QJsonArray>(products.toArray()) : std::nullopt;
        // Set only when the document really arrived. Otherwise the old revision stays, and
        // _v3r4Apply still sees a difference from the manifest.
        _v3.mapRev = officeRevText(map->value(QLatin1String("rev")));
    }
    if (art) {
        setOfficeArtDoc(*art);
        _v3.artRev = officeRevText(art->value(QLatin1String("rev")));
    }
}

// Tries the saved copy first, then the server, and accepts a document only if its own revision
// equals rev. An empty result covers no revision, a back-off and every failure.
QCoro::Task<std::optional<QJsonObject>> AiOfficeV2View::_v3Doc(QString name, QString rev) {
    if (rev.isEmpty()) co_return std::nullopt;
    QPointer<AiOfficeV2View> self(this);
    const QString key = ofs("office.v3.") + name;
    // Revisions are compared as normalised text, so a numeric "rev" matches its manifest entry.
    try {
        const std::optional<QString> cached = co_await source_->prefGet(key);
        if (!self || disposed_) co_return std::nullopt;
        if (cached) {
            const QJsonDocument doc = QJsonDocument::fromJson(cached->toUtf8());
            if (doc.isObject() && officeRevText(doc.object().value(QLatin1String("rev"))) == rev) {
                _v3.docFrom[name] = ofs("cache");
                co_return doc.object();
            }
        }
    } catch (...) {
    }
    if (!self || disposed_) co_return std::nullopt;
    // A revision the server failed to deliver is not asked for again within a minute.
    const QString backoffKey = name + u'@' + rev;
    // The key holds name and revision, as in "mapa@12", so a failure of 12 does not delay a
    // request for 13.
    if (docBackoffUntil_.value(backoffKey, 0) > clock_->nowMs()) co_return std::nullopt;
    try {
        const QString lang = _lang();
        QMap<QString, QString> query;
        query.insert(ofs("rev"), rev);
        const QJsonObject answer = co_await source_->get(name, lang, query);
        if (!self || disposed_) co_return std::nullopt;
        if (officeRevText(answer.value(QLatin1String("rev"))) == rev) {
            const QString text = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact));
            // The save is not waited for. It overwrites the copy under the same key, so one
            // revision per document is kept.
            fireAndForget(source_->prefSet(key, text));
            _v3.docFrom[name] = ofs("fetch");
            docBackoffUntil_.remove(backoffKey);
            co_return answer;
        }
    } catch (...) {
    }
    // Also reached when the server answers with another revision. A failure at 100000 ms blocks
    // further requests until 160000 ms.
    if (self) docBackoffUntil_[backoffKey] = clock_->nowMs() + 60000;
    co_return std::nullopt;
}

QCoro::Task<void> AiOfficeV2View::_pollV3() {
    if (!_layer) co_return;
    QPointer<AiOfficeV2View> self(this);
    // Kept to compare after the wait: a rebuild may have replaced the layer, and an answer or a
    // failure meant for the old one must not touch the new one.
    OV3Layer* layer = _layer.get();
    try {
        const QString call = ofs("v3");
        const QString lang = _lang();
        const QMap<QString, QString> noQuery;
        const QJsonObject answer = co_await source_->get(call, lang, noQuery);
        if (!self || disposed_) co_return;
        if (_layer.get() != layer) co_return;  // the layer was replaced meanwhile
        const QStringList problems = layer->apply(answer);
        for (const QString& p : problems) logMalformed(p);
        // Throws on a malformed games field, which marks the layer offline like a failed call.
        _v3r4Apply(answer);
    } catch (...) {
        if (!self || disposed_) co_return;
        if (_layer.get() == layer) layer->offline = true;
    }
    _uiTick();
}

void AiOfficeV2View::_v3r4Apply(const QJsonObject& answer) {
    if (!_sim) return;
    const QJsonValue games = answer.value(QLatin1String("games"));
    if (!games.isUndefined() && !games.isNull() && !games.isObject()) throw OfficeBootError("games is not a map");
    const QJsonValue list = games.toObject().value(QLatin1String("games"));
    if (!list.isUndefined() && !list.isNull() && !list.isArray()) throw OfficeBootError("games list is not a list");
    for (const QJsonValue& g : list.toArray()) {
        if (!g.isObject()) continue;
        const QJsonObject game = g.toObject();
        const QString key = officeRevText(game.value(QLatin1String("key")));
        // Entries are added or overwritten by key; a game that is absent from a later answer is
        // not removed here.
        _sim->games.insert(key, game);
        if (game.value(QLatin1String("fireworks")) == QJsonValue(true)) {
            const double now = _t();
            // The default of -1e9 lets the first show start at once. After one at 100, a flag
            // still set at 120 starts nothing because 20 is not more than 20; at 121 it starts
            // again.
            if (now - _v3.fireworksAt.value(key, -1e9) > 20) {
                _v3.fireworksAt[key] = now;
                _v3Fireworks(_world ? _world->roomOf(key) : nullptr);
            }
        }
    }
    // A new map or art revision rebuilds the office in place (one rebuild at a time).
    const QJsonValue manifest = answer.value(QLatin1String("manifest"));
    if (!manifest.isObject() || _v3.rebuilding || !_layout) return;
    const QString newMap = officeRevText(manifest.toObject().value(QLatin1String("map_rev")));
    const QString newArt = officeRevText(manifest.toObject().value(QLatin1String("art_rev")));
    // An empty revision counts as no news. With map "7" stored, a manifest with map 8 and no art
    // revision rebuilds; one with map 7 does not.
    if ((newMap.isEmpty() || newMap == _v3.mapRev) && (newArt.isEmpty() || newArt == _v3.artRev)) return;
    // Set before the coroutine starts, so the next poll cannot start a second rebuild.
    _v3.rebuilding = true;
    fireAndForget(_v3Rebuild(manifest.toObject()));
}

void AiOfficeV2View::_v3ElevSetup(OSim& sim, OWorld& world) {
    sim.v3Elevators = true;
    if (world.uppers.empty()) return;
    for (OElevator& e : world.elevators) {
        // Position, home and target all take the elevator's own level, so it begins at rest.
        // Without upper floors the elevators and topLevel keep their values.
        e.home = e.level;
        e.pos = e.level;
        e.target = e.level;
    }
    // Three upper floors give 3 + 2 = 5.
    sim.topLevel = int(world.uppers.size()) + 2;
}

}  // namespace quilta::office
