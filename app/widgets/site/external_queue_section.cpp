/*
 * Paints waiting items as cards in one tinted box, with queueCardText() turning each item into the
 * texts to show. Cards are not widgets: their heights are computed from the items and the width,
 * and cardRect() serves both painting and click lookup, so the area drawn is the area hit. A left
 * release on a card emits `opened` and then runs the callback. The layout lives in two places that
 * must agree: cardHeights() reserves the space and paintEvent() fills it.
 */
#include "widgets/site/external_queue_section.h"

#include "core/text/i18n.h"
#include "widgets/avatar.h"
#include "widgets/badges.h"
#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/site/external_rules.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

namespace quilta {

namespace {

constexpr QColor kQueueFill{0xFF, 0xFB, 0xEB};
constexpr QColor kQueueBorder{0xFD, 0xE6, 0x8A};
constexpr QColor kQueueAmberInk{0xB4, 0x53, 0x09};
constexpr QColor kQueueDot{0xF5, 0x9E, 0x0B};
constexpr double kQueueHead = 34;
constexpr double kQueueOuter = 8;   // box margin in the widget
constexpr double kQueueInner = 8;   // card margin in the box
constexpr double kQueueGap = 6;     // between cards
constexpr double kQueuePad = 10;    // inside a card

QFont queueTitleFont(bool site) { return site ? uiFont(14, 600) : uiFont(12, 500); }
QFont queuePreviewFont(bool site) { return uiFont(site ? 13 : 11); }
double queueAvatarSize(bool site) { return avatarMetrics(site ? AvatarSize::md : AvatarSize::sm).diameter; }

// The title's lines, wrapped to `width`, at most `maxLines` (the last one elided).
QStringList queueWrap(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList out;
    // No lines for an empty text or no room; cardHeights() and paintEvent() both still allow for
    // one line.
    if (text.isEmpty() || width <= 0) return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int start = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides how much text the line takes, so it must be set before textLength() is
        // read.
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what fits, so that
        // elide() can show that something was cut. With maxLines 2, the first line is added whole
        // and the rest of the title is elided into the second.
        if (out.size() == maxLines - 1) {
            out.append(elide(font, text.mid(line.textStart()), width));
            start = -1;
            break;
        }
        // Trimming drops the space left at the break.
        out.append(text.mid(line.textStart(), line.textLength()).trimmed());
        start = line.textStart() + line.textLength();
    }
    layout.endLayout();
    Q_UNUSED(start);
    return out;
}

PillSpec queueKindPill(const QueueCardText& t) {
    PillSpec p;
    p.text = t.kindLabel;
    p.fg = t.site ? QColor(0x04, 0x78, 0x57) : kQueueAmberInk;
    p.bg = t.site ? QColor(0xEC, 0xFD, 0xF5) : QColor(0xFE, 0xF3, 0xC7);
    return p;
}

PillSpec queueCodePill(const QueueCardText& t) {
    PillSpec p;
    p.text = t.code;
    p.fg = Tone::slate600;
    p.bg = Tone::slate100;
    return p;
}

}  // namespace

ExternalQueueSection::ExternalQueueSection(QList<ExternalQueueItem> items, QString title, OpenCallback onOpen,
                                           QWidget* parent)
    : QWidget(parent), items_(std::move(items)), title_(std::move(title)), onOpen_(std::move(onOpen)) {
    setObjectName(QStringLiteral("site-queue"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask heightForWidth(), and wrapped titles could
    // not make the section taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextScale(this);
}

void ExternalQueueSection::setItems(const QList<ExternalQueueItem>& items) {
    // An unchanged list costs neither a new layout nor a repaint. Otherwise the height may differ,
    // hence updateGeometry() as well as update().
    if (items == items_) return;
    items_ = items;
    updateGeometry();
    update();
}

void ExternalQueueSection::setTitle(const QString& title) {
    title_ = title;
    // A repaint is enough: the header has a fixed height whatever its title.
    update();
}

QString ExternalQueueSection::title() const {
    if (!title_.isEmpty()) return title_;
    return quilta::tr(QStringLiteral("AGUARDANDO ATENDIMENTO"), QStringLiteral("対応待ち"), QStringLiteral("WAITING FOR THE TEAM"));
}

qint64 ExternalQueueSection::shownCount() const { return queueBadgeCount(items_); }

QList<double> ExternalQueueSection::cardHeights(double width) const {
    QList<double> out;
    // The width inside a card's padding: a 320 px widget leaves 320 - 16 - 16 - 20 = 268.
    const double inner = width - 2 * kQueueOuter - 2 * kQueueInner - 2 * kQueuePad;
    for (const ExternalQueueItem& item : items_) {
        const QueueCardText t = queueCardText(item);
        const double avatar = queueAvatarSize(t.site);
        // Takes off the avatar, a 10 px gap and 60 px kept for the time; with a 40 px avatar, 268
        // becomes 158. paintEvent() must wrap to the same width, or it would draw a different
        // number of lines than is reserved here.
        const double textWidth = inner - avatar - 10 - 60;
        const QFont tf = queueTitleFont(t.site);
        const QFontMetricsF tm(tf);
        const int lines = std::max<int>(1, queueWrap(t.title, tf, textWidth, t.site ? 2 : 4).size());
        // Title lines, a 6 px gap and a 20 px row for the pills; a preview adds its own line and 4
        // px.
        double h = lines * tm.lineSpacing() + 6 + 20;
        if (!t.preview.isEmpty()) h += QFontMetricsF(queuePreviewFont(t.site)).lineSpacing() + 4;
        // A card is at least as tall as its avatar plus the padding above and below.
        out.append(std::max(h, avatar) + 2 * kQueuePad);
    }
    return out;
}

int ExternalQueueSection::heightForWidth(int width) const {
    double h = kQueueOuter * 2 + kQueueHead;
    for (const double c : cardHeights(width)) h += c + kQueueGap;
    // The loop adds a gap after each card, so the last one is taken back. Two 60 px cards give 50
    // + 132 + 8 - 6 = 184, and an empty list gives 58. Rounding up keeps fractional line heights
    // from being cut.
    return int(std::ceil(h + kQueueInner - (items_.isEmpty() ? 0 : kQueueGap)));
}

QSize ExternalQueueSection::sizeHint() const {
    // Before a layout has set a width, the height is worked out for 320 px; a wider section uses
    // its real width.
    const int w = std::max(width(), 320);
    return QSize(320, heightForWidth(w));
}

void ExternalQueueSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The hint depends on the current width, so the layout has to be told after a resize.
    updateGeometry();
}

QRectF ExternalQueueSection::cardRect(int index) const {
    const QList<double> heights = cardHeights(width());
    // An index outside the list gives an empty rectangle, which contains no point.
    if (index < 0 || index >= heights.size()) return {};
    double y = kQueueOuter + kQueueHead;
    // The first card starts at 8 + 34 = 42; after a 60 px card the second starts at 42 + 60 + 6 =
    // 108.
    for (int i = 0; i < index; ++i) y += heights[i] + kQueueGap;
    return QRectF(kQueueOuter + kQueueInner, y, width() - 2 * (kQueueOuter + kQueueInner), heights[index]);
}

int ExternalQueueSection::entryAt(const QPoint& point) const {
    for (int i = 0; i < items_.size(); ++i)
        if (cardRect(i).contains(point)) return i;
    // The header, the margins and the gaps between cards belong to no entry.
    return -1;
}

void ExternalQueueSection::mouseReleaseEvent(QMouseEvent* event) {
    const int i = entryAt(event->pos());
    if (event->button() != Qt::LeftButton || i < 0) return;
    // A copy, because a slot may call setItems() and replace the list before the callback gets the
    // item.
    const ExternalQueueItem item = items_[i];
    emit opened(item);
    if (onOpen_) onOpen_(item);
}

void ExternalQueueSection::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box = QRectF(rect()).adjusted(kQueueOuter, kQueueOuter / 2, -kQueueOuter, -kQueueOuter / 2);
    p.setPen(QPen(kQueueBorder, 1));
    p.setBrush(kQueueFill);
    // The half-pixel inset puts the 1 px border on whole pixels, so it stays crisp and inside the
    // box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    // header: inbox icon, title, badge
    const QRectF head(box.left() + 12, box.top(), box.width() - 24, kQueueHead);
    paintIcon(p, QRectF(head.left(), head.center().y() - 9, 18, 18), QStringLiteral("inbox"), kQueueAmberInk, 18);
    p.setPen(kQueueAmberInk);
    p.setFont(uiFont(11, 700, 0.5));
    p.drawText(QRectF(head.left() + 24, head.top(), head.width() - 70, head.height()), Qt::AlignVCenter, title());
    const UnreadBadgeSpec badge{shownCount(), false, false};
    if (badge.count > 0) {
        const QSizeF size = unreadBadgeSize(badge);
        paintUnreadBadge(p, QRectF(QPointF(head.right() - size.width(), head.center().y() - size.height() / 2), size), badge);
    }

    for (int i = 0; i < items_.size(); ++i) {
        const QRectF card = cardRect(i);
        const QueueCardText t = queueCardText(items_[i]);
        p.setPen(QPen(kQueueBorder, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        const QRectF in = card.adjusted(kQueuePad, kQueuePad, -kQueuePad, -kQueuePad);

        AvatarSpec look;
        look.name = t.avatarName;
        look.seed = t.seed;
        look.size = t.site ? AvatarSize::md : AvatarSize::sm;
        // With an empty image result, the avatar is described by name, seed and size alone.
        paintAvatar(p, in.topLeft(), look, ImageCache::Result{});

        const double avatar = queueAvatarSize(t.site);
        const double x = in.left() + avatar + 10;
        // A pending card gives up 16 px at the right: 9 for the dot drawn at the end and 7 of
        // space before it.
        const double right = in.right() - (t.pending ? 16 : 0);
        // first line(s) with the relative time on the right
        const QFont timeFont = uiFont(11);
        // Includes 6 px between title and time; with no time the title may use that room too.
        const double timeWidth = t.time.isEmpty() ? 0 : QFontMetricsF(timeFont).horizontalAdvance(t.time) + 6;
        if (!t.time.isEmpty()) {
            p.setFont(timeFont);
            p.setPen(Tone::slate500);
            p.drawText(QRectF(right - timeWidth, in.top(), timeWidth, 18), Qt::AlignRight | Qt::AlignVCenter, t.time);
        }
        const QFont tf = queueTitleFont(t.site);
        const QFontMetricsF tm(tf);
        p.setFont(tf);
        p.setPen(Tone::ink);
        double y = in.top();
        // The same width and line limit as in cardHeights(), on purpose independent of the time's
        // real width and of the dot.
        const QStringList lines = queueWrap(t.title, tf, in.right() - x - 60, t.site ? 2 : 4);
        for (const QString& line : lines) {
            p.drawText(QRectF(x, y, right - timeWidth - x, tm.lineSpacing()), Qt::AlignVCenter, line);
            y += tm.lineSpacing();
        }
        // An empty title still takes one line, as reserved.
        if (lines.isEmpty()) y += tm.lineSpacing();
        y += 6;
        // pills and the assignee
        double px = x;
        const PillSpec kind = queueKindPill(t);
        const QSizeF ks = pillSize(kind);
        paintPill(p, QRectF(QPointF(px, y), ks), kind);
        // `px` moves right past each pill drawn, so without a code the assignee follows the kind
        // pill directly.
        px += ks.width() + 6;
        if (!t.code.isEmpty()) {
            const PillSpec code = queueCodePill(t);
            const QSizeF cs = pillSize(code);
            paintPill(p, QRectF(QPointF(px, y), cs), code);
            px += cs.width() + 6;
        }
        const QFont af = uiFont(11.5);
        p.setFont(af);
        p.setPen(Tone::slate500);
        // Wide pills can use up the row; the rectangle's width then stops at 0 instead of turning
        // negative.
        p.drawText(QRectF(px, y, std::max(0.0, right - px), ks.height()), Qt::AlignVCenter, elide(af, t.assignee, right - px));
        // The row counts as at least 20 px, the figure used in cardHeights(), before the 4 px
        // above the preview.
        y += std::max(ks.height(), 20.0) + 4;
        if (!t.preview.isEmpty()) {
            const QFont pf = queuePreviewFont(t.site);
            p.setFont(pf);
            p.setPen(Tone::slate600);
            p.drawText(QRectF(x, y, right - x, QFontMetricsF(pf).lineSpacing()), Qt::AlignVCenter,
                       elide(pf, t.preview, right - x));
        }
        if (t.pending) {
            p.setPen(Qt::NoPen);
            p.setBrush(kQueueDot);
            // Centred on the whole card, not on a text line: 4.5 is half the dot's height.
            p.drawEllipse(QRectF(in.right() - 9, card.center().y() - 4.5, 9, 9));
        }
    }
}

}  // namespace quilta
