// What the office view shows: the painted office, or the loading screen until the first bake is
// in; and the wheel and drag that move the camera.
#include "office/view/ai_office_view.h"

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

OfficePaintInput AiOfficeV2View::paintInput() {
    OfficePaintInput in;
    in.world = _world.get();
    in.sim = _sim.get();
    in.layer = _layer.get();
    in.frames = _baked ? &_baked->frames : nullptr;
    in.atlas = &_atlas;
    in.bg = &_bg;
    in.skyNight = &_skyNight;
    in.skyDay = &_skyDay;
    in.skyW = _baked ? _baked->skyW : 0;
    in.statics = &_statics;
    in.camX = _camX;
    in.camY = _camY;
    in.zoom = _zoom;
    in.size = _size;
    in.t = _clock.t;
    in.env = _env();
    in.images = &_v3.images;
    in.backdrop = 0xFF14111Fu;
    in.selected = _v3.selActor.get();
    in.overlay = &_v3.overlay;
    in.dpr = _dpr;
    in.roomName = [this](const ORoom& room) { return _roomName(room); };
    return in;
}

bool AiOfficeV2View::officeShown() const { return _sim && !_atlas.empty() && !_bg.isNull() && _baked; }

QRegion AiOfficeV2View::renderScreen() {
    _dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
    // The painter lays the backdrop itself and covers the whole view.
    const OfficePaintInput in = paintInput();
    const QRegion changed = painter_.paintScreen(screen_, in, [this] { return chromeBlits(); });
    lastBuildMs = painter_.buildMs;
    lastRasterMs = painter_.rasterMs;
    if (_clock.started() && !_clock.paused) _clock.addTiming(lastBuildMs, lastRasterMs);
    return changed;
}

void AiOfficeV2View::present() {
    // A hidden view draws nothing: the repaint that shows it again brings the screen up to date.
    if (!isVisible()) return;
    if (!officeShown()) {
        update();
        return;
    }
    // While the camera moves every pixel of the window changes: the frame goes straight on the
    // window, as the kept screen would only add copies. While the camera only pans, the painter's
    // view may move with it (what came into view is drawn), when that has been the quicker way;
    // a new zoom or size draws everything. The screen is drawn again once the camera rests.
    const std::array<double, 5> camera{_camX, _camY, _zoom, _size.width(), _size.height()};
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
        presented = QRegion(rect());
        update();
        return;
    }
    // Only what changed is asked for: the rest of the window keeps its pixels. Ticks before the
    // repaint add up.
    const QRegion before = screenFresh_ ? pending_ : QRegion();
    presented = renderScreen();
    pending_ = before + presented;
    screenFresh_ = true;
    if (!pending_.isEmpty()) update(pending_);
}

void AiOfficeV2View::_v3Measure(std::vector<double>& samples, qint64 start, const QString& label) {
    // `samples` is one of this view's lists, so it lives as long as the work that fills it.
    afterFrame_.push_back([this, &samples, start, label] {
        const double ms = double(_watch() - start) / 1000.0;
        samples.push_back(ms);
        if (samples.size() > 60) samples.erase(samples.begin());
        qCInfo(lcOfficePerf).noquote() << QStringLiteral("[ov3-perf] ") + label + u' ' + QString::number(ms, 'f', 1) + QStringLiteral(" ms");
    });
    if (!painting_) update();
}

void AiOfficeV2View::paintEvent(QPaintEvent* event) {
    // Whatever waits for this frame runs once it is painted (after the painter below has ended).
    struct AfterFrame {
        AiOfficeV2View* view;
        ~AfterFrame() {
            view->painting_ = false;
            std::vector<std::function<void()>> due;
            due.swap(view->afterFrame_);
            for (const auto& run : due) run();
        }
    } afterFrame{this};
    painting_ = true;
    _dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
    QPainter p(this);
    if (!officeShown()) {
        screen_.valid = false;
        screenFresh_ = false;
        p.fillRect(rect(), QColor::fromRgba(0xFF14111Fu));
        paintLoading(p);
        // The bar is there as soon as the office's texts are (the first answer carries them): its
        // floor buttons and camera toggle record choices until the office is built.
        if (!_accessCopy.isEmpty() || !_copy.isEmpty()) paintChrome(p);
        return;
    }
    if (direct_) {
        direct_ = false;
        OfficePaintInput in = paintInput();
        const bool keeps = directKeeps_;
        const int moved = in.images->kept.shiftFrames;
        in.images->keepView = keeps;
        painter_.paint(p, in);
        in.images->keepView = true;
        if (directPans_) panChoice_.took(keeps, painter_.rasterMs, !keeps || in.images->kept.shiftFrames > moved);
        paintChrome(p);
        lastBuildMs = painter_.buildMs;
        lastRasterMs = painter_.rasterMs;
        if (_clock.started() && !_clock.paused) _clock.addTiming(lastBuildMs, lastRasterMs);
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

void AiOfficeV2View::paintLoading(QPainter& p) {
    const double s = uiScale(QSizeF(width(), height()));
    const double progress = loadingProgress();
    const double side = 96 * s;
    const double colW = std::min(420 * s, double(width()));
    const double x0 = (width() - colW) / 2;
    const double titleH = 26 * s;
    const double totalH = side + 14 * s + titleH + 10 * s + (retryOffered() || !_error.isEmpty() ? 36 * s : 8 * s + 8 * s + 20 * s);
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
    p.drawText(QRectF(x0, y, colW, titleH), Qt::AlignCenter | Qt::TextWordWrap, loadingTitle());
    y += titleH + 10 * s;
    if (!_error.isEmpty()) {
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
    const QString phrase = loadingPhrase(QTime::currentTime().second());
    if (!phrase.isEmpty()) {
        p.setFont(officeFont(13 * s));
        p.setPen(QColor(0xB9, 0xB2, 0xCC));
        p.drawText(QRectF(x0, y, colW, 40 * s), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, phrase);
    }
}

void AiOfficeV2View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSizeF next(width(), height());
    const bool changed = std::abs(next.width() - _size.width()) > 1 || std::abs(next.height() - _size.height()) > 1;
    _size = next;
    // The framed floor follows the window until the camera is moved by hand; a followed
    // character stays selected.
    if (changed && _world && _v3.cam == u"floor" && _tweenT0 < 0 && !_v3.follow)
        _v3Frame0(_v3FloorBox(_v3.floor, *_world), 0, 0.5);
    update();
}

void AiOfficeV2View::wheelEvent(QWheelEvent* event) {
    if (!_world) return;
    _v3.cam = QStringLiteral("free");
    _v3.follow = false;
    const double dy = !event->pixelDelta().isNull() ? -event->pixelDelta().y() : -event->angleDelta().y() * (100.0 / 120.0);
    _onWheel(event->position(), dy);
    event->accept();
}

bool AiOfficeV2View::event(QEvent* event) {
    if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (!_world) return true;
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        pinchScale_ = 0;
        break;
    case Qt::ZoomNativeGesture:
        if (pinchScale_ <= 0) {
            // The first step of a pinch frees the camera, like a drag past its slop.
            _v3.cam = QStringLiteral("free");
            _v3.follow = false;
            _onScaleStart(gesture->position());
            pinchScale_ = 1;
        }
        pinchScale_ = std::max(0.01, pinchScale_ * (1 + gesture->value()));
        _onScaleUpdate(pinchScale_, gesture->position());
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

void AiOfficeV2View::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool loading = !_sim || _atlas.empty();
    pressTaken_ = (!loading || !_accessCopy.isEmpty() || !_copy.isEmpty()) && chromePress(event->position());
    if (pressTaken_) return;
    _v3Down(event->position());
    pressAt_ = event->position();
    dragging_ = false;
}

void AiOfficeV2View::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || pressTaken_) return;
    _v3Move(event->position());
    // A pan starts only past the slop, so a click never drops floor mode or follow.
    if (!dragging_ && _world && _v3.dragged) {
        dragging_ = true;
        _v3.cam = QStringLiteral("free");
        _v3.follow = false;
        _onScaleStart(pressAt_);
    }
    if (dragging_) _onScaleUpdate(1.0, event->position());
}

void AiOfficeV2View::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = false;
    if (pressTaken_) {
        pressTaken_ = false;
        return;
    }
    _v3Up(event->position());
}

}  // namespace quilta::office
