#pragma once
// Plugs the account pages into the settings hub: the account-and-privacy tab, the about tab (with
// the module's release notes when an instance is given) and the appearance page.
#include "app_export.h"

#include <functional>

namespace quilta::whatsnew {
class VarenoWhatsNew;
}

namespace lettra {

QUILTA_APP_EXPORT void installAccountPages(std::function<quilta::whatsnew::VarenoWhatsNew*()> releaseNotes = {});

}  // namespace lettra
