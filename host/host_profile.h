#pragma once
// A profile of its own for one run (QUILTA_PROFILE_DIR, as `scripts/run` sets it for the demo):
// the host keeps its own files apart from an installed client's. The autostart entry goes into
// "<profile>/config/autostart", the single-instance socket gets a name of the profile's own (a
// launch meets only a program of the same profile), and Qt's per-user settings files (the file
// dialog's history) go into "<profile>/config". The application library reads the same variable
// for its folders and keychain entries. Without the variable nothing changes.
#include <QtCore/QString>

namespace host {

inline constexpr const char* kProfileEnv = "QUILTA_PROFILE_DIR";

// The profile folder as an absolute, clean path; empty when this run has none.
QString profileDir();
// Its configuration folder, where the profile's autostart entry and Qt's settings files live.
QString profileConfigDir();
// A short name for the profile made from its path: the same for every launch of one profile.
QString profileTag();

// Points Qt's per-user settings files into the profile's configuration folder; nothing without a
// profile. Call before anything opens a QSettings.
void keepQtSettingsInProfile();

}  // namespace host
