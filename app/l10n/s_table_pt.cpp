// Keyed texts for `s` in language "pt".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(sTablePt,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
