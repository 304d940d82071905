// The rows of the message list that are not messages: day separators, the loading row and the
// live activity bubble; and the one entry point that lays out any row.
#include "core/text/i18n.h"
#include "screens/chat/message_bubble.h"
#include "screens/chat/message_row_parts.h"
#include "screens/chat/rich_text.h"
#include "widgets/badges.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QTextDocument>

#include <cmath>

namespace quilta {

using namespace rowparts;

namespace {

// A day label in a centred pill with a line on either side. With width 400 and a pill of 80, the
// pill spans 160 to 240 and the lines end at 152 and start again at 248.
class DayRow final : public MessageRowLayout {
public:
    DayRow(const QString& label, double width) : width_(width) {
        label_ = label.toUpper();
        font_ = uiFont(10, 600, 1);
        // The 20 is 10 px of padding on each side. An empty label gives a pill of zero width, and
        // with no gap in paint the two lines meet as one.
        const double tw = label_.isEmpty() ? 0 : textWidth(font_, label_) + 20;
        pill_ = QRectF((width - tw) / 2, 12, tw, 20);
        height_ = 44;
    }
    // paint reads only values fixed in the constructor, neither the clock nor a picture.
    bool paintsOnlyItself() const override { return true; }
    void paint(QPainter& p) const override {
        smooth(p);
        p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
        const double cy = pill_.center().y();
        const double gap = pill_.width() > 0 ? 8 : 0;
        p.drawLine(QPointF(0, cy), QPointF(pill_.left() - gap, cy));
        p.drawLine(QPointF(pill_.right() + gap, cy), QPointF(width_, cy));
        if (label_.isEmpty()) return;
        p.setBrush(Qt::white);
        // The half-pixel inset puts the 1 px border on whole pixels and inside the pill.
        p.drawRoundedRect(pill_.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        p.setFont(font_);
        p.setPen(QColor(0x64, 0x74, 0x8B));
        p.drawText(pill_, Qt::AlignCenter, label_);
    }

private:
    QString label_;
    QFont font_;
    QRectF pill_;
    double width_;
};

// A spinner whose position comes from typingClock() at paint time, so it turns only when the row
// is painted again.
class LoadingRow final : public MessageRowLayout {
public:
    explicit LoadingRow(double width) : width_(width) { height_ = 40; }
    void paint(QPainter& p) const override {
        smooth(p);
        const QRectF r(width_ / 2 - 8, 12, 16, 16);
        p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 2));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setPen(QPen(K::accent, 2, Qt::SolidLine, Qt::RoundCap));
        // QPainter counts angles in sixteenths of a degree, anticlockwise. A clock value of 0.25
        // gives 1440, and the minus sign starts the arc at −90°, so a growing clock turns it
        // clockwise.
        const int start = int(typingClock() * 360 * 16);
        p.drawArc(r.adjusted(1, 1, -1, -1), -start, 100 * 16);
    }

private:
    double width_;
};

// Takes one of two shapes, settled in the constructor: a single person's draft as rich text with
// dots beneath it, or one line that says who is active, with the dots in front. paint tells them
// apart by which rectangles and texts were filled.
class ActivityRow final : public MessageRowLayout {
public:
    ActivityRow(const QList<Activity>& activity, double width, double dpr) {
        const double left = 36;
        double y = 10;
        // The size is tested first, so first() is not called on an empty list.
        const bool draft = activity.size() == 1 && !activity.first().text.isEmpty();
        if (draft) {
            // A visible draft shows the writing dots whatever phase the activity reports.
            phase_ = QStringLiteral("writing");
            name_ = activity.first().userName;
            nameFont_ = uiFont(11, 600);
            nameRect_ = QRectF(left, y, qMax(0.0, width - left), 15);
            y += 17;
            doc_ = std::make_shared<QTextDocument>();
            const RichStyle style{uiFont(14), QColor(0x1E, 0x29, 0x3B), QColor(0x0A, 0x58, 0xCA), 1.35};
            hasPictures_ = fillRichDocument(*doc_, richSpans(activity.first().text), style, dpr);
            const double cm = qMax(40.0, qMin(bubbleMaxWidth(width), width - left) - 24);
            doc_->setTextWidth(cm);
            // The ideal width is read after a layout at the full width. Rounding up and adding 1
            // keeps the narrower layout from breaking a line again: 120.3 becomes 122.
            const double ideal = std::ceil(doc_->idealWidth()) + 1;
            if (ideal < cm) doc_->setTextWidth(ideal);
            const QSizeF dots = typingDotsSize(phase_);
            const double w = qMax(doc_->textWidth(), dots.width()) + 24;
            // The 16 is 8 px above and below, and the 4 separates text and dots; docPos_ and
            // dotsPos_ repeat these numbers.
            bubble_ = QRectF(left, y, w, doc_->size().height() + 4 + dots.height() + 16);
            docPos_ = bubble_.topLeft() + QPointF(12, 8);
            dotsPos_ = QPointF(bubble_.left() + 12, docPos_.y() + doc_->size().height() + 4);
        } else {
            // With several people the first one's phase chooses the dots, while the text gives
            // only their number.
            phase_ = activity.isEmpty() ? QStringLiteral("typing") : activity.first().phase;
            if (activity.size() == 1) {
                const Activity& a = activity.first();
                text_ = (a.userName.isEmpty() ? QStringLiteral("...") : a.userName) + QLatin1Char(' ') + phaseLabel(a.phase);
            } else {
                text_ = w(QStringLiteral("typing_many"), {{QStringLiteral("n"), qint64(activity.size())}});
            }
            textFont_ = uiFont(12);
            const QSizeF dots = typingDotsSize(phase_);
            const double maxText = qMax(40.0, width - left - 24 - dots.width() - 8);
            text_ = elide(textFont_, text_, maxText);
            // Measured after shortening, so the bubble fits the text that is shown: dots of 30 and
            // text of 100 give 12 + 30 + 8 + 100 + 12 = 162.
            const double tw = textWidth(textFont_, text_) + 1;
            bubble_ = QRectF(left, y, 12 + dots.width() + 8 + tw + 12, 36);
            dotsPos_ = QPointF(bubble_.left() + 12, bubble_.center().y() - dots.height() / 2);
            textRect_ = QRectF(dotsPos_.x() + dots.width() + 8, bubble_.top(), tw, bubble_.height());
        }
        height_ = bubble_.bottom() + 4;
    }
    void paint(QPainter& p) const override {
        smooth(p);
        if (!nameRect_.isEmpty()) {
            p.setFont(nameFont_);
            p.setPen(QColor(0x64, 0x74, 0x8B));
            p.drawText(nameRect_, Qt::AlignVCenter | Qt::AlignLeft, elide(nameFont_, name_, nameRect_.width()));
        }
        p.setPen(QPen(QColor(0xE2, 0xE8, 0xF0), 1));
        p.setBrush(Qt::white);
        p.drawPath(bubblePath(bubble_.adjusted(0.5, 0.5, -0.5, -0.5), false));
        if (doc_) {
            // The document draws from its own origin, so the painter is moved there; restoring it
            // matters because the dots are placed in row coordinates.
            p.save();
            p.translate(docPos_);
            doc_->drawContents(&p);
            p.restore();
        }
        paintTypingDots(p, dotsPos_, phase_, typingClock());
        if (!text_.isEmpty()) {
            p.setFont(textFont_);
            p.setPen(QColor(0x64, 0x74, 0x8B));
            p.drawText(textRect_, Qt::AlignVCenter | Qt::AlignLeft, text_);
        }
    }
    QRectF bubbleRect() const override { return bubble_; }

private:
    QString phase_, name_, text_;
    QFont nameFont_, textFont_;
    QRectF nameRect_, bubble_, textRect_;
    std::shared_ptr<QTextDocument> doc_;
    QPointF docPos_, dotsPos_;
};

}  // namespace

namespace rowparts {
// ActivityRow is local to this file, so this function is the way for others to create one.
std::shared_ptr<const MessageRowLayout> buildActivityRow(const MessageListRow& row, double width, double dpr) {
    return std::make_shared<ActivityRow>(row.activity, width, dpr);
}
}  // namespace rowparts

std::shared_ptr<const MessageRowLayout> MessageRowLayout::build(const MessageListRow& row, double width,
                                                                const RowViewState& state, double dpr) {
    switch (row.kind) {
    case MessageListRow::Kind::Day:
        return std::make_shared<DayRow>(row.dayLabel, width);
    case MessageListRow::Kind::Loading:
        return std::make_shared<LoadingRow>(width);
    case MessageListRow::Kind::Activity:
        return buildActivityRow(row, width, dpr);
    case MessageListRow::Kind::Message:
        // Messages leave the switch for the builder below, the only one that receives the view
        // state.
        break;
    }
    return buildMessageRow(row, width, state, dpr);
}

}  // namespace quilta
