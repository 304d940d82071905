/*
 * Shows a list of entries as a compact popup in wide windows and as a bottom sheet in narrow ones,
 * and gives the chosen id to the awaiting caller. showAdaptiveMenu picks the form, builds the
 * MenuList and ties both choice and dismissal to one Pending result. The popup's position is
 * computed by placeMenu from an anchor widget or, failing that, a point, which defaults to the
 * last mouse press. Those presses are available only for windows passed to recordPointerDownsIn
 * beforehand.
 */
#include "widgets/adaptive_menu.h"

#include "widgets/adaptive_sheet.h"
#include "widgets/icons.h"
#include "widgets/menu_list.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QCoroTask>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

bool useDesktopMenusForWidth(double windowWidth) { return windowWidth >= kDesktopMenuWidth; }

// With no host window the answer is false, the narrow form.
bool useDesktopMenus(const QWidget* context) {
    const QWidget* window = hostWindowFor(context);
    return window && useDesktopMenusForWidth(window->width());
}

namespace {

// A single point shared by the whole process, in the coordinates of the window where the press
// landed. It is empty until a press is recorded or one is set by hand.
std::optional<QPointF>& pointerSlot() {
    static std::optional<QPointF> point;
    return point;
}

constexpr double kEdge = 8;
constexpr double kAnchorGap = 4;

}  // namespace

std::optional<QPointF> lastPointerDown() { return pointerSlot(); }

void setLastPointerDown(std::optional<QPointF> point) { pointerSlot() = point; }

namespace {

// Watches the application's mouse presses and keeps those that land in one window.
class PointerRecorder : public QObject {
public:
    explicit PointerRecorder(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("pointer-recorder"));
        qApp->installEventFilter(this);
    }

protected:
    // Only observes: every path returns false, so the press still reaches its widget. Objects that
    // are not widgets are skipped before the cast. A press offered to a child and then to its
    // parent maps to the same window point, so seeing it twice does no harm.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (w->window() != window_) return false;
        const auto* press = static_cast<QMouseEvent*>(event);
        setLastPointerDown(QPointF(w->mapTo(window_, press->position().toPoint())));
        return false;
    }

private:
    QWidget* window_;
};

}  // namespace

void recordPointerDownsIn(QWidget* window) {
    // By name: the recorder has no meta-object of its own, so a search by type would find any child.
    if (window && !window->findChild<QObject*>(QStringLiteral("pointer-recorder"), Qt::FindDirectChildrenOnly)) new PointerRecorder(window);
}

// Tries the preferred spot, flips it if it would overflow, then clamps. In a 1000 by 800 window, a
// 200 by 300 menu with an anchor spanning x 850 to 890 and y 700 to 730 would end at 1050, so it
// aligns right at x 690; below it would end at 1034, so it goes above at y 396. With a point at
// (900, 600) instead, it opens up and to the left, at (700, 300).
QPointF placeMenu(const QSizeF& window, const QSizeF& menu, const std::optional<QRectF>& anchor,
                  const std::optional<QPointF>& point, bool preferAbove) {
    const double W = window.width(), H = window.height();
    const double w = menu.width(), h = menu.height();
    double x = 0, y = 0;
    if (anchor) {
        const double top = anchor->top(), bottom = anchor->bottom();
        const bool roomAbove = top - kAnchorGap - h >= kEdge;
        x = anchor->left();
        if (x + w > W - kEdge) x = anchor->right() - w;
        y = preferAbove && roomAbove ? top - kAnchorGap - h : bottom + kAnchorGap;
        if (y + h > H - kEdge && roomAbove) y = top - kAnchorGap - h;
    } else {
        if (point) {
            x = point->x();
            y = point->y();
        } else {
            x = W / 2 - w / 2;
            y = H / 3;
        }
        if (x + w > W - kEdge) x = x - w;
        if (y + h > H - kEdge) y = y - h;
    }
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp does
    // not allow. A menu larger than the window is thus pinned to the 8 pixel edge at the top left.
    x = std::clamp(x, kEdge, std::max(kEdge, W - w - kEdge));
    y = std::clamp(y, kEdge, std::max(kEdge, H - h - kEdge));
    return {x, y};
}

// Rounds up so that the widest entry is not cut by a fraction of a pixel: 245.3 gives 246, while
// 150 gives 200 and 400 gives 320.
double menuWidthFor(double widestEntry) { return std::clamp(std::ceil(widestEntry), 200.0, 320.0); }

// Leaves 8 pixels above and below, so a 600 pixel window allows 584. The floor of 120 takes over
// in windows lower than 136.
double menuMaxHeightFor(double windowHeight) { return std::max(120.0, windowHeight - 16); }

namespace {

// The wide form: a compact menu over a transparent barrier, placed against its anchor or point.
class MenuPopup : public Overlay {
public:
    MenuPopup(QWidget* window, MenuList* list, const MenuOptions& options)
        : Overlay(window, Options{true, true, Qt::transparent, 10, false, 12, 120, 60}), list_(list),
          anchor_(options.anchor), at_(options.at), preferAbove_(options.preferAbove) {
        setObjectName(QStringLiteral("adaptive-menu"));
        auto* layout = new QVBoxLayout(panel());
        layout->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(panel());
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        scroll_->setWidget(list);
        list->setAutoFillBackground(false);
        layout->addWidget(scroll_);
        // The point is taken when the menu opens; a later press elsewhere does not move it.
        if (!at_) at_ = lastPointerDown();
    }

    // Worked out afresh at each layout, so the menu follows an anchor that has moved. An anchor
    // that is destroyed, hidden or in another window gives nothing, and placeMenu falls back to
    // the point. The window check also ensures that mapTo is given an ancestor.
    std::optional<QRectF> anchorRect() const {
        QWidget* a = anchor_;
        if (!a || !a->isVisible() || a->window() != parentWidget()) return std::nullopt;
        return QRectF(QPointF(a->mapTo(parentWidget(), QPoint(0, 0))), QSizeF(a->size()));
    }

protected:
    // Width comes first because the list's height depends on it. The height is then capped and the
    // scroll bar allowed only if the cap cut something off: 700 of content in a 600 pixel window
    // gives a 584 pixel panel that scrolls.
    void layoutPanel() override {
        const double w = menuWidthFor(list_->naturalWidth());
        const double natural = list_->heightForWidth(int(w));
        const double h = std::min<double>(natural, menuMaxHeightFor(height()));
        scroll_->setVerticalScrollBarPolicy(natural <= h ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        const QPointF pos = placeMenu(QSizeF(size()), QSizeF(w, h), anchorRect(), at_, preferAbove_);
        panel()->setGeometry(QRectF(pos, QSizeF(w, h)).toAlignedRect());
        update();
    }

    QWidget* initialFocus() const override { return list_->initialFocusTarget(); }

private:
    MenuList* list_;
    QScrollArea* scroll_;
    QPointer<QWidget> anchor_;
    std::optional<QPointF> at_;
    bool preferAbove_;
};

}  // namespace

// The arguments are taken by value since a coroutine may suspend and outlive the caller's own
// objects. The result is the chosen id, or no value when the menu is dismissed or there is no
// window to show it in.
QCoro::Task<std::optional<QString>> showAdaptiveMenu(QWidget* context, QList<MenuEntry> entries, MenuOptions options) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return std::nullopt;
    // Decided once, when the menu opens; resizing the window later does not swap one form for the
    // other.
    const bool wide = useDesktopMenus(window);
    Pending<QString> result;
    // The header builder needs the choose callback before the layer exists, so the callback shares
    // a slot that is filled in later. The QPointer inside also covers a layer that has already
    // been destroyed.
    auto slot = std::make_shared<QPointer<Overlay>>();
    const auto choose = [result, slot](const QString& id) {
        // The id is delivered before the layer closes, because the handler for finished completes
        // the same result with no value.
        result.complete(id);
        if (*slot) (*slot)->close();
    };
    QWidget* header = options.header ? options.header(choose) : nullptr;
    auto* list = new MenuList(entries, wide, wide ? QString() : options.title, wide ? QString() : options.subtitle, header);
    QObject::connect(list, &MenuList::chosen, list, choose);
    Overlay* layer = nullptr;
    if (wide) {
        layer = new MenuPopup(window, list, options);
    } else {
        layer = new BottomSheet(window, list, BottomSheet::SheetOptions{true, true});
        layer->setObjectName(QStringLiteral("adaptive-menu-sheet"));
    }
    *slot = layer;
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(std::nullopt); });
    layer->open();
    co_return co_await result;
}

// Carries over the id, label, icon and danger mark; the other fields of MenuEntry keep their
// defaults.
QList<MenuEntry> menuEntriesFor(const QList<SheetAction>& actions) {
    QList<MenuEntry> entries;
    entries.reserve(actions.size());
    for (const SheetAction& a : actions) {
        MenuEntry e;
        e.id = a.id;
        e.label = a.label;
        e.icon = a.icon;
        e.danger = a.danger;
        entries.append(e);
    }
    return entries;
}

// Sets just the title and subtitle, which only the bottom sheet displays; the wide form leaves
// both out.
QCoro::Task<std::optional<QString>> showItemMenu(QWidget* context, QList<SheetAction> actions, QString subtitle,
                                                 QString title) {
    MenuOptions options;
    options.subtitle = subtitle;
    options.title = title;
    co_return co_await showAdaptiveMenu(context, menuEntriesFor(actions), options);
}

}  // namespace quilta
