#include "widgets/escape_layers.h"

#include "widgets/overlay.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractSpinBox>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include <algorithm>

namespace quilta {

namespace {

struct Entry {
    QPointer<QWidget> owner;
    EscapeLayers::Handler handler;
    quint64 order = 0;
};

QList<Entry>& entries() {
    static QList<Entry> list;
    return list;
}

quint64& nextOrder() {
    static quint64 n = 0;
    return n;
}

void dropDead() {
    entries().removeIf([](const Entry& e) { return !e.owner; });
}

int depthOf(const QWidget* w) {
    int d = 0;
    for (; w; w = w->parentWidget()) ++d;
    return d;
}

bool insideAnyOverlay(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (qobject_cast<const Overlay*>(w)) return true;
    return false;
}

// Asks the shown layers under `scope` (focus holders innermost first, then the others, deepest
// first, the newest first among equals); true when one closed something.
bool askLayers(QWidget* window, QWidget* scope, bool outsideOverlays) {
    dropDead();
    QList<Entry> shown;
    for (const Entry& e : std::as_const(entries())) {
        QWidget* o = e.owner;
        if (!o || !o->isVisible() || o->window() != window) continue;
        if (scope && scope != o && !scope->isAncestorOf(o)) continue;
        if (outsideOverlays && insideAnyOverlay(o)) continue;
        shown.append(e);
    }
    if (shown.isEmpty()) return false;
    QList<Entry> ordered;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        for (const Entry& e : std::as_const(shown))
            if (e.owner == w) ordered.append(e);
    }
    QList<Entry> rest;
    for (const Entry& e : std::as_const(shown)) {
        const bool taken = std::any_of(ordered.cbegin(), ordered.cend(), [&e](const Entry& o) { return o.order == e.order; });
        if (!taken) rest.append(e);
    }
    std::stable_sort(rest.begin(), rest.end(), [](const Entry& a, const Entry& b) {
        const int da = depthOf(a.owner), db = depthOf(b.owner);
        return da != db ? da > db : a.order > b.order;
    });
    ordered += rest;
    for (const Entry& e : std::as_const(ordered)) {
        // A handler may close (and delete) other owners: each is checked again before it runs.
        if (!e.owner || !e.owner->isVisible()) continue;
        const EscapeLayers::Handler handler = e.handler;
        if (handler && handler()) return true;
    }
    return false;
}

bool isTextField(const QWidget* w) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

}  // namespace

void EscapeLayers::install(QWidget* owner, Handler handler) {
    if (!owner || !handler) return;
    dropDead();
    entries().append(Entry{owner, std::move(handler), ++nextOrder()});
}

namespace {

// Escape typed while a popup is open belongs to the popup alone. A drop-down's list closes itself
// while the key's shortcut is still being looked up, after which the window's own Escape would
// fire as well (leaving the page): the key is claimed for the popup before that.
class PopupEscapeGuard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && QApplication::activePopupWidget()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Cancel)) key->accept();
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void EscapeLayers::guardPopups() {
    static QPointer<PopupEscapeGuard> guard;
    if (guard || !qApp) return;
    guard = new PopupEscapeGuard;
    guard->setParent(qApp);
    qApp->installEventFilter(guard);
}

bool EscapeLayers::dispatch(QWidget* window) {
    if (!window) return false;
    // An open popup (a drop-down's list, a context menu) lies over everything: it closes first,
    // and that Escape does nothing else.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (Overlay* top = Overlay::topmost(window)) {
        // Something open inside the layer (a popover of a sheet's field) closes before the layer.
        if (askLayers(window, top, false)) return true;
        top->requestEscape();
        return true;
    }
    return askLayers(window, nullptr, true);
}

int EscapeLayers::count() {
    dropDead();
    return int(entries().size());
}

QWidget* firstField(const QWidget* root) {
    if (!root) return nullptr;
    QWidget* fallback = nullptr;
    QWidget* w = root->nextInFocusChain();
    while (w && w != root && root->isAncestorOf(w)) {
        if (w->isVisibleTo(root) && w->isEnabled()) {
            if (isTextField(w)) return w;
            if (!fallback && (w->focusPolicy() & Qt::TabFocus)) fallback = w;
        }
        w = w->nextInFocusChain();
    }
    return fallback;
}

QWidget* focusFirstField(QWidget* root) {
    QWidget* w = firstField(root);
    if (w) w->setFocus(Qt::PopupFocusReason);
    return w;
}

}  // namespace quilta
