#pragma once
// The font families of the UI, for widgets that keep their own font size (input fields, labels
// with typed text), so emoji in them are drawn in colour as in the painted lists.
#include "app_export.h"

#include <QtCore/QStringList>

class QWidget;

namespace quilta {

// Noto Sans, the theme's fallbacks, Noto Sans CJK JP and Noto Color Emoji, in that order.
QUILTA_APP_EXPORT QStringList uiFontFamilies();
// Gives a widget the UI font families while keeping its size.
QUILTA_APP_EXPORT void useUiFontFamilies(QWidget* widget);

}  // namespace quilta
