#pragma once
// The mail module's own line icons: 46 outline pictures on a 24 × 24 view box, stroked with width
// 2 and round caps and joins, drawn in one colour. An unknown name draws a help icon.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QImage>

namespace lettra {

class QUILTA_APP_EXPORT KIcon {
public:
    static const QStringList& names();
    static bool isKnown(const QString& name);
    // The SVG document of `name` (the help icon for an unknown one), stroked in `color`.
    static QByteArray svg(const QString& name, const QColor& color);
    // Rendered at size × size logical pixels (times devicePixelRatio), transparent elsewhere.
    static QImage image(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString& name, int size, const QColor& color);
};

}  // namespace lettra
