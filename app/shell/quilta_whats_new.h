#pragma once
// The application's release notes: its controller (application key "quilta", the business
// server's feed "/api/whats_new", the UI language the user picked), the priming at start-up, the
// gate around the home shell that shows "What's new" after an update, and the history page.
#include "app_export.h"

#include <functional>

class QWidget;

namespace quilta {

namespace whatsnew {
class VarenoWhatsNew;
}

class QUILTA_APP_EXPORT QuiltaWhatsNew {
public:
    // The controller, made on first use.
    static whatsnew::VarenoWhatsNew& I();

    // Whether the dialog may appear now: no voice or video call is in progress. The calls set it;
    // until then (and while it is empty) it answers true.
    static std::function<bool()>& canShow();

    // Installs the start-up priming, the gate around the home shell and the kit's view of the
    // page stack; what is already set (by a test) is kept.
    static void install();

    // Pushes the history of every version (once: not again while it is on top).
    static void openHistory(QWidget* context = nullptr);

    // Tests: drops the controller (the next I() makes a new one).
    static void resetForTest();
};

}  // namespace quilta
