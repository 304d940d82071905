/*
 * Connects the office widget to its frame clock, timers and text tables. Construction registers
 * one clock listener, which advances simulation and camera in `_frame` and then calls `present`;
 * start-up runs as a detached task. Page, window and application visibility are combined into one
 * pause state by `followPause`. Feed events and a lost selection go through `_uiTick`, which
 * raises the tick counter and asks for a repaint. The loading helpers at the end derive progress,
 * phrase, title and retry from `_error`, `_copy` and the finished steps.
 */
#include "office/view/ai_office_view.h"

#include "widgets/image_cache.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "office/live/office_v3.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <cmath>

namespace quilta::office {

namespace {

Q_LOGGING_CATEGORY(lcOfficeView, "quilta-office")

}  // namespace

QString feedJustNow(const QString& recentText) {
    // "just now ({min} min)" with no minutes to tell reads "just now (0 min)": the part in
    // brackets that holds the minutes is left out ("just now", "たった今").
    static const QRegularExpression minutes(QStringLiteral("\\s*[(（][^()（）]*\\{min\\}[^()（）]*[)）]"));
    QString out = recentText;
    out.remove(minutes);
    // A placeholder outside brackets survives the removal and becomes zero: "{min} min ago" gives
    // "0 min ago".
    out.replace(QLatin1String("{min}"), QLatin1String("0"));
    return out.trimmed();
}

AiOfficeV2View::AiOfficeV2View(std::shared_ptr<OfficeV3Source> source, QString lang, PavoHost host, bool v3, bool active,
                               QWidget* parent)
    : AiOfficeV2View(std::move(source), std::move(lang), std::move(host), v3, active, Options{}, parent) {}

// Members initialise in the header's order, not this list's: `_clock` copies `options.micros`
// before `options` is moved into `options_`, and `clock_` must then read `options_`, because the
// parameter is already moved from. Keep `options_` declared after `_clock` and before `clock_`.
AiOfficeV2View::AiOfficeV2View(std::shared_ptr<OfficeV3Source> source, QString lang_, PavoHost host_, bool v3_, bool active,
                               Options options, QWidget* parent)
    : QWidget(parent),
      lang(std::move(lang_)),
      host(std::move(host_)),
      v3(v3_),
      _clock(options.micros),
      source_(std::move(source)),
      options_(std::move(options)),
      clock_(options_.clock ? options_.clock : &Clock::I()),
      active_(active) {
    setObjectName(QStringLiteral("office-view"));
    watch_.start();
    // Qt no longer clears the background before a paint, so painting has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is what dragging
    // needs.
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    retryButton_ = new QPushButton(this);
    retryButton_->setObjectName(QStringLiteral("office-retry"));
    retryButton_->setCursor(Qt::PointingHandCursor);
    retryButton_->hide();
    connect(retryButton_, &QPushButton::clicked, this, [this] { retry(); });
    // State first, picture second: `present` works from the camera and actors that `_frame` has
    // just moved.
    frameListener_ = _clock.addListener([this] {
        _frame();
        present();
    });
    connect(&ImageCache::I(), &ImageCache::updated, this, [this] {
        chromeDirty_ = true;
        update();
    });
    if (options_.autoBoot) fireAndForget(_boot());
}

AiOfficeV2View::~AiOfficeV2View() {
    // Set before anything is torn down, so that callbacks testing `disposed_` stop early. The
    // listener, which captures `this`, leaves the clock before the clock is disposed; layer,
    // simulation and world then go in the reverse of their declaration.
    disposed_ = true;
    liveTimer_.reset();
    worldTimer_.reset();
    v3Timer_.reset();
    retryTimer_.reset();
    _v3.dispose();
    _clock.removeListener(frameListener_);
    _clock.dispose();
    _layer.reset();
    _sim.reset();
    _world.reset();
}

void AiOfficeV2View::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    followPause();
}

// Any one reason is enough to pause. A page that becomes active while the application is paused
// therefore stays still until the resume.
void AiOfficeV2View::followPause() { _clock.pause(!active_ || appPaused_ || hidden_); }

void AiOfficeV2View::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden with its page or its window: no frames (and no frame statistics in the log).
    hidden_ = true;
    followPause();
}

void AiOfficeV2View::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show finds `hidden_` still false and leaves the clock's pause state untouched.
    if (!hidden_) return;
    hidden_ = false;
    followPause();
}

void AiOfficeV2View::setAppResumed(bool resumed) {
    if (!resumed) {
        appPaused_ = true;
        _clock.pause(true);
        _wasPaused = true;
        return;
    }
    appPaused_ = false;
    followPause();
    // Polls start only after a real pause; a repeated "resumed" does nothing here. They run even
    // when the page is inactive and its frames stay paused.
    if (_wasPaused) {
        _wasPaused = false;
        fireAndForget(guardedPoll(QStringLiteral("live")));
        fireAndForget(guardedPoll(QStringLiteral("v3")));
    }
}

// Builds a repeating timer from single shots. The address of `slot` is kept from one firing to the
// next, so it must be a member of the view; resetting that member ends the cycle.
void AiOfficeV2View::startPeriodic(std::unique_ptr<ClockTimer>& slot, qint64 ms, std::function<void()> fire) {
    QPointer<AiOfficeV2View> self(this);
    std::unique_ptr<ClockTimer>* where = &slot;
    slot = clock_->startTimer(ms, [self, where, ms, fire] {
        if (!self || self->disposed_) return;
        // Armed again before the work runs, so the work can still cancel the next round by
        // resetting the slot.
        self->startPeriodic(*where, ms, fire);
        fire();
    });
}

// Hides `QObject::tr`. A key found in neither table is returned as its own text. A null in `_copy`
// also yields the key, without a look at `_accessCopy`, since only an undefined value falls
// through.
QString AiOfficeV2View::tr(const QString& key, const QMap<QString, QString>& params) const {
    QJsonValue v = _copy.value(key);
    // Before the layout's texts arrive, those of the access answer speak for the bar.
    if (v.isUndefined()) v = _accessCopy.value(key);
    QString text = v.isUndefined() || v.isNull() ? key : v.isString() ? v.toString() : v.toVariant().toString();
    for (auto it = params.begin(); it != params.end(); ++it) text.replace(u'{' + it.key() + u'}', it.value());
    return text;
}

void AiOfficeV2View::_uiTick() {
    ++_ui;
    // The loading screen and the retry control follow the UI tick.
    const bool offer = retryOffered();
    if (offer) {
        retryButton_->setText(this->tr(QStringLiteral("ov3_app_retry")));
        // The label's length varies with the language, so the button is resized after its text is
        // set.
        retryButton_->adjustSize();
    }
    retryButton_->setVisible(offer);
    emit uiTicked(_ui);
    update();
}

OfficeEnv AiOfficeV2View::_env() const {
    const QDateTime now = options_.now ? options_.now() : QDateTime::currentDateTimeUtc();
    std::optional<QJsonObject> doc;
    if (_sim && _sim->worldDoc) doc = _sim->worldDoc;
    return officeEnvAt(officeClockAt(now), doc);
}

// ---- frame

void AiOfficeV2View::_frame() {
    // The clock can tick before start-up has delivered a simulation and its pictures; such ticks
    // leave camera and simulation alone.
    if (!_sim || disposed_ || _atlas.empty()) return;
    const OfficeEnv env = _env();
    // The night range wraps past midnight, hence "or": 23 and 5 are night, 6 is not.
    _sim->night = env.hour >= 22 || env.hour < 6;
    const double t = _clock.t, dt = _clock.dt;
    // Runs before the camera step, so following uses the actor's position of this tick.
    _sim->update(dt, t, env.darkness);
    // A negative `_tweenT0` means no camera move is running. While one runs, following and the
    // check for a departed target wait.
    if (_tweenT0 >= 0) {
        const double c = std::clamp((t - _tweenT0) / _tweenDur, 0.0, 1.0);
        // Cubic ease in and out: c = 0.25 gives 0.0625, 0.5 gives 0.5, 0.75 gives 0.9375, and 1
        // lands exactly on the target.
        const double e = c < 0.5 ? 4 * c * c * c : 1 - std::pow(2 - 2 * c, 3) / 2;
        _camX = _fromX + (_toX - _fromX) * e;
        _camY = _fromY + (_toY - _fromY) * e;
        // Zoom is blended in logarithms so it changes by equal ratios: halfway from 1 to 4 is 2,
        // not 2.5. Both ends must be above zero.
        _zoom = std::exp(std::log(_fromZ) + (std::log(_toZ) - std::log(_fromZ)) * e);
        if (c >= 1) _tweenT0 = -1;
    } else if (_target && _target->kind == u"actor" && _target->actor) {
        const auto& actors = _sim->actors;
        if (std::find(actors.begin(), actors.end(), _target->actor) == actors.end()) {
            _nextTarget();
        } else if (_v3.follow) {
            // Closes a share of the gap per tick: dt 0.016 moves 4.8 % of the way, dt 0.1 moves 30
            // %. The cap at 1 prevents overshoot.
            const double k = std::min(1.0, 3 * dt);
            _camX += (_target->actor->x - _camX) * k;
            _camY += (_target->actor->y - 20 - _camY) * k;
        }
    }
    // Comes after the tween and the follow step, since both can move the centre past the
    // building's edge.
    _keepCamOnWorld();
    _v3Frame();
    // Measured in scene time, so at most one line per 15 s of `_clock.t`.
    if (t - _fpsLogT > 15) {
        _fpsLogT = t;
        const auto f1 = [](double v) { return QString::number(v, 'f', 1); };
        qCInfo(lcOfficeView).noquote() << QStringLiteral("[ai-tv] office fps=") + f1(_clock.fps) + QStringLiteral(" ui=") +
                                              f1(_clock.uiMs) + QStringLiteral("ms raster=") + f1(_clock.rasterMs) +
                                              QStringLiteral("ms build p50/p90=") + f1(_clock.uiP50) + u'/' + f1(_clock.uiP90) +
                                              QStringLiteral(" raster p50/p90=") + f1(_clock.rasterP50) + u'/' +
                                              f1(_clock.rasterP90) + QStringLiteral(" atores=") +
                                              QString::number(_sim->actors.size()) + QStringLiteral(" z=") +
                                              QString::number(_zoom, 'f', 2) + QStringLiteral(" v3=") +
                                              (v3 ? QStringLiteral("true") : QStringLiteral("false"));
    }
}

void AiOfficeV2View::_v3Frame() {
    if (_v3.selActor && _sim) {
        const auto& actors = _sim->actors;
        // The shared pointer keeps a departed actor's object alive, so a non-null selection
        // doesn't prove presence; membership in the simulation's list does.
        if (std::find(actors.begin(), actors.end(), _v3.selActor) == actors.end()) {
            _v3.selActor.reset();
            _v3.follow = false;
            _target.reset();
            _uiTick();
        }
    }
    // Refreshes the figures when this tick crosses a half-second mark: t = 1.01 with dt = 0.02
    // goes from 0.99 to 1.01, floors 1 and 2, so it ticks.
    if (_v3.showFps && std::floor(_clock.t * 2) != std::floor((_clock.t - _clock.dt) * 2)) _uiTick();
}

void AiOfficeV2View::_onFeed(const OFeedItem& item) {
    QString what;
    if (item.intent && item.intent->kind == u"work") {
        const QString w = item.intent->what.value_or(QString());
        what = this->tr(w == u"report" ? QStringLiteral("work_report") : w == u"ocr" ? QStringLiteral("work_ocr") : QStringLiteral("work_task"));
    }
    const QString name = item.actor ? item.actor->name : QString();
    QString text;
    if (item.kind == u"start") {
        text = this->tr(QStringLiteral("feed_start"), {{QStringLiteral("name"), name}, {QStringLiteral("what"), what}});
    } else if (item.kind == u"event") {
        text = this->tr(QStringLiteral("feed_event"), {{QStringLiteral("name"), name}, {QStringLiteral("what"), feedJustNow(this->tr(QStringLiteral("st_recent")))}});
    } else if (item.kind == u"arrive") {
        text = this->tr(QStringLiteral("feed_arrive"), {{QStringLiteral("name"), name}});
    } else if (item.kind == u"leave") {
        text = this->tr(QStringLiteral("feed_leave"), {{QStringLiteral("name"), name}});
    } else if (item.kind == u"fab_start") {
        QString p;
        if (item.intent && item.intent->worker) {
            const QJsonValue proc = item.intent->worker->value(QLatin1String("process"));
            if (!proc.isUndefined() && !proc.isNull()) p = _procName(proc.toVariant().toString());
        }
        text = this->tr(QStringLiteral("feed_fab_start"), {{QStringLiteral("name"), name}, {QStringLiteral("p"), p}});
    } else {
        // An unknown kind still gets a line, showing just the actor's name, or nothing without an
        // actor.
        text = name;
    }
    // Newest first. One line is added per call, so dropping a single line is enough to hold the
    // list at five.
    _feed.insert(_feed.begin(), OfficeFeedLine{item.at, text, item.actor ? item.actor->tagColor : QString()});
    if (_feed.size() > 5) _feed.pop_back();
    _uiTick();
}

QString AiOfficeV2View::_procName(const QString& key) const {
    if (!_world) return key;
    for (const OFabStation& s : _world->fab.stations) {
        if (!s.process) continue;
        // Compared as text, so a numeric key in the document matches too. The first station with
        // this key decides: its label, else its name, else the key itself.
        if (s.process->value(QLatin1String("key")).toVariant().toString() != key) continue;
        for (const char* k : {"label", "name"}) {
            const QJsonValue v = s.process->value(QLatin1String(k));
            if (!v.isUndefined() && !v.isNull()) return v.toVariant().toString();
        }
        return key;
    }
    return key;
}

// ---- loading screen state

double AiOfficeV2View::uiScale(QSizeF size) {
    // Height counts 1.6-fold, so the tighter side decides: 1000 x 600 gives 960 / 1100 = 0.87,
    // while 1920 x 1080 gives 1.57 and is capped at 1.25.
    return std::clamp(std::min(size.width(), size.height() * 1.6) / 1100, 0.72, 1.25);
}

double AiOfficeV2View::loadingProgress() const {
    // An error ends the loading, so the bar shows full.
    if (!_error.isEmpty()) return 1;
    static const QStringList known{QStringLiteral("access"), QStringLiteral("world"), QStringLiteral("art"),
                                   QStringLiteral("agents"), QStringLiteral("queue")};
    int n = 0;
    for (const QString& s : _v3.steps)
        if (known.contains(s)) ++n;
    // The divisor must match the length of `known`. Steps with other names don't count, and three
    // known ones give 0.6.
    return n / 5.0;
}

QString AiOfficeV2View::loadingPhrase(int secondOfMinute) const {
    const QStringList parts = _copy.value(QLatin1String("ov3_phrases")).toString().split(u'|');
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p;
    // Also keeps the modulo below from dividing by zero.
    if (kept.isEmpty()) return {};
    // A phrase stays for three seconds, then the list wraps: with four phrases, second 14 gives 4
    // % 4 = 0, the first one.
    return kept.at((secondOfMinute / 3) % kept.size());
}

QString AiOfficeV2View::loadingTitle() const {
    if (!_error.isEmpty()) return _error;
    const QString t = _copy.value(QLatin1String("ov3_load_title")).toString();
    return t.isEmpty() ? QStringLiteral("Office") : t;
}

bool AiOfficeV2View::retryOffered() const {
    // A refusal is recognised by its translated text inside `_error`, so whoever sets the error
    // must use the same `ov3_app_forbidden` text; otherwise the button appears for a refusal as
    // well.
    return !_error.isEmpty() && !_error.contains(this->tr(QStringLiteral("ov3_app_forbidden")));
}

}  // namespace quilta::office
