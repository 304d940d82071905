#pragma once
// The call pages (history, detail, new-call picker) and the AI agents page keep their texts in
// one table with all seven UI languages. Call dispositions ("incoming", "outgoing", "missed",
// "declined") are shown through it too; any other disposition comes back as the server sent it.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The text of `key` in the current UI language, else its English text, else the key itself.
QUILTA_APP_EXPORT QString ch(const QString& key);

// Every key of the table, in table order.
QUILTA_APP_EXPORT QStringList callHistoryKeys();

}  // namespace quilta
