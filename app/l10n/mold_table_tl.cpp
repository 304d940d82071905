// Templates for English texts built from run-time values, in language "tl": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableTl,
    // Location sharing
    {"approximate position unavailable · IP · {0}",
     "walang tinatayang posisyon · IP · {0}"},
    {"near {0}",
     "malapit sa {0}"},
    {"When: at sign-in and every {0} min while the app is open. Not real-time tracking.",
     "Kailan: sa pag-sign in at bawat {0} min habang bukas ang app. Hindi real-time na pagsubaybay."},
    {"What: device position ({0} — accuracy in metres and city), time and device. Without location permission, only the connection IP.",
     "Ano: posisyon ng device ({0} — katumpakan sa metro at lungsod), oras at device. Kung walang pahintulot sa lokasyon, IP lang ng koneksyon."},
    {"How long: deleted automatically after {0} days.",
     "Gaano katagal: awtomatikong buburahin pagkalipas ng {0} araw."},
    {"Delete {0} messages?",
     "Burahin ang {0} mensahe?"},
    {"{0} of {1} ({2}%)",
     "{0} sa {1} ({2}%)"},
    {"File too large. {0} can be up to {1} MB.",
     "Masyadong malaki ang file. Pwedeng hanggang {1} MB lang ang {0}."},
    // The update checker
    {"New version {0} available — download",
     "May bagong bersyon {0} — i-download"},
    {"QUILTA {0} is ready — restart to update",
     "Handa na ang QUILTA {0} — i-restart para ma-update"},
    // Composer counter, attachment preview and delivery
    {"Could not open: {0}",
     "Hindi mabuksan: {0}"},
    {"{0} / {1} characters",
     "{0} / {1} na character"},
    {"Text too long (more than {0} messages). Split it before sending.",
     "Masyadong mahaba ang text (higit sa {0} na mensahe). Hatiin muna bago ipadala."},
    {"Long text: it will go as {0} messages in a row, in order",
     "Mahabang text: ipapadala bilang {0} sunod-sunod na mensahe, nang maayos ang pagkakasunod"},
    {"Compressing {0}/{1}",
     "Kino-compress {0}/{1}"},
    {"Uploading {0}/{1}",
     "Ina-upload {0}/{1}"},
    {"Send {0} items",
     "Ipadala ang {0} item"},
    // Texts with run-time values of the engine, error states and attachments
    {"{0} of {1} event(s) scheduled",
     "{0} sa {1} na event ang naiskedyul"},
    {"We'll try again automatically in {0} s.",
     "Awtomatiko naming susubukang muli sa loob ng {0} s."},
    {"in {0}",
     "sa {0}"},
    // The company page
    {"{0} people active (no limit)",
     "{0} taong aktibo (walang limitasyon)"},
    {"{0} of {1} people active",
     "{0} sa {1} tao ang aktibo"},
    {" · {0} invite(s)",
     " · {0} imbitasyon"},
    {"{0} used · no limit",
     "{0} ang gamit · walang limitasyon"},
    // Message bodies, albums and their viewer
    {"{0} files",
     "{0} file"},
    {"{0} media",
     "{0} media"},
    {"{0} photos",
     "{0} larawan"},
    {"{0} of {1}",
     "{0} ng {1}"},
    // Reply modes and translate-before-send
    {"Reply mode: {0}",
     "Paraan ng pagsagot: {0}"},
    {"Settings: {0}",
     "Mga setting: {0}"},
    {"Set by {0}",
     "Itinakda ni {0}"},
    {"Sending in {0}",
     "Ipapadala sa {0}"},
    // Business records and the document viewer
    {"Page {0} of {1}",
     "Pahina {0} ng {1}"},
    {"CAD files ({0}) are not rendered in the app. Open them in a CAD app on your device — or use the drawing PDF, which opens here.",
     "Hindi ipinapakita sa app ang mga CAD file ({0}). Buksan ang mga ito sa isang CAD app sa iyong device — o gamitin ang PDF ng drawing, na nabubuksan dito."},
)

}  // namespace quilta::l10n
