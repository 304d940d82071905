// Keyed texts for `w` in language "pt".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTablePt,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
