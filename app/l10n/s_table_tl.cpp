// Keyed texts for `s` in language "tl".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(sTableTl,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
