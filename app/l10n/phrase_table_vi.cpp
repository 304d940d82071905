// Translations of the English texts of inline triples into language "vi". A text without a
// row is shown in English.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Supplies Vietnamese texts for short phrases through phraseTableVi(), keyed by the English text.
// Two keys may differ by case alone, as "Yesterday" and "yesterday" do, and each keeps a
// translation of matching case, "Hôm qua" and "hôm qua". Units carry their own leading space, so "
// min" becomes " phút" and the separation from a preceding number is part of the row. The product
// name and "Google" are left as they are inside the translated sentences. The row count comes from
// the array itself, so rows can be added or removed without touching a separate number.
QUILTA_TEXT_TABLE(phraseTableVi,
    // Conversation list and screens
    {"Group",
     "Nhóm"},
    {"Conversation",
     "Cuộc trò chuyện"},
    // Day labels and relative ages
    {"Today",
     "Hôm nay"},
    {"Yesterday",
     "Hôm qua"},
    {"now",
     "vừa xong"},
    {" min",
     " phút"},
    {" h",
     " giờ"},
    {"yesterday",
     "hôm qua"},
    // Text size
    {"Small",
     "Nhỏ"},
    {"Default",
     "Mặc định"},
    {"Large",
     "Lớn"},
    {"Extra large",
     "Rất lớn"},
    // Social sign-in errors
    {"The server could not find this sign-in code. Open Google again from QUILTA.",
     "Máy chủ không tìm thấy mã đăng nhập này. Hãy mở lại Google từ QUILTA."},
    {"This sign-in code has already been used. Start sign-in again in QUILTA.",
     "Mã đăng nhập này đã được sử dụng. Hãy đăng nhập lại trong QUILTA."},
    {"The sign-in code expired. Start sign-in again in QUILTA.",
     "Mã đăng nhập đã hết hạn. Hãy đăng nhập lại trong QUILTA."},
    {"The response belongs to another sign-in attempt. Close the sign-in tabs and try again from QUILTA.",
     "Phản hồi này thuộc về một lần đăng nhập khác. Hãy đóng các thẻ đăng nhập và thử lại từ QUILTA."},
    {"The server could not save your access. Try again; if it continues, report the problem.",
     "Máy chủ không thể lưu quyền truy cập của bạn. Hãy thử lại; nếu vẫn lỗi, hãy báo cáo sự cố."},
    {"This account is inactive. Contact your administrator.",
     "Tài khoản này không hoạt động. Hãy liên hệ quản trị viên."},
    {"Could not contact the server. Check your connection and try again.",
     "Không thể kết nối máy chủ. Hãy kiểm tra kết nối và thử lại."},
    {"Sign-in was authorized, but QUILTA could not save access on this device.",
     "Đăng nhập đã được cấp quyền, nhưng QUILTA không thể lưu quyền truy cập trên thiết bị này."},
    {"This Google account has a different link. Contact your administrator.",
     "Tài khoản Google này đã được liên kết khác. Hãy liên hệ quản trị viên."},
    // Message bodies without a preview
    {"File no longer available",
     "Tệp không còn khả dụng"},
    {"Location",
     "Vị trí"},
    {"Sticker",
     "Nhãn dán"},
    {"Photo",
     "Ảnh"},
    {"Video",
     "Video"},
    {"Voice message",
     "Tin nhắn thoại"},
    {"File",
     "Tệp"},
)

}  // namespace quilta::l10n
