#pragma once
// How the settings kit looks: colours taken from the host's theme, fonts under the user's text
// size, and the icon glyphs its hosts hand it (a code point of an icon font, like the hosts'
// own icons), drawn in the colour of the item's state.
#include "app_export.h"
#include "core/text/theme.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>

class QPainter;
class QWidget;

namespace quilta {

// A glyph of an icon font: the font family and the code point.
struct QUILTA_APP_EXPORT VarenoIcon {
    QString family;
    char32_t codepoint = 0;

    bool isNull() const { return codepoint == 0; }
    bool operator==(const VarenoIcon&) const = default;
};

namespace settingskit {

struct QUILTA_APP_EXPORT SettingsKitLook {
    QColor primary;
    QColor surface;
    QColor surfaceLowest;  // the side list
    QColor onSurface;
    QColor muted;          // low-emphasis text and icons
    QColor outlineVariant; // thin borders (drawn at 60 % opacity)

    static SettingsKitLook fromTheme(const Theme& theme);
};

// The host's theme (default: the application theme as built at start).
QUILTA_APP_EXPORT void setThemeSource(std::function<Theme()> source);
QUILTA_APP_EXPORT SettingsKitLook look();
// Text at a size in logical pixels and a CSS weight, under the user's text size.
QUILTA_APP_EXPORT QFont font(double px, int weight = 400);
// Draws the glyph centred in `box` at `px` pixels.
QUILTA_APP_EXPORT void paintGlyph(QPainter& painter, const QRectF& box, const VarenoIcon& icon, const QColor& color, double px);
// Re-measures and repaints `widget` whenever the user's text size changes.
QUILTA_APP_EXPORT void followTextSize(QWidget* widget);
// Background fades (200 ms); tests turn them off.
QUILTA_APP_EXPORT bool animations();
QUILTA_APP_EXPORT void setAnimations(bool on);

}  // namespace settingskit
}  // namespace quilta
