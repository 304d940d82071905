// Keyed texts for `w` in language "tl".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTableTl,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
