// Counted texts in language "vi".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTableVi,
    {"outbox_pending|one", "%1$d tin nhắn đang chờ gửi"},
    {"outbox_pending|other", "%1$d tin nhắn đang chờ gửi"},
)

}  // namespace quilta::l10n
