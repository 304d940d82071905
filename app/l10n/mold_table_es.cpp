// Templates for English texts built from run-time values, in language "es": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableEs,
    {"Delete {0} messages?",
     "¿Eliminar {0} mensajes?"},
    {"{0} of {1} ({2}%)",
     "{0} de {1} ({2}%)"},
    {"File too large. {0} can be up to {1} MB.",
     "Archivo demasiado grande. {0} puede ocupar hasta {1} MB."},
)

}  // namespace quilta::l10n
