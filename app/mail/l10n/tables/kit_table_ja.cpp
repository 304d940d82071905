// Mail texts: the kit table in "ja".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// Replacement goes by name and not by position, so marks can follow Japanese word order: "kit_via"
// puts {who} first, and with n = 5 "kit_sending_undo" gives "5 秒後に送信…". The rows are UTF-8 and are
// decoded as such when the hashes are built, so the file must keep that encoding.
QUILTA_TEXT_TABLE(kitTableJa,
    {"kit_img_blocked", "プライバシー保護のため、外部の画像は表示されていません。"},
    {"kit_img_show", "画像を表示"},
    {"kit_pick_mail", "一覧からメールを選ぶと、ここに表示されます。"},
    {"kit_filter_all", "すべて"},
    {"kit_filter_unread", "未読"},
    {"kit_filter_attach", "添付ファイル"},
    {"kit_filter_star", "スター付き"},
    {"kit_filter_none", "直近 {n} 件のメッセージに、このフィルタに一致するものはありません。"},
    {"kit_via", "{who} 経由"},
    {"kit_attach_camera", "写真を撮る"},
    {"kit_sending_undo", "{n} 秒後に送信…"},
    {"kit_undo", "元に戻す"},
    {"kit_send_undone", "送信を取り消しました。メッセージを編集できるように戻しました。"},
    {"kit_open_again", "開く"},
    {"kit_not_sent", "「{s}」は送信されていません。添付ファイルと一緒に下書きに保存しています。"},
    {"kit_outbox_sending", "送信中…"},
    {"kit_outbox_failed", "未送信"},
    {"kit_outbox_discard", "破棄"},
    {"kit_quote_show", "引用されたメッセージを表示"},
    {"kit_quote_hide", "引用されたメッセージを隠す"},
    {"kit_embed_fail", "現在、メールボックスを開けませんでした。"},
    {"kit_embed_opening", "メールボックスを開いています…"})

}  // namespace lettra::l10n
