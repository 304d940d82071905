/*
 * Turns server text, seeds and phase names into colours, and builds themes as plain values. Seeds
 * are reduced to text, hashed and used as an index into a fixed palette. Themes start from the
 * defaults of the struct or from a copy of another theme, so changing one leaves the others alone.
 */
#include "core/text/theme.h"

namespace quilta {

// Position decides which seed gets which colour, so reordering entries recolours existing avatars.
// The size must match the modulo in colorIndexFor.
const std::array<QColor, 10>& K::palette() {
    static const std::array<QColor, 10> colors{
        QColor(0xF4, 0x3F, 0x5E), QColor(0xF5, 0x9E, 0x0B), QColor(0x84, 0xCC, 0x16), QColor(0x10, 0xB9, 0x81),
        QColor(0x06, 0xB6, 0xD4), QColor(0x0E, 0xA5, 0xE9), QColor(0x63, 0x66, 0xF1), QColor(0x8B, 0x5C, 0xF6),
        QColor(0xD9, 0x46, 0xEF), QColor(0xEC, 0x48, 0x99)};
    return colors;
}

QColor K::tone(const QString& text, const QColor& fallback) {
    QString hex = text.trimmed();
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    // Only one "#" is removed, wherever it stands; a second one fails the digit check below.
    if (hash >= 0) hex.remove(hash, 1);
    if (hex.size() != 6 && hex.size() != 8) return fallback;
    // Limits the text to hex digits before the conversion, so a sign, an inner space or an "x"
    // gives the fallback.
    for (const QChar c : hex) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return fallback;
    }
    bool ok = false;
    const quint32 value = hex.toUInt(&ok, 16);
    if (!ok) return fallback;
    // Eight digits carry alpha in the top byte; six digits are opaque. "#800D6EFD" gives a = 128,
    // r = 13, g = 110, b = 253.
    const int r = int((value >> 16) & 0xFF), g = int((value >> 8) & 0xFF), b = int(value & 0xFF);
    const int a = hex.size() == 8 ? int((value >> 24) & 0xFF) : 255;
    return QColor(r, g, b, a);
}

QColor K::tone(const QVariant& text, const QColor& fallback) {
    if (!text.isValid() || text.isNull()) return fallback;
    return tone(text.toString(), fallback);
}

int K::colorIndexFor(const QString& seed) {
    quint32 h = 0;
    // Unsigned arithmetic wraps on overflow, so long seeds stay well defined. "ab" gives 97 * 31 +
    // 98 = 3105, hence index 5; an empty seed gives 0.
    for (const QChar c : seed) h = h * 31u + c.unicode();
    return int(h % 10u);
}

QColor K::colorFor(const QString& seed) { return palette()[colorIndexFor(seed)]; }

QColor K::colorFor(const QVariant& seed) {
    if (!seed.isValid() || seed.isNull()) return colorFor(QStringLiteral("null"));
    switch (seed.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = seed.toDouble();
        // A whole double is written without a fraction, so 7.0, the integer 7 and the text "7"
        // share one colour.
        if (d == double(qint64(d))) return colorFor(QString::number(qint64(d)));
        return colorFor(QString::number(d, 'g', QLocale::FloatingPointShortest));
    }
    case QMetaType::Bool:
        return colorFor(seed.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    default:
        return colorFor(seed.toString());
    }
}

QColor K::phaseColor(const QString& phase) {
    if (phase == QLatin1String("thinking")) return QColor(0x7C, 0x3A, 0xED);
    if (phase == QLatin1String("searching")) return QColor(0x08, 0x91, 0xB2);
    if (phase == QLatin1String("recording")) return QColor(0x05, 0x96, 0x69);
    if (phase == QLatin1String("drawing") || phase == QLatin1String("writing") || phase == QLatin1String("image") ||
        phase == QLatin1String("dxf") || phase == QLatin1String("model3d"))
        return QColor(0x93, 0x33, 0xEA);
    // Unknown phases, including names in another letter case, fall back to the accent.
    return accent;
}

Theme buildTheme(const QStringList& fontFamilyFallback) {
    Theme theme;
    theme.fontFamilyFallback = fontFamilyFallback;
    return theme;
}

QStringList fontFallbackFor(const QString& langCode) {
    // Matches the bare code only; a longer tag such as "zh-CN" gets no list.
    if (langCode != QLatin1String("zh")) return {};
    return {QStringLiteral("PingFang SC"),      QStringLiteral("Microsoft YaHei"),    QStringLiteral("Noto Sans SC"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"), QStringLiteral("Hiragino Sans GB"),
            QStringLiteral("WenQuanYi Zen Hei")};
}

Theme callSectionTheme(const Theme& around) {
    // Works on a copy, so the caller's theme is untouched. The title colour is not replaced and
    // stays that of the surrounding theme, even though the bar's foreground changes.
    Theme theme = around;
    theme.pageBackground = around.scheme.surface;
    theme.dialog.background = around.scheme.surface;
    theme.bottomSheet.background = around.scheme.surface;
    theme.appBar.background = around.scheme.surface;
    theme.appBar.foreground = around.scheme.onSurface;
    return theme;
}

}  // namespace quilta
