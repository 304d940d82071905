// Counted texts in language "ja".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTableJa,
    {"outbox_pending|other", "%1$d 件のメッセージが送信待ちです"},
)

}  // namespace quilta::l10n
