#include "widgets/focus_ring.h"

#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QTextEdit>

namespace quilta {

namespace {

constexpr double kRingWidth = 2;
constexpr int kOutset = 3;  // the ring stands this far outside the control

QPointer<FocusRing>& installed() {
    static QPointer<FocusRing> ring;
    return ring;
}

// The ring itself: drawn over the window, letting every pointer event through.
class RingWidget : public QWidget {
public:
    explicit RingWidget(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focus-ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void place(const QRect& box, const QRect& visible, double radius) {
        visible_ = visible.translated(-box.topLeft());
        radius_ = radius;
        setGeometry(box);
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setClipRect(visible_);
        paintFocusRing(p, QRectF(rect()), radius_);
    }

private:
    QRect visible_;
    double radius_ = 8;
};

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_Escape:
    case Qt::Key_Menu: case Qt::Key_F6:
        return true;
    default:
        return false;
    }
}

bool isTextEntry(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

}  // namespace

void paintFocusRing(QPainter& p, const QRectF& rect, double radius) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // a light rim outside the accent line: the ring reads on white and on dark pages alike
    QColor rim(Qt::white);
    rim.setAlphaF(0.9);
    p.setPen(QPen(rim, 1));
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    p.setPen(QPen(K::accent, kRingWidth));
    const double in = 1 + kRingWidth / 2;
    p.drawRoundedRect(rect.adjusted(in, in, -in, -in), radius, radius);
}

void paintCurrentItemMark(QPainter* p, const QStyleOptionViewItem& option, double radius) {
    const FocusRing* ring = FocusRing::instance();
    if (!(option.state & QStyle::State_HasFocus) || !ring || !ring->keyboardMode()) return;
    p->save();
    paintFocusRing(*p, QRectF(option.rect).adjusted(2, 1, -2, -1), radius);
    p->restore();
}

namespace {

// Whether sibling `a` is read before sibling `b`: above it (its middle above b's top), else in the
// same band and to its left.
bool readBefore(const QWidget* a, const QWidget* b) {
    const QRect ra = a->geometry(), rb = b->geometry();
    if (ra.center().y() < rb.top()) return true;
    if (rb.center().y() < ra.top()) return false;
    return ra.left() < rb.left();
}

// The Tab stops under `w`, each container's children in the order they are read.
void readingOrder(const QWidget* w, QList<QWidget*>& out) {
    QList<QWidget*> children;
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow()) continue;
        qsizetype at = children.size();  // a few siblings: put each before the first read after it
        for (qsizetype i = 0; i < children.size(); ++i) {
            if (readBefore(c, children[i])) {
                at = i;
                break;
            }
        }
        children.insert(at, c);
    }
    for (QWidget* c : children) {
        if (c->focusPolicy() & Qt::TabFocus) out << c;
        readingOrder(c, out);
    }
}

}  // namespace

void orderTabStopsByTree(QWidget* scope) {
    if (!scope) return;
    const auto isStop = [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->isWindow(); };
    QList<QWidget*> tree;
    readingOrder(scope, tree);
    if (tree.isEmpty()) return;
    QWidget* window = scope->window();
    QList<QWidget*> chain;  // the scope's stops as the window's order has them now
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (isStop(w) && scope->isAncestorOf(w)) chain << w;
    if (chain == tree) return;  // in place already
    // The first stop goes right after whatever comes before the scope's first stop now (a
    // container or the window itself, which take no focus: setTabOrder is told they do for the
    // moment; it moves nothing when asked to put the window's first stop after its last one).
    QWidget* anchor = chain.isEmpty() ? nullptr : chain.first()->previousInFocusChain();
    if (!anchor) return;
    if (anchor != tree.first()) {
        const Qt::FocusPolicy policy = anchor->focusPolicy();
        if (policy == Qt::NoFocus) anchor->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(anchor, tree.first());
        if (policy == Qt::NoFocus) anchor->setFocusPolicy(Qt::NoFocus);
    }
    for (qsizetype i = 0; i + 1 < tree.size(); ++i) QWidget::setTabOrder(tree[i], tree[i + 1]);
}

void FocusRing::keepTreeOrder(QWidget* scope) {
    if (scope && !treeOrdered_.contains(scope)) treeOrdered_ << scope;
}

FocusRing::FocusRing() : QObject(qApp) {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, &FocusRing::sync);
    connect(qApp, &QApplication::focusChanged, this, &FocusRing::scheduleSync);
}

FocusRing& FocusRing::install() {
    QPointer<FocusRing>& ring = installed();
    if (!ring) {
        ring = new FocusRing;
        qApp->installEventFilter(ring);
    }
    return *ring;
}

FocusRing* FocusRing::instance() { return installed(); }

void FocusRing::setKeyboardMode(bool on) {
    if (on == keyboard_) return;
    keyboard_ = on;
    // a control that marks its own focus shows or drops its mark with the mode
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->property(kOwnFocusRing).toBool()) {
        focused->update();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(focused)) area->viewport()->update();
    }
    scheduleSync();
}

QWidget* FocusRing::ringed() const { return ring_ && ring_->isVisible() ? target_.data() : nullptr; }

bool FocusRing::wantsRing(const QWidget* widget) {
    if (!widget || widget->isWindow() || widget->focusPolicy() == Qt::NoFocus) return false;
    if (widget->property(kOwnFocusRing).toBool()) return false;
    return !isTextEntry(widget);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isNavigationKey(key->key())) setKeyboardMode(true);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && watched->isWidgetType()) {
            // the parts kept in their reading order, in the window the key goes to
            const QWidget* window = static_cast<QWidget*>(watched)->window();
            treeOrdered_.removeAll(nullptr);
            for (const QPointer<QWidget>& scope : std::as_const(treeOrdered_))
                if (scope->window() == window) orderTabStopsByTree(scope);
        }
        // Return and Enter press a focused button as Space does
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && watched == QApplication::focusWidget()) {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            if (button && button->isEnabled() && button->isVisible()) {
                // as Space: a button that answers Space its own way (a settings row) does the same
                if (!key->isAutoRepeat()) {
                    QPointer<QAbstractButton> guard(button);
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                    QCoreApplication::sendEvent(button, &press);
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
                    if (guard) QCoreApplication::sendEvent(guard, &release);
                }
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        setKeyboardMode(false);
        break;
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) setKeyboardMode(true);
        scheduleSync();
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // the ringed control (or a page around it) moved: follow it
        if (ring_ && ring_->isVisible() && watched != ring_) scheduleSync();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::scheduleSync() {
    if (!pending_.isActive()) pending_.start();
}

void FocusRing::sync() {
    QWidget* target = QApplication::focusWidget();
    const bool show = keyboard_ && target && wantsRing(target) && target->isVisible();
    if (!show) {
        target_ = nullptr;
        if (ring_) ring_->hide();
        return;
    }
    QWidget* host = target->window();
    if (!ring_ || ring_->parentWidget() != host) {
        if (ring_) ring_->deleteLater();
        ring_ = new RingWidget(host);
    }
    target_ = target;
    // what of the control its scrolling parents let be seen
    QRect visible(target->mapTo(host, QPoint(0, 0)), target->size());
    const QRect box = visible.adjusted(-kOutset, -kOutset, kOutset, kOutset);
    QRect seen = box;
    for (QWidget* w = target->parentWidget(); w && w != host; w = w->parentWidget())
        seen &= QRect(w->mapTo(host, QPoint(0, 0)), w->size()).adjusted(-kOutset, -kOutset, kOutset, kOutset);
    seen &= host->rect();
    if (seen.isEmpty()) {
        ring_->hide();
        return;
    }
    const double radius = qMin(10.0, target->height() / 2.0 + kOutset);
    static_cast<RingWidget*>(ring_.data())->place(box, seen, radius);
}

}  // namespace quilta
