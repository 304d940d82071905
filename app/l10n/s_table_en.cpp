// Keyed texts for `s` in language "en".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(sTableEn,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
