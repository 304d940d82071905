#pragma once
// The one sequence that ends the signed-in session from inside the application (the drawer's
// sign-out, the settings' sign-out and account deletion): stop the chat engine and wait for it
// (a failure, also an engine that never started, is ignored), forget the navigation menu, empty
// the stories, end the session. It runs to its end whatever happens to the page that started it;
// offline too, since every step is local. The root view shows the sign-in screen once the
// session has ended.
#include "app_export.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace quilta {

struct QUILTA_APP_EXPORT ClosingSteps {
    std::function<QCoro::Task<void>()> stopEngine;  // default: ChatController::I().stop()
    std::function<void()> clearMenu;                // the home shell's menu store
    std::function<void()> clearStories;             // the stories store, once installed
};

// The process-wide steps; the assembly fills in what lives outside the shell.
QUILTA_APP_EXPORT ClosingSteps& closingSteps();

// Runs the sequence with `steps` (empty steps are skipped).
QUILTA_APP_EXPORT QCoro::Task<void> runClosingSequence(ClosingSteps steps);
// Runs it with the process-wide steps.
QUILTA_APP_EXPORT QCoro::Task<void> runClosingSequence();

}  // namespace quilta
