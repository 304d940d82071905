#pragma once
// The keyboard's way through the app, one service for every window: a focus ring in the app's
// style around the control that holds the focus while the user moves by keyboard (Tab, arrows,
// Escape …; gone again at the next mouse press), and Return/Enter acting on a focused button as
// Space and a click do. The ring is an accent line with a light rim, so it reads on white and on
// the dark pages (calls, viewers) alike.
//
// Controls that draw their own ring (the round icon buttons, the themed push buttons) carry the
// property `kOwnFocusRing`; text fields show their caret and focused border and get no ring; a
// list that marks its own current row (the message list) carries the property too.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QPainter;
class QStyleOptionViewItem;

namespace quilta {

class QUILTA_APP_EXPORT FocusRing : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kOwnFocusRing = "quiltaOwnFocusRing";

    // Installs the service once for the application (later calls do nothing).
    static FocusRing& install();
    // The service, if installed.
    static FocusRing* instance();

    // Whether the user moves by keyboard now (the ring shows only then).
    bool keyboardMode() const { return keyboard_; }
    void setKeyboardMode(bool on);
    // The widget the ring is drawn around now (none while it is hidden).
    QWidget* ringed() const;
    // The ring's own widget (in the window of the ringed control), for tests.
    QWidget* ringWidget() const { return ring_; }

    // Whether a widget gets the shared ring when it holds the focus.
    static bool wantsRing(const QWidget* widget);

    // A part of a window whose Tab order follows its tree (see orderTabStopsByTree), put right
    // before each Tab or Shift+Tab the window handles.
    void keepTreeOrder(QWidget* scope);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusRing();
    void scheduleSync();
    void sync();

    bool keyboard_ = false;
    QPointer<QWidget> ring_;
    QPointer<QWidget> target_;
    QTimer pending_;
    QList<QPointer<QWidget>> treeOrdered_;
};

// Marks the current row of a list while the list has the keyboard's focus (the row's option has
// State_HasFocus) and the user moves by keyboard: for item delegates.
QUILTA_APP_EXPORT void paintCurrentItemMark(QPainter* p, const QStyleOptionViewItem& option, double radius = 10);

// Puts the Tab stops of `scope` in its reading order (each container's controls where the
// container stands; siblings top to bottom, and left to right in one band), in the window's Tab
// order from where the first of them stands now. Qt keeps the order
// in which controls were made, so a part built again later (the rail after a new menu, the list's
// header) would come last instead of where it is read.
QUILTA_APP_EXPORT void orderTabStopsByTree(QWidget* scope);

// Paints the ring of `rect` (inset by the ring's width) with corners of `radius`: what the shared
// ring draws, for a control that draws its own.
QUILTA_APP_EXPORT void paintFocusRing(QPainter& p, const QRectF& rect, double radius);

}  // namespace quilta
