#pragma once
// How the calls join the application: the call overlay around the home shell's page. (The
// conversation bar has its own call buttons.)
#include "app_export.h"

#include <QtCore/QtGlobal>

class QWidget;

namespace quilta {

// Installs the call overlay as Routes::wrapCalls and the calls page as the page kind "calls".
QUILTA_APP_EXPORT void installCallScreens();

}  // namespace quilta
