// Templates for English texts built from run-time values, in language "vi": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableVi,
    {"Delete {0} messages?",
     "Xóa {0} tin nhắn?"},
    {"{0} of {1} ({2}%)",
     "{0}/{1} ({2}%)"},
    {"File too large. {0} can be up to {1} MB.",
     "Tệp quá lớn. {0} tối đa {1} MB."},
)

}  // namespace quilta::l10n
