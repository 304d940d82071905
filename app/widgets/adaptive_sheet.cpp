/*
 * Lays out a scrolled content widget as a panel at the window's bottom edge or in its centre, and
 * opens one of the two for a caller that awaits the answer. Both layers recompute their geometry
 * in layoutPanel, which also runs again whenever the content posts a LayoutRequest, so the panel
 * follows content that grows or shrinks. showAdaptiveSheet picks the layer by window width and
 * ties it to a shared result. That result is completed by the content's closer with a value, or by
 * the layer's finished signal with none.
 */
#include "widgets/adaptive_sheet.h"

#include "widgets/adaptive_menu.h"
#include "widgets/sheet_grip.h"
#include "widgets/ui_style.h"

#include <QCoroTask>

#include <QtCore/QEvent>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

namespace {

// Wraps the content so that it follows the viewport's width and only ever scrolls vertically. The
// scroll area takes ownership of the content through setWidget, so the content is destroyed with
// the layer.
QScrollArea* makeScroll(QWidget* parent, QWidget* content) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->setWidget(content);
    // setWidget turns the content's background on; the panel paints the surface.
    content->setAutoFillBackground(false);
    return scroll;
}

// A panel sized to its content needs no scroll bar; one left on from an earlier, smaller size
// would narrow the content and make it taller than the panel.
void fitScrollBar(QScrollArea* scroll, bool fits) {
    // The policy is written only when it differs, since this runs on every layout pass.
    const Qt::ScrollBarPolicy policy = fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    if (scroll->verticalScrollBarPolicy() != policy) scroll->setVerticalScrollBarPolicy(policy);
}

// The height the content needs at this width. Wrapping text gets taller as it gets narrower, so
// the widget's own height-for-width comes first, then its layout's. Only content without either
// falls back to the largest of its size hint, minimum hint and minimum height. The width is
// rounded down so that the height is never worked out for more room than there is.
double contentHeightFor(QWidget* content, double width) {
    const int w = int(std::floor(width));
    if (content->hasHeightForWidth()) return content->heightForWidth(w);
    if (content->layout() && content->layout()->hasHeightForWidth()) return content->layout()->totalHeightForWidth(w);
    return std::max({content->sizeHint().height(), content->minimumSizeHint().height(), content->minimumHeight()});
}

}  // namespace

// ---- BottomSheet ------------------------------------------------------------------------------

BottomSheet::BottomSheet(QWidget* window, QWidget* content, SheetOptions options)
    : Overlay(window, Options{options.dismissible, options.dismissible, Tone::scrim, 16, true, 12, 180, 120}),
      content_(content), sheet_(options) {
    setObjectName(QStringLiteral("bottom-sheet"));
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (options.dragHandle) {
        // Dragging the grip down far enough closes the sheet.
        handle_ = new SheetGrip([this](double dy) { dragBy(std::max(0.0, dy)); }, [this] { dragEnd(); }, panel(),
                                options.dismissible);
        handle_->setObjectName(QStringLiteral("sheet-drag-handle"));
        layout->addWidget(handle_);
    }
    scroll_ = makeScroll(panel(), content);
    layout->addWidget(scroll_);
    // The filter goes on last: eventFilter leads to layoutPanel, which uses scroll_ and handle_.
    content->installEventFilter(this);
}

// Pins the panel to the bottom edge, centred and at most kMaxWidth wide. In a window of 500 x 600,
// content of 300 under a grip of height g gives a panel of 300 + g; content of 900 is cut to 560
// and scrolls, leaving 40 px of barrier above. The cap never drops below 120, however low the
// window is.
void BottomSheet::layoutPanel() {
    const double W = width(), H = height();
    const int w = int(std::floor(std::min(W, kMaxWidth)));
    const double top = handle_ ? SheetGrip::kHeight : 0;
    const double natural = top + contentHeightFor(content_, w);
    // The sheet may grow past half the window; the barrier stays visible above it.
    const int h = int(std::ceil(std::min(natural, std::max(120.0, H - 40))));
    // Set before the geometry, so the content is laid out at the full width when no bar is needed.
    // As h is rounded up, the test holds whenever the cap did not apply.
    fitScrollBar(scroll_, natural <= h);
    panel()->setGeometry(int((W - w) / 2), int(H - h + drag_), w, h);
    update();
}

QWidget* BottomSheet::initialFocus() const { return Overlay::initialFocus(); }

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) layoutPanel();
    return Overlay::eventFilter(watched, event);
}

// The distance replaces drag_ instead of adding to it, so dy counts from where the drag began. The
// grip's callback clamps it at 0, which keeps the sheet from being pulled above its resting place.
void BottomSheet::dragBy(double dy) {
    drag_ = dy;
    layoutPanel();
}

void BottomSheet::dragEnd() {
    // The limit is 30 % of the panel's height: a 400 px sheet closes after 130 px and returns to
    // its place after 100 px. The test must read drag_ before it is reset.
    const bool away = drag_ > panel()->height() * 0.3;
    drag_ = 0;
    if (away && sheet_.dismissible) {
        dismiss();
        return;
    }
    layoutPanel();
}

// ---- DialogLayer ------------------------------------------------------------------------------

DialogLayer::DialogLayer(QWidget* window, QWidget* content, DialogOptions options)
    : Overlay(window, Options{options.dismissible, options.dismissible, Tone::scrim, options.radius, false, 24, 150, 100}),
      content_(content), dialog_(options) {
    setObjectName(QStringLiteral("dialog-layer"));
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(0, options.topGap, 0, 0);
    layout->setSpacing(0);
    scroll_ = makeScroll(panel(), content);
    layout->addWidget(scroll_);
    content->installEventFilter(this);
}

// Sizes the dialog from the content's hint, then applies the limits; the upper ones win over
// minWidth. With the values showAdaptiveSheet sets, a 1000 x 700 window gives a width of 520.
// Content 400 high plus the 12 px gap makes 412, placed at (240, 144). Taller content stops at
// 595, which is 85 % of 700.
void DialogLayer::layoutPanel() {
    const QMargins& m = dialog_.margins;
    const double W = width(), H = height();
    const double roomW = std::max(0.0, W - m.left() - m.right());
    const double roomH = std::max(0.0, H - m.top() - m.bottom());
    const double hint = content_->sizeHint().width() + 2;
    const int w = int(std::floor(std::min({std::max(hint, dialog_.minWidth), dialog_.maxWidth, roomW})));
    const double natural = contentHeightFor(content_, w) + dialog_.topGap;
    const int h = int(std::ceil(std::min({natural, roomH, H * dialog_.maxHeightFraction})));
    fitScrollBar(scroll_, natural <= h);
    panel()->setGeometry(int(std::round((W - w) / 2)), int(std::round((H - h) / 2)), w, h);
    update();
}

QWidget* DialogLayer::initialFocus() const { return Overlay::initialFocus(); }

bool DialogLayer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && event->type() == QEvent::LayoutRequest) layoutPanel();
    return Overlay::eventFilter(watched, event);
}

// ---- showAdaptiveSheet ------------------------------------------------------------------------

QCoro::Task<std::optional<QVariant>> showAdaptiveSheet(QWidget* context, SheetBuilder builder, SheetOptions options) {
    // Without a host window, a builder or content, the answer is none at once and no layer is
    // made.
    QWidget* window = hostWindowFor(context);
    if (!window || !builder) co_return std::nullopt;
    Pending<QVariant> result;
    // The builder gets the closer before the layer exists; the closer finds the layer through
    // the shared slot filled below.
    auto slot = std::make_shared<QPointer<Overlay>>();
    // The value goes in before the layer closes, because the finished handler below completes the
    // same result with none and must come second. The slot holds a QPointer, so calling the closer
    // after the layer is gone does not touch it.
    const SheetCloser close = [result, slot](const QVariant& value) {
        result.complete(value);
        if (*slot) (*slot)->close();
    };
    QWidget* content = builder(close);
    if (!content) co_return std::nullopt;
    Overlay* layer = nullptr;
    // The form is chosen once, at opening; resizing the window across the limit later does not
    // swap it.
    if (useDesktopMenus(window)) {
        DialogLayer::DialogOptions o;
        o.radius = 14;
        o.margins = QMargins(40, 32, 40, 32);
        // Equal limits make the width independent of the content's hint: it is maxWidth, or less
        // when the window lacks the room.
        o.minWidth = options.maxWidth;
        o.maxWidth = options.maxWidth;
        o.maxHeightFraction = 0.85;
        o.topGap = 12;
        layer = new DialogLayer(window, content, o);
    } else {
        layer = new BottomSheet(window, content, BottomSheet::SheetOptions{true, true});
    }
    *slot = layer;
    layer->setObjectName(QStringLiteral("adaptive-sheet"));
    // Connected before open(), so no dismissal can be missed.
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(std::nullopt); });
    layer->open();
    co_return co_await result;
}

}  // namespace quilta
