/*
 * Shows a set of tabs either as a horizontal bar over a stack of pages or as a side list with one
 * page beside it, and swaps between the two as the widget's width crosses a breakpoint. Resizing,
 * showing and replacing the tabs lead to syncLayout, which tears down the old widgets and builds
 * the other arrangement when the wanted layout differs from the current one. index_ holds the
 * selection: a side item calls select directly, a bar tab reaches it through the controller's
 * signal, and select then updates the items, puts up the page and emits selected last.
 */
#include "kits/settings/vareno_settings_tabs.h"

#include <QtWidgets/QApplication>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtGui/QWheelEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace quilta {

using settingskit::SettingsKitLook;

// Both the height calculation and the painting of a side item use this function, so their line
// breaks agree as long as they pass the same font and width.
QStringList settingsKitWrappedLines(const QFont& font, const QString& text, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (true) {
        // An invalid line means the text is used up; this is the loop's way out.
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // A very narrow item can ask for a negative width, for example 50 - 54 = -4, which becomes
        // 1 here.
        line.setLineWidth(std::max(1.0, width));
        // The line's range includes the space it was broken at, so trimming keeps that space out
        // of the painted text.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

namespace {

// The size hints, the height calculation and the painting share these sizes, so a change here
// moves measured and painted geometry together.
constexpr int kTabBarHeight = 46;
constexpr double kTabPadX = 16;
constexpr double kTabIcon = 16;
constexpr double kTabIconGap = 6;
constexpr double kSideItemMin = 42;
constexpr double kSideItemPadX = 12;
constexpr double kSideItemPadY = 10;
constexpr double kSideIcon = 18;
constexpr double kSideIconGap = 12;
constexpr int kSideListInset = 10;
constexpr int kSideItemMargin = 8;

// The colour is passed by value, so the caller's copy stays as it was. The alpha replaces the one
// the colour had, it is not multiplied with it.
QColor settingsKitAlpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

// The selected weight is usually the wider one, which is why the size calculations below measure
// with the selected font whatever the current state.
QFont tabLabelFont(bool selected) { return settingskit::font(13.5, selected ? 700 : 500); }
QFont sideLabelFont(bool selected) { return settingskit::font(14, selected ? 700 : 500); }

void settingsKitScrollLook(QScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    // With no fill of its own the viewport lets the surface painted behind it show through.
    area->viewport()->setAutoFillBackground(false);
}

// Wrapped height of a text in a width.
double settingsKitWrappedHeight(const QFont& font, const QString& text, double width) {
    // Counts lines and multiplies by the font height: two lines of 17 give 34. The painting of a
    // side item steps by the same height.
    return settingsKitWrappedLines(font, text, width).size() * QFontMetricsF(font).height();
}

// One tab of the narrow layout's bar: icon, a gap of 6, the label; the indicator under the label.
class SettingsKitTabButton : public QAbstractButton {
public:
    SettingsKitTabButton(const VarenoSettingsTab& tab, QWidget* parent) : QAbstractButton(parent), icon_(tab.icon) {
        setText(tab.label);
        setAccessibleName(tab.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setObjectName(QStringLiteral("vareno-settings-tab-") + tab.id);
        settingskit::followTextSize(this);
    }
    void setSelected(bool on) {
        setChecked(on);
        update();
    }
    QSize sizeHint() const override {
        // Measured with the selected font, so a tab keeps its width when the selection moves and
        // its neighbours don't shift. A label 50 wide gives 32 + 16 + 6 + 50 = 104.
        const double w = kTabPadX * 2 + kTabIcon + kTabIconGap + std::ceil(QFontMetricsF(tabLabelFont(true)).horizontalAdvance(text()));
        return QSize(int(std::ceil(w)), kTabBarHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SettingsKitLook look = settingskit::look();
        const bool on = isChecked();
        const QColor color = on ? look.primary : look.muted;
        if (hasFocus()) p.fillRect(rect(), settingsKitAlpha(look.primary, 0.08));
        const QFont f = tabLabelFont(on);
        // This measures with the font really painted, so an unselected label may need less than
        // the hint reserved. In a tab 104 wide, a label of 46 makes the content 68 wide and starts
        // it at (104 - 68) / 2 = 18.
        const double labelW = std::ceil(QFontMetricsF(f).horizontalAdvance(text()));
        const double contentW = kTabIcon + kTabIconGap + labelW;
        const double x = (width() - contentW) / 2;
        settingskit::paintGlyph(p, QRectF(x, (height() - kTabIcon) / 2.0, kTabIcon, kTabIcon), icon_, color, kTabIcon);
        p.setFont(f);
        p.setPen(color);
        // The extra unit of width keeps a label from being clipped when it comes out a fraction
        // wider than measured.
        p.drawText(QRectF(x + kTabIcon + kTabIconGap, 0, labelW + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        if (on) {
            p.setPen(Qt::NoPen);
            p.setBrush(look.primary);
            // The indicator spans icon, gap and label rather than the whole tab, and sits on the
            // lowest 3 pixels.
            p.drawRoundedRect(QRectF(x, height() - 3, contentW, 3), 1.5, 1.5);
        }
    }

private:
    VarenoIcon icon_;
};

// Turns an up-and-down wheel over the tab bar into sideways scrolling.
class SettingsKitBarWheel : public QObject {
public:
    // The scroll area is also the parent, so the filter is destroyed with the area it points to.
    explicit SettingsKitBarWheel(QScrollArea* area) : QObject(area), area_(area) {}

protected:
    // Events other than the wheel go on to their target. A wheel event is consumed, so the scroll
    // area doesn't handle it a second time.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Touchpads usually report pixels, which are used as they are. A plain mouse wheel reports
        // angles instead: one notch is 120, which gives 40 pixels.
        const int dy = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 3;
        const int dx = wheel->pixelDelta().x() != 0 ? wheel->pixelDelta().x() : wheel->angleDelta().x() / 3;
        QScrollBar* bar = area_->horizontalScrollBar();
        // A sideways movement wins over a vertical one. Turning the wheel down gives a negative
        // delta, so from 100 a notch leads to 100 - (-40) = 140; the scroll bar itself clamps the
        // value to its range.
        bar->setValue(bar->value() - (dx != 0 ? dx : dy));
        return true;
    }

private:
    QScrollArea* area_;
};

// The bar's own surface: background and the thin bottom border.
class SettingsKitTopBar : public QWidget {
public:
    explicit SettingsKitTopBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("vareno-settings-topbar"));
        // The extra pixel is the border line painted below. It stays visible because buildNarrow
        // leaves a bottom margin of 1 in this widget's layout.
        setFixedHeight(kTabBarHeight + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const SettingsKitLook look = settingskit::look();
        p.fillRect(rect(), look.surface);
        p.fillRect(QRectF(0, height() - 1, width(), 1), settingsKitAlpha(look.outlineVariant, 0.6));
    }
};

// One item of the side list: icon, a gap of 12, the label (wrapping); the selected item on a
// tint of the primary colour that fades in over 200 ms.
class SettingsKitSideItem : public QAbstractButton {
public:
    SettingsKitSideItem(const VarenoSettingsTab& tab, QWidget* parent) : QAbstractButton(parent), icon_(tab.icon) {
        setObjectName(QStringLiteral("vareno-settings-side-") + tab.id);
        setText(tab.label);
        setAccessibleName(tab.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        settingskit::followTextSize(this);
    }
    void setSelected(bool on, bool animate) {
        // With nothing to change and no fade running, the tint is put straight to its end value.
        if (on == isChecked() && anim_ == nullptr) {
            tint_ = on ? 1 : 0;
            update();
            return;
        }
        setChecked(on);
        const double target = on ? 1 : 0;
        if (!animate || !settingskit::animations()) {
            tint_ = target;
            update();
            return;
        }
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(tint_);
        anim->setEndValue(target);
        anim->setDuration(200);
        QObject::connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            tint_ = v.toDouble();
            update();
        });
        // DeleteWhenStopped destroys the animation once it ends, so the pointer has to be cleared
        // here; otherwise it would dangle, and the null test at the top of setSelected would keep
        // failing.
        QObject::connect(anim, &QVariantAnimation::finished, this, [this] { anim_ = nullptr; });
        anim_ = anim;
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    // Layouts ask this before they use heightForWidth; without it a wrapped label would get the
    // height of the size hint whatever the real width.
    bool hasHeightForWidth() const override { return true; }
    // Measures with the selected font, so selecting an item can't push its label onto a line there
    // is no room for. At a width of 200 the label gets 200 - 24 - 18 - 12 = 146. One line of 20
    // gives 40, which is raised to the minimum of 42; two lines give 60.
    int heightForWidth(int w) const override {
        const double labelW = w - kSideItemPadX * 2 - kSideIcon - kSideIconGap;
        const double h = settingsKitWrappedHeight(sideLabelFont(true), text(), labelW) + kSideItemPadY * 2;
        return int(std::ceil(std::max(kSideItemMin, h)));
    }
    // The 200 is just a starting width; the real height follows from the width the layout hands
    // out.
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    QSize minimumSizeHint() const override { return QSize(60, int(kSideItemMin)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const SettingsKitLook look = settingskit::look();
        const bool on = isChecked();
        // Tests the tint and not the checked state, so an item that is fading out still paints
        // what is left of its tint. The hover and focus shade appears only on an item without
        // tint.
        if (tint_ > 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(settingsKitAlpha(look.primary, 0.10 * tint_));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        } else if (underMouse() || hasFocus()) {
            p.setPen(Qt::NoPen);
            p.setBrush(settingsKitAlpha(look.onSurface, 0.05));
            p.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const QColor iconColor = on ? look.primary : look.muted;
        const QColor labelColor = on ? look.primary : look.onSurface;
        settingskit::paintGlyph(p, QRectF(kSideItemPadX, (height() - kSideIcon) / 2.0, kSideIcon, kSideIcon), icon_,
                                iconColor, kSideIcon);
        const double x = kSideItemPadX + kSideIcon + kSideIconGap;
        // This width must stay equal to the one heightForWidth wraps in: with x at 42, width - 42
        // - 12 is the same width - 54. If they differ, the label can break into more lines than
        // the height allows for.
        const QRectF textBox(x, kSideItemPadY, width() - x - kSideItemPadX, height() - 2 * kSideItemPadY);
        // The lines the height was measured with, centred as a block.
        const QFont font = sideLabelFont(on);
        const QStringList lines = settingsKitWrappedLines(font, text(), textBox.width());
        const double lineH = QFontMetricsF(font).height();
        // An unselected label may take fewer lines than were measured with the selected font. One
        // line of 20 in a box of 40 that begins at 10 starts at 10 + (40 - 20) / 2 = 20.
        double y = textBox.top() + (textBox.height() - lines.size() * lineH) / 2;
        p.setFont(font);
        p.setPen(labelColor);
        for (const QString& line : lines) {
            p.drawText(QRectF(textBox.left(), y, textBox.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineH;
        }
    }
    // The hover shade depends on underMouse(), so entering and leaving must each ask for a
    // repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    VarenoIcon icon_;
    // Strength of the selection tint from 0 to 1; the painting multiplies it by 0.10 to get the
    // alpha.
    double tint_ = 0;
    // Set while a fade runs and null otherwise. The item is the animation's parent, so a fade cut
    // short by the item's destruction goes with it.
    QVariantAnimation* anim_ = nullptr;
};

// The side panel: the list's colour and the thin right border.
class SettingsKitSidePanel : public QWidget {
public:
    explicit SettingsKitSidePanel(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("vareno-settings-side")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const SettingsKitLook look = settingskit::look();
        p.fillRect(rect(), look.surfaceLowest);
        // Drawn on the last pixel column, which buildSide keeps free with a right margin of 1.
        p.fillRect(QRectF(width() - 1, 0, 1, height()), settingsKitAlpha(look.outlineVariant, 0.6));
    }
};

}  // namespace

// ---- VarenoTabController ----------------------------------------------------------------------

VarenoTabController::VarenoTabController(int index, int length, QObject* parent)
    : QObject(parent), index_(index), length_(length) {}

// The new index is stored before the signal goes out, so a listener that reads index() sees it. A
// repeated or out-of-range index is ignored without a signal; with a length of 0 that is every
// index.
void VarenoTabController::animateTo(int index) {
    if (index < 0 || index >= length_ || index == index_) return;
    index_ = index;
    emit indexChanged(index);
}

// Staying silent matters: select calls this through ensureController, and a signal here would
// report the frame's own move back to it.
void VarenoTabController::jumpTo(int index) {
    if (index < 0 || index >= length_) return;
    index_ = index;
}

// ---- VarenoSettingsPage -----------------------------------------------------------------------

VarenoSettingsPage::VarenoSettingsPage(const QList<QWidget*>& children, std::optional<QMargins> insets, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(QStringLiteral("vareno-settings-page"));
    settingsKitScrollLook(this);
    // The body follows the viewport's width, so the children have to fit it; the sideways scroll
    // bar is switched off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("vareno-settings-page-body"));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(insets.value_or(defaultInsets()));
    column->setSpacing(0);
    // Null entries are skipped. The layout already sits on body_, so each added child becomes
    // body_'s and is destroyed with it.
    for (QWidget* child : children)
        if (child) column->addWidget(child);
    // Takes up the spare height, so a short list stays at the top instead of being spread out.
    column->addStretch(1);
    setWidget(body_);
    // Must come after setWidget, which turns the background fill on for the widget it is given.
    body_->setAutoFillBackground(false);
}

// ---- VarenoSettingsTabs -----------------------------------------------------------------------

VarenoSettingsTabs::VarenoSettingsTabs(QList<VarenoSettingsTab> tabs, Options options, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), options_(std::move(options)) {
    setObjectName(QStringLiteral("vareno-settings-tabs"));
    // Reads the members, because the parameters have already been moved from. No child widgets are
    // made here; they wait for the first resize or show.
    index_ = initialIndex(tabs_, options_.initialId);
}

VarenoSettingsTabs::~VarenoSettingsTabs() = default;

// The breakpoint itself belongs to the side layout: with 720, a width of 720 gives the side list
// and 719 the tab bar.
bool VarenoSettingsTabs::usesSideLayout(double availableWidth, double sideBreakpoint) {
    return availableWidth >= sideBreakpoint;
}

// The result is 0 for an empty list too, so it isn't proof that a tab exists; code that uses
// index_ checks it against the number of tabs.
int VarenoSettingsTabs::initialIndex(const QList<VarenoSettingsTab>& tabs, const std::optional<QString>& initialId) {
    if (!initialId) return 0;
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (tabs.at(i).id == *initialId) return int(i);
    return 0;
}

void VarenoSettingsTabs::setTabs(QList<VarenoSettingsTab> tabs) {
    // Taken before the move, which leaves the parameter without a dependable content.
    const int count = int(tabs.size());
    tabs_ = std::move(tabs);
    const int before = index_;
    // With index 4 and three new tabs the selection becomes 2. With no tabs it becomes 0, which
    // then points at nothing.
    if (index_ >= count) index_ = std::max(0, count - 1);
    // A controller's length is fixed when it is made, so another count needs another controller;
    // the next narrow build creates it. Deletion is deferred because this call may come from a
    // listener of its signal.
    if (controller_ && controller_->length() != count) {
        controller_->deleteLater();
        controller_ = nullptr;
    }
    // The pages shown are rebuilt from the new builders.
    tearDown();
    // tearDown has set the layout to None, so syncLayout sees a difference and builds again even
    // at an unchanged width. With no tabs the wanted layout is None as well and nothing is built.
    syncLayout();
    // Comes after the rebuild, so a listener that calls page() gets a page from the new builders.
    if (index_ != before) emit selected(index_);
}

// In the narrow layout the width is just stored, and takes effect when the side layout is next
// placed.
void VarenoSettingsTabs::setSideWidth(double width) {
    options_.sideWidth = width;
    if (layout_ == Layout::Side) placeSide();
}

QWidget* VarenoSettingsTabs::page() const {
    if (layout_ == Layout::Side) return sidePage_;
    if (layout_ == Layout::Narrow) return kept_.value(index_).data();
    return nullptr;
}

QWidget* VarenoSettingsTabs::keptPage(int i) const { return kept_.value(i).data(); }

// index_ changes first because the item refresh and the page building read it. Before any layout
// exists only the index and the signal remain; the later build starts from that index.
void VarenoSettingsTabs::select(int i) {
    if (i < 0 || i >= tabs_.size() || i == index_) return;
    index_ = i;
    if (layout_ == Layout::Narrow) {
        // Brings the controller to the new index without a signal, so a selection made by the host
        // doesn't come back through indexChanged.
        ensureController();
        refreshItems();
        showNarrowPage();
    } else if (layout_ == Layout::Side) {
        refreshItems();
        buildSidePage();
    }
    emit selected(index_);
}

void VarenoSettingsTabs::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncLayout();
}

void VarenoSettingsTabs::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    syncLayout();
    // The selected tab takes the focus as the frame shows, so the keyboard starts from the list
    // of tabs (a blind Space must not flip the first switch of a page).
    QPointer<VarenoSettingsTabs> self(this);
    // Runs once control is back in the event loop. The frame may have been hidden again by then,
    // so visibility is tested anew, and focus already held by something inside the frame is left
    // where it is.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible()) return;
        QWidget* now = QApplication::focusWidget();
        if (now && self->isAncestorOf(now)) return;
        const QList<QWidget*>& items = self->layout_ == Layout::Side ? self->sideItems_ : self->tabButtons_;
        // The range check also covers a frame without tabs, where the chosen list is empty.
        if (self->index_ >= 0 && self->index_ < items.size()) items.at(self->index_)->setFocus(Qt::OtherFocusReason);
    });
}

// Rebuilds only when the layout changes. With a breakpoint of 720, going from 800 to 900 just
// moves the widgets and keeps the page, while going from 800 to 700 drops the side list and builds
// the tab bar.
void VarenoSettingsTabs::syncLayout() {
    Layout wanted = Layout::None;
    if (!tabs_.isEmpty()) wanted = usesSideLayout(width(), options_.sideBreakpoint) ? Layout::Side : Layout::Narrow;
    if (wanted != layout_) {
        tearDown();
        // Has to follow tearDown, which resets layout_ to None.
        layout_ = wanted;
        if (wanted == Layout::Narrow) buildNarrow();
        else if (wanted == Layout::Side) buildSide();
    }
    if (layout_ == Layout::Narrow && narrow_) narrow_->setGeometry(rect());
    if (layout_ == Layout::Side) placeSide();
}

// The three widgets deleted here own the rest, kept pages included, so what a page held in its
// widgets is lost when the layout changes. They are hidden at once but deleted later, since the
// call may come from the click of a button among them. The controller and index_ survive.
void VarenoSettingsTabs::tearDown() {
    for (QWidget* w : {narrow_, side_, static_cast<QWidget*>(content_.data())}) {
        if (!w) continue;
        w->hide();
        w->deleteLater();
    }
    narrow_ = nullptr;
    barScroll_ = nullptr;
    bar_ = nullptr;
    stack_ = nullptr;
    kept_.clear();
    tabButtons_.clear();
    side_ = nullptr;
    sideList_ = nullptr;
    sideItems_.clear();
    content_ = nullptr;
    sidePage_ = nullptr;
    layout_ = Layout::None;
}

VarenoTabController* VarenoSettingsTabs::ensureController() {
    if (!controller_) {
        controller_ = new VarenoTabController(index_, int(tabs_.size()), this);
        connect(controller_, &VarenoTabController::indexChanged, this, [this](int i) {
            // Lets taps and outside calls of animateTo through to select, and ignores an index the
            // frame already has.
            if (i != index_) select(i);
        });
    }
    // The side layout doesn't move the controller. If it was left at 0 and the side list went to
    // 2, the next narrow build brings it to 2 here.
    if (controller_->index() != index_) controller_->jumpTo(index_);
    return controller_;
}

void VarenoSettingsTabs::buildNarrow() {
    ensureController();
    narrow_ = new QWidget(this);
    narrow_->setObjectName(QStringLiteral("vareno-settings-narrow"));
    auto* column = new QVBoxLayout(narrow_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new SettingsKitTopBar(narrow_);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 1);
    barScroll_ = new QScrollArea(top);
    settingsKitScrollLook(barScroll_);
    barScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    barScroll_->setWidgetResizable(true);
    bar_ = new QWidget;
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (qsizetype i = 0; i < tabs_.size(); ++i) {
        auto* button = new SettingsKitTabButton(tabs_.at(i), bar_);
        const int position = int(i);
        // A tap goes through the controller, so its other listeners hear of it too; the frame's
        // own selection follows from indexChanged. The position is captured by value because the
        // loop variable moves on.
        connect(button, &QAbstractButton::clicked, this, [this, position] {
            if (VarenoTabController* c = ensureController()) c->animateTo(position);
        });
        row->addWidget(button);
        tabButtons_.append(button);
    }
    row->addStretch(1);
    barScroll_->setWidget(bar_);
    bar_->setAutoFillBackground(false);
    // Installed on the viewport because a wheel event the tab buttons don't accept travels up
    // through their parents to it.
    barScroll_->viewport()->installEventFilter(new SettingsKitBarWheel(barScroll_));
    topLayout->addWidget(barScroll_);
    column->addWidget(top);

    stack_ = new QStackedWidget(narrow_);
    stack_->setObjectName(QStringLiteral("vareno-settings-pages"));
    column->addWidget(stack_, 1);
    narrow_->setGeometry(rect());
    narrow_->show();
    refreshItems();
    showNarrowPage();
}

void VarenoSettingsTabs::showNarrowPage() {
    if (!stack_ || index_ < 0 || index_ >= tabs_.size()) return;
    QPointer<QWidget> page = kept_.value(index_);
    // The entry is also null when a kept page has been destroyed elsewhere, and the page is then
    // built again.
    if (!page) {
        // Built on its first visit and kept alive from then on.
        QWidget* built = buildPage(index_);
        page = built;
        kept_.insert(index_, page);
        stack_->addWidget(built);
    }
    stack_->setCurrentWidget(page);
    // The margin of 24 leaves part of a neighbouring tab in view, where there is one.
    if (barScroll_ && index_ < tabButtons_.size()) barScroll_->ensureWidgetVisible(tabButtons_.at(index_), 24, 0);
}

void VarenoSettingsTabs::buildSide() {
    side_ = new SettingsKitSidePanel(this);
    auto* column = new QVBoxLayout(side_);
    column->setContentsMargins(0, 0, 1, 0);
    sideList_ = new QScrollArea(side_);
    settingsKitScrollLook(sideList_);
    sideList_->setWidgetResizable(true);
    sideList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(kSideItemMargin, kSideListInset, kSideItemMargin, kSideListInset);
    items->setSpacing(2);
    for (qsizetype i = 0; i < tabs_.size(); ++i) {
        auto* item = new SettingsKitSideItem(tabs_.at(i), list);
        const int position = int(i);
        connect(item, &QAbstractButton::clicked, this, [this, position] { select(position); });
        items->addWidget(item);
        sideItems_.append(item);
    }
    items->addStretch(1);
    sideList_->setWidget(list);
    list->setAutoFillBackground(false);
    column->addWidget(sideList_);
    side_->show();
    refreshItems();
    buildSidePage();
}

void VarenoSettingsTabs::buildSidePage() {
    if (content_) {
        content_->hide();
        content_->deleteLater();
        // deleteLater leaves the old holder alive for now, so the pointer wouldn't clear itself
        // yet; without this line an early return below would leave contentHolder() on the old
        // page.
        content_ = nullptr;
    }
    if (index_ < 0 || index_ >= tabs_.size()) return;
    // Only the selected page exists here: every selection builds it from scratch.
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("vareno-settings-content-") + tabs_.at(index_).id);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* built = buildPage(index_);
    layout->addWidget(built);
    sidePage_ = built;
    // Must be set before placeSide, which positions content_; showing the holder last keeps it
    // from appearing at its default geometry.
    content_ = holder;
    placeSide();
    holder->show();
}

// With a width of 1100, a side width of 232 and a content limit of 760, the room is 868, the page
// takes 760 from x = 232, and 108 stay empty on the right. A frame narrower than the side width
// gives the list all of it and the page none.
void VarenoSettingsTabs::placeSide() {
    const int sideW = int(std::lround(std::min<double>(options_.sideWidth, width())));
    if (side_) side_->setGeometry(0, 0, sideW, height());
    if (content_) {
        const int room = std::max(0, width() - sideW);
        const int w = int(std::min<double>(room, options_.maxContentWidth));
        content_->setGeometry(sideW, 0, w, height());
    }
}

// The casts rely on buildNarrow and buildSide being the code that fills these lists. One of them
// is empty at a time, so one loop does nothing. Side items fade only in a visible frame.
void VarenoSettingsTabs::refreshItems() {
    for (qsizetype i = 0; i < tabButtons_.size(); ++i)
        static_cast<SettingsKitTabButton*>(tabButtons_.at(i))->setSelected(i == index_);
    for (qsizetype i = 0; i < sideItems_.size(); ++i)
        static_cast<SettingsKitSideItem*>(sideItems_.at(i))->setSelected(i == index_, isVisible());
}

// A tab without a builder, or whose builder returns null, gets an empty widget, so callers can add
// the result to a layout untested. They must check the index themselves.
QWidget* VarenoSettingsTabs::buildPage(int i) {
    QWidget* page = nullptr;
    const VarenoSettingsTab& tab = tabs_.at(i);
    if (tab.builder) page = tab.builder();
    if (!page) page = new QWidget;
    return page;
}

}  // namespace quilta
