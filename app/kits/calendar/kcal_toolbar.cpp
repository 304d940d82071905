/*
 * Lays out, paints and hit-tests a calendar toolbar with a navigation group and a tools group, in
 * one row or two depending on the width. kcalToolbarLayout computes all rectangles unscrolled from
 * width and input; the widget caches them in layout_ and uses them for painting, hit tests and
 * placing the hosts' own widgets. Scrolling never changes that layout: navOffset_ and toolsOffset_
 * are applied through shiftOf. A tap is resolved by targetAt from the stored press position and
 * ends in one of the input's callbacks.
 */
#include "kits/calendar/kcal_toolbar.h"

#include "widgets/rows.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QToolTip>

#include <algorithm>

namespace quilta {

namespace {
// Sizes are in pixels and cut to whole numbers. Layout and painting must ask for the same size and
// weight, or the text will not fit the rectangle measured for it.
QFont kcalBarFont(double px, int weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(int(px));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}
double kcalTextW(const QString& t, const QFont& f) { return QFontMetricsF(f).horizontalAdvance(t); }
constexpr double kKCalPad = 12;
constexpr double kKCalRow = 44;
const QColor kKCalBarBlue(0x1A, 0x73, 0xE8);
const QColor kKCalBarGrey(0x5F, 0x63, 0x68);

// The order here must match the numeric values of KCalView: a tapped index is cast to that type,
// and the painted highlight compares the two as numbers.
QString kcalSegmentText(const KCalLabels& l, int i) {
    switch (i) {
    case 0: return l.day();
    case 1: return l.week();
    case 2: return l.month();
    case 3: return l.list();
    default: return l.year();
    }
}
}  // namespace

// The week title is the only one built from two dates, the second from kcalSunday. Views without a
// case of their own, such as the list, get the month title.
QString kcalToolbarTitle(KCalView view, const QDate& anchor, const KCalLabels& labels) {
    switch (view) {
    case KCalView::Year: return labels.title(QStringLiteral("year"), anchor);
    case KCalView::Week: return labels.title(QStringLiteral("week"), anchor, kcalSunday(anchor));
    case KCalView::Day: return labels.title(QStringLiteral("day"), anchor);
    default: return labels.title(QStringLiteral("month"), anchor);
    }
}

// The limits belong to the smaller size: a width of 640 gives 15 and 1440 gives 16, while anything
// wider gives 18.
double kcalToolbarTitlePx(double width) { return width <= 640 ? 15 : (width <= 1440 ? 16 : 18); }

// Depends only on its arguments, so a height can be asked for at any width without touching a
// widget. in.labels must not be null.
KCalToolbarLayout kcalToolbarLayout(double width, const KCalToolbarInput& in) {
    KCalToolbarLayout L;
    L.oneRow = width >= 760;
    L.titlePx = kcalToolbarTitlePx(width);
    L.title = kcalToolbarTitle(in.view, in.anchor, *in.labels);
    const QFont btn = kcalBarFont(13, QFont::Medium);
    // Navigation group, from the left edge of its row.
    double x = kKCalPad;
    const double cy = kKCalRow / 2;
    for (QWidget* w : in.leading) {
        const QSize s = w ? w->sizeHint() : QSize();
        // Null entries get a rectangle too, so that place() can use the same index for widgets and
        // rectangles.
        L.leading << QRectF(x, cy - s.height() / 2.0, s.width(), s.height());
        x += s.width() + 8;
    }
    L.today = QRectF(x, cy - 15, kcalTextW(in.labels->today(), btn) + 24, 30);
    x = L.today.right() + 8;
    L.prev = QRectF(x, cy - 16, 32, 32);
    L.next = QRectF(L.prev.right() + 2, cy - 16, 32, 32);
    x = L.next.right() + 8;
    L.titleRect = QRectF(x, 0, kcalTextW(L.title, kcalBarFont(L.titlePx, QFont::DemiBold)) + 2, kKCalRow);
    // Includes the padding at both ends, so it is the full width the navigation group needs; the
    // scroll limits rely on that.
    L.navWidth = L.titleRect.right() + kKCalPad;
    // Tools, measured from 0 and moved to their row afterwards.
    double t = 0;
    for (int i = 0; i < 5; ++i) {
        const double w = kcalTextW(kcalSegmentText(*in.labels, i), btn) + 24;
        // Segments touch without gaps, which lets paintEvent take the first and last as the
        // outline of the whole switcher.
        L.segments[i] = QRectF(t, cy - 15, w, 30);
        t += w;
    }
    t += 12;
    // Painting uses 10 px before the box, 14 for the box and 6 up to the text, so 30 lie left of
    // the text and 12 of the added 42 remain on its right.
    L.toggle = QRectF(t, cy - 15, 16 + 6 + kcalTextW(in.labels->weekdays(), btn) + 20, 30);
    t = L.toggle.right();
    if (!in.trailing.isEmpty()) {
        t += 8;
        for (QWidget* w : in.trailing) {
            const QSize s = w ? w->sizeHint() : QSize();
            L.trailing << QRectF(t, cy - s.height() / 2.0, s.width(), s.height());
            t += s.width() + 6;
        }
        // Takes back the gap after the last widget, so that toolsWidth ends at its right edge.
        t -= 6;
    }
    L.toolsWidth = t;
    // In one row the tools end 12 px before the right edge but never start left of navWidth: width
    // 1000, tools 500 and navigation 300 give max(488, 300) = 488. In two rows they start at the
    // left padding, one row down.
    const double dx = L.oneRow ? std::max(width - kKCalPad - t, L.navWidth) : kKCalPad;
    const double dy = L.oneRow ? 0 : kKCalRow;
    for (QRectF& r : L.segments) r.translate(dx, dy);
    L.toggle.translate(dx, dy);
    for (QRectF& r : L.trailing) r.translate(dx, dy);
    L.height = L.oneRow ? kKCalRow : 2 * kKCalRow;
    return L;
}

KCalToolbar::KCalToolbar(KCalToolbarInput input, QWidget* parent)
    : QWidget(parent), in_(std::move(input)), taps_(new TapTracker(this)) {
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The hosts' widgets become children of the toolbar, which places them and, by Qt's parent
    // rule, deletes them with itself.
    for (QWidget* w : in_.leading + in_.trailing)
        if (w) w->setParent(this);
    connect(taps_, &TapTracker::tapped, this, [this] {
        int seg = -1;
        // Uses where the press began, not where it was released, so a small drift within a tap
        // cannot pick a neighbour. Every callback is optional. The toggle only reports the
        // opposite of the current value; in_ is left as it is here.
        switch (targetAt(pressPos_, &seg)) {
        case Target::Today: if (in_.onToday) in_.onToday(); break;
        case Target::Prev: if (in_.onPrev) in_.onPrev(); break;
        case Target::Next: if (in_.onNext) in_.onNext(); break;
        case Target::Segment: if (in_.onView) in_.onView(static_cast<KCalView>(seg)); break;
        case Target::Toggle: if (in_.onWorkdaysOnly) in_.onWorkdaysOnly(!in_.workdaysOnly); break;
        case Target::None: break;
        }
    });
}

// Works from a fresh layout for the width asked, leaving the cached one alone: 44 from a width of
// 760 up, 88 below.
int KCalToolbar::heightForWidth(int w) const { return int(kcalToolbarLayout(w, in_).height); }

QSize KCalToolbar::sizeHint() const { return {900, heightForWidth(900)}; }

// The shift is added to go from layout to widget coordinates and subtracted to go back. The tools
// scroll only when they have their own row.
QPointF KCalToolbar::shiftOf(bool navRow) const {
    if (navRow) return {-navOffset_, 0};
    return layout_.oneRow ? QPointF(0, 0) : QPointF(-toolsOffset_, 0);
}

const KCalToolbarLayout& KCalToolbar::layoutNow() const {
    ensureLayout();
    return layout_;
}

// Only a changed width makes the cache stale; code that changes an offset has to call place()
// itself.
void KCalToolbar::ensureLayout() const {
    if (laidOutWidth_ != width()) const_cast<KCalToolbar*>(this)->place();
}

void KCalToolbar::place() {
    laidOutWidth_ = width();
    layout_ = kcalToolbarLayout(width(), in_);
    // A change of height can lead through resizeEvent back into place(). The layout depends on
    // width alone, so the inner call finds the height already right and the recursion ends.
    if (height() != int(layout_.height)) resize(width(), int(layout_.height));
    setFixedHeight(int(layout_.height));
    // Read only after layout_ is renewed, because shiftOf looks at its oneRow.
    const QPointF nav = shiftOf(true), tools = shiftOf(false);
    for (int i = 0; i < in_.leading.size(); ++i)
        if (in_.leading[i]) in_.leading[i]->setGeometry(layout_.leading[i].translated(nav).toRect());
    for (int i = 0; i < in_.trailing.size(); ++i)
        if (in_.trailing[i]) in_.trailing[i]->setGeometry(layout_.trailing[i].translated(tools).toRect());
}

void KCalToolbar::resizeEvent(QResizeEvent*) {
    const double navRoom = layout_.oneRow ? width() : width();
    // Needs a fresh layout, as layout_ still describes the old width until place() runs. With 420
    // px of navigation, growing from 300 to 500 lowers the largest offset from 120 to 0.
    navOffset_ = std::clamp(navOffset_, 0.0, std::max(0.0, kcalToolbarLayout(width(), in_).navWidth - navRoom));
    toolsOffset_ = 0;
    place();
}

// Writes *segment only when it returns Segment, so callers preset it to -1. With navOffset_ at 30,
// a point at x = 50 is tested against the layout at x = 80.
KCalToolbar::Target KCalToolbar::targetAt(const QPointF& pos, int* segment) const {
    ensureLayout();
    const QPointF nav = pos - shiftOf(true), tools = pos - shiftOf(false);
    if (layout_.oneRow && pos.x() >= layout_.segments[0].left()) {
        // the tools cover the end of the navigation group when it does not fit
    } else if (pos.y() < kKCalRow) {
        if (layout_.today.contains(nav)) return Target::Today;
        if (layout_.prev.contains(nav)) return Target::Prev;
        if (layout_.next.contains(nav)) return Target::Next;
        return Target::None;
    }
    for (int i = 0; i < 5; ++i)
        if (layout_.segments[i].contains(tools)) {
            *segment = i;
            return Target::Segment;
        }
    if (layout_.toggle.contains(tools)) return Target::Toggle;
    return Target::None;
}

void KCalToolbar::paintEvent(QPaintEvent*) {
    ensureLayout();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const KCalLabels& l = *in_.labels;
    const QFont btn = kcalBarFont(13, QFont::Medium);
    // Navigation group.
    p.save();
    // In one row the navigation group is cut off 8 px before the switcher.
    const double navRight = layout_.oneRow ? std::max(0.0, layout_.segments[0].left() - 8) : width();
    // Set before the translate, so the clip stays fixed in the widget while the contents scroll
    // under it.
    p.setClipRect(QRectF(0, 0, navRight, kKCalRow));
    p.translate(shiftOf(true));
    p.setPen(QPen(QColor(0xDA, 0xDC, 0xE0), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(layout_.today.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.setFont(btn);
    p.setPen(QColor(0x3C, 0x40, 0x43));
    p.drawText(layout_.today, Qt::AlignCenter, l.today());
    for (const auto& [r, left] : {std::pair{layout_.prev, true}, std::pair{layout_.next, false}}) {
        const QPointF c = r.center();
        QPainterPath chevron;
        // Mirrors the arrow: the tip lies 3 px left of the centre for prev and 3 px right of it
        // for next.
        const double s = left ? 1 : -1;
        chevron.moveTo(c + QPointF(3 * s, -6));
        chevron.lineTo(c + QPointF(-3 * s, 0));
        chevron.lineTo(c + QPointF(3 * s, 6));
        p.setPen(QPen(QColor(0x3C, 0x40, 0x43), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chevron);
    }
    p.setFont(kcalBarFont(layout_.titlePx, QFont::DemiBold));
    p.setPen(QColor(0x20, 0x21, 0x24));
    p.drawText(layout_.titleRect, Qt::AlignLeft | Qt::AlignVCenter, layout_.title);
    p.restore();
    // Switcher, toggle.
    p.save();
    if (!layout_.oneRow) p.setClipRect(QRectF(0, kKCalRow, width(), kKCalRow));
    p.translate(shiftOf(false));
    const QRectF outline = layout_.segments[0].united(layout_.segments[4]);
    QPainterPath round;
    round.addRoundedRect(outline, 6, 6);
    p.save();
    // Rounds the corners of the blue fill when the first or last segment is the active one. The
    // clip is dropped again before the outline is drawn on top.
    p.setClipPath(round);
    p.fillRect(outline, Qt::white);
    p.setFont(btn);
    for (int i = 0; i < 5; ++i) {
        const bool on = static_cast<int>(in_.view) == i;
        if (on) p.fillRect(layout_.segments[i], kKCalBarBlue);
        p.setPen(on ? Qt::white : kKCalBarGrey);
        p.drawText(layout_.segments[i], Qt::AlignCenter, kcalSegmentText(l, i));
        // Dividers stand at the left edge of each segment but the first, where the outline already
        // runs.
        if (i > 0) {
            p.setPen(QColor(0xDA, 0xDC, 0xE0));
            p.drawLine(QPointF(layout_.segments[i].left(), outline.top()), QPointF(layout_.segments[i].left(), outline.bottom()));
        }
    }
    p.restore();
    p.setPen(QColor(0xDA, 0xDC, 0xE0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outline.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const bool on = in_.workdaysOnly;
    const QColor ink = on ? QColor(0x19, 0x67, 0xD2) : kKCalBarGrey;
    p.setPen(on ? QColor(0xAE, 0xCB, 0xFA) : QColor(0xDA, 0xDC, 0xE0));
    p.setBrush(on ? QColor(0xE8, 0xF0, 0xFE) : QColor(Qt::white));
    p.drawRoundedRect(layout_.toggle.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QRectF box(layout_.toggle.left() + 10, layout_.toggle.center().y() - 7, 14, 14);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(on ? ink : QColor(Qt::transparent));
    p.drawRoundedRect(box, 2, 2);
    if (on) {
        QPainterPath tick;
        tick.moveTo(box.left() + 3, box.center().y());
        tick.lineTo(box.left() + 6, box.bottom() - 3.5);
        tick.lineTo(box.right() - 3, box.top() + 3.5);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    p.setFont(btn);
    p.setPen(ink);
    p.drawText(QRectF(box.right() + 6, layout_.toggle.top(), layout_.toggle.right() - box.right() - 6, 30),
               Qt::AlignLeft | Qt::AlignVCenter, l.weekdays());
    p.restore();
    p.setPen(QColor(0xE3, 0xE5, 0xE8));
    // Drawn after the restore, so the bottom line spans the full width whatever the scroll; the
    // half pixel puts it on the last pixel row.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void KCalToolbar::wheelEvent(QWheelEvent* e) {
    // One wheel notch is 120 units and moves 40 px; a vertical delta of -120 gives +40, which
    // scrolls to the right. A horizontal delta wins when there is one.
    const double d = -(e->angleDelta().x() ? e->angleDelta().x() : e->angleDelta().y()) / 120.0 * 40;
    const bool navRow = e->position().y() < kKCalRow;
    double& off = navRow ? navOffset_ : toolsOffset_;
    // navWidth already holds its padding, but toolsWidth is measured from 0, so both sides are
    // added here.
    const double natural = navRow ? layout_.navWidth : layout_.toolsWidth + 2 * kKCalPad;
    const double room = navRow && layout_.oneRow ? layout_.segments[0].left() - 8 : width();
    if (!layout_.oneRow || navRow) {
        const double next = std::clamp(off + d, 0.0, std::max(0.0, natural - room));
        if (next != off) {
            off = next;
            // The width has not changed, so ensureLayout would do nothing; this call is what moves
            // the child widgets along with the painted parts.
            place();
            update();
        }
    }
    // Accepted even at the end of the range, so the wheel does not go on to scroll a parent.
    e->accept();
}

void KCalToolbar::mousePressEvent(QMouseEvent* e) {
    // Must be stored on every press, since the tapped handler reads it later to find the target.
    pressPos_ = e->position();
    taps_->press(e);
}
void KCalToolbar::mouseMoveEvent(QMouseEvent* e) {
    taps_->move(e);
    int seg = -1;
    const Target t = targetAt(e->position(), &seg);
    // Relies on the mouse tracking set in the constructor to follow the pointer with no button
    // held.
    setCursor(t == Target::None ? Qt::ArrowCursor : Qt::PointingHandCursor);
}
void KCalToolbar::mouseReleaseEvent(QMouseEvent* e) { taps_->release(e); }

// Only the two arrows have tooltips, as they are drawn without words; elsewhere an open tip is
// hidden. Labels are escaped so that their characters are not read as markup.
bool KCalToolbar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        int seg = -1;
        const Target t = targetAt(he->pos(), &seg);
        if (t == Target::Prev) QToolTip::showText(he->globalPos(), in_.labels->prev().toHtmlEscaped(), this);
        else if (t == Target::Next) QToolTip::showText(he->globalPos(), in_.labels->next().toHtmlEscaped(), this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

}  // namespace quilta
