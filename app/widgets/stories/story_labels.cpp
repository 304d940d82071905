/*
 * Supplies the wording, fonts and colours of stories as values computed from the arguments, the
 * app language and, when no time is passed in, the process clock. Font and background keys are
 * plain strings: the two list functions give the offered keys, and the lookups answer an unknown
 * key with a default instead of failing. A new key therefore has to be added both to its list and
 * to the matching lookups, or it appears with the default look.
 */
#include "widgets/stories/story_labels.h"

#include "core/base/clock.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

// Both branches give local time, so the calendar dates taken from the result can be compared with
// a story's local date.
QDateTime storyNowOr(const std::optional<QDateTime>& now) {
    return now ? now->toLocalTime() : QDateTime::fromMSecsSinceEpoch(Clock::I().nowMs());
}

// 14 March is "14/03" for pt_BR, "14/3" for es and vi, and "3/14" for every other locale.
QString storyMonthDay(const QDate& d) {
    const QString loc = AppLang::intlLocale();
    const QString m = QString::number(d.month());
    const QString day = QString::number(d.day());
    if (loc == QLatin1String("pt_BR"))
        return day.rightJustified(2, QLatin1Char('0')) + QLatin1Char('/') + m.rightJustified(2, QLatin1Char('0'));
    if (loc == QLatin1String("es") || loc == QLatin1String("vi")) return day + QLatin1Char('/') + m;
    return m + QLatin1Char('/') + day;
}

struct StoryFontRow {
    const char* key;
    const char* family;
    QStringList fallbacks;
};

}  // namespace

QString storyTimeLabel(const std::optional<QDateTime>& time, const std::optional<QDateTime>& now) {
    if (!time || !time->isValid()) return {};
    const QDateTime local = time->toLocalTime();
    const QString clock = hmText(local);
    // Calendar days are counted, not spans of 24 hours: a story from 23:59 seen at 00:01 is
    // already one day old and reads "Yesterday".
    const qint64 days = local.date().daysTo(storyNowOr(now).date());
    // A story dated in the future, for example through clock differences, gives a negative count
    // and also reads "Today".
    if (days < 1) return tr(QStringLiteral("Hoje às ") + clock, QStringLiteral("今日 ") + clock, QStringLiteral("Today at ") + clock);
    if (days == 1)
        return tr(QStringLiteral("Ontem às ") + clock, QStringLiteral("昨日 ") + clock, QStringLiteral("Yesterday at ") + clock);
    const QString date = storyMonthDay(local.date());
    return date + tr(" às ", " ", " at ") + clock;
}

// The count matters only for "except" and "only"; any other audience, the empty text included, is
// labelled as all contacts.
QString storyAudienceLabel(const QString& audience, qint64 count) {
    const QString n = QString::number(count);
    if (audience == QLatin1String("except"))
        return tr(QStringLiteral("Meus contatos, exceto ") + n, QStringLiteral("連絡先（") + n + QStringLiteral("人を除く）"),
                  QStringLiteral("My contacts except ") + n);
    if (audience == QLatin1String("only")) {
        // Portuguese and English need a singular here, while the Japanese text is the same in both
        // branches. Zero takes the plural.
        if (count == 1)
            return tr(QStringLiteral("Somente ") + n + QStringLiteral(" pessoa"), n + QStringLiteral("人のみ"),
                      QStringLiteral("Only ") + n + QStringLiteral(" person"));
        return tr(QStringLiteral("Somente ") + n + QStringLiteral(" pessoas"), n + QStringLiteral("人のみ"),
                  QStringLiteral("Only ") + n + QStringLiteral(" people"));
    }
    return tr("Meus contatos", "連絡先", "My contacts");
}

QString whenUntil(const QDateTime& time, const std::optional<QDateTime>& now) {
    const qint64 secs = storyNowOr(now).secsTo(time);
    // Both divisions drop the remainder, so the label rounds down: 7199 seconds are 119 minutes
    // and read "in 1 h".
    const qint64 minutes = secs / 60;
    if (minutes >= 60) {
        const QString h = QString::number(secs / 3600);
        return tr(QStringLiteral("em ") + h + QStringLiteral(" h"), h + QStringLiteral("時間後"), QStringLiteral("in ") + h + QStringLiteral(" h"));
    }
    // Less than a minute left, or a time already past, is raised to 1. The upper bound of 59 just
    // restates the branch above.
    const QString m = QString::number(std::clamp<qint64>(minutes, 1, 59));
    return tr(QStringLiteral("em ") + m + QStringLiteral(" min"), m + QStringLiteral("分後"), QStringLiteral("in ") + m + QStringLiteral(" min"));
}

// Each font scales the nominal size by its own factor before rounding: at size 20, mono gets 18
// pixels, script 21 and bold 22. The floor of 1 is needed because QFont rejects a pixel size of
// zero or less. The line height travels beside the font, since QFont has no such property; a
// caller that lays out several lines has to apply it itself.
StoryTextStyle storyTextStyle(const QString& font, double size, const QColor& color) {
    StoryTextStyle s;
    s.color = color;
    QFont f;
    if (font == QLatin1String("serif")) {
        f.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("Noto Serif CJK JP"), QStringLiteral("DejaVu Serif"),
                       QStringLiteral("serif")});
        f.setPixelSize(std::max(1, int(std::lround(size))));
        f.setWeight(QFont::DemiBold);
    } else if (font == QLatin1String("mono")) {
        f.setFamilies({QStringLiteral("Noto Sans Mono"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
        f.setPixelSize(std::max(1, int(std::lround(0.92 * size))));
        f.setWeight(QFont::DemiBold);
    } else if (font == QLatin1String("script")) {
        f.setFamilies({QStringLiteral("Noto Serif"), QStringLiteral("Noto Sans")});
        f.setPixelSize(std::max(1, int(std::lround(1.05 * size))));
        f.setWeight(QFont::Light);
        f.setItalic(true);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    } else if (font == QLatin1String("bold")) {
        f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK JP")});
        f.setPixelSize(std::max(1, int(std::lround(1.08 * size))));
        f.setWeight(QFont::Black);
        f.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
        // The only style that departs from the struct's default of 1.3.
        s.lineHeight = 1.15;
    } else {
        // "sans" has no test of its own; it lands here together with unknown keys, and does the
        // same in the label lookup.
        f.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK JP")});
        f.setPixelSize(std::max(1, int(std::lround(size))));
        f.setWeight(QFont::Bold);
    }
    s.font = f;
    return s;
}

QString storyFontLabel(const QString& font) {
    if (font == QLatin1String("serif")) return tr("Clássica", "クラシック", "Classic");
    if (font == QLatin1String("mono")) return tr("Máquina", "タイプ", "Typewriter");
    if (font == QLatin1String("script")) return tr("Leve", "ライト", "Light");
    if (font == QLatin1String("bold")) return tr("Forte", "太字", "Bold");
    return tr("Padrão", "標準", "Standard");
}

QStringList storyFonts() {
    return {QStringLiteral("sans"), QStringLiteral("serif"), QStringLiteral("mono"), QStringLiteral("script"), QStringLiteral("bold")};
}

// Each of these names has a row in the gradient table; a name without one would be drawn in the
// "brand" colours.
QStringList storyBackgrounds() {
    return {QStringLiteral("sunset"), QStringLiteral("ocean"), QStringLiteral("forest"), QStringLiteral("night"),
            QStringLiteral("sakura"), QStringLiteral("sun"),    QStringLiteral("brand"),  QStringLiteral("slate"),
            QStringLiteral("grape"),  QStringLiteral("mint")};
}

StoryGradient storyGradient(const QString& bg) {
    // Built on the first call and then shared by later ones.
    static const QHash<QString, StoryGradient> table{
        {QStringLiteral("sunset"), {QColor(0xF9, 0x73, 0x16), QColor(0xDB, 0x27, 0x77)}},
        {QStringLiteral("ocean"), {QColor(0x0E, 0xA5, 0xE9), QColor(0x4F, 0x46, 0xE5)}},
        {QStringLiteral("forest"), {QColor(0x10, 0xB9, 0x81), QColor(0x0F, 0x76, 0x6E)}},
        {QStringLiteral("night"), {QColor(0x1E, 0x29, 0x3B), QColor(0x43, 0x38, 0xCA)}},
        {QStringLiteral("sakura"), {QColor(0xF9, 0xA8, 0xD4), QColor(0xF4, 0x72, 0xB6)}},
        {QStringLiteral("sun"), {QColor(0xFA, 0xCC, 0x15), QColor(0xF9, 0x73, 0x16)}},
        {QStringLiteral("brand"), {QColor(0x25, 0x63, 0xEB), QColor(0x1E, 0x40, 0xAF)}},
        {QStringLiteral("slate"), {QColor(0x47, 0x55, 0x69), QColor(0x0F, 0x17, 0x2A)}},
        {QStringLiteral("grape"), {QColor(0x7C, 0x3A, 0xED), QColor(0xC0, 0x26, 0xD3)}},
        {QStringLiteral("mint"), {QColor(0x2D, 0xD4, 0xBF), QColor(0x0E, 0xA5, 0xE9)}},
    };
    return table.value(bg, table.value(QStringLiteral("brand")));
}

// The end points are the rectangle's own coordinates, so the brush fits that rectangle only and
// has to be made again when it moves or resizes.
QLinearGradient storyGradientBrush(const QString& bg, const QRectF& rect) {
    const StoryGradient g = storyGradient(bg);
    QLinearGradient lg(rect.topLeft(), rect.bottomRight());
    lg.setColorAt(0, g.from);
    lg.setColorAt(1, g.to);
    return lg;
}

}  // namespace quilta
