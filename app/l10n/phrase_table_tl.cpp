// Translations of the English texts of inline triples into language "tl". A text without a
// row is shown in English.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Supplies the "tl" texts for short phrases through phraseTableTl(), keyed by the English text.
// Keys are full sentences for the sign-in errors, so a reworded English message needs its key
// changed here too, or it no longer has a row and appears in English. The age units keep their
// leading space in the translation: " h" becomes " oras", which stays apart from a number put in
// front of it. "Sticker" and "Video" read the same in both languages but still have rows. The
// array and the table that describes it are function-local statics, so repeated calls return the
// same object.
QUILTA_TEXT_TABLE(phraseTableTl,
    // Conversation list and screens
    {"Group",
     "Grupo"},
    {"Conversation",
     "Pag-uusap"},
    // Day labels and relative ages
    {"Today",
     "Ngayong araw"},
    {"Yesterday",
     "Kahapon"},
    {"now",
     "ngayon"},
    {" min",
     " min"},
    {" h",
     " oras"},
    {"yesterday",
     "kahapon"},
    // Text size
    {"Small",
     "Maliit"},
    {"Default",
     "Karaniwan"},
    {"Large",
     "Malaki"},
    {"Extra large",
     "Napakalaki"},
    // Social sign-in errors
    {"The server could not find this sign-in code. Open Google again from QUILTA.",
     "Hindi nahanap ng server ang sign-in code na ito. Buksan muli ang Google mula sa QUILTA."},
    {"This sign-in code has already been used. Start sign-in again in QUILTA.",
     "Nagamit na ang sign-in code na ito. Mag-sign in muli sa QUILTA."},
    {"The sign-in code expired. Start sign-in again in QUILTA.",
     "Nag-expire na ang sign-in code. Mag-sign in muli sa QUILTA."},
    {"The response belongs to another sign-in attempt. Close the sign-in tabs and try again from QUILTA.",
     "Para sa ibang pagtatangkang mag-sign in ang sagot na ito. Isara ang mga tab ng sign-in at subukang muli mula sa QUILTA."},
    {"The server could not save your access. Try again; if it continues, report the problem.",
     "Hindi ma-save ng server ang iyong access. Subukang muli; kung magpatuloy, i-report ang problema."},
    {"This account is inactive. Contact your administrator.",
     "Hindi aktibo ang account na ito. Makipag-ugnayan sa iyong administrator."},
    {"Could not contact the server. Check your connection and try again.",
     "Hindi makakonekta sa server. Suriin ang iyong koneksyon at subukang muli."},
    {"Sign-in was authorized, but QUILTA could not save access on this device.",
     "Na-authorize ang sign-in, pero hindi ma-save ng QUILTA ang access sa device na ito."},
    {"This Google account has a different link. Contact your administrator.",
     "May ibang naka-link sa Google account na ito. Makipag-ugnayan sa iyong administrator."},
    // Message bodies without a preview
    {"File no longer available",
     "Hindi na available ang file"},
    {"Location",
     "Lokasyon"},
    {"Sticker",
     "Sticker"},
    {"Photo",
     "Larawan"},
    {"Video",
     "Video"},
    {"Voice message",
     "Mensaheng boses"},
    {"File",
     "Talaksan"},
)

}  // namespace quilta::l10n
