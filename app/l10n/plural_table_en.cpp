// Counted texts in language "en".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTableEn,
    {"outbox_pending|one", "%1$d message waiting for the network"},
    {"outbox_pending|other", "%1$d messages waiting for the network"},
)

}  // namespace quilta::l10n
