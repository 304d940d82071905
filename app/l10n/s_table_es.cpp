// Keyed texts for `s` in language "es".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(sTableEs,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
