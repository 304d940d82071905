// Keyed texts for `s` in language "zh".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(sTableZh,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
