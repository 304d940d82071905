#pragma once
// The mail module's own release notes: an instance of the release-notes kit under the key
// "lettra", in the module's chosen language (else the device's), from the DORVEX feed
// "/api/whats_new", with the built-in file "assets/whats_new/whats_new.json", at most three
// releases and a 4 s time-out. The mail settings' About page shows it.
#include "app_export.h"
#include "kits/release_notes/vareno_whats_new.h"

namespace lettra {

QUILTA_APP_EXPORT quilta::whatsnew::VarenoWhatsNew& whatsNew();
QUILTA_APP_EXPORT void resetWhatsNewForTest();

}  // namespace lettra
