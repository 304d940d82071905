/*
 * Runs a set of replaceable callbacks in order and then logs the session out; the overload without
 * arguments uses the process-wide set, where the engine stop is preset.
 */
#include "shell/closing_sequence.h"

#include "chat/engine/chat_controller.h"
#include "core/net/session.h"

#include <QtCore/QLoggingCategory>

namespace quilta {

namespace {

Q_LOGGING_CATEGORY(lcClosing, "quilta-signout")

QCoro::Task<void> closingStopEngine() { co_await ChatController::I().stop(); }

}  // namespace

ClosingSteps& closingSteps() {
    static ClosingSteps steps{&closingStopEngine, {}, {}};
    return steps;
}

// `steps` is a copy, so reassigning the process-wide steps during the awaited stop does not alter
// this run.
QCoro::Task<void> runClosingSequence(ClosingSteps steps) {
    if (steps.stopEngine) {
        try {
            co_await steps.stopEngine();
        } catch (const std::exception& e) {
            qCWarning(lcClosing).noquote() << "engine stop failed:" << e.what();
        } catch (...) {
            qCWarning(lcClosing) << "engine stop failed";
        }
    }
    if (steps.clearMenu) steps.clearMenu();
    if (steps.clearStories) steps.clearStories();
    co_await Session::I().logout();
}

QCoro::Task<void> runClosingSequence() { co_await runClosingSequence(closingSteps()); }

}  // namespace quilta
