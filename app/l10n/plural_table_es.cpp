// Counted texts in language "es".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTableEs,
    {"outbox_pending|one", "%1$d mensaje en espera de conexión"},
    {"outbox_pending|other", "%1$d mensajes en espera de conexión"},
)

}  // namespace quilta::l10n
