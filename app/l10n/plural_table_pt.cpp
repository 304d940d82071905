// Counted texts in language "pt".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTablePt,
    {"outbox_pending|one", "%1$d mensagem esperando a rede"},
    {"outbox_pending|other", "%1$d mensagens esperando a rede"},
)

}  // namespace quilta::l10n
