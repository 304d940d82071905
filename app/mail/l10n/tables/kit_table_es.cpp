// Mail texts: the kit table in "es".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// For "es" L reads this column right after the extra-language one and before any English column,
// so a key left out here would show its English text without any notice. The marks {n}, {who} and
// {s} are names, not words to translate: with n = 5 "kit_sending_undo" gives "Enviando en 5 s…",
// while a translated mark would stay visible in the text.
QUILTA_TEXT_TABLE(kitTableEs,
    {"kit_img_blocked", "Las imágenes externas están ocultas para proteger tu privacidad."},
    {"kit_img_show", "Mostrar imágenes"},
    {"kit_pick_mail", "Elige un correo de la lista para leerlo aquí."},
    {"kit_filter_all", "Todos"},
    {"kit_filter_unread", "No leídos"},
    {"kit_filter_attach", "Adjuntos"},
    {"kit_filter_star", "Destacados"},
    {"kit_filter_none", "Nada coincide con este filtro en los últimos {n} mensajes."},
    {"kit_via", "a través de {who}"},
    {"kit_attach_camera", "Tomar una foto"},
    {"kit_sending_undo", "Enviando en {n} s…"},
    {"kit_undo", "Deshacer"},
    {"kit_send_undone", "Envío cancelado. El mensaje ha vuelto para que lo edites."},
    {"kit_open_again", "Abrir"},
    {"kit_not_sent", "“{s}” no se envió. Se guarda en Borradores con sus adjuntos."},
    {"kit_outbox_sending", "Enviando…"},
    {"kit_outbox_failed", "No enviado"},
    {"kit_outbox_discard", "Descartar"},
    {"kit_quote_show", "Mostrar mensaje citado"},
    {"kit_quote_hide", "Ocultar mensaje citado"},
    {"kit_embed_fail", "No se pudo abrir tu buzón en este momento."},
    {"kit_embed_opening", "Abriendo tu buzón…"})

}  // namespace lettra::l10n
