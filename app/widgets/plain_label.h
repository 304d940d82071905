#pragma once
// A label of plain text in one font and colour. Server and user texts shown this way are never
// read as rich text.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtCore/QString>

class QLabel;
class QWidget;

namespace quilta {

// `name` becomes the object name when not empty; `wrap` turns word wrapping on.
QUILTA_APP_EXPORT QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color,
                                     const QString& name = {}, bool wrap = false, QWidget* parent = nullptr);

// The same for screens drawn with style sheets: the look comes from `styleSheet` (none when empty).
QUILTA_APP_EXPORT QLabel* plainLabel(const QString& text, const QString& styleSheet, bool wrap = false,
                                     QWidget* parent = nullptr);

// Lets the reader select and copy the label's text with the mouse and keyboard; returns `label`.
QUILTA_APP_EXPORT QLabel* selectableText(QLabel* label);

}  // namespace quilta
