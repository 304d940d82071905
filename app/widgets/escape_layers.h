#pragma once
// One rule for Escape in the whole window: the innermost open layer takes it first. A menu,
// sheet or dialog (Overlay) closes; else a popover, a full-screen view, a card, or a module's own
// pushed page or open pane closes, by the handler its owner installed here; only when nothing
// inside is open does the shell's own rule (pop, close the page over the chat area, clear the
// panes) apply.
//
//   EscapeLayers::install(this, [this] {          // a popover of the composer
//       if (!isVisible()) return false;
//       close();
//       return true;
//   });
//
// The desktop shell's Escape key and an open overlay's interception of it both go through
// dispatch(), so a layer never depends on holding the keyboard focus to close.
#include "app_export.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT EscapeLayers {
public:
    // Answers true when it closed something (false: nothing of its own is open).
    using Handler = std::function<bool()>;

    // Registers a closable layer while `owner` is shown; the registration ends with the owner.
    // The handler runs only while the owner lives and is visible.
    static void install(QWidget* owner, Handler handler);

    // Escape in `window`: the topmost open overlay, or a layer inside it, closes; else the shown
    // layers are asked, those holding the keyboard focus first (innermost first), then the
    // others, the most deeply nested first. True when Escape was taken.
    static bool dispatch(QWidget* window);

    // Once per application: Escape typed into an open popup (a drop-down's list, a menu) closes
    // the popup only; the window's Escape does not also run. The desktop shell calls it.
    static void guardPopups();

    // The number of live registrations (tests).
    static int count();
};

// Moves the keyboard focus to the first text field under `root` (a line edit, a text edit, a
// spin box), else to its first widget that takes the focus by Tab; the widget it focused, or
// none. Sheets and popovers call it when they open.
QUILTA_APP_EXPORT QWidget* focusFirstField(QWidget* root);
// The widget focusFirstField would focus, without moving the focus.
QUILTA_APP_EXPORT QWidget* firstField(const QWidget* root);

}  // namespace quilta
