// Mail texts: the kit table in "vi".
#include "mail/l10n/mail_tables.h"

namespace lettra::l10n {

// Vietnamese has columns only in the extra-language table and in this one, so a kit key absent
// here goes straight on to the English columns. The text around a mark may differ freely: the unit
// after {n} in "kit_sending_undo" is a written word, and with n = 5 the result is "Sẽ gửi sau 5
// giây…". Only the mark itself must stay unchanged.
QUILTA_TEXT_TABLE(kitTableVi,
    {"kit_img_blocked", "Hình ảnh bên ngoài đã bị ẩn để bảo vệ quyền riêng tư của bạn."},
    {"kit_img_show", "Hiện hình ảnh"},
    {"kit_pick_mail", "Chọn một email trong danh sách để đọc tại đây."},
    {"kit_filter_all", "Tất cả"},
    {"kit_filter_unread", "Chưa đọc"},
    {"kit_filter_attach", "Tệp đính kèm"},
    {"kit_filter_star", "Có gắn sao"},
    {"kit_filter_none", "Không có thư nào khớp với bộ lọc này trong {n} thư gần nhất."},
    {"kit_via", "qua {who}"},
    {"kit_attach_camera", "Chụp ảnh"},
    {"kit_sending_undo", "Sẽ gửi sau {n} giây…"},
    {"kit_undo", "Hoàn tác"},
    {"kit_send_undone", "Đã hủy gửi. Thư đã được trả lại để bạn chỉnh sửa."},
    {"kit_open_again", "Mở"},
    {"kit_not_sent", "“{s}” chưa được gửi. Thư được giữ trong Thư nháp cùng các tệp đính kèm."},
    {"kit_outbox_sending", "Đang gửi…"},
    {"kit_outbox_failed", "Chưa gửi"},
    {"kit_outbox_discard", "Bỏ"},
    {"kit_quote_show", "Hiện thư được trích dẫn"},
    {"kit_quote_hide", "Ẩn thư được trích dẫn"},
    {"kit_embed_fail", "Hiện không thể mở hộp thư của bạn."},
    {"kit_embed_opening", "Đang mở hộp thư của bạn…"})

}  // namespace lettra::l10n
