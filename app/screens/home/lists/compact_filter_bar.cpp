// The compact filter bar, its summary chips and its panel (popover or bottom sheet).
#include "screens/home/lists/compact_filter_bar.h"

#include "l10n/list_strings.h"
#include "widgets/adaptive_menu.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

namespace {

// Draws the filter bar, its summary chips and the panel that opens from its Filters button, either
// as a popover or as a bottom sheet. The owner passes groups to setGroups, which updates the
// button, rebuilds the chips and, one event loop turn later, makes an open panel rebuild itself. A
// choice travels the other way: a chip click calls the group's onChanged, and the bar shows the
// result once the owner calls setGroups again. Until then the panel keeps the choice in its own
// pending map. Chips have their state fixed when they are built, so a change replaces them.
constexpr QColor kBlue{0x1D, 0x4E, 0xD8};
constexpr QColor kPillBlue{0x0A, 0x58, 0xCA};
constexpr QColor kAmber{0xF5, 0x9E, 0x0B};
constexpr double kButton = 36;
constexpr double kRoom = 3;  // room around the button for the pill and the dot

// Wraps children left to right over lines, `gap` apart both ways.
class WrapBox : public QWidget {
public:
    explicit WrapBox(double gap, QWidget* parent = nullptr) : QWidget(parent), gap_(gap) {}
    // Reparents the child and keeps a raw pointer to it, so a child must not be deleted while the
    // box still lays it out.
    void add(QWidget* w) {
        w->setParent(this);
        items_.append(w);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement as a resize but without moving anything, so the height promised to
    // the layout matches the lines that are drawn later.
    int heightForWidth(int width) const override { return int(place(width, false)); }
    QSize sizeHint() const override { return QSize(260, heightForWidth(260)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    // Shared by measuring and laying out. With width 100, gap 4 and three children of 40 by 30,
    // the first two start at 0 and 44; the third would end at 128, so it moves to y 34 and the
    // result is 64. Without children the result is 0.
    double place(int width, bool apply) const {
        double x = 0, y = 0, lineH = 0;
        for (QWidget* w : items_) {
            const QSize s = w->sizeHint();
            // The x > 0 test keeps a child wider than the box on its current line when it is the
            // first there; without it an empty line would be added above. The gap after the last
            // child does not count towards the width.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += lineH + gap_;
                lineH = 0;
            }
            if (apply) w->setGeometry(int(x), int(y), s.width(), s.height());
            x += s.width() + gap_;
            lineH = std::max<double>(lineH, s.height());
        }
        return y + lineH;
    }
    double gap_;
    QList<QWidget*> items_;
};

// A summary chip of an active group: label, count, ×; blue on a light blue stadium.
class ActiveChip : public QAbstractButton {
public:
    ActiveChip(QString label, std::optional<qint64> count, QWidget* parent)
        : QAbstractButton(parent), label_(std::move(label)), count_(count) {
        setCursor(Qt::PointingHandCursor);
        // Painting uses label_; the button text is set as well so that text() and accessibility
        // tools have the label.
        setText(label_);
    }
    // Adds up the same steps that paintEvent walks through: 10 left, the label, 4 and the count if
    // there is one, then 4, the 12 px icon and 8 right. A label of 50 and a count of 14 give 102.
    // Change both places together.
    QSize sizeHint() const override {
        double w = 10 + textWidth(font1(), label_);
        if (count_) w += 4 + textWidth(font2(), QString::number(*count_));
        w += 4 + 12 + 8;
        return QSize(int(std::ceil(w)), 24);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Tone::accentTint);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setPen(kBlue);
        double x = 10;
        p.setFont(font1());
        const double lw = textWidth(font1(), label_);
        // The extra pixel leaves room for rounding, since drawText clips to its rectangle.
        p.drawText(QRectF(x, 0, lw + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
        x += lw;
        if (count_) {
            x += 4;
            p.setFont(font2());
            const QString n = QString::number(*count_);
            const double nw = textWidth(font2(), n);
            p.drawText(QRectF(x, 0, nw + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, n);
            x += nw;
        }
        paintIcon(p, QRectF(x + 4, (r.height() - 12) / 2, 12, 12), QStringLiteral("close"), kBlue, 12);
    }

private:
    static QFont font1() { return uiFont(11.5, 600); }
    static QFont font2() { return uiFont(11.5, 700); }
    QString label_;
    std::optional<qint64> count_;
};

// An option chip of the panel.
class OptChip : public QAbstractButton {
public:
    // The selected state is fixed for the chip's life; FilterPanel::rebuild creates new chips when
    // the choice changes.
    OptChip(const FilterOpt& opt, bool selected, QWidget* parent)
        : QAbstractButton(parent), opt_(opt), selected_(selected) {
        setCursor(Qt::PointingHandCursor);
        setText(opt.label);
        setCheckable(false);
    }
    bool selected() const { return selected_; }
    // A selected chip is 16 px wider for its check mark, so a new choice can change how the chips
    // wrap. With a label of 40 and a pill of 18 the width is 80 unselected and 96 selected. The
    // right margin is 6 after a pill and 10 after a bare label. paintEvent must follow the same
    // sums.
    QSize sizeHint() const override {
        double w = 10;
        if (selected_) w += 12 + 4;
        w += textWidth(labelFont(), opt_.label);
        if (opt_.count) w += 6 + pillWidth() + 6;
        else w += 10;
        return QSize(int(std::ceil(w)), 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF r = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(selected_ ? kPillBlue : Tone::slate100);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        double x = 10;
        if (selected_) {
            paintIcon(p, QRectF(x, (r.height() - 12) / 2, 12, 12), QStringLiteral("check"), Qt::white, 12);
            x += 16;
        }
        p.setFont(labelFont());
        p.setPen(selected_ ? QColor(Qt::white) : Tone::slate700);
        const double lw = textWidth(labelFont(), opt_.label);
        p.drawText(QRectF(x, 0, lw + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, opt_.label);
        x += lw;
        if (opt_.count) {
            x += 6;
            const double pw = pillWidth();
            const QRectF pill(x, (r.height() - 16) / 2, pw, 16);
            // The selected look comes first: a translucent pill on the blue chip. Amber is left
            // for an unselected highlighted option with a count above zero, so a highlighted
            // option at 0 keeps the plain white pill.
            QColor fill = Qt::white, digits = Tone::slate500;
            if (selected_) {
                fill = QColor(255, 255, 255, 60);
                digits = Qt::white;
            } else if (opt_.highlight && *opt_.count > 0) {
                fill = kAmber;
                digits = Qt::white;
            }
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(pill, 8, 8);
            p.setPen(digits);
            p.setFont(fixedFont(10, 700));
            p.drawText(pill, Qt::AlignCenter, QString::number(*opt_.count));
        }
    }

private:
    static QFont labelFont() { return uiFont(12, 600); }
    // Digits get 5 px on each side, but the pill is at least 18 wide: digits of 6 px would need 16
    // and get 18, digits of 12 px get 22.
    double pillWidth() const {
        return std::max(18.0, textWidth(fixedFont(10, 700), QString::number(opt_.count.value_or(0))) + 10);
    }
    FilterOpt opt_;
    bool selected_;
};

// The popover form: the panel in a white card under the Filters button; a click outside closes it.
class FilterPopover : public Overlay {
public:
    // The panel goes into a scroll area, which takes ownership of it, so content_ lives as long as
    // scroll_ keeps it. Done requests close the overlay here; openPanel makes the same connection
    // itself for the sheet.
    FilterPopover(QWidget* window, FilterPanel* panel, FilterOpenButton* button)
        : Overlay(window, Options{true, true, Qt::transparent, 12, false, 12, 90, 90}), content_(panel),
          button_(button) {
        setObjectName(QStringLiteral("filters"));
        setAccessibleName(QStringLiteral("filters"));
        auto* layout = new QVBoxLayout(this->panel());
        layout->setContentsMargins(0, 0, 0, 0);
        scroll_ = new QScrollArea(this->panel());
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setWidget(panel);
        layout->addWidget(scroll_);
        connect(panel, &FilterPanel::doneRequested, this, &Overlay::close);
    }

protected:
    void layoutPanel() override {
        // The button is held weakly because it belongs to the bar, which may be destroyed while
        // the popover is still there. In that case the card keeps its last geometry.
        if (!button_) return;
        // mapTo needs the overlay's parent to be an ancestor of the button. buttonRect is used
        // instead of the whole widget so that the card lines up with the visible circle and not
        // with the room around it.
        const QRectF b(QPointF(button_->mapTo(parentWidget(), button_->buttonRect().topLeft().toPoint())),
                       button_->buttonRect().size());
        const FilterPopoverGeometry g = filterPopoverGeometry(QSizeF(size()), b);
        // The option chips wrap, so the height depends on the width and has to be asked for after
        // the width is known. A result of zero or less means there is no such height, and the size
        // hint is used. Anything above maxHeight scrolls.
        const int natural = content_->heightForWidth(int(g.width));
        const double h = std::min<double>(natural > 0 ? natural : content_->sizeHint().height(), g.maxHeight);
        panel()->setGeometry(QRectF(g.left, g.top, g.width, h).toAlignedRect());
        update();
    }

private:
    FilterPanel* content_;
    QPointer<FilterOpenButton> button_;
    QScrollArea* scroll_;
};

}  // namespace

// ---- geometry -------------------------------------------------------------------------------

FilterPopoverGeometry filterPopoverGeometry(const QSizeF& window, const QRectF& button) {
    FilterPopoverGeometry g;
    const double W = window.width(), H = window.height();
    g.width = std::clamp(W - 16, 200.0, 300.0);
    // The inner max keeps the upper bound from dropping below 8, because std::clamp needs ordered
    // bounds. At window width 210 the card is 200 wide, the bound would be 2, and left becomes 8.
    g.left = std::clamp(button.right() - g.width, 8.0, std::max(8.0, W - g.width - 8));
    g.top = button.bottom() + 6;
    g.maxHeight = std::clamp(H - g.top - 12, 160.0, 560.0);
    return g;
}

// ---- FilterOpenButton -----------------------------------------------------------------------

FilterOpenButton::FilterOpenButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(fbFilters());
    // The size is fixed with the badge room included, 42 by 42, so the row does not shift when the
    // pill or the dot appears.
    setFixedSize(sizeHint());
}

QSize FilterOpenButton::sizeHint() const { return QSize(int(kButton + 2 * kRoom), int(kButton + 2 * kRoom)); }

QRectF FilterOpenButton::buttonRect() const { return QRectF(kRoom, kRoom, kButton, kButton); }

void FilterOpenButton::setState(int activeGroups, bool attention) {
    // Owners may set groups often; equal state returns early and avoids a repaint.
    if (active_ == activeGroups && attention_ == attention) return;
    active_ = activeGroups;
    attention_ = attention;
    update();
}

void FilterOpenButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}
void FilterOpenButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void FilterOpenButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF b = buttonRect();
    const bool on = active_ > 0;
    if (on || hovered_) {
        p.setPen(Qt::NoPen);
        p.setBrush(on ? Tone::accentTint : Tone::slate100);
        p.drawEllipse(b);
    }
    paintIcon(p, QRectF(b.center().x() - 9, b.center().y() - 9, 18, 18), QStringLiteral("filter_list"),
              on ? kBlue : Tone::slate500, 18);
    if (on) {
        const QFont f = fixedFont(9, 700);
        const QString n = QString::number(active_);
        const double w = std::max(16.0, textWidth(f, n) + 8);
        // The pill is anchored 2 px beyond the circle's right edge and grows to the left, so a
        // longer number stays inside the widget's 3 px margin. With the circle ending at 39 and a
        // 16 px pill, it spans 25 to 41.
        const QRectF pill(b.right() + 2 - w, b.top() - 2, w, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kPillBlue);
        p.drawRoundedRect(pill, 8, 8);
        p.setPen(Qt::white);
        p.setFont(f);
        p.drawText(pill, Qt::AlignCenter, n);
    }
    if (attention_) {
        const QRectF dot(b.right() + 1 - 12, b.bottom() + 1 - 12, 12, 12);  // 10 px and its 2 px ring
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(dot);
        p.setBrush(kAmber);
        p.drawEllipse(dot.adjusted(1, 1, -1, -1));
    }
}

// ---- CompactFilterBar -----------------------------------------------------------------------

CompactFilterBar::CompactFilterBar(const QString& keyPrefix, QWidget* parent) : QWidget(parent), prefix_(keyPrefix) {
    setObjectName(prefix_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);
    row_ = new QHBoxLayout();
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(4);
    search_ = new SearchField(QString(), this);
    search_->setObjectName(prefix_ + QStringLiteral("-search"));
    row_->addWidget(search_, 1);
    open_ = new FilterOpenButton(this);
    open_->setObjectName(prefix_ + QStringLiteral("-open"));
    // Stays hidden until setGroups brings at least one group.
    open_->hide();
    row_->addWidget(open_);
    column->addLayout(row_);

    chipScroll_ = new QScrollArea(this);
    chipScroll_->setObjectName(prefix_ + QStringLiteral("-chips"));
    chipScroll_->setFrameShape(QFrame::NoFrame);
    chipScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll_->setFixedHeight(24);
    // The strip is not stretched to the viewport; rebuildChips sets its width from the chips by
    // hand.
    chipScroll_->setWidgetResizable(false);
    chipScroll_->viewport()->setAutoFillBackground(false);
    chipScroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    chips_ = new QWidget();
    chips_->setAutoFillBackground(false);
    chipScroll_->setWidget(chips_);
    chipScroll_->hide();
    column->addWidget(chipScroll_);

    connect(search_, &QLineEdit::textChanged, this, &CompactFilterBar::searchChanged);
    connect(open_, &QAbstractButton::clicked, this, &CompactFilterBar::openPanel);
}

CompactFilterBar::~CompactFilterBar() = default;

void CompactFilterBar::setHint(const QString& hint) { search_->setHint(hint); }

void CompactFilterBar::setFooter(const QString& footer) { footer_ = footer; }

// Widgets left out of the new list are deleted, those in both lists are kept. The weak pointers
// skip widgets that were destroyed elsewhere in the meantime.
void CompactFilterBar::setTrailing(const QList<QWidget*>& trailing) {
    for (const QPointer<QWidget>& w : trailing_)
        if (w && !trailing.contains(w.data())) w->deleteLater();
    trailing_.clear();
    for (QWidget* w : trailing) {
        // Adding a widget that is already in the row moves it to the end, so kept widgets also
        // take the order of the new list.
        row_->addWidget(w);
        trailing_.append(w);
    }
}

void CompactFilterBar::setGroups(QList<FilterGroupSpec> groups) {
    // The previous groups live on until the next change: a group's callback may be what set these.
    retired_ = std::exchange(groups_, std::move(groups));
    int active = 0;
    bool attention = false;
    for (const FilterGroupSpec& g : groups_) {
        if (g.active()) ++active;
        attention = attention || g.needsAttention();
    }
    open_->setVisible(!groups_.isEmpty());
    open_->setState(active, attention);
    rebuildChips();
    // An open panel follows the new values once the current event is over.
    QTimer::singleShot(0, this, [this] { emit liveGroupsChanged(); });
}

void CompactFilterBar::rebuildChips() {
    // deleteLater leaves the child list unchanged while the loop walks it. The old chips live on
    // until the event loop deletes them, so they are hidden and lose their names now; otherwise a
    // lookup by name could find an old chip instead of its replacement.
    for (QObject* child : chips_->children())
        if (auto* w = qobject_cast<QWidget*>(child)) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
    double x = 0;
    for (const FilterGroupSpec& g : groups_) {
        if (!g.active()) continue;
        const std::optional<FilterOpt> opt = g.chosen();
        // A value that matches no option still gets a chip, with the raw value as its label and no
        // count.
        auto* chip = new ActiveChip(g.valueLabel(), opt ? opt->count : std::nullopt, chips_);
        chip->setObjectName(prefix_ + QStringLiteral("-chip-") + g.id);
        // The callback and the default are copied into the click handler, because the group itself
        // may be replaced before the click arrives. The click only reports the default; the chip
        // goes away when the owner sets groups that reflect it.
        const std::function<void(const QString&)> report = g.onChanged;
        const QString def = g.defaultValue;
        connect(
            chip, &QAbstractButton::clicked, this,
            [report, def] {
                if (report) report(def);
            },
            Qt::QueuedConnection);
        const QSize s = chip->sizeHint();
        chip->setGeometry(int(x), 0, s.width(), s.height());
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        chip->show();
        x += s.width() + 4;
    }
    // x includes the gap after the last chip, which is taken off here: chips of 60 and 80 leave x
    // at 148 and the strip at 144. Without chips the max turns -4 into 0.
    chips_->resize(int(std::max(0.0, x - 4)), 24);
    chipScroll_->setVisible(x > 0);
}

void CompactFilterBar::openPanel() {
    // panel_ is a weak pointer that turns null when the panel is destroyed, so a second call does
    // nothing while a panel exists and works again afterwards.
    if (panel_ || groups_.isEmpty()) return;
    QWidget* window = hostWindowFor(this);
    if (!window) return;
    const bool popover = useDesktopMenus(window);
    // The popover is placed relative to the button, which must therefore be visible and in the
    // same window as the overlay. The sheet does not need the button and skips this test.
    if (popover && (!open_->isVisible() || open_->window() != window)) return;  // cannot be measured
    auto* content = new FilterPanel(this, !popover);
    panel_ = content;
    Overlay* layer = nullptr;
    if (popover) {
        layer = new FilterPopover(window, content, open_);
    } else {
        layer = new BottomSheet(window, content, BottomSheet::SheetOptions{true, true});
        layer->setObjectName(QStringLiteral("filters-sheet"));
        connect(content, &FilterPanel::doneRequested, layer, &Overlay::close);
    }
    layer->open();
}

// ---- FilterPanel ----------------------------------------------------------------------------

FilterPanel::FilterPanel(CompactFilterBar* bar, bool sheetForm, QWidget* parent)
    : QWidget(parent), bar_(bar), sheet_(sheetForm) {
    setObjectName(bar->keyPrefix() + QStringLiteral("-panel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(14, sheet_ ? 0 : 10, 14, 14);
    layout_->setSpacing(0);
    // setGroups reaches an open panel through this signal. The first build is done directly, since
    // no signal is due when the panel opens.
    connect(bar, &CompactFilterBar::liveGroupsChanged, this, &FilterPanel::rebuild);
    rebuild();
}

// Returns a pointer into the bar's own list, which groups() hands out by reference. It is valid
// only until the next setGroups, so callers copy what they need before running a callback. Null if
// the bar is gone or the id is unknown.
const FilterGroupSpec* FilterPanel::group(const QString& id) const {
    if (!bar_) return nullptr;
    for (const FilterGroupSpec& g : bar_->groups())
        if (g.id == id) return &g;
    return nullptr;
}

QString FilterPanel::effectiveValue(const FilterGroupSpec& g) const { return pending_.value(g.id, g.value); }

// Finds the button by name, so it gives null while no group differs from its default. It relies on
// rebuild clearing the names of retired widgets.
QWidget* FilterPanel::clearButton() const {
    return bar_ ? findChild<QWidget*>(bar_->keyPrefix() + QStringLiteral("-clear")) : nullptr;
}

void FilterPanel::pick(const QString& groupId, const QString& value) {
    const FilterGroupSpec* g = group(groupId);
    if (!g) return;
    // Copied before anything else happens, because the callback may call setGroups and replace the
    // group that g points to.
    const std::function<void(const QString&)> report = g->onChanged;
    // The pending value goes in before the rebuild, so the new chip is shown as selected at once,
    // even if the owner answers later. The callback runs last, when the panel is already
    // consistent.
    pending_.insert(groupId, value);
    rebuild();
    if (report) report(value);
}

void FilterPanel::clearAll() {
    if (!bar_) return;
    // Callbacks are collected first and run after the loop, since any of them may replace the list
    // being walked. Groups already showing their default are not reported.
    QList<QPair<std::function<void(const QString&)>, QString>> reports;
    for (const FilterGroupSpec& g : bar_->groups()) {
        if (effectiveValue(g) == g.defaultValue) continue;
        pending_.insert(g.id, g.defaultValue);
        reports.append({g.onChanged, g.defaultValue});
    }
    rebuild();
    for (const auto& [report, value] : reports)
        if (report) report(value);
}

void FilterPanel::rebuild() {
    if (!bar_) return;
    // A copy of the list, so the whole build works from one set of groups.
    const QList<FilterGroupSpec> groups = bar_->groups();
    // The owner has caught up with these choices.
    for (const FilterGroupSpec& g : groups)
        if (pending_.contains(g.id) && pending_.value(g.id) == g.value) pending_.remove(g.id);

    // takeAt hands over the layout item but not its widget, so both are disposed of separately.
    // Widgets go through deleteLater, and their descendants lose their names too, which keeps name
    // lookups on the new widgets until the old ones are gone.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            for (QWidget* c : w->findChildren<QWidget*>()) c->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }
    const QString prefix = bar_->keyPrefix();

    auto* header = new QWidget(this);
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(fbFilters().toUpper(), header);
    QFont tf = uiFont(11, 700, 0.6);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #64748B;"));
    hl->addWidget(title, 1);
    bool differs = false;
    // Compares the shown values, so Clear appears right after a pick and before the owner has
    // confirmed it.
    for (const FilterGroupSpec& g : groups) differs = differs || effectiveValue(g) != g.defaultValue;
    if (differs) {
        auto* clear = new KButton(listText(QStringLiteral("fb_clear")), KButton::Kind::Text, header);
        clear->setObjectName(prefix + QStringLiteral("-clear"));
        // Queued because clearAll rebuilds the panel and retires this very button; the click has
        // to finish first.
        connect(clear, &QAbstractButton::clicked, this, &FilterPanel::clearAll, Qt::QueuedConnection);
        hl->addWidget(clear);
    }
    if (sheet_) {
        auto* done = new KButton(listText(QStringLiteral("fb_done")), KButton::Kind::Filled, header);
        done->setObjectName(prefix + QStringLiteral("-done"));
        connect(done, &QAbstractButton::clicked, this, &FilterPanel::doneRequested);
        hl->addWidget(done);
    }
    // Keeps the header at least 32 px high when it holds no button.
    header->setMinimumHeight(32);
    layout_->addWidget(header);

    for (const FilterGroupSpec& g : groups) {
        layout_->addSpacing(8);
        auto* label = new QLabel(g.label, this);
        label->setFont(uiFont(11.5, 600));
        label->setStyleSheet(QStringLiteral("color: #64748B;"));
        layout_->addWidget(label);
        layout_->addSpacing(4);
        auto* box = new WrapBox(4, this);
        // If the shown value matches none of the options, no chip is selected.
        const QString current = effectiveValue(g);
        for (const FilterOpt& o : g.options) {
            auto* chip = new OptChip(o, o.value == current, box);
            chip->setObjectName(prefix + QLatin1Char('-') + g.id + QLatin1Char('-') + o.value);
            // Copied by value for the handler, which outlives this loop. The connection is queued
            // for the same reason as the one on Clear: pick retires the clicked chip.
            const QString gid = g.id, value = o.value;
            connect(chip, &QAbstractButton::clicked, this, [this, gid, value] { pick(gid, value); },
                    Qt::QueuedConnection);
            box->add(chip);
        }
        layout_->addWidget(box);
    }
    if (!bar_->footer().isEmpty()) {
        layout_->addSpacing(10);
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: #E2E8F0;"));
        layout_->addWidget(line);
        layout_->addSpacing(8);
        auto* footer = new QLabel(bar_->footer(), this);
        footer->setWordWrap(true);
        footer->setFont(uiFont(11));
        footer->setStyleSheet(QStringLiteral("color: #64748B;"));
        layout_->addWidget(footer);
    }
    // Takes up spare height, so the groups stay at the top when the panel is taller than its
    // content.
    layout_->addStretch(1);
    updateGeometry();
}

}  // namespace quilta
