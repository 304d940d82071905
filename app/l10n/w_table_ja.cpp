// Keyed texts for `w` in language "ja".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTableJa,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
