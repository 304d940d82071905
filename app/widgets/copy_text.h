#pragma once
// Puts a text on the clipboard and confirms it with the toast "Copied!".
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

QUILTA_APP_EXPORT void copyText(const QString& text);

}  // namespace quilta
