#pragma once
// How voice and video calls plug into the chat engine: the call controller hands over its signal
// drain and its end-of-session handler once, and only when calls are enabled. The engine then
// calls the drain for call events and when the window comes to the foreground, and the handler as
// the last step of every stop.
#include "app_export.h"

#include <functional>

namespace quilta {

class ChatController;

struct CallHooks {
    std::function<void()> drainSignals;  // fetch and apply the pending call signals; returns at once
    std::function<void()> onSessionEnd;  // end any call and forget the signal bookkeeping
};

// Sets the engine's onCallSignal and onAppVisible to the drain and onSessionEnded to the
// end-of-session handler. With calls disabled nothing is set and the engine calls nothing.
QUILTA_APP_EXPORT void attachCallHooks(ChatController& engine, bool callsEnabled, const CallHooks& hooks);

}  // namespace quilta
