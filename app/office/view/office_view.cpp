// The office page: construction and life cycle, the frame tick, what the view shows (the painted
// office, or the loading screen until the first bake is in) and the input it hands to the scene.
#include "office/view/office_view.h"

#include "widgets/image_cache.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "office/sim/office_sim.h"
#include "office/world/office_world.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <array>
#include <cmath>

namespace quilta::office {

namespace {

Q_LOGGING_CATEGORY(lcOfficePerf, "quilta-office")

QFont officeFont(double pixelSize, int weight = QFont::Normal) {
    QFont f;
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans JP"), QStringLiteral("Noto Sans CJK JP"),
                   QStringLiteral("sans-serif")});
    f.setPixelSize(std::max(1, int(std::round(pixelSize))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

OfficeView::OfficeView(std::shared_ptr<OfficeSource> source, QString lang, PavoHost host, bool active, QWidget* parent)
    : OfficeView(std::move(source), std::move(lang), std::move(host), active, Options{}, parent) {}

OfficeView::OfficeView(std::shared_ptr<OfficeSource> source, QString lang, PavoHost host, bool active, Options options,
                       QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      clock_(options_.micros),
      active_(active) {
    setObjectName(QStringLiteral("office-view"));
    watch_.start();
    OfficeScene::Hooks hooks;
    hooks.changed = [this] { onUiTick(); };
    hooks.repaint = [this] { update(); };
    hooks.now = options_.now;
    hooks.watch = [this] { return watch(); };
    scene_ = std::make_unique<OfficeScene>(std::move(lang), std::move(host), source, clock_, std::move(hooks));
    loader_ = std::make_unique<OfficeLoader>(std::move(source), *scene_, OfficeLoader::Options{options_.clock, options_.seed});
    connect(loader_.get(), &OfficeLoader::booted, this, [this] { startFrames(); });
    connect(loader_.get(), &OfficeLoader::repaint, this, [this] { update(); });
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    retryButton_ = new QPushButton(this);
    retryButton_->setObjectName(QStringLiteral("office-retry"));
    retryButton_->setCursor(Qt::PointingHandCursor);
    retryButton_->hide();
    connect(retryButton_, &QPushButton::clicked, this, [this] { loader_->retry(); });
    frameListener_ = clock_.addListener([this] {
        frame();
        present();
    });
    connect(&ImageCache::I(), &ImageCache::updated, this, [this] {
        chromeDirty_ = true;
        update();
    });
    if (options_.autoBoot) fireAndForget(loader_->boot());
}

OfficeView::~OfficeView() {
    disposed_ = true;
    loader_.reset();
    clock_.removeListener(frameListener_);
    clock_.dispose();
    // The scene calls back into this view: it goes while the view is whole.
    scene_.reset();
}

QString OfficeView::key() const {
    QString out = QStringLiteral("office-") + scene_->docLang();
    return out;
}

void OfficeView::setOnDetails(std::function<void(std::shared_ptr<OActor> actor, ORoom* room, qint64 at)> fn) {
    scene_->setOnDetails(std::move(fn));
}

void OfficeView::setOnConversation(std::function<void(QJsonObject copy, QString lang, QJsonObject target)> fn) {
    scene_->setOnConversation(std::move(fn));
}

void OfficeView::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    followPause();
}

void OfficeView::followPause() { clock_.pause(!active_ || appPaused_ || hidden_); }

void OfficeView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden with its page or its window: no frames (and no frame statistics in the log).
    hidden_ = true;
    followPause();
}

void OfficeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!hidden_) return;
    hidden_ = false;
    followPause();
}

void OfficeView::setAppResumed(bool resumed) {
    if (!resumed) {
        appPaused_ = true;
        clock_.pause(true);
        wasPaused_ = true;
        return;
    }
    appPaused_ = false;
    followPause();
    if (wasPaused_) {
        wasPaused_ = false;
        loader_->pollAfterPause();
    }
}

void OfficeView::startFrames() {
    clock_.startVsync(options_.vsync ? options_.vsync() : timerVsync());
    if (!active_ || appPaused_ || hidden_) clock_.pause(true);
    scene_->uiTick();
    update();
}

qint64 OfficeView::watch() const { return options_.micros ? options_.micros() : watch_.nsecsElapsed() / 1000; }

void OfficeView::onUiTick() {
    // The loading screen and the retry control follow the UI tick.
    const bool offer = loader_->retryOffered();
    if (offer) {
        retryButton_->setText(officeChromeText(*scene_, QStringLiteral("ov3_app_retry")));
        retryButton_->adjustSize();
    }
    retryButton_->setVisible(offer);
    emit uiTicked(scene_->uiTicks());
    update();
}

void OfficeView::frame() {
    if (disposed_) return;
    scene_->advance(clock_.dt);
}

// ---- painting

QRegion OfficeView::renderScreen() {
    scene_->setDpr(devicePixelRatioF());
    // The painter lays the backdrop itself and covers the whole view.
    const OfficePaintInput in = scene_->paintInput();
    const QRegion changed = painter_.paintScreen(screen_, in, [this] { return chromeBlits(); });
    lastBuildMs_ = painter_.buildMs;
    lastRasterMs_ = painter_.rasterMs;
    if (clock_.started() && !clock_.paused) clock_.addTiming(lastBuildMs_, lastRasterMs_);
    return changed;
}

void OfficeView::present() {
    // A hidden view draws nothing: the repaint that shows it again brings the screen up to date.
    if (!isVisible()) return;
    if (!scene_->shown()) {
        update();
        return;
    }
    // While the camera moves every pixel of the window changes: the frame goes straight on the
    // window, as the kept screen would only add copies. While the camera only pans, the painter's
    // view may move with it (what came into view is drawn), when that has been the quicker way;
    // a new zoom or size draws everything. The screen is drawn again once the camera rests.
    const QSizeF size = scene_->size();
    const std::array<double, 5> camera{scene_->camX(), scene_->camY(), scene_->zoom(), size.width(), size.height()};
    const bool moving = camera != lastCamera_;
    const bool panning = moving && camera[2] == lastCamera_[2] && camera[3] == lastCamera_[3] && camera[4] == lastCamera_[4];
    lastCamera_ = camera;
    if (moving) {
        screen_.valid = false;
        screenFresh_ = false;
        // Several ticks before one repaint: it pans only if each of them did.
        directPans_ = panning && (!direct_ || directPans_);
        directKeeps_ = directPans_ && (direct_ ? directKeeps_ : panChoice_.keep());
        direct_ = true;
        presented_ = QRegion(rect());
        update();
        return;
    }
    // Only what changed is asked for: the rest of the window keeps its pixels. Ticks before the
    // repaint add up.
    const QRegion before = screenFresh_ ? pending_ : QRegion();
    presented_ = renderScreen();
    pending_ = before + presented_;
    screenFresh_ = true;
    if (!pending_.isEmpty()) update(pending_);
}

void OfficeView::measureTapToDialog(qint64 start) { measure(modalMs_, start, QStringLiteral("tap->modal")); }

void OfficeView::measure(std::vector<double>& samples, qint64 start, const QString& label) {
    // `samples` is one of this view's lists, so it lives as long as the work that fills it.
    afterFrame_.push_back([this, &samples, start, label] {
        const double ms = double(watch() - start) / 1000.0;
        samples.push_back(ms);
        if (samples.size() > 60) samples.erase(samples.begin());
        qCInfo(lcOfficePerf).noquote() << QStringLiteral("[ov3-perf] ") + label + u' ' + QString::number(ms, 'f', 1) + QStringLiteral(" ms");
    });
    if (!painting_) update();
}

void OfficeView::paintEvent(QPaintEvent* event) {
    // Whatever waits for this frame runs once it is painted (after the painter below has ended).
    struct AfterFrame {
        OfficeView* view;
        ~AfterFrame() {
            view->painting_ = false;
            std::vector<std::function<void()>> due;
            due.swap(view->afterFrame_);
            for (const auto& run : due) run();
        }
    } afterFrame{this};
    painting_ = true;
    scene_->setDpr(devicePixelRatioF());
    QPainter p(this);
    if (!scene_->shown()) {
        screen_.valid = false;
        screenFresh_ = false;
        p.fillRect(rect(), QColor::fromRgba(0xFF14111Fu));
        paintLoading(p);
        // The bar is there as soon as the office's texts are (the first answer carries them): its
        // floor buttons and camera toggle record choices until the office is built.
        if (scene_->hasTexts()) paintChrome(p);
        return;
    }
    if (direct_) {
        direct_ = false;
        OfficePaintInput in = scene_->paintInput();
        const bool keeps = directKeeps_;
        const int moved = in.images->kept.shiftFrames;
        in.images->keepView = keeps;
        painter_.paint(p, in);
        in.images->keepView = true;
        if (directPans_) panChoice_.took(keeps, painter_.rasterMs, !keeps || in.images->kept.shiftFrames > moved);
        paintChrome(p);
        lastBuildMs_ = painter_.buildMs;
        lastRasterMs_ = painter_.rasterMs;
        if (clock_.started() && !clock_.paused) clock_.addTiming(lastBuildMs_, lastRasterMs_);
        return;
    }
    // A repaint asked for by anything but the frame tick (a control that changed, the window
    // shown again, a new size) brings the screen up to date first; what changed beyond the
    // part being repainted is asked for next.
    if (!screenFresh_ || !(event->region() - pending_).isEmpty()) {
        const QRegion changed = renderScreen();
        pending_ = changed - event->region();
        if (!pending_.isEmpty()) update(pending_);
        screenFresh_ = !pending_.isEmpty();
    } else {
        screenFresh_ = false;
    }
    officeShowScreen(p, screen_.img, event->region());
}

void OfficeView::paintLoading(QPainter& p) {
    const double s = OfficeScene::uiScale(QSizeF(width(), height()));
    const OfficeLoadState& load = loader_->loading();
    const double progress = load.progress();
    const double side = 96 * s;
    const double colW = std::min(420 * s, double(width()));
    const double x0 = (width() - colW) / 2;
    const double titleH = 26 * s;
    const double totalH = side + 14 * s + titleH + 10 * s + (loader_->retryOffered() || !load.error.isEmpty() ? 36 * s : 8 * s + 8 * s + 20 * s);
    double y = (height() - totalH) / 2;
    p.setRenderHint(QPainter::Antialiasing, true);
    // The building: its windows light up with the steps.
    {
        const double u = side / 16, bx = (width() - side) / 2, by = y;
        p.fillRect(QRectF(bx + 2 * u, by + 3 * u, 12 * u, 12 * u), QColor(0x3A, 0x31, 0x50));
        p.fillRect(QRectF(bx + u, by + 2 * u, 14 * u, 1.2 * u), QColor(0x6B, 0x5E, 0x86));
        const int lit = int(std::round(progress * 16));
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                p.fillRect(QRectF(bx + (3 + 2.6 * k) * u, by + (4.2 + 2.6 * j) * u, 1.6 * u, 1.6 * u),
                           4 * j + k < lit ? QColor(0xFF, 0xD0, 0x8A) : QColor(0x1C, 0x18, 0x28));
    }
    y += side + 14 * s;
    p.setFont(officeFont(18 * s, QFont::ExtraBold));
    p.setPen(QColor(0xFF, 0xE9, 0xB8));
    p.drawText(QRectF(x0, y, colW, titleH), Qt::AlignCenter | Qt::TextWordWrap, load.title(scene_->texts()));
    y += titleH + 10 * s;
    if (!load.error.isEmpty()) {
        if (retryButton_->isVisible()) {
            retryButton_->setFont(officeFont(15 * s, QFont::DemiBold));
            retryButton_->adjustSize();
            retryButton_->move(int((width() - retryButton_->width()) / 2), int(y));
        }
        return;
    }
    const double barH = 8 * s;
    QPainterPath track;
    track.addRoundedRect(QRectF(x0, y, colW, barH), 4 * s, 4 * s);
    p.fillPath(track, QColor(0x2A, 0x24, 0x38));
    if (progress > 0) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x0, y, colW * progress, barH), 4 * s, 4 * s);
        p.fillPath(bar, QColor(0xFF, 0x9F, 0x43));
    }
    y += barH + 8 * s;
    const QString phrase = OfficeLoadState::phrase(scene_->texts(), QTime::currentTime().second());
    if (!phrase.isEmpty()) {
        p.setFont(officeFont(13 * s));
        p.setPen(QColor(0xB9, 0xB2, 0xCC));
        p.drawText(QRectF(x0, y, colW, 40 * s), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, phrase);
    }
}

void OfficeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    scene_->resize(QSizeF(width(), height()));
    update();
}

void OfficeView::wheelEvent(QWheelEvent* event) {
    if (!scene_->world()) return;
    const double dy = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() * (100.0 / 120.0);
    scene_->wheel(event->position(), dy);
    event->accept();
}

bool OfficeView::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (!scene_->world()) return true;
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        pinchScale_ = 0;
        break;
    case Qt::ZoomNativeGesture:
        if (pinchScale_ <= 0) {
            // The first step of a pinch frees the camera, like a drag past its slop.
            scene_->pinchStart(gesture->position());
            pinchScale_ = 1;
        }
        pinchScale_ = std::max(0.01, pinchScale_ * (1 + gesture->value()));
        scene_->pinchUpdate(pinchScale_, gesture->position());
        break;
    case Qt::EndNativeGesture:
        pinchScale_ = 0;
        break;
    default:
        break;
    }
    event->accept();
    return true;
}

void OfficeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool loading = !scene_->sim() || scene_->atlas().empty();
    pressTaken_ = (!loading || scene_->hasTexts()) && chromePress(event->position());
    if (pressTaken_) return;
    scene_->press(event->position());
    pressAt_ = event->position();
    dragging_ = false;
}

void OfficeView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || pressTaken_) return;
    scene_->drag(event->position());
    // A pan starts only past the slop, so a click never drops floor mode or follow.
    if (!dragging_ && scene_->world() && scene_->dragged()) {
        dragging_ = true;
        scene_->pinchStart(pressAt_);
    }
    if (dragging_) scene_->pinchUpdate(1.0, event->position());
}

void OfficeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    if (pressTaken_) {
        pressTaken_ = false;
        return;
    }
    scene_->release(event->position());
}

}  // namespace quilta::office
