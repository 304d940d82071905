/*
 * Builds the card directory page and keeps it in step with PartnersController, which holds the
 * state. Clicks and searches go to the controller as calls; its changed signal leads to render(),
 * which writes the state into the widgets and ends in relayout(). relayout() chooses between tiles
 * and rows and sizes them, and also runs alone when the page or the list is resized. The
 * controller reaches back to the page through the hooks set in the constructor. Widgets are
 * created without labels, because render() fills them in and runs again when the language changes.
 */
#include "screens/partners/partners_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "desktop/desktop_pane.h"
#include "screens/partners/partner_card_list.h"
#include "screens/partners/partner_company_view.h"
#include "screens/partners/partner_create_screen.h"
#include "screens/partners/partner_photo_picker.h"
#include "screens/partners/partner_widgets.h"
#include "shell/routes.h"
#include "widgets/adaptive_menu.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"
#include "widgets/side_scroll_area.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// There is no default branch, so a compiler that checks switches can point at a filter added
// without a label. The last return serves only values outside the enum.
QString filterLabelKey(PartnersFilter f) {
    switch (f) {
    case PartnersFilter::all: return QStringLiteral("vesto_filter_all");
    case PartnersFilter::favorite: return QStringLiteral("vesto_filter_favorite");
    case PartnersFilter::mine: return QStringLiteral("vesto_filter_mine");
    case PartnersFilter::private_: return QStringLiteral("vesto_filter_private");
    case PartnersFilter::draft: return QStringLiteral("vesto_filter_drafts");
    }
    return {};
}

// An empty name means a chip without an icon, as for "all" and "mine".
QString filterIcon(PartnersFilter f) {
    switch (f) {
    case PartnersFilter::favorite: return QStringLiteral("star");
    case PartnersFilter::private_: return QStringLiteral("lock");
    case PartnersFilter::draft: return QStringLiteral("drafts");
    default: return {};
    }
}

QString sortLabel(PartnersSort sort) {
    // Indexed by the number of the enum value: the keys have to stay in the order of PartnersSort,
    // and a new sort needs its key at the same position.
    static const char* keys[] = {"vesto_sort_recommended", "vesto_sort_newest", "vesto_sort_oldest",
                                 "vesto_sort_name",        "vesto_sort_company", "vesto_sort_favorite"};
    return s(QString::fromLatin1(keys[int(sort)]));
}

// The menu id of the entry that lifts the category filter. It begins with a control character,
// which keeps it apart from category names; showCategoryMenu builds and compares it through this
// constant.
const QString kAllCategories = QStringLiteral("\x01all");

// Despite the name it takes any colour. Both roles are set because plain widgets fill themselves
// with Window and item views with Base.
void placeWhite(QWidget* w, const QColor& colour = Qt::white) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

PartnerListView* makeCardListView(QWidget* parent, const QString& name) {
    auto* v = new PartnerListView(parent);
    v->setObjectName(name);
    v->setFrameShape(QFrame::NoFrame);
    v->setMouseTracking(true);
    // Nothing stays selected, yet clicked() is still emitted, and that is what opens a card or a
    // company.
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the view measure one item and use that size for the rest, so a delegate on these views
    // has to give all items the same size.
    v->setUniformItemSizes(true);
    // Static is set by hand because icon mode would otherwise let the user drag tiles around.
    v->setMovement(QListView::Static);
    v->setResizeMode(QListView::Adjust);
    placeWhite(v->viewport(), Tone::slate50);
    return v;
}

}  // namespace

// Goes through the route table, so the page class need not be known here. Without a builder for
// the route, a placeholder titled like "#12" is pushed instead.
void openPartnerDetail(QWidget* context, qint64 id) {
    PageArgs args;
    args.id = id;
    QWidget* page = Routes::hasPageBuilder(QStringLiteral("partner_detail"))
                        ? Routes::build(QStringLiteral("partner_detail"), args)
                        : placeholderPage(QStringLiteral("#%1").arg(id));
    // Marks the page with its card, so that the id can be read from any QWidget, the placeholder
    // included.
    page->setProperty("partnerId", id);
    push(context, page, QStringLiteral("partner/%1").arg(id));
}

PartnersScreen::PartnersScreen(const QString& company, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("partners-screen"));
    placeWhite(this);
    controller_ = new PartnersController(company, this);
    // The hooks hold a guarded pointer because the controller may call them after waiting for
    // something; once the screen is gone the pointer is null.
    QPointer<PartnersScreen> self(this);
    PartnersController::Hooks hooks;
    hooks.openPartner = [self](qint64 id) {
        if (self) openPartnerDetail(self, id);
    };
    // This lambda is not a coroutine itself: it hands on the task of pickCardPhoto, which has its
    // own copies of the arguments and does not depend on the lambda's captures.
    hooks.pickPhoto = [self]() -> QCoro::Task<std::optional<QString>> {
        return pickCardPhoto(self, askImageSource());
    };
    hooks.toast = [](const QString& text) { toast(text); };
    hooks.leave = [self] {
        if (!self) return;
        // Pops only when this page is the top one and has another below it. In the other cases,
        // such as a page without a navigator, the desktop pane is closed.
        if (Navigator* nav = Navigator::of(self); nav && nav->canPop() && nav->top() == self) nav->pop();
        else DesktopPane::I().closePage();
    };
    hooks.jumpTop = [self] {
        if (self) self->cards_->scrollToTop();
    };
    hooks.clearSearchField = [self] {
        if (self) self->field_->clear();
    };
    // Some hooks use `cards_` and `field_`, which do not exist yet. That is why open() is called
    // only at the end of the constructor.
    controller_->setHooks(std::move(hooks));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildBar();
    column->addWidget(bar_);
    column->addWidget(searchBar_);
    buildFilters();
    column->addWidget(filterPanel_);

    content_ = new QStackedWidget(this);
    forbidden_ = new PartnersStatusBlock(content_);
    forbidden_->setObjectName(QStringLiteral("partners-forbidden"));
    spinnerPage_ = new QWidget(content_);
    auto* sl = new QVBoxLayout(spinnerPage_);
    // One part of the free height goes above the spinner and two below, which places it in the
    // upper half of the page.
    sl->addStretch(1);
    sl->addWidget(new Spinner(28, QColor(), spinnerPage_), 0, Qt::AlignHCenter);
    sl->addStretch(2);
    companyView_ = new PartnerCompanyView([self](qint64 id) {
        if (self) self->controller_->openPartner(id);
    }, content_);
    listPage_ = new QWidget(content_);
    auto* ll = new QVBoxLayout(listPage_);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    banner_ = new PartnersErrorBanner(listPage_);
    connect(banner_, &PartnersErrorBanner::closeClicked, controller_, &PartnersController::clearError);
    slimHeader_ = new PartnerSlimHeader(false, listPage_);
    cards_ = makeCardListView(listPage_, QStringLiteral("partners-cards"));
    cardsModel_ = new PartnerCardModel(cards_);
    cards_->setModel(cardsModel_);
    gridDelegate_ = new PartnerGridDelegate(cards_);
    rowDelegate_ = new PartnerRowDelegate(cards_);
    connect(cards_, &QListView::clicked, this, [this](const QModelIndex& index) {
        controller_->openPartner(index.data(PartnerIdRole).toLongLong());
    });
    // Both are watched because the viewport can change its size while the view keeps its own, as
    // when the scroll bar appears.
    cards_->installEventFilter(this);
    cards_->viewport()->installEventFilter(this);
    connect(cards_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkPaging(); });
    // The range matters as well as the position: a first page too short to scroll never changes
    // the value, but it still has to be able to ask for more.
    connect(cards_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkPaging(); });
    customers_ = makeCardListView(listPage_, QStringLiteral("partners-customers"));
    customers_->setSpacing(1);
    customersModel_ = new PartnerCustomerModel(customers_);
    customers_->setModel(customersModel_);
    customers_->setItemDelegate(new PartnerCustomerDelegate(customers_));
    connect(customers_, &QListView::clicked, this, [this](const QModelIndex& index) {
        controller_->openCompany(index.data(PartnerCustomerRole).value<PartnerCustomer>().company);
    });
    // Holds a spinner, a button and a count line side by side; render() shows one of the three at
    // a time.
    footer_ = new QWidget(listPage_);
    footer_->setObjectName(QStringLiteral("partners-footer"));
    placeWhite(footer_, Tone::slate50);
    auto* fl = new QHBoxLayout(footer_);
    fl->setContentsMargins(12, 6, 12, 6);
    footerSpinner_ = new Spinner(18, QColor(), footer_);
    loadMore_ = new KButton(QString(), KButton::Kind::Outlined, footer_);
    connect(loadMore_, &QAbstractButton::clicked, controller_, &PartnersController::loadMore);
    countLine_ = new QLabel(footer_);
    countLine_->setFont(uiFont(12.5));
    countLine_->setTextFormat(Qt::PlainText);
    fl->addStretch(1);
    fl->addWidget(footerSpinner_);
    fl->addWidget(loadMore_);
    fl->addWidget(countLine_);
    fl->addStretch(1);
    ll->addWidget(banner_);
    ll->addWidget(slimHeader_);
    ll->addWidget(cards_, 1);
    ll->addWidget(customers_, 1);
    ll->addWidget(footer_);
    status_ = new PartnersStatusBlock(content_);
    status_->setObjectName(QStringLiteral("partners-status"));
    for (QWidget* w : {static_cast<QWidget*>(forbidden_), spinnerPage_, static_cast<QWidget*>(companyView_), listPage_,
                       static_cast<QWidget*>(status_)})
        content_->addWidget(w);
    column->addWidget(content_, 1);

    // Not part of the column layout: it floats over the content, and relayout() gives it its size
    // and place.
    fab_ = new KButton(QString(), KButton::Kind::Filled, this);
    fab_->setObjectName(QStringLiteral("partners-scan"));
    fab_->setIconName(QStringLiteral("document_scanner"));
    connect(fab_, &QAbstractButton::clicked, controller_, &PartnersController::scan);

    connect(controller_, &PartnersController::changed, this, &PartnersScreen::render);
    connect(&AppLang::code(), &ObservableBase::changed, this, &PartnersScreen::render);
    // Opened after the connections, so that changes made during the call already reach render().
    // The render() below draws the first state even if the call signalled no change.
    controller_->open();
    render();
}

PartnersScreen::~PartnersScreen() = default;

QListView* PartnersScreen::customersView() const { return customers_; }

void PartnersScreen::buildBar() {
    bar_ = new KAppBar(QString(), this);
    searchBtn_ = new IconBtn(QStringLiteral("search"), bar_);
    connect(searchBtn_, &QAbstractButton::clicked, this, [this] {
        controller_->setSearchOpen(!controller_->state().searchOpen);
        // The state is read again after the toggle, so the field takes the focus only when the bar
        // has just been opened.
        if (controller_->state().searchOpen) field_->setFocus();
    });
    myCardBtn_ = new IconBtn(QStringLiteral("badge"), bar_);
    connect(myCardBtn_, &QAbstractButton::clicked, this, [] { Routes::openMyCard(); });
    addBtn_ = new IconBtn(QStringLiteral("person_add"), bar_);
    connect(addBtn_, &QAbstractButton::clicked, this, [this] { push(this, new PartnerCreateScreen(), QStringLiteral("partner_create")); });
    bar_->addAction(searchBtn_);
    bar_->addAction(myCardBtn_);
    bar_->addAction(addBtn_);

    searchBar_ = new QWidget(this);
    searchBar_->setObjectName(QStringLiteral("partners-search-bar"));
    auto* row = new QHBoxLayout(searchBar_);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    field_ = new SearchField(QString(), searchBar_);
    clearBtn_ = new IconBtn(QStringLiteral("close"), searchBar_);
    auto* go = new IconBtn(QStringLiteral("search"), searchBar_);
    row->addWidget(field_, 1);
    row->addWidget(clearBtn_);
    row->addWidget(go);
    // Enter and the search button do the same. Typing alone does not search; the text goes to the
    // controller only here.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        field_->clearFocus();
        controller_->search(field_->text());
    });
    // Brings the clear button up to date while the user types. It cannot loop, because render()
    // does not write the field's text.
    connect(field_, &QLineEdit::textChanged, this, [this] { render(); });
    connect(go, &QAbstractButton::clicked, this, [this] {
        field_->clearFocus();
        controller_->search(field_->text());
    });
    connect(clearBtn_, &QAbstractButton::clicked, this, [this] {
        field_->clear();
        // Emptying the field would leave the last query in force, so an empty search follows.
        controller_->search(QString());
    });
}

void PartnersScreen::buildFilters() {
    filterPanel_ = new QWidget(this);
    filterPanel_->setObjectName(QStringLiteral("partners-filters"));
    placeWhite(filterPanel_);
    auto* outer = new QHBoxLayout(filterPanel_);
    outer->setContentsMargins(0, 4, 12, 8);
    outer->setSpacing(8);
    // The wheel and the edge arrows reach the chips beyond the width.
    auto* scroll = new SideScrollArea(filterPanel_);
    scroll->setObjectName(QStringLiteral("partners-filter-strip"));
    scroll->setFixedHeight(34);
    auto* strip = new QWidget(scroll);
    placeWhite(strip);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(6);
    // The chips are appended in the order of allPartnersFilters(), and render() finds the filter
    // of a chip by its index in the same list.
    for (PartnersFilter f : allPartnersFilters()) {
        auto* chip = new GyChip(QString(), strip);
        chip->setIconName(filterIcon(f));
        connect(chip, &QAbstractButton::clicked, this, [this, f] { controller_->selectFilter(f); });
        filterChips_.append(chip);
        row->addWidget(chip);
    }
    customersChip_ = new GyChip(QString(), strip);
    customersChip_->setIconName(QStringLiteral("apartment"));
    connect(customersChip_, &QAbstractButton::clicked, controller_, &PartnersController::showCustomers);
    row->addWidget(customersChip_);
    sep_ = new GyChipSep(strip);
    row->addWidget(sep_);
    categoryChip_ = new GyChip(QString(), strip);
    categoryChip_->setIconName(QStringLiteral("arrow_drop_down"));
    connect(categoryChip_, &QAbstractButton::clicked, this, &PartnersScreen::showCategoryMenu);
    row->addWidget(categoryChip_);
    sortChip_ = new GyChip(QString(), strip);
    sortChip_->setIconName(QStringLiteral("sort"));
    connect(sortChip_, &QAbstractButton::clicked, this, &PartnersScreen::showSortMenu);
    row->addWidget(sortChip_);
    galleryChip_ = new GyChip(QString(), strip);
    galleryChip_->setIconName(QStringLiteral("photo_library"));
    connect(galleryChip_, &QAbstractButton::clicked, this, [this] {
        // Repeats the condition under which render() disables the chip, so that a second scan is
        // not started from here while one is running.
        if (!controller_->state().scanning) controller_->scan();
    });
    row->addWidget(galleryChip_);
    engineChip_ = new GyChip(QString(), strip);
    engineChip_->setIconName(QStringLiteral("memory"));
    connect(engineChip_, &QAbstractButton::clicked, controller_, &PartnersController::toggleEngine);
    row->addWidget(engineChip_);
    row->addStretch(1);
    scroll->setWidget(strip);
    outer->addWidget(scroll, 1);
    viewToggle_ = new QWidget(filterPanel_);
    auto* vt = new QHBoxLayout(viewToggle_);
    vt->setContentsMargins(0, 0, 0, 0);
    vt->setSpacing(2);
    cardsToggle_ = new IconBtn(QStringLiteral("grid_view"), viewToggle_);
    listToggle_ = new IconBtn(QStringLiteral("view_list"), viewToggle_);
    for (IconBtn* b : {cardsToggle_, listToggle_}) {
        b->setBoxSize(32);
        vt->addWidget(b);
    }
    connect(cardsToggle_, &QAbstractButton::clicked, this, [this] { controller_->setView(QStringLiteral("cards")); });
    connect(listToggle_, &QAbstractButton::clicked, this, [this] { controller_->setView(QStringLiteral("list")); });
    outer->addWidget(viewToggle_);
}

void PartnersScreen::showCategoryMenu() {
    QList<MenuEntry> entries;
    const PartnersState& st = controller_->state();
    MenuEntry all;
    all.id = kAllCategories;
    all.label = s(QStringLiteral("vesto_all_categories"));
    // An empty category in the state means that no category filter is set, so this entry carries
    // the tick then.
    all.ticked = st.category.isEmpty();
    entries.append(all);
    for (const QString& c : st.categories) {
        MenuEntry e;
        e.id = c;
        e.label = c;
        e.ticked = c == st.category;
        entries.append(e);
    }
    MenuOptions options;
    options.anchor = categoryChip_;
    QPointer<PartnersScreen> self(this);
    // The coroutine captures nothing and takes its data as parameters. Those are kept in the
    // coroutine's frame, while captures would die with the lambda when this method returns, long
    // before the menu is closed.
    auto pick = [](QPointer<PartnersScreen> screen, QList<MenuEntry> list, MenuOptions opts) -> QCoro::Task<void> {
        const std::optional<QString> chosen = co_await showAdaptiveMenu(screen, std::move(list), std::move(opts));
        // The screen may be destroyed while the menu is open, so the pointer is tested again after
        // the wait. No value means that the menu was closed without a choice.
        if (!screen || !chosen) co_return;
        // Turns the special id back into the empty category that the controller's state uses for
        // "all".
        screen->controller_->selectCategory(*chosen == kAllCategories ? QString() : *chosen);
    };
    fireAndForget(pick(self, entries, options));
}

void PartnersScreen::showSortMenu() {
    QList<MenuEntry> entries;
    for (PartnersSort sort : allPartnersSorts()) {
        MenuEntry e;
        // The enum's number travels as text and is turned back with toInt() below: the sort with
        // value 2 has the id "2".
        e.id = QString::number(int(sort));
        e.label = sortLabel(sort);
        e.ticked = sort == controller_->state().sort;
        entries.append(e);
    }
    MenuOptions options;
    options.anchor = sortChip_;
    QPointer<PartnersScreen> self(this);
    auto pick = [](QPointer<PartnersScreen> screen, QList<MenuEntry> list, MenuOptions opts) -> QCoro::Task<void> {
        const std::optional<QString> chosen = co_await showAdaptiveMenu(screen, std::move(list), std::move(opts));
        if (!screen || !chosen) co_return;
        screen->controller_->selectSort(PartnersSort(chosen->toInt()));
    };
    fireAndForget(pick(self, entries, options));
}

// In a company view reached from the list, going back first returns to the list, and false keeps
// the page open. A page that was opened for one company has no list to return to and may close.
bool PartnersScreen::mayPop() {
    const PartnersState& st = controller_->state();
    if (st.companyMode && !st.openedForCompany) {
        controller_->closeCompany();
        return false;
    }
    return true;
}

QWidget* PartnersScreen::currentContent() const { return content_->currentWidget(); }

// Tests in the order spinner, button, count line, and returns an empty text while more cards load.
// isVisibleTo(footer_) keeps the answer independent of whether the footer itself is on screen.
QString PartnersScreen::footerText() const {
    if (footerSpinner_->isVisibleTo(footer_)) return {};
    if (loadMore_->isVisibleTo(footer_)) return loadMore_->text();
    return countLine_->text();
}

// The geometry relayout() set last for the tiles; it keeps that value while the rows are shown.
int PartnersScreen::gridColumns() const { return gridDelegate_->geometry().columns; }
bool PartnersScreen::tableLayout() const { return rowDelegate_->table(); }

// Runs after each change of the controller and at each typed letter, so it may run many times with
// the same state. It only reads the controller; changing its state directly from here could bring
// render() in again.
void PartnersScreen::render() {
    const PartnersState& st = controller_->state();
    const bool cardList = controller_->inCardList();
    // App bar.
    bar_->setTitle(controller_->title());
    bar_->setSubtitle(controller_->subtitle());
    searchBtn_->setToolTip(s(QStringLiteral("module_search")));
    myCardBtn_->setToolTip(s(QStringLiteral("my_card_title")));
    addBtn_->setToolTip(s(QStringLiteral("partners_add_title")));
    // Stays lit while a query is in force even when the bar is closed, which shows that the list
    // is narrowed.
    searchBtn_->setActive(st.searchOpen || !st.query.isEmpty());
    for (QWidget* w : {static_cast<QWidget*>(searchBtn_), static_cast<QWidget*>(myCardBtn_)}) w->setVisible(!st.companyMode);
    addBtn_->setVisible(!st.companyMode && st.canEdit);
    if (st.companyMode) {
        // The bar keeps this handler, so it holds a guarded pointer to the controller. Outside the
        // company view an empty handler takes its place.
        QPointer<PartnersController> c(controller_);
        bar_->setOnBack([c] {
            if (c) c->closeCompany();
        });
    } else {
        bar_->setOnBack({});
    }
    // Search bar.
    searchBar_->setVisible(st.searchOpen && !st.companyMode);
    field_->setHint(s(QStringLiteral("partners_search")));
    // Two cases need the button: a text typed but not yet searched, and a query still in force
    // after the field was emptied by hand.
    clearBtn_->setVisible(!st.query.isEmpty() || !field_->text().isEmpty());
    // Filter panel.
    filterPanel_->setVisible(!st.companyMode);
    for (int i = 0; i < filterChips_.size(); ++i) {
        const PartnersFilter f = allPartnersFilters().at(i);
        GyChip* chip = filterChips_.at(i);
        chip->setLabel(s(filterLabelKey(f)));
        const QString key = partnersFilterWire(f);
        // A filter without a count gets no number at all; reading the map directly would give 0
        // and look like an empty filter.
        chip->setCount(st.counts.contains(key) ? std::optional<qint64>(st.counts.value(key)) : std::nullopt);
        // The state may still hold a filter while customers are shown, so the mode is tested too;
        // otherwise two chips would be lit.
        chip->setSelected(!st.customersMode && st.filter == f);
    }
    customersChip_->setLabel(s(QStringLiteral("vesto_customers")));
    customersChip_->setCount(st.counts.contains(QStringLiteral("customers"))
                                 ? std::optional<qint64>(st.counts.value(QStringLiteral("customers")))
                                 : std::nullopt);
    customersChip_->setSelected(st.customersMode);
    categoryChip_->setVisible(!st.categories.isEmpty() && !st.customersMode);
    categoryChip_->setLabel(st.category.isEmpty() ? s(QStringLiteral("vesto_all_categories")) : st.category);
    categoryChip_->setSelected(!st.category.isEmpty());
    categoryChip_->setToolTip(s(QStringLiteral("vesto_all_categories")));
    sortChip_->setVisible(!st.customersMode);
    sortChip_->setLabel(sortLabel(st.sort));
    // Lit only when the order differs from the recommended one.
    sortChip_->setSelected(st.sort != PartnersSort::recommended);
    sortChip_->setToolTip(s(QStringLiteral("vesto_sort_recommended")));
    galleryChip_->setVisible(st.canEdit);
    galleryChip_->setLabel(s(QStringLiteral("partners_from_gallery")));
    galleryChip_->setToolTip(s(QStringLiteral("partners_from_gallery")));
    galleryChip_->setEnabled(!st.scanning);
    engineChip_->setVisible(st.canEdit);
    engineChip_->setLabel(s(st.engine == OcrEngine::ovikGpu ? QStringLiteral("partners_engine_ovik")
                                                            : QStringLiteral("partners_engine_cascade")));
    engineChip_->setSelected(st.engine == OcrEngine::ovikGpu);
    engineChip_->setEnabled(!st.scanning);
    viewToggle_->setVisible(!st.customersMode);
    cardsToggle_->setToolTip(quilta::tr("Cartões", "カード", "Cards"));
    listToggle_->setToolTip(quilta::tr("Lista compacta", "コンパクト一覧", "Compact list"));
    cardsToggle_->setActive(st.view == QLatin1String("cards"));
    listToggle_->setActive(st.view == QLatin1String("list"));
    // Content.
    switch (controller_->content()) {
    case PartnersContent::Forbidden:
        forbidden_->set(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")), s(QStringLiteral("module_forbidden_body")));
        content_->setCurrentWidget(forbidden_);
        break;
    case PartnersContent::Spinner: content_->setCurrentWidget(spinnerPage_); break;
    case PartnersContent::Company:
        // The dereference relies on content() answering Company only when the data is there. The
        // comparison keeps a render with the same company from filling the view again.
        if (!(companyView_->company() == *st.companyData)) companyView_->setCompany(*st.companyData);
        content_->setCurrentWidget(companyView_);
        break;
    case PartnersContent::List: content_->setCurrentWidget(listPage_); break;
    case PartnersContent::Status: {
        QPointer<PartnersController> c(controller_);
        // The same page serves two cases: a failure with its own text, and an empty result without
        // a message. Both offer a retry.
        if (st.error)
            status_->set(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")), *st.error,
                         s(QStringLiteral("common_retry")), [c] {
                             if (c) c->retry();
                         });
        else
            status_->set(QStringLiteral("handshake"), s(QStringLiteral("partners_empty")), {}, s(QStringLiteral("common_retry")),
                         [c] {
                             if (c) c->retry();
                         });
        content_->setCurrentWidget(status_);
        break;
    }
    }
    // The banner is part of the list page, so it shows an error above cards that are already
    // loaded. When the status page is shown instead, the same text appears there.
    banner_->setVisible(st.error.has_value());
    banner_->setMessage(st.error.value_or(QString()));
    cards_->setVisible(cardList);
    customers_->setVisible(st.customersMode);
    footer_->setVisible(cardList);
    // The customers are handed over only when they differ, so a render with another cause does not
    // reset that list.
    if (!(customersModel_->customers() == st.customers)) customersModel_->setCustomers(st.customers);
    cardsModel_->setRows(st.items);
    // With these conditions exactly one of the three shows: the spinner while loading, else the
    // button if there is more, else the count.
    footerSpinner_->setVisible(st.loadingMore);
    loadMore_->setVisible(!st.loadingMore && st.hasMore);
    loadMore_->setText(s(QStringLiteral("module_load_more")));
    countLine_->setVisible(!st.loadingMore && !st.hasMore);
    countLine_->setText(s(QStringLiteral("module_total_count"), {int(st.items.size()), st.total}));
    // Floating scan button; the list leaves room for it under its footer, so that it never
    // covers the last cards.
    fab_->setVisible(st.canEdit && !st.companyMode);
    // isVisibleTo(this) also gives the right answer before the page is first shown, when
    // isVisible() would still be false.
    footer_->layout()->setContentsMargins(12, 6, 12, fab_->isVisibleTo(this) ? kPartnersScanRoom : 6);
    fab_->setText(st.scanning ? s(QStringLiteral("partners_scanning")) : s(QStringLiteral("partners_scan_card")));
    fab_->setIconName(st.scanning ? QStringLiteral("hourglass_top") : QStringLiteral("document_scanner"));
    fab_->setEnabled(!st.scanning);
    // Comes last because the view, the categories and the button's text set above all affect the
    // sizes.
    relayout();
}

// Applies the view of the state to the one list that serves both tiles and rows. Called by
// render() and by resizes of the page, the list and its viewport.
void PartnersScreen::relayout() {
    const PartnersState& st = controller_->state();
    const bool cardList = controller_->inCardList();
    const bool grid = st.view != QLatin1String("list");
    // The width the cards may use: the list's viewport with the grid's outer margins (the list
    // less its scroll bar when that shows).
    const double listWidth = cards_->viewport()->width() + (shownView_ == QLatin1String("list") ? 0 : 10);
    if (grid) {
        const PartnersGridGeometry g = partnersGridGeometry(listWidth);
        gridDelegate_->setGeometry(g);
        // The mode is set up only on the first pass or after a switch of view. A plain resize goes
        // past this block and changes just the geometry and the cell size.
        if (cards_->itemDelegate() != gridDelegate_ || shownView_ != st.view) {
            cards_->setItemDelegate(gridDelegate_);
            cards_->setViewMode(QListView::IconMode);
            cards_->setWrapping(true);
            cards_->setFlow(QListView::LeftToRight);
            cards_->setSpacing(0);
            cards_->setInnerMargins(QMargins(5, 5, 5, 0));
        }
        // A cell is the tile plus a gap of 10, with the width rounded down and one pixel less, so
        // that the columns together stay within the viewport and the last one does not wrap. A
        // tile 190.6 wide gives a cell of 199: four take 796 where the exact sum is 802.4. The
        // height is rounded up, so that tiles are not cut.
        cards_->setGridSize(QSize(int(std::floor(g.tileWidth + 10)) - 1, int(std::ceil(g.tileHeight + 10))));
        cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    } else {
        const bool table = listWidth >= kPartnersTableFrom;
        // The category column exists only when there are categories; the header below gets the
        // same answer, or its headings would stand over the wrong cells.
        rowDelegate_->setLayout(table, !st.categories.isEmpty());
        if (cards_->itemDelegate() != rowDelegate_ || shownView_ != st.view) {
            cards_->setItemDelegate(rowDelegate_);
            cards_->setViewMode(QListView::ListMode);
            cards_->setWrapping(false);
            cards_->setFlow(QListView::TopToBottom);
            // An empty size switches the grid off, and the rows take their height from the
            // delegate again.
            cards_->setGridSize(QSize());
            cards_->setSpacing(0);
            cards_->setInnerMargins(QMargins());
        }
        cards_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    // Written only after its last use above. Until then it names the view whose margins the
    // viewport still has: a viewport of 790 counts as 800 coming from tiles, but as 790 coming
    // from rows.
    shownView_ = st.view;
    slimHeader_->setShowCategory(!st.categories.isEmpty());
    // Uses the same limit as the row delegate, so the headings show exactly when rows are drawn as
    // a table.
    slimHeader_->setVisible(cardList && !grid && listWidth >= kPartnersTableFrom);
    // The delegates changed their sizes without the model changing, so the view has to be told to
    // place its items again.
    cards_->doItemsLayout();
    cards_->viewport()->update();
    const QSize hint = fab_->sizeHint();
    // 12 wider than its hint, at least 44 high, and 20 away from the right and bottom edges. On a
    // page of 800 by 600, a hint of 148 by 40 gives 160 by 44 at (620, 536).
    fab_->resize(hint.width() + 12, std::max(44, hint.height()));
    fab_->move(width() - fab_->width() - 20, height() - fab_->height() - 20);
    // Keeps the button above the content, which it overlaps.
    fab_->raise();
}

void PartnersScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

bool PartnersScreen::eventFilter(QObject* watched, QEvent* event) {
    // Only looks at the event and passes it on. Placing the items can show or hide the scroll bar,
    // which resizes the viewport and leads back here, so relayout() has to settle when the width
    // no longer changes.
    if ((watched == cards_ || watched == cards_->viewport()) && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

void PartnersScreen::checkPaging() {
    // While the customers or another page are shown, the list's range says nothing about what the
    // user sees.
    if (!cards_->isVisible()) return;
    QScrollBar* bar = cards_->verticalScrollBar();
    // Passes on how far the view is from the end: a maximum of 1200 at position 900 gives 300, and
    // a list that fits without scrolling gives 0. Whether to load more is left to the controller.
    controller_->onScroll(double(bar->maximum() - bar->value()));
}

}  // namespace quilta
