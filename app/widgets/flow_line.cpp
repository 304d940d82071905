/*
 * Wraps tags behind a lead widget and paints them, with the client name last. flowLineLayout()
 * decides the line and horizontal place of each item, and lineTop() adds the vertical place.
 * heightForWidth() and paintEvent() both go through the same layout, so the height asked for fits
 * what is drawn. The lead is a real child placed in resizeEvent(); tags and name are only painted.
 */
#include "widgets/flow_line.h"

#include "widgets/ui_style.h"

#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

constexpr double kGap = 6;
constexpr double kLineGap = 4;
constexpr double kClientMin = 40;

QFont tagFont() { return uiFont(10, 700, 0.5); }
QFont clientFont() { return uiFont(11); }

}  // namespace

// The 13 px hold the 6 px inset paintEvent() leaves at each end and 1 px to spare.
double flowTagWidth(const QString& text) { return textWidth(tagFont(), text.toUpper()) + 13; }

double flowTagHeight() {
    // Line height 1.4 of the 10 px text, plus 2 px above and below.
    return std::ceil(10 * 1.4 * textFactor()) + 4;
}

FlowLineLayout flowLineLayout(double available, double used, const QList<TagSpec>& tags, const QString& clientName) {
    FlowLineLayout out;
    const double avail = std::max(0.0, available);
    double x = std::max(0.0, used);
    int line = 0;
    for (int i = 0; i < tags.size(); ++i) {
        const double w = flowTagWidth(tags[i].text);
        if (x > 0 && x + kGap + w > avail) {
            ++line;
            x = 0;
        }
        const double gap = x > 0 ? kGap : 0;
        const double shown = std::clamp(w, 0.0, avail);
        out.items.append(FlowItem{line, x + gap, shown, i});
        x += gap + shown;
    }
    if (!clientName.isEmpty() && avail - x - kGap >= kClientMin) {
        out.items.append(FlowItem{line, x + kGap, avail - x - kGap, -1});
    }
    out.lines = line + 1;
    return out;
}

FlowLine::FlowLine(QWidget* lead, double used, QList<TagSpec> tags, const QString& clientName, QWidget* parent)
    : QWidget(parent), lead_(lead), used_(used), tags_(std::move(tags)), clientName_(clientName) {
    if (lead) {
        lead->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        lead->show();
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextScale(this);
}

double FlowLine::firstLineHeight() const {
    return std::max(flowTagHeight(), lead_ ? double(lead_->sizeHint().height()) : 0.0);
}

double FlowLine::lineTop(int line) const {
    if (line == 0) return 0;
    return firstLineHeight() + kLineGap + (line - 1) * (flowTagHeight() + kLineGap);
}

int FlowLine::heightForWidth(int width) const {
    const FlowLineLayout l = layoutFor(width);
    return int(std::ceil(lineTop(l.lines - 1) + (l.lines == 1 ? firstLineHeight() : flowTagHeight())));
}

QSize FlowLine::sizeHint() const {
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

void FlowLine::resizeEvent(QResizeEvent*) {
    if (!lead_) return;
    const QSize s = lead_->sizeHint();
    // Capped at the width reserved for it, so the lead cannot run under the first tag.
    lead_->setGeometry(0, int((firstLineHeight() - s.height()) / 2), std::min(s.width(), int(std::ceil(used_))), s.height());
}

void FlowLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const FlowLineLayout l = layoutFor(width());
    const double th = flowTagHeight();
    const QFont tf = tagFont();
    const QFont cf = clientFont();
    for (const FlowItem& item : l.items) {
        const double lh = item.line == 0 ? firstLineHeight() : th;
        const double top = lineTop(item.line);
        if (item.tag < 0) {
            p.setFont(cf);
            p.setPen(Tone::slate500);
            const QRectF box(item.x, top, item.width, lh);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, elide(cf, clientName_, item.width));
            continue;
        }
        const TagSpec& tag = tags_[item.tag];
        const QRectF chip(item.x, top + (lh - th) / 2, item.width, th);
        p.setPen(Qt::NoPen);
        p.setBrush(tag.bg);
        p.drawRoundedRect(chip, th / 2, th / 2);
        p.setFont(tf);
        p.setPen(tag.fg);
        const QRectF textBox = chip.adjusted(6, 0, -6, 0);
        // The extra pixel keeps rounding from eliding a text that fits.
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, elide(tf, tag.text.toUpper(), textBox.width() + 1));
    }
}

}  // namespace quilta
