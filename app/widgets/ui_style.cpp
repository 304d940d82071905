/*
 * Keeps one theme and one motion switch for the process and builds fonts through a single helper.
 * Scaled fonts are multiplied by the user's text factor first, fixed ones go straight to the
 * helper, and both take their families from the current theme. Replacing the theme sends no signal
 * from here.
 */
#include "widgets/ui_style.h"

#include "core/text/app_lang.h"
#include "core/text/text_scale.h"
#include "widgets/font_families.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <cmath>

namespace quilta {

namespace {

Theme& themeSlot() {
    static Theme theme = buildTheme();
    return theme;
}

bool& animationsSlot() {
    static bool on = true;
    return on;
}

// 16 px becomes 12 pt. Anything under 1 pt is raised to 1, since Qt accepts only point sizes above
// zero, and a weight of 950 is cut to 900.
QFont makeFont(double px, int weight, double letterSpacing) {
    QFont font;
    font.setFamilies(uiFontFamilies());
    // Point sizes keep fractions; at the logical 96 dpi one pixel is 0.75 pt, and a desktop
    // whose text is set larger raises the dpi, which scales these sizes with it.
    font.setPointSizeF(std::max(1.0, px * 0.75));
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

QStringList uiFontFamilies() {
    QStringList families{QStringLiteral("Noto Sans")};
    families += uiTheme().fontFamilyFallback;
    families += {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Color Emoji")};
    return families;
}

void useUiFontFamilies(QWidget* widget) {
    if (!widget) return;
    QFont f = widget->font();
    f.setFamilies(uiFontFamilies());
    widget->setFont(f);
}

const Theme& uiTheme() { return themeSlot(); }

// Assigns into the same object, so references from uiTheme() stay valid and read the new values.
void setUiTheme(const Theme& theme) { themeSlot() = theme; }

double textFactor() {
    const double v = TextScale::value().value();
    const double f = TextScale::effectiveFactor(1.0, v);
    // NaN, infinity, zero and negative factors fall back to 1.
    return std::isfinite(f) && f > 0 ? f : 1.0;
}

QFont uiFont(double px, int weight, double letterSpacing) {
    const double f = textFactor();
    // Spacing grows with the size: at factor 1.5, 16 px with 0.2 spacing becomes 24 px with 0.3.
    return makeFont(px * f, weight, letterSpacing * f);
}

QFont fixedFont(double px, int weight, double letterSpacing) { return makeFont(px, weight, letterSpacing); }

void followTextScale(QWidget* widget) {
    auto refresh = [widget] {
        widget->updateGeometry();
        widget->update();
    };
    // The widget is the context object, so both connections end with it and the captured pointer
    // is not used afterwards.
    QObject::connect(&TextScale::value(), &ObservableBase::changed, widget, refresh);
    QObject::connect(&AppLang::code(), &ObservableBase::changed, widget, refresh);
}

QString elide(const QFont& font, const QString& text, double width) {
    if (width <= 0) return {};
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

double textWidth(const QFont& font, const QString& text) {
    // Rounded up, so a width of 41.2 gives 42 and the text fits a whole-pixel box.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}

double lineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }

bool animationsEnabled() { return animationsSlot(); }

void setAnimationsEnabled(bool on) { animationsSlot() = on; }

void smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void fillBackground(QWidget* widget, const QColor& color) {
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, color);
    widget->setPalette(pal);
}

}  // namespace quilta
