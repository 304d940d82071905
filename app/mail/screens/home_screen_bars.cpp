// The home screen's bars: the main bar, the selection bar, the inbox tabs and the quick filters.
#include "mail/screens/settings/settings_screen.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/screens/home_screen.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>

namespace lettra {

namespace {

// One inbox tab: label, optional count badge, 3 px underline when current.
class HomeTabButton : public QAbstractButton {
public:
    // The name of the tab as HomeState::tabs() spells it. followBars() compares it with the
    // state's tab and looks the count up by it.
    QString key;
    qint64 count = 0;
    bool current = false;

    // The fixed height equals the 48 px that buildTabsBar() gives the scroll row. Only the width
    // is left to the layout, between sizeHint() and minimumSizeHint().
    explicit HomeTabButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The label and its count; 16 px on each side when there is room, down to 6 px in a narrow
    // list, so that the last tab is never cut at the edge.
    int contentWidth() const {
        // Measured in the heavier weight even while the tab is not current, so the width asked for
        // stays the same when the tab becomes current and its neighbours do not shift.
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        // The gap of 6 px belongs to the badge: a label of 60 px with a badge of 20 px gives 86,
        // and the same label with a count of 0 gives 60.
        return QFontMetrics(f).horizontalAdvance(text()) + (count > 0 ? 6 + kCountWidth(count) : 0);
    }
    QSize sizeHint() const override { return {contentWidth() + 32, 48}; }
    QSize minimumSizeHint() const override { return {contentWidth() + 12, 48}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const KTokens& t = lettraTheme().tokens;
        QPainter p(this);
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(current ? QFont::DemiBold : QFont::Normal);
        p.setFont(f);
        p.setPen(mailColor(current ? t.accent : t.muted));
        const int w = QFontMetrics(f).horizontalAdvance(text());
        // Whatever width the layout gave is turned back into side padding. With a content of 80
        // px, a width of 112 gives 16, 100 gives 10 and 92 gives 6; beyond those ends the clamp
        // holds the value.
        const int pad = std::clamp((width() - contentWidth()) / 2, 6, 16);
        p.drawText(QRect(pad, 0, w + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        if (count > 0) paintKCount(p, QPoint(pad + w + 6, height() / 2), count, current);
        // The line starts at half the padding and ends as far from the other side: with a width of
        // 112 and a padding of 16 it runs from 8 to 104, a little wider than the content.
        if (current) p.fillRect(QRect(pad / 2, height() - 3, width() - pad, 3), mailColor(t.accent));
    }
};

// Wraps a bar's content so that it can be scrolled sideways when the list is narrow. The scroll
// area takes ownership of `content`, so callers create it without a parent, and its layout must
// already be set when it arrives here.
QScrollArea* homeScrollRow(QWidget* parent, QWidget* content, int height) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // The content grows with the viewport but never goes below its layout's minimum width. Past
    // that point the row scrolls instead of squeezing the buttons further.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This hides the bar only; the row can still be scrolled, and a visible bar would take its
    // height from the fixed row.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    // The row stands on the mailbox's surface in either theme, not on the scroll area's ground.
    mailSurface(scroll->viewport());
    mailSurface(content);
    return scroll;
}

}  // namespace

// Creates the widgets once, as children of bars_, which must exist by then. The title, the avatar
// and the visibility of Back and the menu button are left to followBars().
QWidget* HomeScreen::buildMainBar() {
    auto* bar = new QWidget(bars_);
    bar->setObjectName(QStringLiteral("lettra-main-bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 12, 0);
    row->setSpacing(2);
    auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
    back->setObjectName(QStringLiteral("lettra-back"));
    connect(back, &QAbstractButton::clicked, this, [this] {
        // onBack_ is empty by default. followBars() hides the button in that case, and calling an
        // empty std::function would throw.
        if (onBack_) onBack_();
    });
    backBtn_ = back;
    auto* menu = new KIconButton(QStringLiteral("menu"), QString(), bar);
    menu->setObjectName(QStringLiteral("lettra-menu"));
    connect(menu, &QAbstractButton::clicked, this, &HomeScreen::openDrawer);
    menuBtn_ = menu;
    row->addWidget(back);
    row->addWidget(menu);
    row->addSpacing(8);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("lettra-title"));
    // The title can be the name of a user's own folder. With the label's automatic format, a name
    // that looks like markup would be rendered as rich text.
    title_->setTextFormat(Qt::PlainText);
    followLettraTheme(title_, [label = title_] {
        label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(lettraTheme().tokens.text).name()));
    });
    row->addWidget(title_, 1);
    // The untranslated key stays on the button as "tipKey", because the tip itself holds only the
    // translated text. barActions_ collects the buttons of both bars, so their tips can be found
    // again by key.
    const auto action = [this, bar, row](const QString& icon, const QString& tip, const QString& name) {
        auto* b = new KIconButton(icon, L::t(tip), bar);
        b->setObjectName(name);
        b->setProperty("tipKey", tip);
        barActions_.append(b);
        row->addWidget(b);
        return b;
    };
    connect(action(QStringLiteral("search"), QStringLiteral("search"), QStringLiteral("lettra-search")), &QAbstractButton::clicked,
            this, [this] { openPlace(QStringLiteral("search")); });
    // A fresh and not silent load: the list goes into its loading state, and a failure is
    // reported. load() itself falls back to a request that is not fresh when this one gets no
    // answer.
    connect(action(QStringLiteral("refresh"), QStringLiteral("list_refresh"), QStringLiteral("lettra-refresh")),
            &QAbstractButton::clicked, this, [this] { HomeState::spawn(state_->load(true, false)); });
    connect(action(QStringLiteral("settings"), QStringLiteral("set_title"), QStringLiteral("lettra-settings")),
            &QAbstractButton::clicked, this, [this] {
                auto* settingsPage = new SettingsScreen;
                connect(settingsPage, &SettingsScreen::closed, this, &HomeScreen::popPage);
                // The closer runs at some later time, so it holds a guarded pointer to the state
                // and does nothing if the state is gone.
                QPointer<HomeState> st(state_);
                pushPage(settingsPage, [st] {
                    if (st) HomeState::spawn(st->load(false, true));
                });
            });
    row->addSpacing(6);
    // A placeholder look; followBars() sets the name and address once the account is known.
    meAvatar_ = new KAvatar(KAvatarLook{QStringLiteral("?"), {}, 32}, bar);
    meAvatar_->setObjectName(QStringLiteral("lettra-me"));
    row->addWidget(meAvatar_);
    return bar;
}

// The actions here work on whole threads: the selection holds single uids, and
// selectedThreadUids() widens them to all mails of their threads. They read the selection at the
// moment of the click.
QWidget* HomeScreen::buildSelectionBar() {
    auto* bar = new QWidget(bars_);
    bar->setObjectName(QStringLiteral("lettra-selection-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    followLettraTheme(bar, [bar] {
        // The id selector keeps the background on the bar itself; a bare rule would also reach the
        // child buttons and the label.
        bar->setStyleSheet(QStringLiteral("#lettra-selection-bar { background: %1; }").arg(mailColor(lettraTheme().tokens.accentWeak).name()));
    });
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 12, 0);
    auto* close = new KIconButton(QStringLiteral("x"), QString(), bar);
    close->setObjectName(QStringLiteral("lettra-sel-close"));
    // Only the state changes here. The main bar comes back when followBars() next runs and finds
    // that nothing is being selected.
    connect(close, &QAbstractButton::clicked, this, [this] { state_->clearSelection(); });
    row->addWidget(close);
    selCount_ = new QLabel(bar);
    selCount_->setObjectName(QStringLiteral("lettra-sel-count"));
    followLettraTheme(selCount_, [label = selCount_] {
        label->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(lettraTheme().tokens.text).name()));
    });
    row->addWidget(selCount_, 1);
    const auto action = [this, bar, row](const QString& icon, const QString& tip, const QString& name) {
        auto* b = new KIconButton(icon, L::t(tip), bar);
        b->setObjectName(name);
        b->setProperty("tipKey", tip);
        barActions_.append(b);
        row->addWidget(b);
        return b;
    };
    connect(action(QStringLiteral("check"), QStringLiteral("bulk_read"), QStringLiteral("lettra-sel-read")), &QAbstractButton::clicked,
            this, [this] { HomeState::spawn(state_->act(state_->selectedThreadUids(), QStringLiteral("read"))); });
    connect(action(QStringLiteral("archive"), QStringLiteral("act_archive"), QStringLiteral("lettra-sel-archive")),
            &QAbstractButton::clicked, this, [this] { HomeState::spawn(state_->act(state_->selectedThreadUids(), QStringLiteral("archive"))); });
    connect(action(QStringLiteral("alert"), QStringLiteral("act_spam"), QStringLiteral("lettra-sel-spam")), &QAbstractButton::clicked,
            this, [this] { HomeState::spawn(state_->act(state_->selectedThreadUids(), QStringLiteral("spam"))); });
    // Trash is the one action here that goes through a question first; the others start act()
    // directly.
    connect(action(QStringLiteral("trash"), QStringLiteral("act_trash"), QStringLiteral("lettra-sel-trash")), &QAbstractButton::clicked,
            this, [this] { confirmTrash(state_->selectedThreadUids()); });
    return bar;
}

QWidget* HomeScreen::buildTabsBar() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);
    for (const QString& key : HomeState::tabs()) {
        // HomeTabButton is known only in this source file, so tabButtons_ stores plain QWidget
        // pointers. followBars() casts them back without a check: nothing but a HomeTabButton may
        // be appended.
        auto* b = new HomeTabButton(content);
        b->key = key;
        b->setProperty("tabKey", key);
        b->setObjectName(QStringLiteral("lettra-tab-") + key);
        b->setText(L::t(QStringLiteral("tab_") + key));
        connect(b, &QAbstractButton::clicked, this, [this, key] { state_->setTab(key); });
        row->addWidget(b);
        tabButtons_.append(b);
    }
    // The stretch takes the spare width, so the tabs keep to the left at their preferred size.
    row->addStretch();
    auto* scroll = homeScrollRow(listColumn_, content, 48);
    scroll->setObjectName(QStringLiteral("lettra-tabs"));
    return scroll;
}

QWidget* HomeScreen::buildFilterBar() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    // followBars() pairs chips_ with HomeState::filters() by index, so the chips must be appended
    // in exactly this order, one for each filter.
    for (const QString& key : HomeState::filters()) {
        auto* chip = new KChip(L::t(QStringLiteral("kit_filter_") + key), content);
        chip->setObjectName(QStringLiteral("lettra-filter-") + key);
        // The state decides which chip is checked. A click on the chip already in use still calls
        // setFilter(), which emits changed() even then, so followBars() can check it again.
        chip->setAutoExclusive(false);
        connect(chip, &QAbstractButton::clicked, this, [this, key] { state_->setFilter(key); });
        row->addWidget(chip);
        chips_.append(chip);
    }
    row->addStretch();
    auto* scroll = homeScrollRow(listColumn_, content, 52);
    scroll->setObjectName(QStringLiteral("lettra-filters"));
    return scroll;
}

// Copies the state into widgets that already exist, so it may run any number of times but only
// after all the bars are built.
void HomeScreen::followBars() {
    const HomeState& s = *state_;
    const bool wide = s.wide();
    bars_->setCurrentWidget(s.selecting() ? selectionBar_ : mainBar_);
    // Counts the selected entries, not the mails behind them: one selected thread of three mails
    // shows 1, while an action sends three uids.
    selCount_->setText(QString::number(s.selected().size()));
    title_->setText(s.title());
    backBtn_->setVisible(bool(onBack_));
    menuBtn_->setVisible(!wide);
    // The account can still be unknown, for instance before the first refresh has answered; the
    // avatar then shows "?" with no address.
    const std::optional<Me>& me = AppState::instance().me();
    meAvatar_->setLook(KAvatarLook{me ? me->shownName() : QStringLiteral("?"), me ? me->email : QString(), 32});
    tabsBar_->setVisible(s.showTabs());
    for (QWidget* w : tabButtons_) {
        auto* b = static_cast<HomeTabButton*>(w);
        b->current = b->key == s.tab();
        // A tab that the server sent no count for reads as 0, which draws no badge.
        b->count = s.tabCounts().value(b->key);
        // The fields of the button are plain values that notify nobody. A new count changes the
        // width it asks for, so the layout has to be told, and the underline needs a repaint.
        b->updateGeometry();
        b->update();
    }
    for (int i = 0; i < chips_.size(); ++i) chips_.at(i)->setChecked(HomeState::filters().at(i) == s.filter());
}

}  // namespace lettra
