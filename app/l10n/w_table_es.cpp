// Keyed texts for `w` in language "es".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTableEs,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
