// The editor's canvas (painting, gestures, crop handles), its small views, the text entry and
// the sticker loader.
#include "screens/stories/compose/story_editor.h"

#include "core/text/i18n.h"
#include "screens/stories/compose/story_editor_parts.h"
#include "screens/stories/compose/story_text_composer.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroNetworkReply>
#include <QtCore/QBuffer>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QImageReader>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <chrono>
#include <cmath>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

// ---- Canvas ----

StoryEditCanvas::StoryEditCanvas(StoryEditorScreen* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setObjectName(u"story-canvas"_s);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setMouseTracking(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(120, 120);
}

// The mode is read from the editor on each call, so the canvas holds no copy that could go stale
// when the tool changes between two events.
bool StoryEditCanvas::cropMode() const { return editor_->tool() == StoryTool::Crop; }

// The 16 and 12 px taken off are twice the (8, 6) offset that geo() adds, which leaves equal
// margins on opposite sides. Change both together. The lower bound of 0 keeps the size from going
// negative while the widget is very small.
QSizeF StoryEditCanvas::canvasSize() const { return QSizeF(std::max(0, width() - 16), std::max(0, height() - 12)); }

// StoryGeo::of() is given a size without a position, so the margin offset is added here to reach
// widget coordinates. Painting and pointer handling both go through this method and therefore
// agree on where the picture lies. Without a current item the result is a default StoryGeo.
StoryGeo StoryEditCanvas::geo() const {
    const StoryEditItemPtr it = editor_->current();
    if (!it) return {};
    StoryGeo g = StoryGeo::of(*it, canvasSize(), cropMode());
    g.view.translate(8, 6);
    g.full.translate(8, 6);
    return g;
}

// Walks the list from the end, so where two overlays overlap the one added later wins. The right
// and bottom edges are exclusive: a box from 100 to 150 takes x = 100 but not x = 150, and a box
// with no width cannot be hit.
StoryOverlayPtr StoryEditCanvas::hitOverlay(const QPointF& p) const {
    const StoryEditItemPtr it = editor_->current();
    if (!it) return nullptr;
    for (int i = int(it->overlays.size()) - 1; i >= 0; --i) {
        const QRectF& r = it->overlays.at(i)->hitRect;
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom()) return it->overlays.at(i);
    }
    return nullptr;
}

void StoryEditCanvas::paintEvent(QPaintEvent*) {
    const StoryEditItemPtr it = editor_->current();
    if (!it || !it->ready()) return;
    QPainter p(this);
    const StoryGeo g = geo();
    // In crop mode no selected overlay is passed on; the crop frame drawn below takes the place of
    // selection marks.
    painter_.paint(p, *it, g, cropMode() ? nullptr : editor_->selected().get());
    if (!cropMode()) return;
    const QRectF full = g.full;
    // The crop is stored as fractions of the full picture. With full at x = 8 and 400 px wide, a
    // crop left of 0.25 lands at 8 + 100 = 108.
    const QRectF c(full.left() + it->crop.left() * full.width(), full.top() + it->crop.top() * full.height(),
                   it->crop.width() * full.width(), it->crop.height() * full.height());
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(full);
    QPainterPath inside;
    inside.addRect(c);
    // Subtracting the crop from the full rectangle leaves a ring, so the shade falls on the part
    // that will be cut off and the kept part stays at full brightness.
    p.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 140));
    p.setPen(QPen(QColor(255, 255, 255, 178), 1));
    // Lines at one and two thirds of the crop; in a crop 300 px wide they stand 100 and 200 px
    // from its left edge.
    for (int k = 1; k <= 2; ++k) {
        p.drawLine(QPointF(c.left() + c.width() * k / 3, c.top()), QPointF(c.left() + c.width() * k / 3, c.bottom()));
        p.drawLine(QPointF(c.left(), c.top() + c.height() * k / 3), QPointF(c.right(), c.top() + c.height() * k / 3));
    }
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(c);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    const QPointF corners[4] = {c.topLeft(), c.topRight(), c.bottomLeft(), c.bottomRight()};
    for (int i = 0; i < 4; ++i) {
        // Signs that turn the arms of each corner mark inwards, matching the order of the array:
        // even indexes are left corners, the first two are top ones. Index 1, top right, gets sx =
        // -1 and sy = 1, so its arms run left and down.
        const double sx = i % 2 == 0 ? 1 : -1, sy = i < 2 ? 1 : -1;
        p.drawLine(corners[i], corners[i] + QPointF(18 * sx, 0));
        p.drawLine(corners[i], corners[i] + QPointF(0, 18 * sy));
    }
}

// Decides what the whole gesture will do. One pointer with a drawing tool opens a new stroke; two
// pointers, or another tool, take hold of an overlay. For an overlay the starting values are
// saved, because gestureUpdate() works out each new state from them and not from the previous
// step.
void StoryEditCanvas::gestureStart(const QPointF& f, int pointers) {
    const StoryEditItemPtr it = editor_->current();
    if (!it || !it->ready()) return;
    const StoryGeo g = geo();
    const QPointF n = g.toNorm(f);
    const StoryTool tool = editor_->tool();
    const bool drawing = tool == StoryTool::Draw || tool == StoryTool::Mosaic || tool == StoryTool::Shape;
    pinchScale_ = 1;
    pinchRotation_ = 0;
    if (!drawing || pointers > 1) {
        StoryOverlayPtr o = hitOverlay(f);
        // A pinch that starts beside the overlays keeps the current selection, so a small overlay
        // can be scaled without pointing at it. A single press on an empty spot stays null and
        // clears the selection.
        if (!o && pointers > 1) o = editor_->selected();
        editor_->setSelected(o);
        if (o) {
            dragStart_ = f;
            startPos_ = o->position;
            startSize_ = o->size;
            startRotation_ = o->rotation;
        }
        return;
    }
    StoryStroke s;
    if (tool == StoryTool::Draw) {
        s.kind = u"pen"_s;
        s.color = editor_->penColor();
        s.width = editor_->penWidth();
        s.points = {n};
    } else if (tool == StoryTool::Mosaic) {
        s.kind = u"mosaic"_s;
        s.color = Qt::black;
        s.width = editor_->mosaicWidth();
        s.points = {n};
    } else {
        s.kind = editor_->shape();
        s.color = editor_->penColor();
        s.width = 0.7 * editor_->penWidth();
        // A shape is held as two points, both at the press position for now; gestureUpdate() moves
        // the second while the first stays as the anchor.
        s.points = {n, n};
    }
    it->strokes.append(s);
    // An index is kept because a reference into the list could dangle once the list grows. A value
    // of 0 or more also tells gestureUpdate() and mouseReleaseEvent() that a stroke is in
    // progress.
    stroke_ = int(it->strokes.size()) - 1;
    editor_->canvasChanged();
}

// Scale and rotation are totals since gestureStart(), not steps. An open stroke takes precedence
// over the selected overlay.
void StoryEditCanvas::gestureUpdate(const QPointF& f, double scale, double rotation, int pointers) {
    const StoryEditItemPtr it = editor_->current();
    if (!it) return;
    const StoryGeo g = geo();
    // The upper bound covers a list that has become shorter during the drag, in which case the
    // index no longer names a stroke.
    if (stroke_ >= 0 && stroke_ < it->strokes.size()) {
        StoryStroke& s = it->strokes[stroke_];
        const QPointF n = g.toNorm(f);
        // Freehand kinds gain a point with each move, while the other kinds keep their two points
        // and have the second one replaced.
        if (s.kind == QLatin1String("pen") || s.kind == QLatin1String("mosaic")) s.points.append(n);
        else if (s.points.size() >= 2) s.points[1] = n;
        editor_->canvasChanged();
        return;
    }
    const StoryOverlayPtr o = editor_->selected();
    if (!o || g.full.width() <= 0 || g.full.height() <= 0) return;
    // Positions are fractions of the full picture, so pixel travel is divided by its size: 40 px
    // on a picture 400 px wide moves the overlay by 0.1. The check above rules out a division by
    // zero.
    o->position = startPos_ + QPointF((f.x() - dragStart_.x()) / g.full.width(), (f.y() - dragStart_.y()) / g.full.height());
    if (pointers > 1) {
        // Based on the size at the start, so repeated updates do not compound. A start of 0.2 with
        // scale 1.5 gives 0.3, however many events it took.
        o->size = std::clamp(startSize_ * scale, 0.02, 1.5);
        o->rotation = startRotation_ + rotation;
    }
    editor_->canvasChanged();
}

// Just the index is dropped; the finished stroke stays in the item's list.
void StoryEditCanvas::gestureEnd() { stroke_ = -1; }

void StoryEditCanvas::tap(const QPointF& p) { editor_->setSelected(hitOverlay(p)); }

void StoryEditCanvas::doubleTap(const QPointF& p) {
    const StoryOverlayPtr o = hitOverlay(p);
    if (o && o->kind == QLatin1String("text")) editor_->editText(o);
}

// A positive dy shrinks the selected overlay: 60 gives a factor of 0.9, so a size of 0.2 becomes
// 0.18. A dy above 600 would make the product negative, and the clamp lifts that to 0.02.
void StoryEditCanvas::wheelBy(double dy) {
    const StoryOverlayPtr o = editor_->selected();
    if (!o) return;
    o->size = std::clamp(o->size * (1 - dy / 600.0), 0.02, 1.5);
    editor_->canvasChanged();
}

// Builds the same pixel rectangle as paintEvent(), so the handles are tested where they are drawn.
// The crop and the pointer position are remembered for cropMove().
void StoryEditCanvas::cropDown(const QPointF& p) {
    const StoryEditItemPtr it = editor_->current();
    if (!it) return;
    const QRectF full = geo().full;
    const QRectF view(full.left() + it->crop.left() * full.width(), full.top() + it->crop.top() * full.height(),
                      it->crop.width() * full.width(), it->crop.height() * full.height());
    handle_ = storyCropHandleAt(view, p);
    startCrop_ = it->crop;
    startPoint_ = p;
}

void StoryEditCanvas::cropMove(const QPointF& p) {
    const StoryEditItemPtr it = editor_->current();
    if (!it || handle_ < 0) return;
    const QRectF full = geo().full;
    if (full.width() <= 0 || full.height() <= 0) return;
    // Total travel since the press, applied to the crop as it was then. Moving the pointer back to
    // its starting point therefore gives the starting crop again, with no rounding carried from
    // event to event.
    const QPointF delta((p.x() - startPoint_.x()) / full.width(), (p.y() - startPoint_.y()) / full.height());
    it->crop = storyCropMoved(handle_, startCrop_, delta);
    editor_->canvasChanged();
}

void StoryEditCanvas::cropUp() { handle_ = -1; }

void StoryEditCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    editor_->setFocus();
    const QPointF p = event->position();
    // Crop presses return before pressed_ is set, which keeps crop drags and overlay gestures
    // apart.
    if (cropMode()) {
        cropDown(p);
        return;
    }
    pressed_ = true;
    moved_ = false;
    pressAt_ = p;
    gestureStart(p, 1);
}

void StoryEditCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    if (cropMode()) {
        cropMove(p);
        return;
    }
    if (!pressed_) return;
    // Once set, the flag stays set until the next press. Travel of (2, 2) is about 2.8 px and
    // still counts as a tap, (3, 1) is about 3.2 px and does not.
    if (std::hypot(p.x() - pressAt_.x(), p.y() - pressAt_.y()) > 3) moved_ = true;
    gestureUpdate(p, 1, 0, 1);
}

void StoryEditCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (cropMode()) {
        cropUp();
        return;
    }
    if (!pressed_) return;
    pressed_ = false;
    // Must be read before gestureEnd(), which resets the index. Otherwise a dot drawn without
    // moving would also count as a tap and change the selection.
    const bool drew = stroke_ >= 0;
    gestureEnd();
    if (!moved_ && !drew) tap(event->position());
}

void StoryEditCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (cropMode()) return;
    doubleTap(event->position());
}

void StoryEditCanvas::wheelEvent(QWheelEvent* event) {
    if (cropMode()) return;
    // Pixel deltas are preferred when the device reports them. The sign is turned because
    // wheelBy() shrinks on positive values: one usual wheel notch of +120 becomes -120, a factor
    // of 1.2.
    const double dy = event->pixelDelta().isNull() ? -event->angleDelta().y() : -event->pixelDelta().y();
    wheelBy(dy);
    event->accept();
}

// Trackpad gestures arrive as small steps, while gestureUpdate() expects totals, so the steps are
// accumulated here. In crop mode these events go to the base class.
bool StoryEditCanvas::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture && !cropMode()) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        const QPointF f = g->position();
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
            // Passing two pointers selects the overlay branch even when a drawing tool is active,
            // and it resets both accumulators.
            gestureStart(f, 2);
            break;
        case Qt::ZoomNativeGesture:
            // Zoom steps multiply: two steps of 0.1 give 1.1 * 1.1 = 1.21.
            pinchScale_ *= 1 + g->value();
            gestureUpdate(f, pinchScale_, pinchRotation_, 2);
            break;
        case Qt::RotateNativeGesture:
            // The event reports degrees and the running total is in radians, so a quarter turn
            // adds about 1.571.
            pinchRotation_ += g->value() * 3.14159265358979323846 / 180.0;
            gestureUpdate(f, pinchScale_, pinchRotation_, 2);
            break;
        case Qt::EndNativeGesture:
            gestureEnd();
            break;
        default:
            break;
        }
        return true;
    }
    return QWidget::event(event);
}

// ---- Small views ----

StoryEditToolButton::StoryEditToolButton(const QString& icon, const QString& label, QWidget* parent, bool boxed)
    : QAbstractButton(parent), icon_(icon), label_(label), boxed_(boxed) {
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
}

// A label takes precedence over the icon, which is not drawn when both are given. The hover disc
// needs an enabled button, but the active disc shows on a disabled one too.
void StoryEditToolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (active_ || (underMouse() && isEnabled())) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, active_ ? 46 : 24));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    }
    const QColor ink = isEnabled() ? QColor(Qt::white) : QColor(255, 255, 255, 77);
    if (!label_.isEmpty()) {
        p.setPen(ink);
        if (boxed_) {
            p.setFont(uiFont(10, 700));
            const QRectF box(r.center() - QPointF(11, 8), QSizeF(22, 16));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box, 3, 3);
            p.drawText(box, Qt::AlignCenter, label_);
        } else {
            p.setFont(uiFont(16, 600));
            p.drawText(r, Qt::AlignCenter, label_);
        }
        return;
    }
    storyIcon(p, QRectF(r.center() - QPointF(10, 10), QSizeF(20, 20)), icon_, ink);
}

void StoryCaptionBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

StoryPaintedButton::StoryPaintedButton(QSize size, Painter painter, bool selected, QWidget* parent)
    : QAbstractButton(parent), size_(size), painter_(std::move(painter)), selected_(selected) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
}

void StoryPaintedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // An empty painter function leaves the button blank but still clickable.
    if (painter_) painter_(p, QRectF(rect()), selected_);
}

StoryVideoView::StoryVideoView(std::function<QImage()> frame, QWidget* parent) : QWidget(parent), frame_(std::move(frame)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* col = new QVBoxLayout(this);
    col->addWidget(new Spinner(28, Qt::white), 0, Qt::AlignCenter);
}

// The frame is fetched anew on each paint and not stored, so a new frame appears once the view is
// updated. The spinner, the first layout item, is visible for as long as the callback returns a
// null image.
void StoryVideoView::paintEvent(QPaintEvent*) {
    const QImage f = frame_ ? frame_() : QImage();
    const bool has = !f.isNull();
    if (QLayoutItem* item = layout()->itemAt(0))
        if (item->widget()) item->widget()->setVisible(!has);
    if (!has) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = StoryGeo::contain(QSizeF(size()), double(f.width()) / std::max(1, f.height()));
    p.drawImage(r, f);
}

// ---- Text entry ----

StoryTextEntry::StoryTextEntry(const QString& text, const QColor& color, bool background,
                               std::function<void(std::optional<StoryTextResult>)> done, QWidget* parent)
    : QWidget(parent), color_(color), bg_(background), done_(std::move(done)) {
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    auto* col = new QVBoxLayout(panel_);
    col->setSpacing(14);
    auto* top = new QHBoxLayout;
    // The painter reads bg_ through this at paint time, so a plain update() from restyle() is
    // enough to show the new state.
    bgButton_ = new StoryPaintedButton(QSize(36, 36), [this](QPainter& p, const QRectF& r, bool) {
        const QRectF box(r.center() - QPointF(11, 11), QSizeF(22, 22));
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(bg_ ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(box, 4, 4);
        p.setFont(uiFont(14, 700));
        p.setPen(bg_ ? Qt::black : Qt::white);
        p.drawText(box, Qt::AlignCenter, u"A"_s);
    }, false, panel_);
    bgButton_->setToolTip(quilta::tr("Fundo no texto", "文字の背景", "Text background"));
    connect(bgButton_, &QAbstractButton::clicked, this, [this] { flipBackground(); });
    top->addWidget(bgButton_);
    top->addStretch(1);
    auto* doneBtn = new KButton(quilta::tr("Concluir", "完了", "Done"), KButton::Kind::Text, panel_);
    doneBtn->setColor(Qt::white);
    doneBtn->setObjectName(u"story-text-done"_s);
    connect(doneBtn, &QAbstractButton::clicked, this, [this] { finish(true); });
    top->addWidget(doneBtn);
    col->addLayout(top);
    fieldBox_ = new QWidget(panel_);
    auto* fb = new QVBoxLayout(fieldBox_);
    fb->setContentsMargins(14, 8, 14, 8);
    field_ = new StoryLimitedEdit(fieldBox_);
    field_->setObjectName(u"story-overlay-text"_s);
    field_->setLimit(300);
    field_->setEnterSubmits(true);
    field_->setFrameShape(QFrame::NoFrame);
    field_->setFont(uiFont(28, 700));
    field_->setPlaceholderText(quilta::tr("Escreva…", "入力…", "Type…"));
    field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->setPlainText(text);
    field_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    field_->setFixedHeight(QFontMetrics(field_->font()).lineSpacing() * 3 + 16);
    connect(field_, &StoryLimitedEdit::submitted, this, [this] { finish(true); });
    connect(field_, &StoryLimitedEdit::escaped, this, [this] { finish(false); });
    fb->addWidget(field_);
    col->addWidget(fieldBox_);
    auto* sw = new QHBoxLayout;
    sw->addStretch(1);
    for (const QColor& c : storyEditPalette()) {
        // The swatch compares its own colour with color_ while painting, so the ring moves to
        // another swatch on repaint and no button has to be rebuilt.
        auto* b = new StoryPaintedButton(QSize(34, 34), [this, c](QPainter& p, const QRectF& r, bool) {
            const QRectF d(r.center() - QPointF(14, 14), QSizeF(28, 28));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(d);
            p.setBrush(Qt::NoBrush);
            p.setPen(c == color_ ? QPen(Qt::white, 3) : QPen(QColor(255, 255, 255, 70), 1));
            p.drawEllipse(d.adjusted(-1, -1, 1, 1));
        }, false, panel_);
        connect(b, &QAbstractButton::clicked, this, [this, c] { setColor(c); });
        swatches_.append(b);
        sw->addWidget(b);
    }
    sw->addStretch(1);
    col->addLayout(sw);
    restyle();
    // Focus is requested from the event loop because the entry is not on screen while its
    // constructor runs.
    QTimer::singleShot(0, field_, [f = QPointer<StoryLimitedEdit>(field_)] {
        if (f) f->setFocus();
    });
}

QTextEdit* StoryTextEntry::field() const { return field_; }

// The chosen colour has two roles. With a background it fills the box and the ink comes from
// storyTextOn(); without one it is the ink itself.
void StoryTextEntry::restyle() {
    const QColor ink = bg_ ? storyTextOn(color_) : color_;
    field_->setStyleSheet(u"QTextEdit { background: transparent; color: %1; }"_s.arg(ink.name()));
    fieldBox_->setStyleSheet(bg_ ? u"background: %1; border-radius: 10px;"_s.arg(color_.name()) : QString());
    bgButton_->update();
    for (QAbstractButton* b : swatches_) b->update();
}

void StoryTextEntry::setColor(const QColor& c) {
    color_ = c;
    restyle();
}

void StoryTextEntry::flipBackground() {
    bg_ = !bg_;
    restyle();
}

// Closes the entry and reports once. A call without a result passes nullopt, which the receiver
// can tell apart from a text that was left empty.
void StoryTextEntry::finish(bool withResult) {
    if (!done_) return;
    auto done = std::move(done_);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly; a second
    // call then stops at the check above.
    done_ = nullptr;
    std::optional<StoryTextResult> result;
    if (withResult) result = StoryTextResult{field_->toPlainText(), color_, bg_};
    hide();
    deleteLater();
    // Runs last and from a local, so the callback finds the entry already hidden. Deletion is
    // deferred, since this may be running inside a signal from one of the entry's own children.
    done(result);
}

void StoryTextEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 191));
}

void StoryTextEntry::mousePressEvent(QMouseEvent* event) {
    // Presses on the bare panel also bubble up to here, so the geometry test is what keeps them
    // from cancelling the entry.
    if (!panel_->geometry().contains(event->position().toPoint())) finish(false);
}

void StoryTextEntry::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void StoryTextEntry::resizeEvent(QResizeEvent*) {
    // On a widget 400 px wide the panel gets 368 px with 16 px at each side; on 1000 px it stops
    // at 640 and starts at x = 180. The top edge stays at least 16 px down even when the panel is
    // too tall to centre.
    const int w = std::min(640, width() - 32);
    const int h = panel_->sizeHint().height();
    panel_->setGeometry((width() - w) / 2, std::max(16, (height() - h) / 2), w, h);
}

// ---- Stickers ----

namespace {

// One manager for all sticker downloads, created on first use and kept until the process ends, so
// no destructor runs for it during static teardown.
QNetworkAccessManager& storyStickerNet() {
    static QNetworkAccessManager* net = new QNetworkAccessManager;
    return *net;
}

}  // namespace

// Takes the address by value because the coroutine still needs it after the caller has moved on. A
// bad address, network error, empty body or undecodable picture all end in nullopt.
QCoro::Task<std::optional<QImage>> loadStorySticker(QString url) {
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) co_return std::nullopt;
    QNetworkRequest request(address);
    request.setTransferTimeout(20000);
    // Redirects are followed unless they lead from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = storyStickerNet().get(request);
    auto waiter = qCoro(reply);
    // The transfer timeout above ends a download that stalls for 20 s, while this limits the total
    // to 21 s. A slow download that keeps moving can therefore stop here, with the reply still
    // unfinished.
    co_await waiter.waitForFinished(std::chrono::milliseconds(21000));
    QByteArray body;
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
    if (ok) body = reply->readAll();
    // Aborting sets an error on the reply, which is why ok was worked out beforehand.
    if (!reply->isFinished()) reply->abort();
    reply->deleteLater();
    if (!ok || body.isEmpty()) co_return std::nullopt;
    QString path = url.toLower();
    // The query is cut so that the ending can be tested: "a.SVG?x=1" has become "a.svg" by then.
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    if (q >= 0) path = path.left(q);
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(body);
        if (!svg.isValid()) co_return std::nullopt;
        const QSizeF size = svg.defaultSize();
        if (size.width() <= 0 || size.height() <= 0) co_return std::nullopt;
        // Scales the longer side to 512 px and keeps the proportions: 100 x 50 gives s = 5.12 and
        // an image of 512 x 256. The minimum of 1 keeps a very thin drawing from rounding to an
        // empty image.
        const double s = 512.0 / std::max(size.width(), size.height());
        QImage out(std::max(1, int(std::lround(size.width() * s))), std::max(1, int(std::lround(size.height() * s))),
                   QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(out.size())));
        // Painting has to end before the image is handed out, as the painter would otherwise still
        // be active on it.
        p.end();
        co_return out;
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // One frame is read, so an animated sticker becomes a still picture.
    const QImage frame = reader.read();
    if (frame.isNull()) co_return std::nullopt;
    co_return frame.copy();
}

}  // namespace quilta
