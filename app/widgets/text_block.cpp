#include "widgets/text_block.h"

#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace quilta {

namespace {

// QTextLayout draws a plain "\n" as nothing at all: a line break in the text becomes the line
// separator it does break at (same length, so positions stay those of the text).
QString laidOutText(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return out;
}

struct LaidLine {
    double y;       // top of the line box
    double height;  // line box height
    QString cut;    // for the last allowed line: the elided rest of the text
};

// Lays `text` out to `width`; calls `each` per line with the layout's line and its box.
template <class Fn>
double layOut(const QFont& font, const QString& text, double width, double lineHeight, int maxLines, Fn each) {
    const double px = font.pointSizeF() > 0 ? font.pointSizeF() / 0.75 : QFontMetricsF(font).height();
    QTextLayout layout(laidOutText(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    int count = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        const double box = lineHeight > 0 ? std::max(px * lineHeight, 1.0) : line.height();
        line.setPosition(QPointF(0, y + (box - line.height()) / 2));
        ++count;
        const bool last = maxLines > 0 && count == maxLines && line.textStart() + line.textLength() < text.size();
        each(line, LaidLine{y, box, last ? QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(),
                                                                          Qt::ElideRight, width)
                                         : QString()});
        y += box;
        if (last) break;
    }
    layout.endLayout();
    return std::ceil(y);
}

}  // namespace

double TextBlock::heightFor(const QFont& font, const QString& text, double width, double lineHeight, int maxLines) {
    if (text.isEmpty()) return 0;
    return layOut(font, text, width, lineHeight, maxLines, [](const QTextLine&, const LaidLine&) {});
}

void TextBlock::paint(QPainter& p, const QPointF& topLeft, const QFont& font, const QString& text, double width,
                      double lineHeight, int maxLines, const QColor& color) {
    if (text.isEmpty()) return;
    p.save();
    p.setFont(font);
    p.setPen(color);
    // The layout is built again for drawing: QTextLine needs its layout alive while it draws.
    QTextLayout layout(laidOutText(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const double px = font.pointSizeF() > 0 ? font.pointSizeF() / 0.75 : QFontMetricsF(font).height();
    double y = 0;
    int count = 0;
    QList<QPair<QPointF, QString>> cuts;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1.0, width));
        const double box = lineHeight > 0 ? std::max(px * lineHeight, 1.0) : line.height();
        line.setPosition(QPointF(0, y + (box - line.height()) / 2));
        ++count;
        if (maxLines > 0 && count == maxLines && line.textStart() + line.textLength() < text.size()) {
            const QString rest = QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            cuts.append({QPointF(0, y + (box - line.height()) / 2 + line.ascent()), rest});
            break;
        }
        y += box;
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (maxLines > 0 && i == maxLines - 1 && !cuts.isEmpty()) break;
        line.draw(&p, topLeft);
    }
    for (const auto& [pos, rest] : cuts) p.drawText(topLeft + pos, rest);
    p.restore();
}

TextBlock::TextBlock(const QString& text, std::function<QFont()> font, const QColor& color, double lineHeight,
                     int maxLines, QWidget* parent)
    : QWidget(parent), text_(text), font_(std::move(font)), color_(color), lineHeight_(lineHeight), maxLines_(maxLines) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextScale(this);
}

void TextBlock::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void TextBlock::setColor(const QColor& color) {
    color_ = color;
    update();
}

int TextBlock::heightForWidth(int width) const {
    return int(heightFor(font_(), text_, width, lineHeight_, maxLines_));
}

QSize TextBlock::sizeHint() const {
    const QFont f = font_();
    const double natural = textWidth(f, text_);
    const int w = int(std::min(natural + 2, 480.0));
    return QSize(w, heightForWidth(w));
}

// Height follows the width (heightForWidth); the minimum is one line, not the height at a
// sliver of width, which would make layouts and scroll areas reserve far too much.
QSize TextBlock::minimumSizeHint() const {
    const int line = int(heightFor(font_(), QStringLiteral("X"), 1000, lineHeight_, 1));
    return QSize(40, text_.isEmpty() ? 0 : line);
}

void TextBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    paint(p, QPointF(0, 0), font_(), text_, width(), lineHeight_, maxLines_, color_);
}

}  // namespace quilta
