#pragma once
// Short message bars ("toasts") at the bottom of the main window.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <exception>

namespace quilta {

// The global handle of the message-bar host: the window whose bottom edge shows the bars. The
// root view attaches its window; until then toasts show nothing.
class QUILTA_APP_EXPORT MessengerKey {
public:
    void attach(QWidget* window);
    QWidget* window() const { return window_; }
    // Where bars show now: the attached window, or a full-screen page open over its window (a
    // layer that carries the property kBarsOnTopProperty), so that a notice is not hidden
    // behind the page. Null before a window is attached.
    QWidget* host() const;
    static constexpr const char* kBarsOnTopProperty = "quiltaMessageBarsOnTop";
    // The bar shown now, if any (for tests).
    QWidget* currentBar() const { return bar_; }
    // How long a bar stays (3 s; tests shorten it).
    void setDisplayMs(int ms) { displayMs_ = ms; }
    int displayMs() const { return displayMs_; }

private:
    friend void toast(const QString& text);
    QPointer<QWidget> window_;
    QPointer<QWidget> bar_;
    int displayMs_ = 3000;
};
QUILTA_APP_EXPORT MessengerKey& messengerKey();

// Shows `text` in a message bar for 3 seconds, replacing the bar shown now. Nothing happens for
// an empty or blank text or before a host window exists.
QUILTA_APP_EXPORT void toast(const QString& text);

// The text shown for a failed server call with HTTP `status` (0: no answer at all): "No connection
// to the server." for 0, "You do not have permission to view this." for 403, "Not found." for
// 404, else the failure's own `message`, in the UI language.
QUILTA_APP_EXPORT QString apiErrorText(int status, const QString& message);
// The same for a caught failure: an ApiException by its status and message, anything else by its
// plain text form.
QUILTA_APP_EXPORT QString apiErrorText(std::exception_ptr error);

}  // namespace quilta
