#pragma once
// Installs the attachment viewer as the builder of the route kind "attachment" (PageArgs.text:
// the address or local path, label: the name, mime: the MIME type, onActions: the message's
// actions).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installViewerPages();

}  // namespace quilta
