/*
 * Lays out, paints and drives a menu in a wide or a narrow form as a single widget; rows are
 * drawn, and only the optional header is a real child. itemsFor() turns a width into a list of
 * rectangles, and height, painting, hit tests and header placement all read that list, so what is
 * drawn and what is clicked agree. Mouse and keyboard both end in choose(), which emits the id of
 * an enabled entry. Hover, press and keyboard focus are kept as entry indices, with -1 for none.
 */
#include "widgets/menu_list.h"

#include "widgets/icons.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace quilta {

namespace {

// Wide form.
constexpr double kWPad = 5;          // above the first and below the last row
constexpr double kWSide = 5;         // row side margin
constexpr double kWRowPadX = 9;
constexpr double kWRowPadY = 6;
constexpr double kWRowMin = 32;
constexpr double kWIcon = 16;
constexpr double kWIconGap = 10;
constexpr double kWTickGap = 12;
constexpr double kWTick = 15;
constexpr double kWSeparator = 9;
constexpr double kWCaptionX = 14;

// Narrow form.
constexpr double kNPadX = 20;
constexpr double kNRow = 44;
constexpr double kNIcon = 18;
constexpr double kNIconGap = 16;
constexpr double kNTick = 16;
constexpr double kNDivider = 8;
constexpr double kNSeparator = 9;
constexpr double kNEnd = 8;

QFont labelFont(bool wide) { return uiFont(wide ? 13 : 14); }
QFont captionFont(bool wide) { return wide ? uiFont(10.5, 600, 0.6) : uiFont(10, 600, 1.0); }
QFont titleFont() { return uiFont(15, 600); }
QFont subtitleFont() { return uiFont(12); }

}  // namespace

MenuList::MenuList(QList<MenuEntry> entries, bool wide, const QString& title, const QString& subtitle,
                   QWidget* header, QWidget* parent)
    : QWidget(parent), entries_(std::move(entries)), wide_(wide), title_(title), subtitle_(subtitle), header_(header) {
    setObjectName(QStringLiteral("menu-list"));
    // Without tracking, move events arrive only while a button is held and rows would not light up
    // on hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth() only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (header) {
        // The menu becomes the header's parent and so deletes it with itself. setParent() hides a
        // widget, hence the show().
        header->setParent(this);
        header->show();
    }
    followTextScale(this);
}

// Walks down the menu with y as the running top edge. Nothing is cached, so each call follows the
// current fonts and the header's current size. The list is never empty, because the end marker is
// always added; heightForWidth() relies on that.
QList<MenuList::Item> MenuList::itemsFor(double width) const {
    QList<Item> items;
    double y = 0;
    const QFont lf = labelFont(wide_);
    const QFont cf = captionFont(wide_);
    if (wide_) {
        y += kWPad;
        if (header_) {
            // The header has a margin of 8 on each side, so its height is asked for the width less
            // 16.
            const double hh = header_->hasHeightForWidth() ? header_->heightForWidth(int(width - 16))
                                                           : header_->sizeHint().height();
            items.append({ItemKind::Header, QRectF(8, y + 2, width - 16, hh)});
            y += 2 + hh + 4;
            items.append({ItemKind::Separator, QRectF(0, y, width, kWSeparator)});
            y += kWSeparator;
        }
        // The tallest of icon, label and tick sets the row, with a minimum: a line height of 17
        // gives 17 + 12 = 29 and is raised to 32, while 24 gives 36. A tick's height is counted
        // even where no entry is ticked, so all rows are equally high.
        const double rowH = std::max(kWRowMin, std::max({kWIcon, lineHeight(lf), kWTick}) + kWRowPadY * 2);
        for (int i = 0; i < entries_.size(); ++i) {
            const MenuEntry& e = entries_[i];
            // In the wide form a divider on the first entry draws nothing, as there is no row
            // above to part it from.
            if (e.divider && i > 0) {
                items.append({ItemKind::Separator, QRectF(0, y, width, kWSeparator)});
                y += kWSeparator;
            }
            if (!e.section.isEmpty()) {
                const double ch = lineHeight(cf);
                items.append({ItemKind::Caption, QRectF(kWCaptionX, y + 6, width - kWCaptionX * 2, ch), i});
                y += 6 + ch + 2;
            }
            items.append({ItemKind::Entry, QRectF(kWSide, y, width - kWSide * 2, rowH), i});
            y += rowH;
        }
        y += kWPad;
    } else {
        if (!title_.isEmpty() || !subtitle_.isEmpty()) {
            // These steps must match the Title case of paintEvent(). With a title line of 20 and a
            // subtitle of 32 the block is 4 + 20 + 2 + 32 = 58 high, and the next item starts 8
            // below it.
            double h = 4;
            if (!title_.isEmpty()) h += lineHeight(titleFont());
            if (!subtitle_.isEmpty()) {
                h += (title_.isEmpty() ? 0 : 2) + TextBlock::heightFor(subtitleFont(), subtitle_, width - kNPadX * 2, 0, 2);
            }
            items.append({ItemKind::Title, QRectF(kNPadX, y, width - kNPadX * 2, h)});
            y += h + 8;
        }
        if (header_) {
            const double hh = header_->hasHeightForWidth() ? header_->heightForWidth(int(width)) : header_->sizeHint().height();
            items.append({ItemKind::Header, QRectF(0, y, width, hh)});
            y += hh;
        }
        items.append({ItemKind::Separator, QRectF(0, y, width, kNSeparator)});
        y += kNSeparator;
        // Rows grow with the text: a line height of 20 keeps the 44 minimum, 32 gives 48.
        const double rowH = std::max(kNRow, lineHeight(lf) + 16);
        for (int i = 0; i < entries_.size(); ++i) {
            const MenuEntry& e = entries_[i];
            if (e.divider) {
                items.append({ItemKind::Separator, QRectF(0, y, width, kNDivider)});
                y += kNDivider;
            }
            if (!e.section.isEmpty()) {
                const double ch = lineHeight(cf);
                items.append({ItemKind::Caption, QRectF(kNPadX, y + 10, width - kNPadX * 2, ch), i});
                y += 10 + ch + 2;
            }
            items.append({ItemKind::Entry, QRectF(0, y, width, rowH), i});
            y += rowH;
        }
        y += kNEnd;
    }
    // The total height rides on the last item: a zero-height marker at the end.
    items.append({ItemKind::Separator, QRectF(0, y, width, 0)});
    return items;
}

// Uses the wide form's fonts and paddings. An entry needs 54 plus its label, and 27 more when
// ticked, so a ticked label of 100 asks for 181. The 16 added to the header is its two side
// margins.
double MenuList::naturalWidth() const {
    const QFont lf = labelFont(true);
    const QFont cf = captionFont(true);
    double widest = 0;
    for (const MenuEntry& e : entries_) {
        double w = kWSide * 2 + kWRowPadX * 2 + kWIcon + kWIconGap + textWidth(lf, e.label);
        if (e.ticked) w += kWTickGap + kWTick;
        widest = std::max(widest, w);
        if (!e.section.isEmpty()) widest = std::max(widest, kWCaptionX * 2 + textWidth(cf, e.section));
    }
    if (header_) widest = std::max(widest, double(header_->sizeHint().width()) + 16);
    return widest;
}

int MenuList::heightForWidth(int width) const {
    const QList<Item> items = itemsFor(width);
    return int(std::ceil(items.last().rect.bottom()));
}

QSize MenuList::sizeHint() const {
    // A natural width of 181 is raised to 200 and one of 354 cut to 320, where paintEvent() elides
    // the labels that no longer fit. The narrow form has a fixed hint.
    const double w = wide_ ? std::clamp(naturalWidth(), 200.0, 320.0) : 360.0;
    return QSize(int(w), heightForWidth(int(w)));
}

QRectF MenuList::entryRect(int i) const {
    for (const Item& item : itemsFor(width())) {
        if (item.kind == ItemKind::Entry && item.entry == i) return item.rect;
    }
    return {};
}

// Disabled entries are found too, so callers check `enabled` themselves. Captions, separators and
// the wide form's side margins give -1.
int MenuList::entryAt(const QPointF& pos) const {
    for (const Item& item : itemsFor(width())) {
        if (item.kind == ItemKind::Entry && item.rect.contains(pos)) return item.entry;
    }
    return -1;
}

// With a header, Tab moves in a ring through the header's focusable descendants and then the menu
// itself, so focus does not leave by Tab. Adding the size keeps the remainder from going negative:
// with three stops, going back from 0 gives (0 - 1 + 3) % 3 = 2.
bool MenuList::focusNextPrevChild(bool next) {
    if (!header_) return QWidget::focusNextPrevChild(next);
    QList<QWidget*> stops;
    for (QWidget* c : header_->findChildren<QWidget*>())
        if ((c->focusPolicy() & Qt::TabFocus) && c->isVisible() && c->isEnabled()) stops << c;
    stops << this;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    // The focused widget is not one of the stops, so the default order applies.
    if (at < 0) return QWidget::focusNextPrevChild(next);
    const qsizetype to = (at + (next ? 1 : -1) + stops.size()) % stops.size();
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Only names the widget to focus; the caller sets the focus. A header with a focusable widget
// comes first. Without a header the first enabled entry is marked now, and focusInEvent() then
// leaves that mark alone.
QWidget* MenuList::initialFocusTarget() {
    if (header_) {
        QWidget* w = header_;
        if (w->focusPolicy() & Qt::TabFocus) return w;
        for (QWidget* c : header_->findChildren<QWidget*>()) {
            if (c->focusPolicy() & Qt::TabFocus) return c;
        }
        return this;
    }
    focus_ = -1;
    moveFocus(1);
    return this;
}

void MenuList::resizeEvent(QResizeEvent*) {
    if (!header_) return;
    for (const Item& item : itemsFor(width())) {
        // toAlignedRect() rounds outwards, so a fractional header height loses no pixel row.
        if (item.kind == ItemKind::Header) header_->setGeometry(item.rect.toAlignedRect());
    }
}

void MenuList::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QFont lf = labelFont(wide_);
    const QFont cf = captionFont(wide_);
    const QList<Item> items = itemsFor(width());
    for (const Item& item : items) {
        switch (item.kind) {
        case ItemKind::Separator:
            // Skips the zero-height end marker. Other separators are one pixel high on a whole
            // row: 9 high from y = 37 has its middle at 41.5 and is drawn at 41.
            if (item.rect.height() > 0) {
                p.fillRect(QRectF(item.rect.left(), std::floor(item.rect.center().y()), item.rect.width(), 1), Tone::slate200);
            }
            break;
        case ItemKind::Header:
            break;
        case ItemKind::Title: {
            double y = item.rect.top() + 4;
            if (!title_.isEmpty()) {
                const QFont tf = titleFont();
                p.setFont(tf);
                p.setPen(Tone::ink);
                p.drawText(QRectF(item.rect.left(), y, item.rect.width(), lineHeight(tf)), Qt::AlignLeft | Qt::AlignVCenter,
                           elide(tf, title_, item.rect.width()));
                y += lineHeight(tf) + 2;
            }
            if (!subtitle_.isEmpty()) {
                TextBlock::paint(p, QPointF(item.rect.left(), y), subtitleFont(), subtitle_, item.rect.width(), 0, 2,
                                 Tone::slate500);
            }
            break;
        }
        case ItemKind::Caption:
            p.setFont(cf);
            p.setPen(Tone::slate500);
            p.drawText(item.rect, Qt::AlignLeft | Qt::AlignVCenter, elide(cf, entries_[item.entry].section, item.rect.width()));
            break;
        case ItemKind::Entry: {
            const MenuEntry& e = entries_[item.entry];
            // The focus mark shows only while the widget has keyboard focus, and it is independent
            // of hover, so two rows can be lit at once.
            const bool lit = e.enabled && (item.entry == hover_ || (hasFocus() && item.entry == focus_));
            if (lit) {
                p.setPen(Qt::NoPen);
                p.setBrush(e.danger ? Tone::dangerTint : Tone::slate100);
                if (wide_) {
                    p.drawRoundedRect(item.rect, 6, 6);
                } else {
                    p.drawRect(item.rect);
                }
            }
            const QColor iconColor = e.danger ? Tone::danger : (e.enabled ? Tone::slate600 : Tone::slate300);
            const QColor labelColor = !e.enabled ? Tone::slate400 : (e.danger ? Tone::danger : Tone::ink);
            const double padX = wide_ ? kWRowPadX : kNPadX;
            const double iconPx = wide_ ? kWIcon : kNIcon;
            const double tickPx = wide_ ? kWTick : kNTick;
            double x = item.rect.left() + padX;
            const double right = item.rect.right() - padX;
            paintIcon(p, QRectF(x, item.rect.center().y() - iconPx / 2, iconPx, iconPx), e.icon, iconColor, iconPx);
            x += iconPx + (wide_ ? kWIconGap : kNIconGap);
            double labelRight = right;
            // The tick takes its space from the label. In the wide form at width 250, the row's
            // inner right edge is 236, the tick starts at 221 and the label ends at 209.
            if (e.ticked) {
                const QRectF tick(right - tickPx, item.rect.center().y() - tickPx / 2, tickPx, tickPx);
                paintIcon(p, tick, QStringLiteral("check"), e.enabled ? Tone::accent : Tone::slate300, tickPx);
                labelRight = tick.left() - (wide_ ? kWTickGap : 12);
            }
            p.setFont(lf);
            p.setPen(labelColor);
            // The width is kept from going negative when the menu is narrower than its paddings
            // and icons.
            const QRectF label(x, item.rect.top(), std::max(0.0, labelRight - x), item.rect.height());
            p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, elide(lf, e.label, label.width()));
            break;
        }
        }
    }
}

void MenuList::mouseMoveEvent(QMouseEvent* e) {
    const int i = entryAt(e->position());
    if (i != hover_) {
        hover_ = i;
        setCursor(i >= 0 && entries_[i].enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void MenuList::leaveEvent(QEvent*) {
    hover_ = -1;
    update();
}

// Remembers the entry so that a release over another one chooses nothing; another button clears
// it. Accepting the event keeps it from reaching the parent.
void MenuList::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton ? entryAt(e->position()) : -1;
    e->accept();
}

void MenuList::mouseReleaseEvent(QMouseEvent* e) {
    const int i = entryAt(e->position());
    // The widget is still used after chosen() has been emitted, so a slot that removes the menu
    // does it with deleteLater().
    if (e->button() == Qt::LeftButton && i >= 0 && i == pressed_) choose(i);
    pressed_ = -1;
    e->accept();
}

// The one gate before the signal: it turns away -1 (no entry pressed or focused) as well as
// disabled entries.
void MenuList::choose(int i) {
    if (i < 0 || i >= entries_.size() || !entries_[i].enabled) return;
    emit chosen(entries_[i].id);
}

// Searches with a local index, so focus_ changes only when an enabled entry is found. If only
// disabled entries follow the current one, it stays where it is. Starting from -1, a step of 1
// tries entry 0 first.
void MenuList::moveFocus(int step) {
    const int n = int(entries_.size());
    int i = focus_;
    for (int k = 0; k < n; ++k) {
        i += step;
        if (i < 0 || i >= n) return;  // stays on the first or last entry
        if (entries_[i].enabled) {
            focus_ = i;
            update();
            return;
        }
    }
}

void MenuList::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Down:
        moveFocus(1);
        return;
    case Qt::Key_Up:
        moveFocus(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        choose(focus_);
        return;
    default:
        // Keys not used here go to the base class, which ignores them so that a parent can act on
        // them.
        QWidget::keyPressEvent(e);
    }
}

void MenuList::focusInEvent(QFocusEvent* e) {
    // A mouse click gives focus without marking a row. An entry marked earlier is kept when focus
    // returns.
    if (focus_ < 0 && e->reason() != Qt::MouseFocusReason) moveFocus(1);
    update();
    QWidget::focusInEvent(e);
}

void MenuList::focusOutEvent(QFocusEvent* e) {
    // The row highlight depends on hasFocus(), so losing focus needs a repaint.
    update();
    QWidget::focusOutEvent(e);
}

bool MenuList::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && wide_) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = entryAt(help->pos());
        if (i >= 0 && !entries_[i].tooltip.isEmpty()) {
            // Passing the row's rectangle makes Qt hide the tip once the pointer leaves that row.
            // Disabled entries show their tooltips too.
            QToolTip::showText(help->globalPos(), entries_[i].tooltip, this, entryRect(i).toAlignedRect());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(e);
}

}  // namespace quilta
