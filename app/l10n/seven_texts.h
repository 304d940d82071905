#pragma once
// Small keyed text tables written in all seven UI languages at once, for the texts of our own
// screens that the shared tables do not hold.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <span>

namespace quilta {

struct SevenTextRow {
    const char* key;
    // "pt", "ja", "en", "tl", "zh", "vi", "es"
    const char* text[7];
};

// The text of `key` in the current UI language, else its English text, else the key itself.
QUILTA_APP_EXPORT QString sevenText(std::span<const SevenTextRow> rows, const QString& key);
// Every key of the table, in table order.
QUILTA_APP_EXPORT QStringList sevenTextKeys(std::span<const SevenTextRow> rows);

}  // namespace quilta
