#pragma once
// Connects the running application to the chat engine: the root view's engine seam, the unread
// total and the engine's short messages, the start-up hook of the media download rules, and the
// image cache as the store of the media warm-up.
#include "app_export.h"

namespace quilta {

// Call once before the start-up sequence runs.
QUILTA_APP_EXPORT void connectEngine();

}  // namespace quilta
