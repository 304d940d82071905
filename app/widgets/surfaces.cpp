/*
 * Lays out and paints page surfaces and state messages. Two of the widgets draw their own wrapped
 * text: their heightForWidth measures it with wrappedHeight and their paintEvent draws it with the
 * same font and padding, so both sides have to change together. The card instead paints its
 * surface under a child widget and, when the inset is small, a second layer above that child.
 * Setters store the new value and ask for a repaint, plus a new layout where the height may
 * change.
 */
#include "widgets/surfaces.h"

#include "core/text/i18n.h"
#include "core/text/text_scale.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

// `outer` must not have a layout yet, because the row created here becomes its layout. The body
// has a maximum width and no alignment, so Qt centres it in whatever room is left: with `outer`
// 1000 wide and maxWidth 640, the body starts at x = 180. In a narrower `outer` it takes the full
// width.
QVBoxLayout* centredColumn(QWidget* outer, int maxWidth, QMargins margins) {
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setMaximumWidth(maxWidth);
    centre->addWidget(body, 1);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    return column;
}

namespace {

constexpr double kCardRadius = 12;

// Height of `text` wrapped to `width` in `font`.
double wrappedHeight(const QFont& font, const QString& text, double width) {
    // A layout can ask about widths smaller than the padding, which leaves nothing to wrap into;
    // one line is the answer then. Further down, the line height is also the lower bound, so an
    // empty text still takes one line.
    if (width <= 0) return lineHeight(font);
    const QRectF r = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap | Qt::AlignLeft, text);
    return std::ceil(std::max(r.height(), QFontMetricsF(font).height()));
}

}  // namespace

// ---- KCard ------------------------------------------------------------------------------------

// Drawn above the child: rounds off the corners with the backdrop colour and redraws the border.
class KCard::Frame : public QWidget {
public:
    // The frame is a sibling of the child and covers it completely, so clicks have to pass through
    // it and it must not fill its own background.
    explicit Frame(KCard* card) : QWidget(card), card_(card) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        // Half a pixel inwards puts the 1 px pen on whole pixels; on the edge itself half of the
        // line would be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        QPainterPath inside;
        inside.addRoundedRect(box, kCardRadius, kCardRadius);
        // Rectangle minus rounded rectangle leaves the corner pieces, which hide the child's
        // square corners. This looks right only where the card lies on the backdrop colour.
        p.fillPath(outside.subtracted(inside), card_->backdrop_);
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, kCardRadius, kCardRadius);
    }

private:
    KCard* card_;
};

KCard::KCard(QWidget* child, const QMargins& inset, const QMargins& margin, const QColor& color, QWidget* parent)
    : QWidget(parent), child_(child), inset_(inset), margin_(margin), color_(color),
      backdrop_(uiTheme().pageBackground) {
    // The layout adds both distances, so the child sits `margin` plus `inset` from the widget's
    // edge, while the surface is painted at `margin` only. Adding the child makes the card its
    // parent; a null child gives an empty surface.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin + inset);
    if (child) layout->addWidget(child);
    // Only a child that reaches into the rounded corners needs the frame drawn over it.
    const int least = std::min({inset.left(), inset.top(), inset.right(), inset.bottom()});
    // The default inset of 16 stays clear of the 12 px corners and gets no frame; one side below
    // 12 is enough to create it.
    if (least < kCardRadius) {
        frame_ = new Frame(this);
        frame_->raise();
    }
}

void KCard::setColor(const QColor& color) {
    color_ = color;
    update();
}

QRectF KCard::surfaceRect() const { return QRectF(rect().marginsRemoved(margin_)); }

// The frame is in no layout, so it has to follow the surface by hand. Raising it again keeps it
// above the child.
void KCard::resizeEvent(QResizeEvent*) {
    if (frame_) {
        frame_->setGeometry(rect().marginsRemoved(margin_));
        frame_->raise();
    }
}

void KCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box = surfaceRect().adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Tone::slate200, 1));
    p.setBrush(color_);
    p.drawRoundedRect(box, kCardRadius, kCardRadius);
}

// ---- EmptyState -------------------------------------------------------------------------------

namespace {

class IconView : public QWidget {
public:
    IconView(const QString& icon, double px, const QColor& color, QWidget* parent)
        : QWidget(parent), icon_(icon), px_(px), color_(color) {
        // Rounded up, so an icon with a fractional size is not cut at the right and bottom.
        setFixedSize(int(std::ceil(px)), int(std::ceil(px)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        paintIcon(p, QRectF(rect()), icon_, color_, px_);
    }

private:
    QString icon_;
    double px_;
    QColor color_;
};

}  // namespace

EmptyState::EmptyState(const QString& text, const QString& icon, QWidget* action, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("empty-state"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 40, 24, 40);
    layout->setSpacing(0);
    // This stretch and the equal one at the end share the spare height and keep the content in the
    // middle.
    layout->addStretch(1);
    if (!icon.isEmpty()) {
        layout->addWidget(new IconView(icon, 28, Tone::slate300, this), 0, Qt::AlignHCenter);
        layout->addSpacing(10);
    }
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label_->setFont(uiFont(14));
    // The label is the connection's context, so the connection ends with the label and the
    // captured pointer is not used after that.
    connect(&TextScale::value(), &ObservableBase::changed, label_, [label = label_] { label->setFont(uiFont(14)); });
    QPalette pal = label_->palette();
    pal.setColor(QPalette::WindowText, Tone::slate500);
    label_->setPalette(pal);
    layout->addWidget(label_);
    if (action) {
        layout->addSpacing(12);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

QString EmptyState::text() const { return label_->text(); }

// ---- InlineError ------------------------------------------------------------------------------

namespace {

constexpr double kErrPadX = 10;
constexpr double kErrPadY = 8;
constexpr double kErrIcon = 14;
constexpr double kErrGap = 6;

QFont errorFont() { return uiFont(12); }

}  // namespace

InlineError::InlineError(const QString& message, QWidget* parent) : QWidget(parent), message_(message) {
    setObjectName(QStringLiteral("inline-error"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag on the policy, layouts would not ask heightForWidth and a wrapped message
    // would be cut off.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextScale(this);
}

// A new message may wrap to another number of lines, so the layout has to ask for the height
// again, not just repaint.
void InlineError::setMessage(const QString& message) {
    message_ = message;
    updateGeometry();
    update();
}

// Padding, icon and gap take 40 px of the width: at 320 the text wraps to 280. The content is at
// least as high as the icon, so the box is never lower than 14 + 16 = 30.
int InlineError::heightForWidth(int width) const {
    const double textW = width - kErrPadX * 2 - kErrIcon - kErrGap;
    const double h = std::max(kErrIcon, wrappedHeight(errorFont(), message_, textW));
    return int(std::ceil(h + kErrPadY * 2));
}

QSize InlineError::sizeHint() const {
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

// At this huge width nothing wraps, so the minimum is the height of the unwrapped message. The
// real height comes from heightForWidth.
QSize InlineError::minimumSizeHint() const { return QSize(80, heightForWidth(100000)); }

void InlineError::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Tone::dangerBorder, 1));
    p.setBrush(Tone::dangerTint);
    p.drawRoundedRect(box, 8, 8);
    const QFont font = errorFont();
    const double firstLine = QFontMetricsF(font).height();
    // The icon centres on the first line of text so both align at the top.
    const double iconY = kErrPadY + std::max(0.0, (firstLine - kErrIcon) / 2);
    paintIcon(p, QRectF(kErrPadX, iconY, kErrIcon, kErrIcon), QStringLiteral("error_outline"), Tone::danger, kErrIcon);
    p.setFont(font);
    p.setPen(Tone::dangerDark);
    const double x = kErrPadX + kErrIcon + kErrGap;
    // The text starts at x = 30 and ends 10 before the edge, the same width - 40 that
    // heightForWidth wraps to. Different numbers here would cut off the last line.
    p.drawText(QRectF(x, kErrPadY, width() - x - kErrPadX, height() - kErrPadY * 2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               message_);
}

// ---- SavedDataWarning -------------------------------------------------------------------------

namespace {

constexpr QColor kAmberFill{0xFE, 0xF3, 0xC7};
constexpr QColor kAmberText{0x92, 0x40, 0x0E};
constexpr double kWarnPad = 10;

QFont warnFont() { return uiFont(12); }

}  // namespace

SavedDataWarning::SavedDataWarning(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("saved-data-warning"));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by the Tab key, not by a click, so the dotted focus outline appears for keyboard
    // users.
    setFocusPolicy(Qt::TabFocus);
    // Fixed keeps the strip at the height its text needs, even when the page has height to spare.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setToolTip(quilta::tr(QStringLiteral("Tentar novamente"), QStringLiteral("再試行"), QStringLiteral("Retry")));
    followTextScale(this);
}

QString SavedDataWarning::text() {
    return quilta::tr(QStringLiteral("Mostrando dados salvos. Falha na sincronização — toque para tentar de novo."),
              QStringLiteral("保存済みのデータを表示しています。同期に失敗しました — タップして再試行。"),
              QStringLiteral("Showing saved data. Sync failed — tap to retry."));
}

// The text is looked up on each call, here and in paintEvent, so both work with the string of the
// language in use.
int SavedDataWarning::heightForWidth(int width) const {
    return int(std::ceil(wrappedHeight(warnFont(), text(), width - kWarnPad * 2) + kWarnPad * 2));
}

QSize SavedDataWarning::sizeHint() const {
    const int w = std::max(width(), 360);
    return QSize(w, heightForWidth(w));
}

void SavedDataWarning::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.fillRect(rect(), kAmberFill);
    if (hasFocus()) {
        p.setPen(QPen(kAmberText, 1, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
    }
    p.setFont(warnFont());
    p.setPen(kAmberText);
    p.drawText(QRectF(rect()).adjusted(kWarnPad, kWarnPad, -kWarnPad, -kWarnPad),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter, text());
}

// The release must still be over the strip: dragging off it before letting go cancels the tap.
void SavedDataWarning::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit tapped();
}

// Key_Return is the main key and Key_Enter the one on the keypad. Other keys go to the base class,
// so that parents can still handle them.
void SavedDataWarning::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        emit tapped();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace quilta
