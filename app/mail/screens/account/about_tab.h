#pragma once
// The "about" tab of the module on its own: the row into the module's release notes (the kit's
// "screen" title and "current" version line, in the language the kit picks for the module's
// instance) and the version line "<app name> · <app_version> <version> (<build>)". Without a
// release-notes instance only the version line shows.
#include "app_export.h"
#include "kits/settings/vareno_settings_tabs.h"

namespace quilta::whatsnew {
class VarenoWhatsNew;
}

namespace lettra {

class NavRow;

class QUILTA_APP_EXPORT AboutTab : public quilta::VarenoSettingsPage {
    Q_OBJECT
public:
    explicit AboutTab(quilta::whatsnew::VarenoWhatsNew* notes, QWidget* parent = nullptr);
    // "<appName> · <app_version> <version> (<build>)".
    static QString versionLine();
    NavRow* notesRow() const { return notesRow_; }

private:
    NavRow* notesRow_ = nullptr;
};

}  // namespace lettra
