// Templates for English texts built from run-time values, in language "vi": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableVi,
    // Location sharing
    {"approximate position unavailable · IP · {0}",
     "không có vị trí gần đúng · IP · {0}"},
    {"near {0}",
     "gần {0}"},
    {"When: at sign-in and every {0} min while the app is open. Not real-time tracking.",
     "Khi nào: lúc đăng nhập và mỗi {0} phút khi ứng dụng đang mở. Không phải theo dõi theo thời gian thực."},
    {"What: device position ({0} — accuracy in metres and city), time and device. Without location permission, only the connection IP.",
     "Những gì: vị trí thiết bị ({0} — độ chính xác tính bằng mét và thành phố), thời gian và thiết bị. Nếu không có quyền vị trí, chỉ IP kết nối."},
    {"How long: deleted automatically after {0} days.",
     "Bao lâu: tự động xóa sau {0} ngày."},
    {"Delete {0} messages?",
     "Xóa {0} tin nhắn?"},
    {"{0} of {1} ({2}%)",
     "{0}/{1} ({2}%)"},
    {"File too large. {0} can be up to {1} MB.",
     "Tệp quá lớn. {0} tối đa {1} MB."},
    // The update checker
    {"New version {0} available — download",
     "Đã có phiên bản mới {0} — tải về"},
    {"QUILTA {0} is ready — restart to update",
     "QUILTA {0} đã sẵn sàng — khởi động lại để cập nhật"},
    // Composer counter, attachment preview and delivery
    {"Could not open: {0}",
     "Không thể mở: {0}"},
    {"{0} / {1} characters",
     "{0} / {1} ký tự"},
    {"Text too long (more than {0} messages). Split it before sending.",
     "Văn bản quá dài (hơn {0} tin nhắn). Hãy chia nhỏ trước khi gửi."},
    {"Long text: it will go as {0} messages in a row, in order",
     "Văn bản dài: sẽ được gửi thành {0} tin nhắn liên tiếp, theo thứ tự"},
    {"Compressing {0}/{1}",
     "Đang nén {0}/{1}"},
    {"Uploading {0}/{1}",
     "Đang tải lên {0}/{1}"},
    {"Send {0} items",
     "Gửi {0} mục"},
    // Texts with run-time values of the engine, error states and attachments
    {"{0} of {1} event(s) scheduled",
     "Đã lên lịch {0}/{1} sự kiện"},
    {"We'll try again automatically in {0} s.",
     "Sẽ tự động thử lại sau {0} giây."},
    {"in {0}",
     "trong {0}"},
    // The company page
    {"{0} people active (no limit)",
     "{0} người đang hoạt động (không giới hạn)"},
    {"{0} of {1} people active",
     "{0}/{1} người đang hoạt động"},
    {" · {0} invite(s)",
     " · {0} lời mời"},
    {"{0} used · no limit",
     "Đã dùng {0} · không giới hạn"},
    // Message bodies, albums and their viewer
    {"{0} files",
     "{0} tệp"},
    {"{0} media",
     "{0} nội dung"},
    {"{0} photos",
     "{0} ảnh"},
    {"{0} of {1}",
     "{0} / {1}"},
    // Reply modes and translate-before-send
    {"Reply mode: {0}",
     "Chế độ trả lời: {0}"},
    {"Settings: {0}",
     "Cài đặt: {0}"},
    {"Set by {0}",
     "Do {0} đặt"},
    {"Sending in {0}",
     "Gửi bằng {0}"},
    // Business records and the document viewer
    {"Page {0} of {1}",
     "Trang {0} / {1}"},
    {"CAD files ({0}) are not rendered in the app. Open them in a CAD app on your device — or use the drawing PDF, which opens here.",
     "Ứng dụng không hiển thị tệp CAD ({0}). Hãy mở bằng ứng dụng CAD trên thiết bị của bạn — hoặc dùng bản PDF của bản vẽ, có thể mở tại đây."},
)

}  // namespace quilta::l10n
