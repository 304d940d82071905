// Mail texts: the kit table in "en".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// The kit's English column is the last one L searches for any code, so a kit key missing from
// another language still shows its text from here, and a key missing here as well appears as the
// bare key. Marks are replaced by name: with n = 5, "kit_sending_undo" reads "Sending in 5 s…". A
// mark's spelling must match the name the caller passes.
QUILTA_TEXT_TABLE(kitTableEn,
    {"kit_img_blocked", "External images are hidden to protect your privacy."},
    {"kit_img_show", "Show images"},
    {"kit_pick_mail", "Pick an email from the list to read it here."},
    {"kit_filter_all", "All"},
    {"kit_filter_unread", "Unread"},
    {"kit_filter_attach", "Attachments"},
    {"kit_filter_star", "Starred"},
    {"kit_filter_none", "Nothing matches this filter in the latest {n} messages."},
    {"kit_via", "via {who}"},
    {"kit_attach_camera", "Take photo"},
    {"kit_sending_undo", "Sending in {n} s…"},
    {"kit_undo", "Undo"},
    {"kit_send_undone", "Sending cancelled. The message is back for you to edit."},
    {"kit_open_again", "Open"},
    {"kit_not_sent", "“{s}” was not sent. It is kept in Drafts with its attachments."},
    {"kit_outbox_sending", "Sending…"},
    {"kit_outbox_failed", "Not sent"},
    {"kit_outbox_discard", "Discard"},
    {"kit_quote_show", "Show quoted message"},
    {"kit_quote_hide", "Hide quoted message"},
    {"kit_embed_fail", "Your mailbox could not be opened right now."},
    {"kit_embed_opening", "Opening your mailbox…"})

}  // namespace lettra::l10n
