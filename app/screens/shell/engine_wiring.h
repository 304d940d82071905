#pragma once
// Connects the running application to the chat engine: the root view's engine seam, the unread
// total and the engine's short messages, and the start-up hook of the media download rules.
#include "app_export.h"

namespace quilta {

// Call once before the start-up sequence runs.
QUILTA_APP_EXPORT void connectEngine();

}  // namespace quilta
