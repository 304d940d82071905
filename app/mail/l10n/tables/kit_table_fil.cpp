// Mail texts: the kit table in "fil".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// Interface codes such as "tl" and "fil-PH" are normalised to "fil" and so reach this column,
// which L searches after the main, application and free-account columns in Filipino. A mark may
// stand anywhere in its sentence because it is found by name: {s} opens the English "kit_not_sent"
// but comes after "Hindi naipadala ang" here. Its spelling, braces included, has to stay the same
// as in the other languages.
QUILTA_TEXT_TABLE(kitTableFil,
    {"kit_img_blocked", "Nakatago ang mga panlabas na larawan para protektahan ang iyong privacy."},
    {"kit_img_show", "Ipakita ang mga larawan"},
    {"kit_pick_mail", "Pumili ng email sa listahan para mabasa ito rito."},
    {"kit_filter_all", "Lahat"},
    {"kit_filter_unread", "Hindi pa nabasa"},
    {"kit_filter_attach", "Mga attachment"},
    {"kit_filter_star", "May bituin"},
    {"kit_filter_none", "Walang tumutugma sa filter na ito sa huling {n} mensahe."},
    {"kit_via", "sa pamamagitan ni {who}"},
    {"kit_attach_camera", "Kumuha ng larawan"},
    {"kit_sending_undo", "Ipapadala sa loob ng {n} s…"},
    {"kit_undo", "I-undo"},
    {"kit_send_undone", "Kinansela ang pagpapadala. Ibinalik ang mensahe para ma-edit mo."},
    {"kit_open_again", "Buksan"},
    {"kit_not_sent", "Hindi naipadala ang “{s}”. Nakatago ito sa Mga draft kasama ang mga attachment nito."},
    {"kit_outbox_sending", "Ipinapadala…"},
    {"kit_outbox_failed", "Hindi naipadala"},
    {"kit_outbox_discard", "Itapon"},
    {"kit_quote_show", "Ipakita ang naka-quote na mensahe"},
    {"kit_quote_hide", "Itago ang naka-quote na mensahe"},
    {"kit_embed_fail", "Hindi mabuksan ang iyong mailbox sa ngayon."},
    {"kit_embed_opening", "Binubuksan ang iyong mailbox…"})

}  // namespace lettra::l10n
