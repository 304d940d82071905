/*
 * Derives the settings kit's colours and fonts from a theme callback and the user's text size, and
 * draws icon glyphs. look() and font() ask the callback on each call, so a changed theme shows at
 * the next call, not in values already handed out. The callback and the animation switch are
 * process-wide.
 */
#include "kits/settings/settings_kit_look.h"

#include "core/text/text_scale.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>

namespace quilta::settingskit {

namespace {

std::function<Theme()>& settingsKitThemeSource() {
    static std::function<Theme()> source;
    return source;
}

bool& settingsKitAnimationSlot() {
    static bool on = true;
    return on;
}

// Mixes each channel separately: t = 0 gives a, t = 1 gives b. Alpha is not carried over, so the
// result is opaque.
QColor settingsKitMix(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

}  // namespace

SettingsKitLook SettingsKitLook::fromTheme(const Theme& theme) {
    SettingsKitLook l;
    l.primary = theme.scheme.primary;
    l.surface = theme.scheme.surface;
    // The theme has no separate lowest container colour: the surface stands for it.
    l.surfaceLowest = theme.scheme.surface;
    const bool dark = l.surface.lightnessF() < 0.5;
    l.onSurface = dark ? theme.scheme.onSurface : theme.text;
    // 62 % text and 38 % surface: black on white gives 97 per channel.
    l.muted = settingsKitMix(l.onSurface, l.surface, 0.38);
    l.outlineVariant = theme.scheme.outline;
    return l;
}

void setThemeSource(std::function<Theme()> source) { settingsKitThemeSource() = std::move(source); }

SettingsKitLook look() {
    const auto& source = settingsKitThemeSource();
    if (source) return SettingsKitLook::fromTheme(source());
    // Built once, at the first call without a source, then reused.
    static const Theme fallback = buildTheme();
    return SettingsKitLook::fromTheme(fallback);
}

QFont font(double px, int weight) {
    double factor = TextScale::effectiveFactor(1.0, TextScale::value().value());
    // An unusable factor counts as 1, so it cannot reach the point size.
    if (!std::isfinite(factor) || factor <= 0) factor = 1.0;
    QFont f;
    QStringList families{QStringLiteral("Noto Sans")};
    const auto& source = settingsKitThemeSource();
    if (source) families += source().fontFamilyFallback;
    families += {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Color Emoji")};
    f.setFamilies(families);
    // 16 px at a factor of 1.25 gives 15 pt. The lower bound keeps the size positive, as QFont
    // requires.
    f.setPointSizeF(std::max(1.0, px * factor * 0.75));  // 1 px is 0.75 pt at 96 dpi
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void paintGlyph(QPainter& painter, const QRectF& box, const VarenoIcon& icon, const QColor& color, double px) {
    if (icon.isNull() || px <= 0) return;
    QFont f(icon.family);
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, a code point the icon font lacks is not borrowed from another font.
    f.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(f);
    painter.setPen(color);
    // Centred on the box but sized by px, so it may reach beyond a smaller box: 24 px in a 40 by
    // 40 box at the origin starts at 8, 8.
    const QRectF square(box.center().x() - px / 2, box.center().y() - px / 2, px, px);
    painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(&icon.codepoint, 1));
    painter.restore();
}

void followTextSize(QWidget* widget) {
    // The widget is the connection's context, so the connection ends with it. Each call adds
    // another connection; once per widget is enough.
    QObject::connect(&TextScale::value(), &ObservableBase::changed, widget, [widget] {
        widget->updateGeometry();
        widget->update();
    });
}

bool animations() { return settingsKitAnimationSlot(); }

void setAnimations(bool on) { settingsKitAnimationSlot() = on; }

}  // namespace quilta::settingskit
