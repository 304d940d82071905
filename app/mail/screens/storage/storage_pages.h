#pragma once
// Puts the backup page and the plan page into the settings' page entries (general tab → Backup;
// the privacy tab's quota box → plan). The mailbox list calls it when it is made; calling it
// again changes nothing.
#include "app_export.h"

namespace lettra {

struct QUILTA_APP_EXPORT StoragePages {
    static void install();
};

}  // namespace lettra
