#pragma once
// Bridges whose work exists only on phones. They keep their callers the same everywhere; on the
// desktop each answers "not available" or does nothing.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT NfcBridge {
public:
    static bool isSupported() { return false; }
    // Publishes a business card for card emulation; never on the desktop.
    static bool setCard(const QString& vcard);
    static void clearCard() {}
};

// Shared files handed to the application by the system; the desktop has none.
class QUILTA_APP_EXPORT ShareInbox {
public:
    static void takePending() {}
};

}  // namespace quilta
