// Templates for English texts built from run-time values, in language "zh": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableZh,
    {"Delete {0} messages?",
     "删除 {0} 条消息？"},
    {"{0} of {1} ({2}%)",
     "{1} 中 {0}（{2}%）"},
    {"File too large. {0} can be up to {1} MB.",
     "文件过大。{0} 最大为 {1} MB。"},
)

}  // namespace quilta::l10n
