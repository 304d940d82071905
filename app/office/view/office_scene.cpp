// The office scene: texts, the world and what lives on it, the documents it takes, the pictures,
// the frame step, the feed and the celebrations (the sale flash, confetti over a finished job,
// fireworks over a game room: particles of the simulation, so they need no timers of their own).
#include "office/view/office_scene.h"
#include "office/view/painter_statics.h"

#include "platform/freed_memory.h"

#include "core/base/json_text.h"
#include "office/live/live_layer.h"
#include "office/overlay/office_texts.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace quilta::office {

namespace {

// Holds the world, its simulation and its live layer, and passes data between them and the view.
// install() or adopt() swaps the three together, the apply calls hand them server documents,
// installBake() brings the pictures, advance() steps a frame and paintInput() collects what the
// painter needs. The layer is built on the simulation and the simulation on the world, so the
// destructor and adopt() release them in the order layer, simulation, world. A new world can be in
// while the pictures are still the previous ones, until the next bake arrives. Feed lines from the
// simulation, the layer and sales meet in one short list.
Q_LOGGING_CATEGORY(lcOfficeScene, "quilta-office")

// A game's key as text, read as the revisions are (whole numbers in decimal).
QString gameKeyText(const QJsonValue& v) {
    static const JsonTextRules rules{6, QString(), false};
    return jsonText(v, rules);
}

// saleFlash() and confetti() pick from these with i % 8, so the length and that divisor have to
// change together; the six firework colours are tied to % 6 in the same way.
const char* const kPartyColours[8] = {"#ff9f43", "#57b8ff", "#5af27a", "#c47dff", "#ff6b9a", "#ffd166", "#4ecdc4", "#f78c6b"};
const char* const kFireworkColours[6] = {"#ff5e8e", "#ffcf5a", "#5ad1e6", "#8bd450", "#c47dff", "#ff9f43"};

// A fresh generator per celebration: the effects differ every time.
struct CelebrateRandom {
    // Seeded apart from the simulation's own generator, so these draws take nothing from the
    // sequence that install() seeds.
    std::mt19937 gen{std::random_device{}()};
    std::uniform_real_distribution<double> dist{0.0, 1.0};
    double operator()() { return dist(gen); }
};

OParticle celebrateBit(double x, double y, double vx, double vy, double gravity, double life, double fade, const char* colour) {
    OParticle p;
    p.kind = QStringLiteral("bit");
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.gravity = gravity;
    p.life = life;
    p.fade = fade;
    p.alpha = 1;
    p.wobble = 0;
    p.color = QString::fromLatin1(colour);
    return p;
}

}  // namespace

// Expects the translated text with its placeholder still in it. The pattern admits no bracket
// inside the match, so an earlier bracketed remark in the same text survives.
QString feedJustNow(const QString& recentText) {
    // "just now ({min} min)" with no minutes to tell reads "just now (0 min)": the part in
    // brackets that holds the minutes is left out ("just now", "たった今").
    static const QRegularExpression minutes(QStringLiteral("\\s*[(（][^()（）]*\\{min\\}[^()（）]*[)）]"));
    QString out = recentText;
    out.remove(minutes);
    // Only a {min} outside brackets is left by now: "{min} min ago" becomes "0 min ago".
    out.replace(QLatin1String("{min}"), QLatin1String("0"));
    return out.trimmed();
}

// A missing action reads as empty text, matches neither name and ends at the general key.
QString feedEventKey(const QJsonObject& event) {
    const QString action = event.value(QLatin1String("action")).toVariant().toString();
    if (action == u"ai_reply") return QStringLiteral("feed_event_ai_reply");
    if (action == u"report") return QStringLiteral("feed_event_report");
    return QStringLiteral("feed_event_other");
}

OfficeScene::OfficeScene(QString lang, PavoHost host, std::shared_ptr<OfficeSource> source, const AiFrameClock& frames,
                         Hooks hooks)
    : lang_(std::move(lang)), host_(std::move(host)), source_(std::move(source)), frames_(frames), hooks_(std::move(hooks)) {}

OfficeScene::~OfficeScene() {
    images_.dispose();
    overlay_.dispose();
    // The layer unhooks itself from the simulation, which walks on the world: in this order.
    layer_.reset();
    sim_.reset();
    world_.reset();
}

// ---- texts

QString OfficeScene::docLang() const { return lang_ == u"ja" ? QStringLiteral("jp") : lang_; }

// Only an absent key falls back to the access texts; a key present with null yields the key
// itself, as does one found nowhere. Parameters are filled in key order, so a value that contains
// a later placeholder gets that one filled too.
QString OfficeScene::tr(const QString& key, const QMap<QString, QString>& params) const {
    QJsonValue v = copy_.value(key);
    // Before the layout's texts arrive, those of the access answer speak for the bar.
    if (v.isUndefined()) v = accessCopy_.value(key);
    QString text = v.isUndefined() || v.isNull() ? key : v.isString() ? v.toString() : v.toVariant().toString();
    for (auto it = params.begin(); it != params.end(); ++it) text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

void OfficeScene::setAccessTexts(const QJsonObject& copy) {
    accessCopy_ = copy;
    // Written into copy_ as well, so the access texts win whether they arrive before or after the
    // layout's.
    for (auto it = accessCopy_.begin(); it != accessCopy_.end(); ++it) copy_.insert(it.key(), it.value());
}

void OfficeScene::setLayoutTexts(const QJsonObject& copy) {
    QJsonObject merged = copy;
    // Inserted last to overwrite the layout's text under the same key. Building a fresh object
    // also drops keys that only an earlier layout had.
    for (auto it = accessCopy_.begin(); it != accessCopy_.end(); ++it) merged.insert(it.key(), it.value());
    copy_ = merged;
}

QDateTime OfficeScene::now() const { return hooks_.now ? hooks_.now() : QDateTime::currentDateTimeUtc(); }

qint64 OfficeScene::watch() const { return hooks_.watch ? hooks_.watch() : 0; }

// The count goes up before the hook runs, so a listener that reads uiTicks() sees the new value.
void OfficeScene::uiTick() {
    ++ui_;
    if (hooks_.changed) hooks_.changed();
}

void OfficeScene::repaint() {
    if (hooks_.repaint) hooks_.repaint();
}

void OfficeScene::toggleFps() {
    showFps_ = !showFps_;
    uiTick();
}

// The smaller of the width and 1.6 times the height decides: 1000 x 600 gives 960 / 1100 = 0.87,
// 1920 x 1080 gives 1.57 and is held at 1.25, and a 390 px wide phone is raised to 0.72.
double OfficeScene::uiScale(QSizeF size) { return std::clamp(std::min(size.width(), size.height() * 1.6) / 1100, 0.72, 1.25); }

// ---- the office

void OfficeScene::install(std::unique_ptr<OWorld> world, quint64 seed) {
    // The simulation is built on *world before ownership moves; moving the unique_ptr leaves the
    // world at the same address, so what the simulation refers to stays valid.
    auto sim = std::make_unique<OSim>(*world, OSimRng(seed), [this] { return hooks_.now ? hooks_.now() : QDateTime::currentDateTime(); });
    sim->onFeed = [this](const OFeedItem& item) { onFeed(item); };
    setUpElevators(*sim, *world);
    adopt(std::move(world), std::move(sim), nullptr);
    // makeLayer() dereferences sim_, so it can run only after adopt() has stored the new
    // simulation; adopt() gets a null layer until then.
    layer_ = makeLayer();
}

void OfficeScene::adopt(std::unique_ptr<OWorld> world, std::unique_ptr<OSim> sim, std::unique_ptr<OLiveLayer> layer) {
    // The selected room is a bare pointer into the old world and would dangle once that world is
    // released below, so target and selection go first.
    target_.reset();
    selRoom_ = nullptr;
    selActor_.reset();
    layer_.reset();
    sim_.reset();
    world_ = std::move(world);
    sim_ = std::move(sim);
    // A null world is accepted and leaves the list empty. The list belongs to one world and has to
    // be rebuilt with each swap.
    statics_ = world_ ? officeStaticDepth(*world_) : std::vector<OStatic>();
    layer_ = std::move(layer);
    ++generation_;
}

void OfficeScene::setUpElevators(OSim& sim, OWorld& world) {
    sim.upperElevators = true;
    // Without upper floors the elevators and topLevel keep the values they were built with.
    if (world.uppers.empty()) return;
    for (OElevator& e : world.elevators) {
        // Home, position and target all start at the elevator's own level, so none has a trip
        // pending at the start.
        e.home = e.level;
        e.pos = e.level;
        e.target = e.level;
    }
    // Three upper floors give a topLevel of 5.
    sim.topLevel = int(world.uppers.size()) + 2;
}

std::unique_ptr<OLiveLayer> OfficeScene::makeLayer() {
    // The callbacks capture this, which is sound because the scene owns the layer and releases it
    // first. The clock handed over counts whole seconds since the epoch.
    auto layer = std::make_unique<OLiveLayer>(
        *sim_, [this](const QString& key, const OTrParams& params) { return this->tr(key, params); },
        [this](double x, double y, int count) { confetti(x, y, count); },
        [this](const QString& text, const QString& colour) { addFeedLine(text, colour); },
        [this] { return double(now().toSecsSinceEpoch()); });
    layer->onSale = [this](const ORoom& room, const QString& product, std::optional<double> amount) { saleFlash(room, product, amount); };
    return layer;
}

// With no simulation the list is empty, which a caller can't tell from a document without
// problems.
QStringList OfficeScene::applyLive(const QJsonObject& doc) { return sim_ ? sim_->applyData(doc) : QStringList(); }

void OfficeScene::applyWorldDoc(const QJsonObject& doc) {
    // Kept even when there is no simulation yet; rebuild() reads it back through worldDoc() and
    // applies it to the new one.
    worldDoc_ = doc;
    if (sim_) sim_->applyWorld(doc);
}

QStringList OfficeScene::applyQueue(const QJsonObject& doc) { return layer_ ? layer_->apply(doc) : QStringList(); }

void OfficeScene::applyGames(const QJsonObject& doc) {
    if (!sim_) return;
    const QJsonValue games = doc.value(QLatin1String("games"));
    // An absent or null section passes and simply yields no games; another type throws before
    // anything has been changed. The inner list follows the same rule.
    if (!games.isUndefined() && !games.isNull() && !games.isObject()) throw std::runtime_error("games is not a map");
    const QJsonValue list = games.toObject().value(QLatin1String("games"));
    if (!list.isUndefined() && !list.isNull() && !list.isArray()) throw std::runtime_error("games list is not a list");
    for (const QJsonValue& g : list.toArray()) {
        // A bad entry is skipped alone, unlike a bad container, so the other games still get
        // through.
        if (!g.isObject()) continue;
        const QJsonObject game = g.toObject();
        const QString key = gameKeyText(game.value(QLatin1String("key")));
        sim_->games.insert(key, game);
        // Only the JSON value true counts; 1 or "true" sets nothing off.
        if (game.value(QLatin1String("fireworks")) == QJsonValue(true)) {
            const double t = time();
            // The default of -1e9 lets a game's first fireworks through at once. With the flag
            // still set in documents at 100, 110 and 121 s, they go off at 100 and 121. The map is
            // not cleared by adopt(), so the pause holds across a rebuild.
            if (t - fireworksAt_.value(key, -1e9) > 20) {
                fireworksAt_[key] = t;
                // The time above is recorded even when no room matches the key; fireworks()
                // ignores a null room.
                fireworks(world_ ? world_->roomOf(key) : nullptr);
            }
        }
    }
}

void OfficeScene::setQueueOffline() {
    if (layer_) layer_->offline = true;
}

void OfficeScene::setOnline(bool online) { online_ = online; }

// ---- pictures

void OfficeScene::installBake(OBaked baked, std::vector<QImage> images, QSet<QString> ids) {
    // The order is fixed: background, night sky, day sky, then the atlas pages. With fewer than
    // three images the old pictures stay and bakesDone_ does not move, which rebuild() takes as a
    // failed bake.
    if (images.size() < 3) return;
    bg_ = QPixmap::fromImage(std::move(images[0]));
    skyNight_ = QPixmap::fromImage(std::move(images[1]));
    skyDay_ = QPixmap::fromImage(std::move(images[2]));
    std::vector<QPixmap> pages;
    // Five images give two atlas pages, and exactly three give an empty atlas, for which shown()
    // is false.
    for (size_t i = 3; i < images.size(); ++i) pages.push_back(QPixmap::fromImage(std::move(images[i])));
    atlas_ = std::move(pages);
    baked_ = std::move(baked);
    bakedIds_ = std::move(ids);
    ++bakesDone_;
    // These caches were made from the previous pictures and would otherwise be drawn beside the
    // new atlas. The byte count is reset with the map it measures.
    images_.tinted.clear();
    images_.tintedBytes = 0;
    images_.sprites.clear();
    images_.fast.clearCopies();
    images_.lightImg = {};
    // The old world's pictures are gone (some of them made in the bake's worker).
    releaseFreedMemory();
    uiTick();
}

bool OfficeScene::shown() const { return sim_ && !atlas_.empty() && !bg_.isNull() && baked_; }

// Drops only the caches derived while painting. The background, skies and atlas stay until
// installBake() replaces them, so shown() can remain true during a rebuild.
void OfficeScene::dropPictures() {
    images_.dispose();
    overlay_.dispose();
    releaseFreedMemory();
}

// Most fields point into the scene, so the result is for immediate use: adopt() and installBake()
// replace what it points to. Before the first bake, frames is null and skyW is 0.
OfficePaintInput OfficeScene::paintInput() {
    OfficePaintInput in;
    in.world = world_.get();
    in.sim = sim_.get();
    in.layer = layer_.get();
    in.frames = baked_ ? &baked_->frames : nullptr;
    in.atlas = &atlas_;
    in.bg = &bg_;
    in.skyNight = &skyNight_;
    in.skyDay = &skyDay_;
    in.skyW = baked_ ? baked_->skyW : 0;
    in.statics = &statics_;
    in.camX = camX_;
    in.camY = camY_;
    in.zoom = zoom_;
    in.size = size_;
    in.t = frames_.t;
    in.env = env();
    in.images = &images_;
    in.backdrop = 0xFF14111Fu;
    in.selected = selActor_.get();
    in.overlay = &overlay_;
    in.dpr = dpr_;
    in.roomName = [this](const ORoom& room) { return roomName(room); };
    return in;
}

// ---- frames

OfficeEnv OfficeScene::env() const {
    // With no simulation, or no document in it, the environment follows from the clock alone.
    std::optional<QJsonObject> doc;
    if (sim_ && sim_->worldDoc) doc = sim_->worldDoc;
    return officeEnvAt(officeClockAt(now()), doc);
}

// The order matters: the simulation moves first, then the camera tweens or follows the characters'
// new positions, then the result is clamped, and last a selection that has gone is cleared.
// Nothing advances until there is a simulation and a non-empty atlas.
void OfficeScene::advance(double dt) {
    if (!sim_ || atlas_.empty()) return;
    const OfficeEnv e = env();
    // The range wraps past midnight: 22, 23 and 5 are night, 6 is not. It is set before update()
    // so that this step already sees it.
    sim_->night = e.hour >= 22 || e.hour < 6;
    const double t = frames_.t;
    sim_->update(dt, t, e.darkness);
    // What the frames freed of their pictures (copies, light maps, veils) goes back to the system
    // every half minute of frames; the process would otherwise keep every page it ever used.
    if (t < releasedAt_ || t - releasedAt_ >= kReleaseEvery) {
        // After a release at 40 s the next comes at 70 s. A frame time below the stored one also
        // leads here, or releases would pause until the clock passed the old value again.
        releasedAt_ = t;
        releaseFreedMemory();
    }
    // A negative start time means no tween is running. While one runs, following waits.
    if (tweenT0_ >= 0) {
        const double c = std::clamp((t - tweenT0_) / tweenDur_, 0.0, 1.0);
        // Slow at both ends: a quarter of the time covers 0.0625 of the way, half covers 0.5 and
        // three quarters 0.9375.
        const double k = c < 0.5 ? 4 * c * c * c : 1 - std::pow(2 - 2 * c, 3) / 2;
        camX_ = fromX_ + (toX_ - fromX_) * k;
        camY_ = fromY_ + (toY_ - fromY_) * k;
        // Zoom moves by equal ratios, not equal steps: halfway from 1 to 4 it is 2, not 2.5. Both
        // zooms must be above 0 for the logarithm.
        zoom_ = std::exp(std::log(fromZ_) + (std::log(toZ_) - std::log(fromZ_)) * k);
        if (c >= 1) tweenT0_ = -1;
    } else if (target_ && target_->kind == u"actor" && target_->actor) {
        const auto& actors = sim_->actors;
        // The target's shared_ptr keeps the character alive after it leaves, so only its absence
        // from the simulation's list shows that it has gone.
        if (std::find(actors.begin(), actors.end(), target_->actor) == actors.end()) {
            nextTarget();
        } else if (follow_) {
            // Closes a share of the distance per frame: 0.3 of it at dt = 0.1. The cap stops a
            // long frame from carrying the camera past the character.
            const double k = std::min(1.0, 3 * dt);
            camX_ += (target_->actor->x - camX_) * k;
            camY_ += (target_->actor->y - 20 - camY_) * k;
        }
    }
    keepCamOnWorld();
    // A selected character that left the office is no longer selected.
    if (selActor_) {
        const auto& actors = sim_->actors;
        if (std::find(actors.begin(), actors.end(), selActor_) == actors.end()) {
            selActor_.reset();
            follow_ = false;
            target_.reset();
            uiTick();
        }
    }
    // Ticks when the frame crosses a half-second mark, so about twice a second: from 1.48 to 1.51
    // the floors are 2 and 3, and the counter is refreshed.
    if (showFps_ && std::floor(t * 2) != std::floor((t - frames_.dt) * 2)) uiTick();
    if (t - fpsLogT_ > 15) {
        fpsLogT_ = t;
        const auto f1 = [](double v) -> QString { return QString::number(v, 'f', 1); };
        const QString line = QStringLiteral("[ai-tv] office fps=") + f1(frames_.fps) + QStringLiteral(" ui=") + f1(frames_.uiMs) +
                             QStringLiteral("ms raster=") + f1(frames_.rasterMs) + QStringLiteral("ms build p50/p90=") +
                             f1(frames_.uiP50) + u'/' + f1(frames_.uiP90) + QStringLiteral(" raster p50/p90=") +
                             f1(frames_.rasterP50) + u'/' + f1(frames_.rasterP90) + QStringLiteral(" atores=") +
                             QString::number(sim_->actors.size()) + QStringLiteral(" z=") + QString::number(zoom_, 'f', 2) +
                             QStringLiteral(" v3=true");
        qCInfo(lcOfficeScene).noquote() << line;
    }
}

// ---- feed

void OfficeScene::onFeed(const OFeedItem& item) {
    QString what;
    if (item.intent && item.intent->kind == u"work") {
        const QString w = item.intent->what.value_or(QString());
        // Any other kind of work, or none given, reads as a task.
        what = this->tr(w == u"report" ? QStringLiteral("work_report") : w == u"ocr" ? QStringLiteral("work_ocr") : QStringLiteral("work_task"));
    }
    const QString name = item.actor ? item.actor->name : QString();
    QString text;
    if (item.kind == u"start") {
        text = this->tr(QStringLiteral("feed_start"), {{QStringLiteral("name"), name}, {QStringLiteral("what"), what}});
    } else if (item.kind == u"event") {
        // What happened, by the event's action; a server without these texts gets "Ben: just now".
        const QString key = feedEventKey(item.event);
        // tr() returns the bare key for a text it lacks, so the check keeps that key out of the
        // feed.
        if (copy_.contains(key))
            text = this->tr(key, {{QStringLiteral("name"), name}});
        else
            text = this->tr(QStringLiteral("feed_event"), {{QStringLiteral("name"), name}, {QStringLiteral("what"), feedJustNow(this->tr(QStringLiteral("st_recent")))}});
    } else if (item.kind == u"arrive") {
        text = this->tr(QStringLiteral("feed_arrive"), {{QStringLiteral("name"), name}});
    } else if (item.kind == u"leave") {
        text = this->tr(QStringLiteral("feed_leave"), {{QStringLiteral("name"), name}});
    } else if (item.kind == u"fab_start") {
        QString p;
        if (item.intent && item.intent->worker) {
            const QJsonValue proc = item.intent->worker->value(QLatin1String("process"));
            if (!proc.isUndefined() && !proc.isNull()) p = procName(proc.toVariant().toString());
        }
        text = this->tr(QStringLiteral("feed_fab_start"), {{QStringLiteral("name"), name}, {QStringLiteral("p"), p}});
    } else {
        // A kind not handled above still leaves a line, with just the name, or empty without a
        // character.
        text = name;
    }
    // Newest first, stamped with the event's own time, whereas addFeedLine() uses the scene's
    // clock. One line goes in per call, so dropping one is enough to hold the list at five.
    feed_.insert(feed_.begin(), OfficeFeedLine{item.at, text, item.actor ? item.actor->tagColor : QString()});
    if (feed_.size() > 5) feed_.pop_back();
    uiTick();
}

void OfficeScene::addFeedLine(const QString& text, const QString& colour) {
    feed_.insert(feed_.begin(), OfficeFeedLine{now(), text, colour});
    if (feed_.size() > 5) feed_.pop_back();
    uiTick();
}

QString OfficeScene::procName(const QString& key) const {
    if (!world_) return key;
    for (const OFabStation& s : world_->fab.stations) {
        if (!s.process) continue;
        // Compared as text, in the same conversion onFeed() uses, so a numeric key 7 matches "7".
        if (s.process->value(QLatin1String("key")).toVariant().toString() != key) continue;
        for (const char* k : {"label", "name"}) {
            const QJsonValue v = s.process->value(QLatin1String(k));
            if (!v.isUndefined() && !v.isNull()) return v.toVariant().toString();
        }
        // The first station with this key decides; when it has neither label nor name, later ones
        // are not tried.
        return key;
    }
    return key;
}

// ---- celebrations

bool OfficeScene::standsIn(const OActor& a, const ORoom& room) const {
    if (!world_) return false;
    // Tiles are 16 px: feet at y = 52 give 48 / 16 = row 3, and y = 50 gives row 2. Rounding down,
    // not toward zero, puts x = -5 in column -1, which the next check rejects.
    const int tx = int(std::floor(a.x / 16)), ty = int(std::floor((a.y - 4) / 16));
    if (tx < 0 || tx >= world_->W || ty < 0 || ty >= 72) return false;
    // Compared by address, so the room has to come from the current world.
    return world_->roomAt(tx, ty) == &room;
}

void OfficeScene::saleFlash(const ORoom& room, const QString& product, std::optional<double> amount) {
    if (!sim_) return;
    CelebrateRandom r;
    // The room's centre in pixels; dividing by 2.0 keeps the half tile of an odd width, so x = 10
    // and w = 5 give 200.
    const double cx = (room.x + room.w / 2.0) * 16, cy = (room.y + room.h / 2.0) * 16;
    for (int i = 0; i < 90; ++i) {
        // Spreads over 10 px per tile of width, out of 16: a room 8 tiles wide (128 px) gets bits
        // within 40 px either side of its centre.
        const double x = cx + (r() - 0.5) * room.w * 10;
        // Negative is up: bits leave at 50 to 120 upward and the gravity of 120 brings them down.
        const double vx = (r() - 0.5) * 90, vy = -50 - r() * 70;
        const double life = 1.8 + r();
        sim_->emitParticle(celebrateBit(x, cy - 10, vx, vy, 120, life, 0.6, kPartyColours[i % 8]));
    }
    for (const OActorP& a : sim_->actors) {
        if (!a->visible || !standsIn(*a, room)) continue;
        a->bubble = QStringLiteral("🎉");
        a->bubbleKind = QStringLiteral("ok");
        a->bubbleUntil = sim_->t + 3;
        a->cheerUntil = sim_->t + 2.4;
    }
    // A missing amount fills {a} with empty text, so the placeholder itself never shows.
    addFeedLine(this->tr(QStringLiteral("ov3_feed_sale"),
                         {{QStringLiteral("p"), product}, {QStringLiteral("a"), amount ? officeYen(*amount) : QString()}}),
                QStringLiteral("#ffd166"));
}

// A count of zero or less emits nothing.
void OfficeScene::confetti(double x, double y, int count) {
    if (!sim_) return;
    CelebrateRandom r;
    for (int i = 0; i < count; ++i) {
        const double px = x + (r() - 0.5) * 8;
        const double vx = (r() - 0.5) * 70, vy = -40 - r() * 60;
        const double life = 1.6 + r();
        sim_->emitParticle(celebrateBit(px, y, vx, vy, 120, life, 0.6, kPartyColours[i % 8]));
    }
}

// Uses only the room's horizontal centre; the bursts sit at fixed heights near the top of the
// world, whatever floor the room is on.
void OfficeScene::fireworks(const ORoom* room) {
    if (!room || !sim_ || !world_) return;
    CelebrateRandom r;
    const double cx = (room->x + room->w / 2.0) * 16;
    for (int b = 0; b < 3; ++b) {
        for (int j = 0; j < 36; ++j) {
            // The 36 bits of a burst leave 10 degrees apart, forming a ring whose raggedness comes
            // from the random speed.
            const double a = j / 36.0 * 2 * std::numbers::pi;
            const double s = 40 + r() * 50;
            const double life = 1.4 + r() * 0.6;
            // The three bursts stand at cx - 40, cx and cx + 40, at heights 22, 14 and 6. Adding b
            // to the colour index starts each on a different colour.
            sim_->emitParticle(celebrateBit(cx + (b - 1) * 40, 22 - 8 * b, std::cos(a) * s, std::sin(a) * s - 20, 60, life, 0.5,
                                            kFireworkColours[(b + j) % 6]));
        }
    }
    for (const OActorP& a : sim_->actors) {
        // Characters walking or placed at a desk keep their pose, so only those otherwise in the
        // room cheer.
        if (!a->visible || a->state == u"walking" || (a->spot && a->spot->kind == u"desk") || !standsIn(*a, *room)) continue;
        a->pose = QStringLiteral("cheer");
        a->pendingPose = QStringLiteral("cheer");
        a->pendingAt = time() + 2.6;
        // An action already set is kept; only an empty slot gets one that does nothing.
        if (!a->pendingAction) a->pendingAction = [](const OActorP&) {};
    }
}

}  // namespace quilta::office
