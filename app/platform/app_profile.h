#pragma once
// A profile of its own for one run. When QUILTA_PROFILE_DIR names a folder, the application keeps
// its preferences, data and caches in that folder, its keychain entries under a service name of
// the profile's own, and its first run leaves start at login alone. `scripts/run` gives the demo
// such a profile, so trying it changes nothing of an installed client. Without the variable every
// path and name is the installed client's.
//
// The variable is read here and nowhere else in the application (the host reads it for its own
// files: the autostart entry, the single-instance socket, Qt's settings files).
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

class QUILTA_APP_EXPORT AppProfile {
public:
    static constexpr const char* kEnvVar = "QUILTA_PROFILE_DIR";
    // The file in the profile folder that holds the profile's id.
    static constexpr const char* kIdFile = "profile-id";

    // The profile folder as an absolute, clean path; empty when this run has none.
    static QString dir();
    static bool active() { return !dir().isEmpty(); }

    // A sub-folder of the profile ("config", "data", "cache"); empty when there is no profile.
    static QString subDir(const QString& name);

    // A random id kept in the profile folder, made on first use; a profile made again in the same
    // place (after its folder was deleted) gets a new one. Empty when there is no profile.
    static QString id();
};

}  // namespace quilta
