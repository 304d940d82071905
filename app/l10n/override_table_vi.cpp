// Translations of English texts in language "vi" that win over the phrase table.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

// Supplies the Vietnamese override rows through overrideTableVi(). The English text on the left is
// the key and has to stay the same as in the other languages' override tables, while the right
// side can change freely. Strings are UTF-8 literals with static lifetime, so the table only
// stores pointers to them.
QUILTA_TEXT_TABLE(overrideTableVi,
    {"Me (notes)",
     "Tôi (ghi chú)"},
    {"notes",
     "ghi chú"},
    {"Only you can see this chat",
     "Chỉ bạn thấy cuộc trò chuyện này"},
    {"Jot down ideas, keep photos, files, voice notes and links, or forward messages here. Only you can see it, on all your devices.",
     "Ghi lại ý tưởng, lưu ảnh, tệp, ghi âm và liên kết, hoặc chuyển tiếp tin nhắn vào đây. Chỉ bạn thấy, trên mọi thiết bị của bạn."},
    {"Compressing…",
     "Đang nén…"},
    {"Uploading…",
     "Đang tải lên…"},
    {"Could not switch audio output.",
     "Không thể chuyển đầu ra âm thanh."},
    {"Could not compress the video. Tap to retry.",
     "Không thể nén video. Nhấn để thử lại."},
    {"Could not save your status.",
     "Không thể lưu trạng thái của bạn."},
    {"The server refused the change.",
     "Máy chủ đã từ chối thay đổi này."},
)

}  // namespace quilta::l10n
