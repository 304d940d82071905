// Keyed texts for `w` in language "en".
#include "l10n/text_table.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(wTableEn,
    {"", ""},  // rows follow
)

}  // namespace quilta::l10n
