// Translations of English texts in language "tl" that win over the phrase table.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Supplies the override rows for language "tl" through overrideTableTl(), covering the personal
// notes chat, media progress and a few failure messages. Each row holds the English text first and
// its translation second; swapping them would turn the translation into the key. Rows are static
// constant data, so the returned reference stays valid.
QUILTA_TEXT_TABLE(overrideTableTl,
    {"Me (notes)",
     "Ako (tala)"},
    {"notes",
     "tala"},
    {"Only you can see this chat",
     "Ikaw lang ang nakakakita ng chat na ito"},
    {"Jot down ideas, keep photos, files, voice notes and links, or forward messages here. Only you can see it, on all your devices.",
     "Magtala ng ideya, mag-imbak ng larawan, file, audio at link, o i-forward ang mga mensahe dito. Ikaw lang ang nakakakita, sa lahat ng iyong device."},
    {"Compressing…",
     "Kino-compress…"},
    {"Uploading…",
     "Ina-upload…"},
    {"Could not switch audio output.",
     "Hindi mapalitan ang output ng audio."},
    {"Could not compress the video. Tap to retry.",
     "Hindi ma-compress ang video. I-tap para subukang muli."},
    {"Could not save your status.",
     "Hindi ma-save ang iyong status."},
    {"The server refused the change.",
     "Tinanggihan ng server ang pagbabago."},
)

}  // namespace quilta::l10n
