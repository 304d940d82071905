#pragma once
// Installs the feature screens into the root view's factories (the sign-in screen, the home
// shell, …). A factory
// already set (by a test, say) is kept.
#include "app_export.h"

namespace quilta {

// Call once before the root view is built.
QUILTA_APP_EXPORT void installScreenFactories();

}  // namespace quilta
