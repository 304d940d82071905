/*
 * Assigns two callbacks to three engine slots, one drain serving two events; disabled calls leave
 * the slots untouched.
 */
#include "chat/engine/call_hooks.h"

#include "chat/engine/chat_controller.h"

namespace quilta {

void attachCallHooks(ChatController& engine, bool callsEnabled, const CallHooks& hooks) {
    if (!callsEnabled) return;
    engine.onCallSignal = hooks.drainSignals;
    engine.onAppVisible = hooks.drainSignals;
    engine.onSessionEnded = hooks.onSessionEnd;
}

}  // namespace quilta
