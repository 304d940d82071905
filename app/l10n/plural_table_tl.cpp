// Counted texts in language "tl".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTableTl,
    {"outbox_pending|one", "%1$d mensahe ang naghihintay sa network"},
    {"outbox_pending|other", "%1$d na mensahe ang naghihintay sa network"},
)

}  // namespace quilta::l10n
