#pragma once
// Texts of the navigation rail, the drawer and the menu entries' built-in labels, in all seven
// UI languages.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The text of `key` in the current UI language, else its English text, else the key itself.
QUILTA_APP_EXPORT QString homeText(const QString& key);

// Every key of the table, in table order.
QUILTA_APP_EXPORT QStringList homeTextKeys();

}  // namespace quilta
