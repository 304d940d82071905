/*
 * Lays out single-line labels and keeps them for reuse. AiLabelCache::get() first looks in seen_
 * by the raw values, then in entries by a text key, and builds an AiLabel only if both miss. The
 * entries own the labels while seen_ holds bare pointers to them, so whenever entries is cleared,
 * seen_ must be cleared too.
 */
#include "office/overlay/ai_label_cache.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>
#include <limits>

namespace quilta::office {

namespace {

// A number with at least one decimal: 13 → "13.0", 12.5 → "12.5".
QString labelNum(double v) {
    QString s = QString::number(v, 'g', 12);
    // The tests for "n" and "i" keep ".0" off "nan" and "inf", and the one for "e" keeps it off
    // exponents.
    if (!s.contains(u'.') && !s.contains(u'e') && !s.contains(u'n') && !s.contains(u'i')) s += QStringLiteral(".0");
    return s;
}

}  // namespace

QFont officeLabelFont(double pixelSize, int weight) {
    // Fonts are made once per size and weight (the family fallbacks are resolved once).
    static QHash<quint64, QFont> made;
    const int px = std::max(1, int(std::round(pixelSize)));
    const int w = std::clamp(weight, 1, 1000);
    // The weight is at most 1000 and so fits in the low 16 bits, which keeps size and weight from
    // overlapping.
    const quint64 key = (quint64(px) << 16) | quint64(w);
    const auto it = made.constFind(key);
    if (it != made.constEnd()) return *it;
    QFont f;
    f.setFamilies({QStringLiteral("Inter"), QStringLiteral("Noto Sans JP"), QStringLiteral("Noto Sans CJK JP"),
                   QStringLiteral("sans-serif")});
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(w));
    if (made.size() > 256) made.clear();
    made.insert(key, f);
    return f;
}

AiLabel::AiLabel(const QString& text, const AiTextStyle& style, double maxWidth)
    : font_(officeLabelFont(style.size, style.weight.value_or(400))) {
    if (style.argb) color_ = QColor::fromRgba(*style.argb);
    const QFontMetricsF fm(font_);
    QString line = text;
    line.replace(u'\n', u' ');
    const double full = fm.horizontalAdvance(line);
    if (full > maxWidth) {
        // If not even the ellipsis fits, it is shown anyway; the width below is still limited to
        // maxWidth, so callers never get a larger one.
        shown_ = fm.elidedText(line, Qt::ElideRight, std::max(0.0, maxWidth));
        if (shown_.isEmpty()) shown_ = QStringLiteral("…");
        cut_ = true;
    } else {
        shown_ = line;
    }
    width_ = std::min(fm.horizontalAdvance(shown_), std::max(maxWidth, 0.0));
    height_ = fm.height();
}

// Leaves the label's font, and its colour if it has one, set on the painter.
void AiLabel::paint(QPainter& p, QPointF at) const {
    // Laid out for painting on first use: most lookups only need the width.
    if (!prepared_) {
        text_.setText(shown_);
        text_.setTextFormat(Qt::PlainText);
        text_.prepare(QTransform(), font_);
        prepared_ = true;
    }
    p.setFont(font_);
    if (color_) p.setPen(*color_);
    p.drawStaticText(at, text_);
}

QString AiLabelCache::keyOf(const QString& text, const AiTextStyle& style, double maxWidth) {
    static const QString none = QStringLiteral("-");
    return text + u'|' + labelNum(style.size) + u'|' + (style.argb ? QString::number(*style.argb) : none) + u'|' +
           (style.weight ? QString::number(*style.weight) : none) + u'|' + labelNum(maxWidth);
}

const AiLabel& AiLabelCache::get(const QString& text, const AiTextStyle& style, double maxWidth) {
    // A colour is an unsigned 32-bit value, so -1 can stand for none. A weight may be any int, so
    // its "none" lies outside that range.
    Seen seen{text, style.size, maxWidth, style.argb ? qint64(*style.argb) : -1,
              style.weight ? qint64(*style.weight) : std::numeric_limits<qint64>::max()};
    if (const auto it = seen_.constFind(seen); it != seen_.constEnd()) {
        ++hits;
        return **it;
    }
    const QString key = keyOf(text, style, maxWidth);
    const auto it = entries.constFind(key);
    if (it != entries.constEnd()) {
        ++hits;
        // Values that differ only past the key's digits share an entry: never more of them than this.
        if (seen_.size() > 2 * limit) seen_.clear();
        // The next look-up with the same raw values then skips building the text key.
        seen_.insert(std::move(seen), it->get());
        return **it;
    }
    ++misses;
    // Dropping the cache destroys labels handed out earlier, so a returned reference should not be
    // kept across another get().
    if (entries.size() > limit) {
        entries.clear();
        seen_.clear();
    }
    auto label = std::make_shared<AiLabel>(text, style, maxWidth);
    // Taken before the pointer is moved into the hash; the label itself stays where it is on the
    // heap.
    const AiLabel& ref = *label;
    entries.insert(key, std::move(label));
    seen_.insert(std::move(seen), &ref);
    return ref;
}

}  // namespace quilta::office
