// Templates for English texts built from run-time values, in language "tl": "{0}", "{1}", …
// stand for the values in the order they appear in the English text and may move.
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(moldTableTl,
    {"Delete {0} messages?",
     "Burahin ang {0} mensahe?"},
    {"{0} of {1} ({2}%)",
     "{0} sa {1} ({2}%)"},
    {"File too large. {0} can be up to {1} MB.",
     "Masyadong malaki ang file. Pwedeng hanggang {1} MB lang ang {0}."},
)

}  // namespace quilta::l10n
