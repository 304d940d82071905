#pragma once
// What every shared component reads to look alike: the current theme, fonts under the user's text
// scale, the slate tones of secondary text and lines, and the switch that turns motion off.
#include "app_export.h"
#include "core/text/theme.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtCore/QString>

class QWidget;
class QPainter;

namespace quilta {

// Tones of the light theme that the components use beside the theme's named roles.
namespace Tone {
inline constexpr QColor slate50{0xF8, 0xFA, 0xFC};
inline constexpr QColor slate100{0xF1, 0xF5, 0xF9};  // selection, hover
inline constexpr QColor slate200{0xE2, 0xE8, 0xF0};  // lines, borders
inline constexpr QColor slate300{0xCB, 0xD5, 0xE1};  // light grey icons
inline constexpr QColor slate400{0x94, 0xA3, 0xB8};  // hints, muted icons
inline constexpr QColor slate500{0x64, 0x74, 0x8B};  // grey secondary text
inline constexpr QColor slate600{0x47, 0x55, 0x69};  // slate icons
inline constexpr QColor slate700{0x33, 0x41, 0x55};
inline constexpr QColor ink{0x1E, 0x29, 0x3B};       // titles and body text
inline constexpr QColor accent{0x0D, 0x6E, 0xFD};
inline constexpr QColor accentStrong{0x0A, 0x58, 0xCA};
inline constexpr QColor accentTint{0xEF, 0xF6, 0xFF};
inline constexpr QColor accentBorder{0xBF, 0xDB, 0xFE};
inline constexpr QColor danger{0xDC, 0x26, 0x26};
inline constexpr QColor dangerDark{0xB9, 0x1C, 0x1C};
inline constexpr QColor dangerTint{0xFE, 0xF2, 0xF2};
inline constexpr QColor dangerBorder{0xFE, 0xCA, 0xCA};
inline constexpr QColor online{0x10, 0xB9, 0x81};
inline constexpr QColor away{0xF5, 0x9E, 0x0B};
inline constexpr QColor amberStrong{0xB4, 0x53, 0x09};  // amber text: external parties, owners
inline constexpr QColor busy{0xEF, 0x44, 0x44};
inline constexpr QColor presenceOther{0x94, 0xA3, 0xB8};
inline constexpr QColor scrim{0x0F, 0x17, 0x2A, 0x66};  // behind dialogs and sheets
}  // namespace Tone

// The theme the components read. The root view installs the one it builds; until then the
// default theme applies.
QUILTA_APP_EXPORT const Theme& uiTheme();
QUILTA_APP_EXPORT void setUiTheme(const Theme& theme);

// The factor applied to every text size: the user's text scale step.
QUILTA_APP_EXPORT double textFactor();

// The UI font at a size in logical pixels (fractions kept), a CSS weight (400 regular, 500
// medium, 600 semibold, 700 bold) and a letter spacing in pixels, with the text scale applied.
QUILTA_APP_EXPORT QFont uiFont(double px, int weight = 400, double letterSpacing = 0);
// The same without the text scale (for glyphs whose size is part of a fixed geometry).
QUILTA_APP_EXPORT QFont fixedFont(double px, int weight = 400, double letterSpacing = 0);

// Repaints and re-lays out `widget` whenever the text scale or the UI language changes.
QUILTA_APP_EXPORT void followTextScale(QWidget* widget);

// One line of text cut with an ellipsis to `width`.
QUILTA_APP_EXPORT QString elide(const QFont& font, const QString& text, double width);
// Width of one line of text in a font (letter spacing included).
QUILTA_APP_EXPORT double textWidth(const QFont& font, const QString& text);
// Height of one line of a font.
QUILTA_APP_EXPORT double lineHeight(const QFont& font);

// Opening and closing animations; tests turn them off so what they see is the final state.
QUILTA_APP_EXPORT bool animationsEnabled();
QUILTA_APP_EXPORT void setAnimationsEnabled(bool on);

// A painter set up for smooth shapes and text.
QUILTA_APP_EXPORT void smooth(QPainter& painter);

// Has Qt fill the widget's background with `color` (its palette's window colour).
QUILTA_APP_EXPORT void fillBackground(QWidget* widget, const QColor& color);

}  // namespace quilta
