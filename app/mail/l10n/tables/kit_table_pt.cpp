// Mail texts: the kit table in "pt".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// Every interface code that starts with "pt" is normalised to "pt", so "pt-BR" and "pt-PT" both
// read these texts. A key absent here falls through to the English kit column. The marks keep
// their English-table names, because the same caller values serve all languages: with n = 5
// "kit_filter_none" ends in "nas últimas 5 mensagens."
QUILTA_TEXT_TABLE(kitTablePt,
    {"kit_img_blocked", "As imagens externas estão ocultas para proteger sua privacidade."},
    {"kit_img_show", "Mostrar imagens"},
    {"kit_pick_mail", "Escolha um e-mail da lista para ler aqui."},
    {"kit_filter_all", "Todas"},
    {"kit_filter_unread", "Não lidas"},
    {"kit_filter_attach", "Anexos"},
    {"kit_filter_star", "Com estrela"},
    {"kit_filter_none", "Nada corresponde a este filtro nas últimas {n} mensagens."},
    {"kit_via", "via {who}"},
    {"kit_attach_camera", "Tirar foto"},
    {"kit_sending_undo", "Enviando em {n} s…"},
    {"kit_undo", "Desfazer"},
    {"kit_send_undone", "Envio cancelado. A mensagem voltou para você editar."},
    {"kit_open_again", "Abrir"},
    {"kit_not_sent", "“{s}” não foi enviado. Ele está guardado em Rascunhos com os anexos."},
    {"kit_outbox_sending", "Enviando…"},
    {"kit_outbox_failed", "Não enviado"},
    {"kit_outbox_discard", "Descartar"},
    {"kit_quote_show", "Mostrar mensagem citada"},
    {"kit_quote_hide", "Ocultar mensagem citada"},
    {"kit_embed_fail", "Não foi possível abrir sua caixa de e-mail agora."},
    {"kit_embed_opening", "Abrindo sua caixa de e-mail…"})

}  // namespace lettra::l10n
