// Keyed texts for `s` in language "vi".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(sTableVi,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
