// Counted texts in language "zh".
#include "l10n/extra_tables.h"

namespace quilta::l10n {

QUILTA_TEXT_TABLE(pluralTableZh,
    {"outbox_pending|one", "%1$d 条消息等待发送"},
    {"outbox_pending|other", "%1$d 条消息等待发送"},
)

}  // namespace quilta::l10n
