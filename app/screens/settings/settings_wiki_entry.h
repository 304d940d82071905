#pragma once
// The chat application's help wiki: its one client (product "quilta", the business server's
// "api/wiki/v1.php", the UI language the user chose, the shell's screen labels, 8 s per step,
// prefetch up to 80 topics), and the row of the About tab, titled with the wiki kit's "screen"
// and "tile_sub" in the language the wiki resolves; a tap opens the wiki's home page.
#include "app_export.h"

namespace quilta {

class SettingsRow;
class SettingsScreen;
class VarenoWiki;

class QUILTA_APP_EXPORT QuiltaHelpWiki {
public:
    // Made on first use; the wiki pages are pushed on the page stack of the screen they open from.
    static VarenoWiki& I();
    static void resetForTest();
};

QUILTA_APP_EXPORT SettingsRow* settingsWikiRow(SettingsScreen& screen);

}  // namespace quilta
