#pragma once
// Installs the card directory into the shell: the page builder of the route kind "partners"
// (PageArgs.text: a company to open directly) and the credentials rule of card pictures (the
// session's headers only for the configured servers).
#include "app_export.h"

namespace quilta {

QUILTA_APP_EXPORT void installPartnersPages();

}  // namespace quilta
