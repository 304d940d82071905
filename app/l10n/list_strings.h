#pragma once
// Texts of the home lists, their header, banners, item menus and filter bar that have no entry in
// the keyed tables, in all seven UI languages.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The text of `key` in the current UI language, else its English text, else the key itself.
QUILTA_APP_EXPORT QString listText(const QString& key);

// Every key of the table, in table order.
QUILTA_APP_EXPORT QStringList listTextKeys();

}  // namespace quilta
