/*
 * Paints one row of the rail or the drawer and builds the other pieces of those columns. What a
 * row shows sits in one NavEntryLook, which setLook() replaces as a unit; the row itself adds the
 * hover flag. Positions are derived in a chain, rowRect() to iconRect() to badgeRect(), and
 * paintEvent() draws from these same rectangles. clearNavColumn() empties a column so that it can
 * be filled anew.
 */
#include "screens/home/nav_entry.h"

#include "core/text/theme.h"
#include "widgets/badges.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollArea>

namespace quilta {

namespace {

constexpr QColor kActiveFill{0xEF, 0xF6, 0xFF};
constexpr QColor kActiveBar{0x0A, 0x58, 0xCA};
constexpr QColor kActiveInk{0x1D, 0x4E, 0xD8};
constexpr QColor kSlate{0x64, 0x74, 0x8B};
constexpr QColor kHoverFill{0xE2, 0xE8, 0xF0};
constexpr QColor kMarkGrey{0x94, 0xA3, 0xB8};
constexpr QColor kStoryDot{0x0D, 0x6E, 0xFD};
constexpr QColor kDivider{0xE2, 0xE8, 0xF0};

constexpr double kRailRowHeight = 40;
// Free space on each side of a rail row: a widget 56 px wide paints its highlight 44 px wide.
constexpr double kRailInset = 6;

double iconPx(const NavEntryLook& l) { return l.style == NavEntryLook::Style::Rail ? 19 : 18; }

double rowHeight(const NavEntryLook& l) {
    switch (l.style) {
    case NavEntryLook::Style::Rail: return kRailRowHeight;
    case NavEntryLook::Style::Drawer: return 44;
    case NavEntryLook::Style::DrawerCompact: return 40;
    }
    return kRailRowHeight;
}

}  // namespace

QString navEntryTooltip(const QString& label, qint64 count) {
    if (count > 0) return label + QStringLiteral(" · ") + QString::number(count);
    return label;
}

// Sets either the icon or the avatar and leaves the other as it was. Painting prefers the avatar,
// so a look that once held the profile entry must be started afresh before it serves another
// entry.
void setNavEntryPicture(NavEntryLook& look, const MenuItemData& item, const NavUser& user) {
    if (item.target() != QLatin1String("screen:profile")) {
        look.icon = iconForFa(item.icon());
        return;
    }
    AvatarSpec avatar;
    avatar.avatarUrl = user.photoUrl;
    avatar.name = user.name;
    avatar.seed = user.id;
    avatar.size = AvatarSize::sm;
    look.avatar = avatar;
}

QFrame* navDivider(const QString& identity, int sideMargin) {
    auto* line = new QFrame();
    line->setObjectName(identity);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; margin: 0 %2px;").arg(kDivider.name()).arg(sideMargin));
    line->setContentsMargins(0, 0, 0, 0);
    return line;
}

QScrollArea* navScrollArea(const QString& identity, int barWidth, const QString& background) {
    auto* scroll = new QScrollArea();
    scroll->setObjectName(identity);
    // no Tab stop of its own: Tab goes from row to row, and the list scrolls to the row reached
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // arg() applies to the literal alone, so a percent sign in `background` is left as it is. The
    // handle's radius is an integer half of the bar width: 6 gives 3, 5 gives 2.
    scroll->setStyleSheet(background + QStringLiteral(
        " QScrollBar:vertical { width: %1px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: %2px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
                                           .arg(barWidth)
                                           .arg(barWidth / 2));
    return scroll;
}

void clearNavColumn(QLayout* column) {
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands the layout item to the caller. Deleting it does not delete the widget,
        // which was read from it before.
        delete item;
    }
}

NavEntry::NavEntry(NavEntryLook look, QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // A photo may arrive after the row was painted; only the key of this row's own avatar causes a
    // repaint. With `this` as context the connection ends with the row.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        if (look_.avatar && key == ImageCache::keyFor(look_.avatar->avatarUrl)) update();
    });
    setLook(std::move(look));
}

void NavEntry::setLook(const NavEntryLook& look) {
    look_ = look;
    setText(look_.label);
    setAccessibleName(look_.label);
    // Only a collapsed rail row hides its label, so only it gets a tooltip; in the other cases an
    // empty text clears one set earlier.
    const bool tooltip = look_.style == NavEntryLook::Style::Rail && !look_.labelled;
    setToolTip(tooltip ? navEntryTooltip(look_.label, look_.count) : QString());
    // The size hints depend on style and `labelled`, so the layout must be told as well as the row
    // repainted.
    updateGeometry();
    update();
}

QSize NavEntry::sizeHint() const {
    const int h = int(rowHeight(look_));
    if (look_.style == NavEntryLook::Style::Rail && !look_.labelled) return {56, h};
    return {220, h};
}

QSize NavEntry::minimumSizeHint() const { return {44, int(rowHeight(look_))}; }

QRectF NavEntry::rowRect() const {
    if (look_.style == NavEntryLook::Style::Rail)
        return QRectF(kRailInset, 0, width() - 2 * kRailInset, height());
    return QRectF(0, 0, width(), height());
}

QRectF NavEntry::iconRect() const {
    const QRectF row = rowRect();
    // The box is 4 px larger than the icon: 23 in the rail. In a collapsed row 56 px wide the row
    // spans 6 to 50, its centre is 28 and the box starts at 28 - 11.5 = 16.5.
    const double box = look_.avatar ? look_.avatar->dim() : iconPx(look_) + 4;
    double x = 0;
    if (look_.style == NavEntryLook::Style::Rail) {
        x = look_.labelled ? row.left() + 10 : row.center().x() - box / 2;
    } else {
        x = row.left() + 16;
    }
    return QRectF(x, row.center().y() - box / 2, box, box);
}

QRectF NavEntry::badgeRect() const {
    if (look_.count < 1) return {};
    const bool collapsed = look_.style == NavEntryLook::Style::Rail && !look_.labelled;
    const UnreadBadgeSpec badge{look_.count, collapsed, collapsed};
    const QSizeF size = unreadBadgeSize(badge);
    if (collapsed) {
        const QRectF icon = iconRect();
        return QRectF(QPointF(icon.right() - size.width() / 2, icon.top() - size.height() / 3), size);
    }
    const QRectF row = rowRect();
    double right = row.right() - (look_.style == NavEntryLook::Style::Rail ? 8 : 16);
    // Room for the external mark, 14 px plus a 4 px gap; it must match the mark's size and gap in
    // paintEvent().
    if (look_.external) right -= 18;
    return QRectF(QPointF(right - size.width(), row.center().y() - size.height() / 2), size);
}

void NavEntry::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF row = rowRect();
    const bool rail = look_.style == NavEntryLook::Style::Rail;

    // The active look is for the rail alone and goes before hover and press; drawer rows are
    // painted without regard to `active`.
    if (rail && look_.active) {
        QPainterPath shape;
        shape.addRoundedRect(row, 8, 8);
        p.fillPath(shape, kActiveFill);
        p.fillRect(QRectF(row.left(), row.top() + 9, 3, row.height() - 18), kActiveBar);
    } else if (hovered_ || isDown()) {
        QPainterPath shape;
        shape.addRoundedRect(rail ? row : row.adjusted(6, 2, -6, -2), 8, 8);
        p.fillPath(shape, isDown() ? kHoverFill : QColor(0xF1, 0xF5, 0xF9));
    }

    const QColor ink = rail && look_.active ? kActiveInk : kSlate;
    const QRectF icon = iconRect();
    if (look_.avatar) {
        paintAvatar(p, icon.topLeft(), *look_.avatar, avatarPhoto(*look_.avatar, devicePixelRatioF()));
    } else {
        paintIcon(p, icon, look_.icon, ink, iconPx(look_));
    }
    if (look_.dot) {
        const QRectF dot(icon.right() - 7, icon.top() - 2, 9, 9);
        p.setPen(QPen(QColor(0xF8, 0xFA, 0xFC), 1.5));
        p.setBrush(kStoryDot);
        p.drawEllipse(dot);
    }

    const bool collapsed = rail && !look_.labelled;
    const QRectF badge = badgeRect();
    if (collapsed) {
        paintUnreadBadge(p, badge, UnreadBadgeSpec{look_.count, true, true});
        return;
    }

    const double gap = rail ? 12 : 14;
    // `right` is the free edge, moved left by each piece drawn from the right. In a 220 px drawer
    // row with the external mark and no badge it goes from 204 to 186; with a 22 px icon box
    // ending at 38 and a 14 px gap, the label gets 186 - 52 = 134 px.
    double right = row.right() - (rail ? 8 : 16);
    if (look_.external) {
        const QRectF mark(right - 14, row.center().y() - 7, 14, 14);
        paintIcon(p, mark, QStringLiteral("open_in_new"), kMarkGrey, 13);
        right = mark.left() - 4;
    }
    if (!badge.isEmpty()) {
        paintUnreadBadge(p, badge, UnreadBadgeSpec{look_.count, false, false});
        right = badge.left() - 8;
    }
    QFont font = this->font();
    // 13.5 logical pixels in the rail, 14 in the drawer (points at 96 dpi).
    font.setPointSizeF((rail ? 13.5 : 14.0) * 0.75);
    font.setWeight(rail && look_.active ? QFont::DemiBold : QFont::Normal);
    p.setFont(font);
    p.setPen(rail && look_.active ? kActiveInk : K::ink);
    // The lower bound keeps the width from going negative in a narrow row.
    const QRectF text(icon.right() + gap, row.top(), std::max(0.0, right - icon.right() - gap), row.height());
    const QString shown = QFontMetricsF(font).elidedText(look_.label, Qt::ElideRight, text.width());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

void NavEntry::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavEntry::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace quilta
