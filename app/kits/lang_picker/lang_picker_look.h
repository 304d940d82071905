#pragma once
// How the language picker kit looks: colours from the host's theme, fonts under the user's text
// size (with the Japanese or simplified-Chinese face first where a language asks for it), and
// the few glyphs it draws itself (check mark, drop-down arrow).
#include "app_export.h"
#include "core/text/theme.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtWidgets/QAbstractButton>

#include <functional>

class QPainter;
class QWidget;

namespace quilta::langpicker {

struct QUILTA_APP_EXPORT LangPickerLook {
    QColor primary;
    QColor surface;
    QColor onSurface;
    QColor outlineVariant;  // the picker button's border

    static LangPickerLook fromTheme(const Theme& theme);
};

QUILTA_APP_EXPORT void setThemeSource(std::function<Theme()> source);
QUILTA_APP_EXPORT LangPickerLook look();

// The glyph-form hint of a language code (compared in lower case): "ja" for "ja" and "jp",
// "zh-Hans" for codes starting with "zh", else empty.
QUILTA_APP_EXPORT QString fontHintFor(const QString& code);
// Text at a size in logical pixels and a CSS weight under the user's text size; a hint puts the
// matching CJK face first.
QUILTA_APP_EXPORT QFont font(double px, int weight = 400, const QString& hint = {});

QUILTA_APP_EXPORT void paintCheck(QPainter& painter, const QRectF& box, const QColor& color);
QUILTA_APP_EXPORT void paintDropArrow(QPainter& painter, const QRectF& box, const QColor& color);

// Re-measures and repaints `widget` whenever the user's text size changes.
QUILTA_APP_EXPORT void followTextSize(QWidget* widget);

QUILTA_APP_EXPORT bool animations();
QUILTA_APP_EXPORT void setAnimations(bool on);

// `c` at opacity `a`.
QColor withAlpha(QColor c, double a);

// A choice of the kit's list and menu: Enter presses it, entering and leaving repaint it.
class ChoiceButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
};

}  // namespace quilta::langpicker
