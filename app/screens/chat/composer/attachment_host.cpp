/*
 * Lays a dialog over a page and lets a coroutine wait for its result. showOverlay() stores a
 * shared State, hands the builder a Close function and suspends; Close leads to finish(), which
 * completes the result, frees the host for the next overlay and removes the layer. The
 * OverlayLayer sits outside the host's layout, so it follows the covered widget's size through an
 * event filter and places the dialog itself.
 */
#include "attachment_host.h"

#include "widgets/overlay.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// The layer becomes the content's parent, so deleting the layer deletes the dialog too. Geometry
// is set before show(), so the dialog first appears at its final place, and focus is requested
// once it is visible.
OverlayLayer::OverlayLayer(QWidget* over, QWidget* content) : QWidget(over), over_(over), content_(content) {
    setObjectName(QStringLiteral("overlay-layer"));
    setAttribute(Qt::WA_NoMousePropagation);
    content_->setParent(this);
    content_->installEventFilter(this);
    if (over_) {
        over_->installEventFilter(this);
        setGeometry(over_->rect());
    }
    place();
    raise();
    QWidget::show();
    content_->show();
    content_->setFocus(Qt::OtherFocusReason);
}

void OverlayLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(0.54 * 255)));
}

void OverlayLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

bool OverlayLayer::eventFilter(QObject* watched, QEvent* event) {
    // The filter watches two widgets: a resize of the covered one resizes the layer, and a layout
    // request of the dialog, such as a growing caption, places it again. Events are passed on, not
    // consumed.
    if (watched == over_ && event->type() == QEvent::Resize) setGeometry(over_->rect());
    if (watched == content_ && event->type() == QEvent::LayoutRequest) place();
    return QWidget::eventFilter(watched, event);
}

// Accepting the press keeps a click beside the dialog from reaching the page below; it does not
// close the dialog.
void OverlayLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }

void OverlayLayer::place() {
    if (!content_) return;
    // At most 620 px wide with side margins of 40 px (12 px under 600 px), 24 px above and below.
    const int side = width() >= 600 ? 40 : 12;
    // A layer 700 px wide gives min(620, 700 - 80) = 620, one of 500 px gives 500 - 24 = 476. With
    // a height of 600 and a hint of 900 the dialog gets 552 px and starts at y = 24.
    const int w = std::max(0, std::min(620, width() - 2 * side));
    const int hint = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
    const int h = std::max(0, std::min(hint, height() - 48));
    content_->setGeometry(QRect(QPoint((width() - w) / 2, std::max(24, (height() - h) / 2)), QSize(w, h)));
}

struct AttachmentHost::State {
    Pending<QVariant> result;
    QPointer<OverlayLayer> layer;
};

AttachmentHost::AttachmentHost(QWidget* child, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("attachment-host"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) setChild(child);
}

// Whoever awaits showOverlay() would never resume if the host went away silently, so an open
// overlay is answered with none.
AttachmentHost::~AttachmentHost() {
    if (state_) {
        const std::shared_ptr<State> state = std::exchange(state_, nullptr);
        state->result.complete(std::nullopt);
    }
}

void AttachmentHost::setChild(QWidget* child) {
    if (child_ == child) return;
    if (child_) child_->deleteLater();
    child_ = child;
    if (child_) layout()->addWidget(child_);
}

// Starts at the widget itself and climbs the parents, so with nested hosts the innermost one wins.
AttachmentHost* AttachmentHost::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = qobject_cast<AttachmentHost*>(const_cast<QWidget*>(w))) return host;
    }
    return nullptr;
}

QWidget* AttachmentHost::overlay() const {
    return state_ && state_->layer ? state_->layer->content() : nullptr;
}

QCoro::Task<std::optional<QVariant>> AttachmentHost::showOverlay(Builder builder) {
    if (state_) co_return std::nullopt;
    auto state = std::make_shared<State>();
    state_ = state;
    QPointer<AttachmentHost> self(this);
    // Close holds the state weakly, so a dialog that keeps the function does not keep the state
    // alive, and a call after the state is gone does nothing.
    std::weak_ptr<State> weak = state;
    const Close close = [self, weak](std::optional<QVariant> result) {
        const std::shared_ptr<State> s = weak.lock();
        if (!s || s->result.done()) return;
        if (self) self->finish(s, std::move(result));
        else s->result.complete(std::move(result));
    };
    QWidget* content = builder(close);
    if (!state->result.done() && content) state->layer = new OverlayLayer(this, content);
    Pending<QVariant> result = state->result;
    std::optional<QVariant> value = co_await result;
    co_return value;
}

void AttachmentHost::finish(const std::shared_ptr<State>& state, std::optional<QVariant> result) {
    state->result.complete(std::move(result));
    // The caller still holds a reference to the state, so it stays valid after this reset for the
    // layer's removal below.
    if (state_ == state) state_.reset();
    // Close is typically called from a handler of the dialog itself, so the layer is hidden now
    // and deleted once control is back in the event loop.
    if (state->layer) {
        state->layer->hide();
        state->layer->deleteLater();
    }
}

}  // namespace quilta
