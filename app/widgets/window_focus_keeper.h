#pragma once
// Qt gives a window a new native surface the first time a GPU-drawn child (the mail body's web
// view) joins it. The old surface goes, and with it the window's activation and keyboard focus:
// keys such as Escape reach nothing until the user clicks somewhere. The keeper hands both back
// to the new surface, when the window was active as it changed.
//
//   keepFocusAcrossSurfaceChange(window());   // before a web view joins the window
//
// Idempotent: a window keeps one keeper for its whole life.
#include "app_export.h"

class QWidget;

namespace quilta {

QUILTA_APP_EXPORT void keepFocusAcrossSurfaceChange(QWidget* window);

}  // namespace quilta
