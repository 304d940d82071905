#pragma once
// Icons of the application: glyphs of the Material Design icon font, named by their ligature
// names ("arrow_back", "chat_bubble_outline", ...). An icon value is that name.
#include "app_export.h"

#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

class QPainter;

namespace quilta {

class QUILTA_APP_EXPORT IconFont {
public:
    // The font family, loaded on first use (empty when the font file is missing).
    static QString family();
    static bool available();
    // The code point of an icon name, 0 when unknown.
    static char32_t codepoint(const QString& name);
    // Where the font and its name table are read from.
    static QString fontPath();
    static QString codepointsPath();
};

// Draws the icon centred in `box` at `px` logical pixels.
QUILTA_APP_EXPORT void paintIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color,
                                 double px);
// The icon as a pixmap (device pixel ratio applied) and as a QIcon for standard controls.
QUILTA_APP_EXPORT QPixmap iconPixmap(const QString& name, double px, const QColor& color, double dpr = 1.0);
QUILTA_APP_EXPORT QIcon makeIcon(const QString& name, double px, const QColor& color);

// The icon for an icon name of the server's navigation menu (web icon font names such as
// "fa-comments" or "user-tie"): the first matching name fragment decides; "apps" when none does.
QUILTA_APP_EXPORT QString iconForFa(const QString& name);

}  // namespace quilta
