/*
 * Draws the assistant page's building blocks by hand and handles typing in its message field. The
 * painting widgets read the theme's colours afresh in paintEvent, so a repaint is enough to pick
 * up a new theme; the text field bakes its colours into a style sheet and rebuilds that when focus
 * changes. The dots are driven by a looping animation whose value is turned into a height and an
 * opacity per dot. The widgets hold no conversation data: clicks and Enter leave as signals for
 * the owner to act on.
 */
#include "mail/screens/assistant/assistant_parts.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "widgets/net_image.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>

#include <cmath>

namespace lettra {

namespace {

QColor asstColor(quint32 argb) { return mailColor(argb); }

}  // namespace

// ---- persona picture

AssistantBotAvatar::AssistantBotAvatar(int size, const QString& icon, const QString& pictureUrl, QWidget* parent)
    : QWidget(parent), size_(size), icon_(icon.trimmed()) {
    // The size is fixed here because the picture's geometry, its mask and the painted circle are
    // all computed from this one number.
    setFixedSize(size, size);
    setObjectName(QStringLiteral("lettra-asst-bot"));
    const QString url = pictureUrl.trimmed();
    if (!url.isEmpty()) {
        auto* pic = new quilta::NetImage(url, this);
        pic->setObjectName(QStringLiteral("lettra-asst-bot-picture"));
        pic->setGeometry(0, 0, size, size);
        pic->setFit(quilta::ImageFit::Cover);
        // While it loads and when it fails, the drawn content below shows through.
        pic->setPlaceholder(new QWidget);
        pic->setErrorWidget(new QWidget);
        // The clip set in paintEvent covers this widget's own painting, not its children, so the
        // picture needs its own round mask to stay inside the circle.
        pic->setMask(QRegion(0, 0, size, size, QRegion::Ellipse));
        picture_ = pic;
    }
}

// Paints the fallback under the picture. The icon was trimmed in the constructor, so a blank one
// counts as empty and gives the robot.
void AssistantBotAvatar::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, size_, size_));
    p.setClipPath(circle);
    QLinearGradient g(0, 0, size_, size_);
    g.setColorAt(0, asstColor(t.accent));
    g.setColorAt(1, asstColor(t.accent2));
    p.fillRect(rect(), g);
    if (!icon_.isEmpty()) {
        QFont f = font();
        // A pixel size must be above zero, hence the floor of 1 for tiny avatars. Size 34 gives
        // text of 17 px.
        f.setPixelSize(std::max(1, int(std::lround(size_ * 0.5))));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, icon_);
    } else {
        // Size 28 gives 28 * 0.55 = 15.4, rounded to 15, drawn at offset (28 - 15) / 2 = 6.5 on
        // both axes.
        const int side = std::max(1, int(std::lround(size_ * 0.55)));
        const QImage robot = KIcon::image(QStringLiteral("robot"), side, Qt::white, devicePixelRatioF());
        p.drawImage(QRectF((size_ - side) / 2.0, (size_ - side) / 2.0, side, side), robot);
    }
}

// ---- bubble

AssistantBubble::AssistantBubble(bool mine, QWidget* parent) : QFrame(parent), mine_(mine) {
    setObjectName(mine ? QStringLiteral("lettra-asst-bubble-user") : QStringLiteral("lettra-asst-bubble-bot"));
}

void AssistantBubble::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset keeps the 1 px outline wholly inside the widget and centred on pixels,
    // so it is neither cut off nor blurred.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double big = 16, small = 5;
    // The small radius goes to the bottom right for the user's bubble and to the bottom left for
    // the assistant's, where buildRow() puts the avatar.
    const double tl = big, tr = big, br = mine_ ? small : big, bl = mine_ ? big : small;
    QPainterPath path;
    // Walks the outline clockwise from the top left. arcTo() counts angles anticlockwise from
    // three o'clock, so each corner sweeps by -90, and its box is twice the radius wide and high.
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    p.setPen(QPen(asstColor(mine_ ? t.accent : t.border), 1));
    p.setBrush(asstColor(mine_ ? t.accent : t.surface));
    p.drawPath(path);
}

// ---- waiting dots

AssistantDots::AssistantDots(QWidget* parent) : QWidget(parent), anim_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("lettra-asst-dots"));
    setFixedSize(sizeHint());
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(kLoopMs);
    // -1 repeats without end, so the dots move for as long as the widget lives.
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    anim_->start();
}

AssistantDots::~AssistantDots() { anim_->stop(); }

bool AssistantDots::running() const { return anim_->state() == QAbstractAnimation::Running; }

// Each dot runs 0.2 of a loop (240 ms) behind the one before and climbs during the first 0.3 (360
// ms) of its own phase, then rests at 0. At t = 0.35, dot 1 has phase 0.15 and lift 0.5.
double AssistantDots::lift(int i, double t) {
    double phase = std::fmod(t - 0.2 * i, 1.0);
    // fmod() keeps the sign of its first argument: dot 1 at t = 0.1 gives -0.1, which wraps to 0.9
    // and so rests.
    if (phase < 0) phase += 1.0;
    return phase < 0.3 ? phase / 0.3 : 0.0;
}

void AssistantDots::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double v = anim_->currentValue().toDouble();
    for (int i = 0; i < 3; ++i) {
        const double m = lift(i, v);
        QColor c = asstColor(t.muted);
        c.setAlphaF(0.25 + 0.65 * m);
        p.setBrush(c);
        // Dots are 6 px wide and 8 px apart, ending at x = 24 of 26. A full lift moves the top
        // from y = 5 to y = 2; lift 0.5 draws at 3.5 with opacity 0.575.
        p.drawEllipse(QRectF(2 + i * 8, 5 - 3 * m, 6, 6));
    }
}

// ---- action button

AssistantActionButton::AssistantActionButton(const QString& icon, const QString& label, bool danger, bool primary, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), danger_(danger), primary_(primary) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setFixedHeight(44);
    // Measured last, since the width depends on the label and font set above. Text or font changed
    // later would need this call again.
    setFixedWidth(sizeHint().width());
}

// Left padding, icon, gap, label and right padding: a label 50 px wide makes 104 px. paintEvent()
// repeats these offsets, so both must change together.
QSize AssistantActionButton::sizeHint() const { return {16 + 16 + 6 + fontMetrics().horizontalAdvance(text()) + 16, 44}; }

void AssistantActionButton::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QColor fill, border, ink;
    // Danger is tested first and wins when both flags are set.
    if (danger_) {
        fill = border = asstColor(MailColors::kError);
        ink = Qt::white;
    } else if (primary_) {
        fill = border = asstColor(t.accent);
        ink = Qt::white;
    } else {
        fill = asstColor(t.background);
        border = asstColor(t.border);
        ink = asstColor(t.text);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pill is drawn 35 px high (44 - 9) while the widget keeps its full 44 px as the area to
    // press.
    const QRectF r = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
    p.setPen(QPen(border, 1));
    p.setBrush(isDown() ? fill.darker(110) : fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QImage img = KIcon::image(icon_, 16, ink, devicePixelRatioF());
    p.drawImage(QRectF(16, (height() - 16) / 2.0, 16, 16), img);
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRectF(16 + 16 + 6, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- send button

AssistantSendButton::AssistantSendButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("lettra-asst-send"));
    setFixedSize(44, 44);
    setCursor(Qt::PointingHandCursor);
    setToolTip(L::t(QStringLiteral("send")));
    setAccessibleName(L::t(QStringLiteral("send")));
}

void AssistantSendButton::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set before the circle and the icon, so both fade when the button is disabled.
    p.setOpacity(shownOpacity());
    p.setPen(Qt::NoPen);
    p.setBrush(asstColor(t.accent));
    p.drawEllipse(QRectF(0, 0, 44, 44));
    const QImage img = KIcon::image(QStringLiteral("send"), 20, Qt::white, devicePixelRatioF());
    p.drawImage(QRectF(12, 12, 20, 20), img);
}

// ---- text field

AssistantInput::AssistantInput(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("lettra-asst-input"));
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
    restyle();
    // Connected before the first fitHeight() call, so later edits, typed or set by code, adjust
    // the height too.
    connect(document(), &QTextDocument::contentsChanged, this, &AssistantInput::fitHeight);
    fitHeight();
}

// name() gives #RRGGBB, so an alpha in a theme colour is dropped here. The border depends on
// hasFocus(), which is why both focus handlers call this.
void AssistantInput::restyle() {
    const KTokens& t = lettraTheme().tokens;
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 20px; padding: 6px 12px; }"
                                 "QPlainTextEdit:disabled { color: %4; }")
                      .arg(asstColor(t.background).name(), asstColor(t.text).name(),
                           asstColor(hasFocus() ? t.accent : t.border).name(), asstColor(t.muted).name()));
}

// Counts laid-out lines, so a wrapped paragraph counts once per visual line; a block without
// layout yet counts as 1.
void AssistantInput::fitHeight() {
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) lines += std::max(1, b.lineCount());
    // Decided before the clamp below, after which the count could no longer exceed 5.
    setVerticalScrollBarPolicy(lines > 5 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lines = std::clamp(lines, 1, 5);
    // Border 2, vertical padding 12, the document margin twice and 4 spare. With a margin of 4
    // that is 26, so three lines of 18 px make a height of 80. The first two numbers mirror the
    // style sheet in restyle().
    const int chrome = 2 + 12 + int(document()->documentMargin() * 2) + 4;
    setFixedHeight(lines * fontMetrics().lineSpacing() + chrome);
}

void AssistantInput::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Tested before the Shift case, so Enter with any modifier neither sends nor breaks the line
    // during a composition.
    if (enter && composing_) {
        e->accept();  // the input method's own: it commits or ends the composition
        return;
    }
    if (enter && !(e->modifiers() & Qt::ShiftModifier)) {
        e->accept();
        Q_EMIT sendRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void AssistantInput::inputMethodEvent(QInputMethodEvent* e) {
    // Updated before the base class inserts committed text, so code reacting to that edit already
    // sees the new state. A commit arrives with an empty preedit string and ends the composition.
    composing_ = !e->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(e);
}

void AssistantInput::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    restyle();
}

void AssistantInput::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    restyle();
}

}  // namespace lettra
