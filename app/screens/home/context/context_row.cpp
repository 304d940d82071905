// A context conversation row of the Suppliers tab.
#include "screens/home/context/context_row.h"

#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/flow_line.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/rows.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace quilta {

namespace {

// Sizes in logical pixels. geometryFor is the one place that turns the row's paddings and gaps
// into rectangles, so a change here moves measuring, child placement and painting together.
constexpr double kRowPadX = 10;
constexpr double kRowPadY = 10;
constexpr double kBadgeSide = 32;
constexpr double kColumnGap = 10;
constexpr double kTrailSlot = 26;
// Distance from one avatar's left edge to the next. sizeHint and paintEvent both multiply it by
// the avatar count, so the pill starts exactly where the last step ends.
constexpr double kAvatarStep = 21;
constexpr double kMorePillH = 20;

QFont ctxCodeFont() { return uiFont(10.5, 700, 0.3); }
QFont ctxTitleFont() { return uiFont(12, 600); }
QFont ctxMoreFont() { return uiFont(10, 700); }

}  // namespace

// ---- ContextParticipants ---------------------------------------------------------------------

ContextParticipants::ContextParticipants(QList<AvatarSpec> avatars, QString more, QWidget* parent)
    : QWidget(parent), avatars_(std::move(avatars)), more_(std::move(more)) {
    setObjectName(QStringLiteral("context-participants"));
    // Photos can arrive after the first paint. The updated image's name is ignored, so an update
    // for another picture repaints too.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString&) { update(); });
    followTextScale(this);
}

// Width of the avatar steps plus the pill and 4 pixels after it. With 3 avatars and a text 12
// wide: 63 + max(20, 22) + 4 = 89.
QSize ContextParticipants::sizeHint() const {
    double w = kAvatarStep * avatars_.size();
    if (!more_.isEmpty()) w += std::max(20.0, textWidth(ctxMoreFont(), more_) + 10) + 4;
    return QSize(int(std::ceil(w)), int(kMorePillH));
}

void ContextParticipants::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const double top = (height() - avatarMetrics(AvatarSize::xs).diameter) / 2.0;
    for (int i = 0; i < avatars_.size(); ++i) {
        const AvatarSpec& a = avatars_[i];
        paintAvatar(p, QPointF(i * kAvatarStep, top), a, avatarPhoto(a, devicePixelRatioF()));
    }
    if (more_.isEmpty()) return;
    const QFont f = ctxMoreFont();
    // Same formula as in sizeHint; change both together or the pill no longer fits the hinted
    // width. A text 6 wide gives the minimum of 20, one 14 wide gives 24.
    const double pw = std::max(20.0, textWidth(f, more_) + 10);
    const QRectF pill(avatars_.size() * kAvatarStep, (height() - kMorePillH) / 2.0, pw, kMorePillH);
    p.setPen(Qt::NoPen);
    p.setBrush(Tone::slate100);
    p.drawRoundedRect(pill, kMorePillH / 2, kMorePillH / 2);
    p.setFont(f);
    p.setPen(Tone::slate600);
    p.drawText(pill, Qt::AlignCenter, more_);
}

// ---- ContextRow ------------------------------------------------------------------------------

struct ContextRow::Geometry {
    // Rectangles are in row coordinates and computed afresh on each call, so nothing here can go
    // stale when the model or width changes.
    QRectF badge;
    QRectF code;   // empty without a code
    QRectF title;
    QRectF trail;  // the unread badge or the spinner
    QRectF line;
    double height = 0;
};

ContextRow::ContextRow(const ContextRowModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("context-row-%1").arg(model.id));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Qt layouts ask for heightForWidth only when a widget reports this flag; the row needs it
    // because its title and line take more height when narrow.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    spinner_ = new Spinner(14, Tone::accent, this);
    spinner_->setObjectName(QStringLiteral("context-row-spinner"));
    spinner_->hide();
    taps_ = new TapTracker(this);
    connect(taps_, &TapTracker::tapped, this, &ContextRow::tapped);
    // Long press and secondary click lead to the same menu signal.
    connect(taps_, &TapTracker::longPressed, this, &ContextRow::menuRequested);
    connect(taps_, &TapTracker::secondaryTapped, this, &ContextRow::menuRequested);
    followTextScale(this);
    // Comes last because setModel already uses the spinner.
    setModel(model);
}

ContextRow::~ContextRow() = default;

void ContextRow::setModel(const ContextRowModel& model) {
    // Must be compared before model_ is overwritten. The first call always builds the line, later
    // ones only when something it displays has changed, so a new unread count or title keeps the
    // existing widget.
    const bool lineChanged = !line_ || model.avatars != model_.avatars || model.more != model_.more ||
                             model.tags != model_.tags || model.trailing != model_.trailing;
    model_ = model;
    if (lineChanged) rebuildLine();
    spinner_->setVisible(model_.opening);
    updateGeometry();
    // Needed even after updateGeometry: when the row keeps its size no resize event follows, yet
    // the title height may have moved the line.
    place();
    update();
}

// Uses isHidden rather than isVisible, so the answer doesn't depend on the row's window being on
// screen.
bool ContextRow::spinnerShown() const { return model_.opening && !spinner_->isHidden(); }

void ContextRow::rebuildLine() {
    delete line_;
    // Stays null when there are neither avatars nor a count of further people.
    participants_ = nullptr;
    QWidget* lead = nullptr;
    if (!model_.avatars.isEmpty() || model_.more >= 1) {
        participants_ = new ContextParticipants(model_.avatars, model_.moreText());
        lead = participants_;
    }
    line_ = new FlowLine(lead, model_.leadWidth(), model_.tags, model_.trailing, this);
    // Presses on the line fall through to the row, where the tap tracker handles them.
    line_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child created after its parent is already visible stays hidden until shown.
    line_->show();
}

// Lays the row out from top to bottom. At width 320 the text column starts at 52 and is 258 wide;
// with a trail the title gets 232 and the trail spans 288 to 310, level with the right padding.
ContextRow::Geometry ContextRow::geometryFor(double width) const {
    Geometry g;
    g.badge = QRectF(kRowPadX, kRowPadY, kBadgeSide, kBadgeSide);
    const double x = kRowPadX + kBadgeSide + kColumnGap;
    const double cw = std::max(40.0, width - x - kRowPadX);
    double y = kRowPadY;
    if (!model_.code.isEmpty()) {
        const double h = lineHeight(ctxCodeFont());
        g.code = QRectF(x, y, cw, h);
        y += h + 1;
    }
    // Spinner and unread badge share this slot; while opening, the spinner takes it and paintEvent
    // skips the badge.
    const bool trail = model_.opening || model_.unread >= 1;
    const double tw = std::max(20.0, cw - (trail ? kTrailSlot : 0));
    // Font, width and the last two arguments must match the TextBlock::paint call, or the drawn
    // title won't fit its measured height.
    const double th = TextBlock::heightFor(ctxTitleFont(), model_.title, tw, 0, 2);
    g.title = QRectF(x, y, tw, th);
    if (trail) g.trail = QRectF(x + cw - kTrailSlot + 4, y, kTrailSlot - 4, std::max(18.0, lineHeight(ctxTitleFont())));
    y += th + 3;
    const double lh = line_ ? line_->heightForWidth(int(cw)) : 0;
    g.line = QRectF(x, y, cw, lh);
    y += lh;
    // Never lower than the badge with its padding, 10 + 32 + 10 = 52, however short the text is.
    g.height = std::ceil(std::max(kRowPadY + kBadgeSide + kRowPadY, y + kRowPadY));
    return g;
}

int ContextRow::heightForWidth(int width) const { return int(geometryFor(width).height); }

QSize ContextRow::sizeHint() const {
    // The height depends on the width, so the current width is used once it exceeds 320.
    const int w = std::max(width(), 320);
    return QSize(w, heightForWidth(w));
}

QSize ContextRow::minimumSizeHint() const { return QSize(200, heightForWidth(std::max(width(), 200))); }

void ContextRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ContextRow::place() {
    const Geometry g = geometryFor(width());
    if (line_) line_->setGeometry(g.line.toAlignedRect());
    // Without a trail the spinner is hidden, so its old position doesn't matter.
    if (!g.trail.isEmpty()) {
        const QSize s = spinner_->sizeHint();
        spinner_->setGeometry(int(g.trail.right() - s.width()), int(g.trail.center().y() - s.height() / 2.0), s.width(),
                              s.height());
    }
}

void ContextRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const Geometry g = geometryFor(width());
    if (hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(rowHoverColor());
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 10, 10);
    }
    p.setPen(QPen(Tone::slate100, 1));
    // Half a pixel above the bottom edge, so the 1 pixel pen fills the last pixel row, which the
    // hover background leaves free.
    p.drawLine(QPointF(g.title.left(), height() - 0.5), QPointF(width() - kRowPadX, height() - 0.5));

    p.setPen(Qt::NoPen);
    p.setBrush(contextSectorBackground(model_.sector));
    p.drawRoundedRect(g.badge, 8, 8);
    const double glyph = 15;
    paintIcon(p, QRectF(g.badge.center().x() - glyph / 2, g.badge.center().y() - glyph / 2, glyph, glyph),
              contextSectorIcon(model_.sector), contextSectorColor(model_.sector), glyph);

    if (!g.code.isEmpty()) {
        const QFont f = ctxCodeFont();
        p.setFont(f);
        p.setPen(Tone::accent);
        p.drawText(g.code, Qt::AlignLeft | Qt::AlignVCenter, elide(f, model_.code, g.code.width()));
    }
    TextBlock::paint(p, g.title.topLeft(), ctxTitleFont(), model_.title, g.title.width(), 0, 2, Tone::ink);
    if (!model_.opening && model_.unread >= 1) {
        const UnreadBadgeSpec unreadLook{model_.unread, false, false};
        const QSizeF s = unreadBadgeSize(unreadLook);
        paintUnreadBadge(p, QRectF(g.trail.right() - s.width(), g.trail.top() + (g.trail.height() - s.height()) / 2,
                                   s.width(), s.height()),
                         unreadLook);
    }
}

void ContextRow::mousePressEvent(QMouseEvent* event) {
    // The tracker sees mouse events first; those it declines get the default QWidget handling.
    if (!taps_->press(event)) QWidget::mousePressEvent(event);
}

void ContextRow::mouseMoveEvent(QMouseEvent* event) {
    if (!taps_->move(event)) QWidget::mouseMoveEvent(event);
}

void ContextRow::mouseReleaseEvent(QMouseEvent* event) {
    if (!taps_->release(event)) QWidget::mouseReleaseEvent(event);
}

void ContextRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ContextRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace quilta
