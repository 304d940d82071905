// Keyed texts for `w` in language "zh".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTableZh,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
