#pragma once
// The unread count on the launcher's icon (taskbar, dock) through the freedesktop launcher-entry
// signal, which docks and task managers that show counts listen to.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

namespace quilta {

// The signal's properties for a count: {"count": n, "count-visible": n > 0}.
QUILTA_APP_EXPORT QVariantMap launcherCountProperties(int count);
// "application://<desktop file name>.desktop" of this program.
QUILTA_APP_EXPORT QString launcherAppUri();
// Sends the count when a session bus is there; does nothing otherwise.
QUILTA_APP_EXPORT void sendLauncherCount(int count);

}  // namespace quilta
