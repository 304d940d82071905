// Keyed texts for `w` in language "vi".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTableVi,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
