/*
 * Supplies the colours, fonts, small glyphs and button behaviour that the language list and the
 * picker share. Two function-local statics hold the state: the host's theme source and the
 * animation switch. look() and font() ask the theme source anew on each call, so a widget that
 * calls them while painting takes up a changed theme at its next repaint. Setting a new source
 * does not trigger that repaint.
 */
#include "kits/lang_picker/lang_picker_look.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QKeyEvent>

#include "core/text/text_scale.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace quilta::langpicker {

namespace {

// A function-local static is built on first use, so the source can be set even during static
// initialisation.
std::function<Theme()>& langPickerThemeSource() {
    static std::function<Theme()> source;
    return source;
}

bool& langPickerAnimationSlot() {
    static bool on = true;
    return on;
}

}  // namespace

// The surface's lightness picks the text colour: below 0.5 the scheme's onSurface is taken, from
// 0.5 up the theme's own text colour.
LangPickerLook LangPickerLook::fromTheme(const Theme& theme) {
    LangPickerLook l;
    l.primary = theme.scheme.primary;
    l.surface = theme.scheme.surface;
    const bool dark = l.surface.lightnessF() < 0.5;
    l.onSurface = dark ? theme.scheme.onSurface : theme.text;
    l.outlineVariant = theme.scheme.outline;
    return l;
}

void setThemeSource(std::function<Theme()> source) { langPickerThemeSource() = std::move(source); }

LangPickerLook look() {
    const auto& source = langPickerThemeSource();
    if (source) return LangPickerLook::fromTheme(source());
    // Built once, on the first call without a source, and then kept.
    static const Theme fallback = buildTheme();
    return LangPickerLook::fromTheme(fallback);
}

QString fontHintFor(const QString& code) {
    const QString c = code.toLower();
    if (c == QLatin1String("ja") || c == QLatin1String("jp")) return QStringLiteral("ja");
    if (c.startsWith(QLatin1String("zh"))) return QStringLiteral("zh-Hans");
    return {};
}

QFont font(double px, int weight, const QString& hint) {
    double factor = TextScale::effectiveFactor(1.0, TextScale::value().value());
    // A factor that is not finite or not positive would give an unusable font size, so it counts
    // as 1.
    if (!std::isfinite(factor) || factor <= 0) factor = 1.0;
    QStringList families;
    if (hint == QLatin1String("ja")) families << QStringLiteral("Noto Sans CJK JP");
    else if (hint == QLatin1String("zh-Hans")) families << QStringLiteral("Noto Sans CJK SC");
    families << QStringLiteral("Noto Sans");
    const auto& source = langPickerThemeSource();
    if (source) families += source().fontFamilyFallback;
    families += {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans Myanmar"), QStringLiteral("Noto Sans Bengali"),
                 QStringLiteral("Noto Color Emoji")};
    // The first occurrence of a family is the one kept, so a hinted CJK face stays in front
    // although the fallbacks name it again.
    families.removeDuplicates();
    QFont f;
    f.setFamilies(families);
    // 0.75 turns pixels into points at 96 dpi: 16 px at factor 1 becomes 12 pt. The floor of 1
    // keeps the size positive, as setPointSizeF() requires.
    f.setPointSizeF(std::max(1.0, px * factor * 0.75));
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paintCheck(QPainter& painter, const QRectF& box, const QColor& color) {
    // The Material check mark, drawn in its 24-unit square.
    const double s = std::min(box.width(), box.height()) / 24.0;
    // Centres the square in the box: a box of 30 by 20 gives a 20 px glyph that starts 5 px in
    // from the left.
    const QPointF o(box.center().x() - 12 * s, box.center().y() - 12 * s);
    QPainterPath path;
    path.moveTo(o + QPointF(9 * s, 16.17 * s));
    path.lineTo(o + QPointF(4.83 * s, 12 * s));
    path.lineTo(o + QPointF(3.41 * s, 13.41 * s));
    path.lineTo(o + QPointF(9 * s, 19 * s));
    path.lineTo(o + QPointF(21 * s, 7 * s));
    path.lineTo(o + QPointF(19.59 * s, 5.59 * s));
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

void paintDropArrow(QPainter& painter, const QRectF& box, const QColor& color) {
    const double s = std::min(box.width(), box.height()) / 24.0;
    const QPointF o(box.center().x() - 12 * s, box.center().y() - 12 * s);
    QPainterPath path;
    path.moveTo(o + QPointF(7 * s, 10 * s));
    path.lineTo(o + QPointF(12 * s, 15 * s));
    path.lineTo(o + QPointF(17 * s, 10 * s));
    path.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}

void followTextSize(QWidget* widget) {
    // The widget is the connection's context, so the connection ends with the widget. Call this
    // once per widget, as each call adds another connection.
    QObject::connect(&TextScale::value(), &ObservableBase::changed, widget, [widget] {
        widget->updateGeometry();
        widget->update();
    });
}

bool animations() { return langPickerAnimationSlot(); }

void setAnimations(bool on) { langPickerAnimationSlot() = on; }

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// Enter and Return click at once, on the press; other keys, Space among them, keep
// QAbstractButton's handling.
void ChoiceButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// Subclasses paint their hover state from underMouse(), so crossing the edge has to ask for a
// repaint.
void ChoiceButton::enterEvent(QEnterEvent* e) {
    update();
    QAbstractButton::enterEvent(e);
}

void ChoiceButton::leaveEvent(QEvent* e) {
    update();
    QAbstractButton::leaveEvent(e);
}

}  // namespace quilta::langpicker
