/*
 * Turns the host's theme into the kit's colours and supplies its fonts, icon glyphs and paragraph
 * markup. A look is a plain value computed afresh on each whatsNewLook() call, so a view sees a
 * theme change once it asks again. The theme source and the animation switch are process-wide
 * statics behind small accessor functions, which the public setters write through. whatsNewFont()
 * also goes through the look, for the theme's fallback families.
 */
#include "kits/release_notes/whats_new_look.h"

#include "core/text/text_scale.h"

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <mutex>

namespace quilta::whatsnew {

namespace {

std::function<Theme()>& wnThemeSource() {
    static std::function<Theme()> source;
    return source;
}

bool& wnAnimationsSlot() {
    static bool on = true;
    return on;
}

// Linear blend of each channel: t = 0 gives a, t = 1 gives b. With t = 0.42, a channel going from
// 255 to 0 becomes 148. Alpha is not carried over, so the result is opaque.
QColor wnMix(const QColor& a, const QColor& b, double t) {
    auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()), lerp(a.blue(), b.blue()));
}

// The glyphs the kit draws, by their names in the Material Design icon font.
char32_t wnIconCodepoint(const QString& name) {
    static const QHash<QString, char32_t> table{
        {QStringLiteral("campaign"), 0xef49},     {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("auto_awesome"), 0xe65f}, {QStringLiteral("trending_up"), 0xe8e5},
        {QStringLiteral("build_circle"), 0xef48}, {QStringLiteral("expand_more"), 0xe5cf},
        {QStringLiteral("arrow_back"), 0xe5c4},   {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("zoom_in"), 0xe8ff},
    };
    // 0 stands for an unknown name; paintWhatsNewIcon() then draws nothing.
    return table.value(name, 0);
}

QString wnIconFamily() {
    static QString family;
    static std::once_flag once;
    // The font file is registered once per process; if that fails, the family name is tried in
    // case the system has the font installed.
    std::call_once(once, [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) family = families.first();
        }
        if (family.isEmpty()) family = QStringLiteral("Material Icons");
    });
    return family;
}

}  // namespace

WhatsNewLook WhatsNewLook::fromTheme(const Theme& theme) {
    WhatsNewLook look;
    look.primary = theme.scheme.primary;
    look.onPrimary = theme.scheme.onPrimary;
    look.surface = theme.scheme.surface;
    // The surface alone decides between light and dark, and later choices depend on it. The order
    // matters here: the mixes below read surface, onSurface and primary, which must be set by
    // then.
    look.dark = look.surface.lightnessF() < 0.5;
    look.onSurface = look.dark ? theme.scheme.onSurface : theme.text;
    look.muted = wnMix(look.onSurface, look.surface, 0.42);
    look.surfaceContainerHighest = wnMix(look.surface, look.onSurface, look.dark ? 0.16 : 0.085);
    look.outline = theme.scheme.outline;
    look.outlineVariant = wnMix(look.surface, look.onSurface, 0.22);
    look.tonal = wnMix(look.surface, look.primary, look.dark ? 0.3 : 0.12);
    look.onTonal = look.dark ? wnMix(look.primary, Qt::white, 0.5) : wnMix(look.primary, Qt::black, 0.25);
    look.buttonRadius = theme.filledButton.radius;
    look.fontFallback = theme.fontFamilyFallback;
    return look;
}

void setWhatsNewThemeSource(std::function<Theme()> source) { wnThemeSource() = std::move(source); }

WhatsNewLook whatsNewLook() {
    const auto& source = wnThemeSource();
    // An installed source is called each time, while the built-in theme is built on first need and
    // then kept.
    if (source) return WhatsNewLook::fromTheme(source());
    static const Theme fallback = buildTheme();
    return WhatsNewLook::fromTheme(fallback);
}

QColor whatsNewTypeColor(const WhatsNewLook& look, WhatsNewType type) {
    switch (type) {
    case WhatsNewType::added: return look.dark ? QColor(0x6D, 0xD5, 0x8C) : QColor(0x1E, 0x7E, 0x34);
    case WhatsNewType::fixed: return look.dark ? QColor(0xFF, 0xB8, 0x6B) : QColor(0xB3, 0x5C, 0x00);
    // Improved shares the fallback after the switch, so a value outside the enum also gets the
    // primary colour, and the trend arrow in whatsNewTypeIcon().
    case WhatsNewType::improved: break;
    }
    return look.primary;
}

QString whatsNewTypeIcon(WhatsNewType type) {
    switch (type) {
    case WhatsNewType::added: return QStringLiteral("auto_awesome");
    case WhatsNewType::fixed: return QStringLiteral("build_circle");
    case WhatsNewType::improved: break;
    }
    return QStringLiteral("trending_up");
}

QFont whatsNewFont(double px, int weight) {
    double factor = TextScale::effectiveFactor(1.0, TextScale::value().value());
    // A broken scale factor (NaN, infinite, zero or negative) counts as 1, so the text stays
    // readable.
    if (!std::isfinite(factor) || factor <= 0) factor = 1.0;
    QFont font;
    QStringList families{QStringLiteral("Noto Sans")};
    families += whatsNewLook().fontFallback;
    families += {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Color Emoji")};
    font.setFamilies(families);
    // For example, 14 px at factor 1 is 10.5 pt, and at factor 1.5 it is 15.75 pt. The floor of 1
    // is there because QFont refuses sizes of zero or less.
    font.setPointSizeF(std::max(1.0, px * factor * 0.75));  // 1 px is 0.75 pt at 96 dpi
    font.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void paintWhatsNewIcon(QPainter& painter, const QRectF& box, const QString& name, const QColor& color, double px) {
    const char32_t cp = wnIconCodepoint(name);
    if (!cp || px <= 0) return;
    QFont font(wnIconFamily());
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setHintingPreference(QFont::PreferNoHinting);
    // Without merging, a glyph the icon font lacks is not replaced by some other font's character
    // at the same code point.
    font.setStyleStrategy(QFont::NoFontMerging);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    const QRectF square(box.center().x() - px / 2, box.center().y() - px / 2, px, px);
    painter.drawText(square, Qt::AlignCenter, QString::fromUcs4(&cp, 1));
    painter.restore();
}

bool whatsNewAnimations() { return wnAnimationsSlot(); }

void setWhatsNewAnimations(bool on) { wnAnimationsSlot() = on; }

WhatsNewThemed::WhatsNewThemed(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("whats-new-themed"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the wrapper the child's parent, so the child is deleted with it.
    if (child_) layout->addWidget(child_);
}

WhatsNewThemed* whatsNewThemed(QWidget* child) { return new WhatsNewThemed(child); }

QString whatsNewParagraph(const QString& text, double lineHeight, const QFont& font) {
    QString html = text.toHtmlEscaped();
    // Must follow the escaping, which would otherwise turn the <br> tags into visible text.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // Rich text scales the font's own line spacing; the wanted height is a multiple of its size.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() / 0.75 : font.pixelSize();
    const double spacing = QFontMetricsF(font).lineSpacing();
    // For 14 px text at 1.4 the target is 19.6 px; if the font's own spacing is 19 px, that is 103
    // percent. Values under 100 are raised below, so lines never stand closer than the font's own
    // spacing.
    const int percent = spacing > 0 ? int(std::lround(100.0 * lineHeight * size / spacing)) : 100;
    // The note text goes in last: chained arg() calls replace markers in the string built so far,
    // and the text may contain something like %1 itself.
    return QStringLiteral("<p style=\"margin:0; line-height:%1%;\">%2</p>").arg(std::max(percent, 100)).arg(html);
}

}  // namespace quilta::whatsnew
