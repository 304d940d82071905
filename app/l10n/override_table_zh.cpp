// Translations of English texts in language "zh" that win over the phrase table.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(overrideTableZh,
    {"Me (notes)",
     "我（备忘）"},
    {"notes",
     "备忘"},
    {"Only you can see this chat",
     "只有你能看到此对话"},
    {"Jot down ideas, keep photos, files, voice notes and links, or forward messages here. Only you can see it, on all your devices.",
     "记下想法，保存照片、文件、语音和链接，或把消息转发到这里。只有你能看到，所有设备同步。"},
    {"Compressing…",
     "正在压缩…"},
    {"Uploading…",
     "正在上传…"},
    {"Could not switch audio output.",
     "无法切换音频输出。"},
    {"Could not compress the video. Tap to retry.",
     "无法压缩视频。点按重试。"},
    {"Could not save your status.",
     "无法保存你的状态。"},
    {"The server refused the change.",
     "服务器拒绝了此更改。"},
)

}  // namespace quilta::l10n
