// Mail texts: the kit table in "zh".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// Every code starting with "zh" is normalised to "zh", so "zh-CN" and "zh-TW" share these texts.
// The marks keep their names but move with the sentence: with n = 5 "kit_sending_undo" gives "5
// 秒后发送…". A key absent here would show in English.
QUILTA_TEXT_TABLE(kitTableZh,
    {"kit_img_blocked", "为保护您的隐私，外部图片已隐藏。"},
    {"kit_img_show", "显示图片"},
    {"kit_pick_mail", "从列表中选择一封邮件，即可在此阅读。"},
    {"kit_filter_all", "全部"},
    {"kit_filter_unread", "未读"},
    {"kit_filter_attach", "附件"},
    {"kit_filter_star", "已加星标"},
    {"kit_filter_none", "最近 {n} 封邮件中没有符合此筛选条件的邮件。"},
    {"kit_via", "经由 {who}"},
    {"kit_attach_camera", "拍照"},
    {"kit_sending_undo", "{n} 秒后发送…"},
    {"kit_undo", "撤销"},
    {"kit_send_undone", "已取消发送，邮件已退回供您编辑。"},
    {"kit_open_again", "打开"},
    {"kit_not_sent", "“{s}”未发送，已连同附件保存在草稿箱中。"},
    {"kit_outbox_sending", "正在发送…"},
    {"kit_outbox_failed", "未发送"},
    {"kit_outbox_discard", "丢弃"},
    {"kit_quote_show", "显示引用的邮件"},
    {"kit_quote_hide", "隐藏引用的邮件"},
    {"kit_embed_fail", "暂时无法打开您的邮箱。"},
    {"kit_embed_opening", "正在打开您的邮箱…"})

}  // namespace lettra::l10n
