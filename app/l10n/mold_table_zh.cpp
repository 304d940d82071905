// Templates for English texts built from run-time values, in language "zh": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableZh,
    // Location sharing
    {"approximate position unavailable · IP · {0}",
     "无大致位置 · IP · {0}"},
    {"near {0}",
     "{0}附近"},
    {"When: at sign-in and every {0} min while the app is open. Not real-time tracking.",
     "何时：登录时，以及应用打开期间每 {0} 分钟一次。不是实时跟踪。"},
    {"What: device position ({0} — accuracy in metres and city), time and device. Without location permission, only the connection IP.",
     "内容：设备位置（{0}——以米为单位的精度及城市）、时间和设备。未获得位置权限时，仅记录连接 IP。"},
    {"How long: deleted automatically after {0} days.",
     "保存多久：{0} 天后自动删除。"},
    {"Delete {0} messages?",
     "删除 {0} 条消息？"},
    {"{0} of {1} ({2}%)",
     "{1} 中 {0}（{2}%）"},
    {"File too large. {0} can be up to {1} MB.",
     "文件过大。{0} 最大为 {1} MB。"},
    // The update checker
    {"New version {0} available — download",
     "新版本 {0} 已推出 — 下载"},
    {"QUILTA {0} is ready — restart to update",
     "QUILTA {0} 已就绪 — 重启即可更新"},
    // Composer counter, attachment preview and delivery
    {"Could not open: {0}",
     "无法打开：{0}"},
    {"{0} / {1} characters",
     "{0} / {1} 个字符"},
    {"Text too long (more than {0} messages). Split it before sending.",
     "文本过长（超过 {0} 条消息）。请拆分后再发送。"},
    {"Long text: it will go as {0} messages in a row, in order",
     "长文本：将按顺序连续发送 {0} 条消息"},
    {"Compressing {0}/{1}",
     "正在压缩 {0}/{1}"},
    {"Uploading {0}/{1}",
     "正在上传 {0}/{1}"},
    {"Send {0} items",
     "发送 {0} 项"},
    // Texts with run-time values of the engine, error states and attachments
    {"{0} of {1} event(s) scheduled",
     "{1} 个日程中已安排 {0} 个"},
    {"We'll try again automatically in {0} s.",
     "将在 {0} 秒后自动重试。"},
    {"in {0}",
     "位于 {0}"},
    // The company page
    {"{0} people active (no limit)",
     "{0} 人在用（无上限）"},
    {"{0} of {1} people active",
     "{1} 人中 {0} 人在用"},
    {" · {0} invite(s)",
     " · 邀请中 {0}"},
    {"{0} used · no limit",
     "已用 {0} · 无上限"},
    // Message bodies, albums and their viewer
    {"{0} files",
     "{0} 个文件"},
    {"{0} media",
     "{0} 个媒体"},
    {"{0} photos",
     "{0} 张照片"},
    {"{0} of {1}",
     "{0} / {1}"},
    // Reply modes and translate-before-send
    {"Reply mode: {0}",
     "回复模式：{0}"},
    {"Settings: {0}",
     "设置：{0}"},
    {"Set by {0}",
     "由 {0} 设置"},
    {"Sending in {0}",
     "将以{0}发送"},
    // Business records and the document viewer
    {"Page {0} of {1}",
     "第 {0} 页，共 {1} 页"},
    {"CAD files ({0}) are not rendered in the app. Open them in a CAD app on your device — or use the drawing PDF, which opens here.",
     "应用内无法显示 CAD 文件（{0}）。请在设备上的 CAD 应用中打开，或使用可在此处打开的图纸 PDF。"},
)

}  // namespace quilta::l10n
