#pragma once
// The Qt face of the module's theme: a palette and a style sheet built from lettraTheme()'s
// tokens and fonts (buttons, fields, menus, scroll bars, tool tips), applied to a mail page's
// root and renewed when the theme changes.
#include "app_export.h"
#include "mail/core/theme.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace lettra {

QUILTA_APP_EXPORT QPalette lettraPalette(const LettraTheme& theme);
QUILTA_APP_EXPORT QString lettraStyleSheet(const LettraTheme& theme);
// Sets palette, font and style sheet on `root` now and whenever the module's theme changes.
QUILTA_APP_EXPORT void applyLettraStyle(QWidget* root);

}  // namespace lettra
