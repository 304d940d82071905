// Translations of the English texts of inline triples into language "zh". A text without a
// row is shown in English.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(phraseTableZh,
    // Conversation list and screens
    {"Group",
     "群组"},
    {"Conversation",
     "对话"},
    // Day labels and relative ages
    {"Today",
     "今天"},
    {"Yesterday",
     "昨天"},
    {"now",
     "刚刚"},
    {" min",
     "分钟"},
    {" h",
     "小时"},
    {"yesterday",
     "昨天"},
    // Text size
    {"Small",
     "小"},
    {"Default",
     "默认"},
    {"Large",
     "大"},
    {"Extra large",
     "特大"},
    // Social sign-in errors
    {"The server could not find this sign-in code. Open Google again from QUILTA.",
     "服务器找不到此登录代码。请从 QUILTA 重新打开 Google。"},
    {"This sign-in code has already been used. Start sign-in again in QUILTA.",
     "此登录代码已被使用。请在 QUILTA 中重新登录。"},
    {"The sign-in code expired. Start sign-in again in QUILTA.",
     "登录代码已过期。请在 QUILTA 中重新登录。"},
    {"The response belongs to another sign-in attempt. Close the sign-in tabs and try again from QUILTA.",
     "此响应属于另一次登录尝试。请关闭登录标签页，然后从 QUILTA 重试。"},
    {"The server could not save your access. Try again; if it continues, report the problem.",
     "服务器无法保存你的访问权限。请重试；如果问题持续，请报告该问题。"},
    {"This account is inactive. Contact your administrator.",
     "此账号未启用。请联系管理员。"},
    {"Could not contact the server. Check your connection and try again.",
     "无法连接服务器。请检查网络连接后重试。"},
    {"Sign-in was authorized, but QUILTA could not save access on this device.",
     "登录已授权，但 QUILTA 无法在此设备上保存访问权限。"},
    {"This Google account has a different link. Contact your administrator.",
     "此 Google 账号已关联到其他账户。请联系管理员。"},
    // Message bodies without a preview
    {"File no longer available",
     "文件已不可用"},
    {"Location",
     "位置"},
    {"Sticker",
     "贴纸"},
    {"Photo",
     "照片"},
    {"Video",
     "视频"},
    {"Voice message",
     "语音消息"},
    {"File",
     "文件"},
)

}  // namespace quilta::l10n
