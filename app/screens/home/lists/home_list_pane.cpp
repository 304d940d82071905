// The list content of a home tab.
#include "screens/home/lists/home_list_pane.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "widgets/stories/story_ring.h"
#include "desktop/desktop_pane.h"
#include "l10n/list_strings.h"
#include "screens/home/lists/compact_filter_bar.h"
#include "screens/home/lists/home_header.h"
#include "screens/home/lists/home_item_menus.h"
#include "screens/home/lists/home_list_models.h"
#include "screens/home/lists/home_lists_hub.h"
#include "shell/routes.h"
#include "widgets/badges.h"
#include "widgets/controls.h"
#include "widgets/focus_ring.h"
#include "widgets/surfaces.h"
#include "widgets/tile_delegates.h"
#include "widgets/ui_style.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

namespace quilta {

// ---- HomeRowDelegate ------------------------------------------------------------------------

HomeRowDelegate::HomeRowDelegate(QAbstractItemView* view, Kind kind)
    : QStyledItemDelegate(view), tiles_(new ConversationTileDelegate(view)), view_(view), kind_(kind) {
    // Makes this delegate the owner of the tile delegate, so both are deleted together.
    tiles_->setParent(this);
    // The view listens to the delegate installed on it, not to the inner one, so the inner one's
    // size changes have to be passed on.
    connect(tiles_, &QAbstractItemDelegate::sizeHintChanged, this, &QAbstractItemDelegate::sizeHintChanged);
}

// Gives the fixed row height for the current text scale, or 0 for Groups. The 0 tells sizeHint()
// and paint() to leave the row to the tile delegate.
double HomeRowDelegate::rowHeight() const {
    const double scale = textFactor();
    switch (kind_) {
    case Kind::Chats:
        return chatsRowHeight(scale);
    case Kind::Site:
        return siteRowHeight(scale);
    case Kind::Groups:
        break;
    }
    return 0;
}

// For the fixed kinds the height does not depend on the index. The pane relies on this when it
// turns on uniform item sizes, so a height that varied by row would break the layout there.
QSize HomeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const double h = rowHeight();
    if (h <= 0) return tiles_->sizeHint(option, index);
    // Without a view the option's width is used, but at least 320.
    const double width = view_ ? view_->viewport()->width() : std::max(option.rect.width(), 320);
    return QSize(int(width), int(std::round(h)));
}

void HomeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const double fixed = rowHeight();
    if (fixed <= 0) {
        tiles_->paint(painter, option, index);
        paintCurrentItemMark(painter, option);
        return;
    }
    // The tile is centred in the fixed row; a tile taller than the row is clipped to it.
    const QVariant v = index.data(ConversationTileRole);
    // The third line changes the tile's height, so it must be known before the tile can be
    // centred.
    const bool third = v.canConvert<ConversationTileData>() &&
                       conversationTileHasThirdLine(v.value<ConversationTileData>().conversation);
    const double tileH = conversationTileHeight(third);
    QStyleOptionViewItem o(option);
    // In a row 80 high, a tile of 64 starts 8 below the row's top. A tile of 96 would give a
    // negative offset, so it starts at 0 and its height is cut to 80.
    const double top = option.rect.top() + std::max(0.0, (option.rect.height() - tileH) / 2);
    o.rect = QRect(option.rect.left(), int(top), option.rect.width(), int(std::min<double>(tileH, option.rect.height())));
    painter->save();
    painter->setClipRect(option.rect);
    // A tile lower than its row leaves strips above and below it. The tint is therefore laid under
    // the tile across the row, inset by 4 at the sides and 1 at top and bottom.
    if (index.data(HomeSelectedRole).toBool() && tileH < option.rect.height()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Tone::accentTint);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 10, 10);
    }
    tiles_->paint(painter, o, index);
    painter->restore();
    // Drawn after restore() and with the untouched option, so the mark follows the full row and
    // not the centred tile.
    paintCurrentItemMark(painter, option);
}

// ---- Skeleton -------------------------------------------------------------------------------

namespace {

// The placeholder shown while the first sync runs: grey shapes computed from the widget's width,
// with no data behind them.
class SkeletonList : public QWidget {
public:
    explicit SkeletonList(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("skeleton-list")); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Tone::slate200);
        for (int i = 0; i < 5; ++i) {
            // Rows start 64 apart at 8, 72, 136, 200 and 264. With a width of 360 the bars have
            // 272 to fill, so they are about 180 and 136 long.
            const double y = 8 + i * 64;
            p.drawEllipse(QRectF(16, y + 10, 44, 44));
            const double x = 72, w = width() - x - 16;
            p.drawRoundedRect(QRectF(x, y + 18, w * 0.66, 12), 6, 6);
            p.drawRoundedRect(QRectF(x, y + 38, w * 0.50, 10), 5, 5);
        }
    }
};

}  // namespace

// ---- HomeListPane ---------------------------------------------------------------------------

bool HomeListPane::handles(HomeTab tab) {
    // These are the tabs for which refresh() has a branch; for another tab it shows the blank
    // page.
    return tab == HomeTab::chats || tab == HomeTab::site || tab == HomeTab::groups || tab == HomeTab::people;
}

// Builds the column from top to bottom, connects the inputs and fills the list once. The filter
// bar, the model and the body pages must exist before the closing refresh(), which writes to them.
// A null hub means the shared one.
HomeListPane::HomeListPane(HomeTab tab, ChatController& engine, QWidget* parent, HomeListsHub* hub)
    : QWidget(parent), tab_(tab), engine_(&engine), hub_(hub ? hub : &HomeListsHub::I()) {
    setObjectName(QStringLiteral("list-") + homeTabName(tab));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    bar_ = new CompactFilterBar(homeTabName(tab) + QStringLiteral("-filters"), this);
    bar_->setHint(searchHintFor(tab));
    // Filled before searchChanged is connected, so taking over the hub's text does not write it
    // back.
    bar_->searchField()->setText(hub_->searchText.value());
    column->addWidget(bar_);
    connect(bar_, &CompactFilterBar::searchChanged, this, [this](const QString& text) { hub_->searchText.set(text); });
    // The search text lives in the hub, and panes on the same hub follow it. While the user types
    // here, the field already equals the hub's value, so the comparison keeps the text from being
    // set again and just the list is refreshed.
    connect(&hub_->searchText, &ObservableBase::changed, this, [this] {
        if (bar_->searchField()->text() != hub_->searchText.value()) bar_->searchField()->setText(hub_->searchText.value());
        scheduleRefresh();
    });

    if (tab == HomeTab::site) {
        // Created without a parent because setWidget() below hands it to the scroll area, which
        // then owns it.
        queue_ = new ExternalQueueSection();
        queueScroll_ = new QScrollArea(this);
        queueScroll_->setFrameShape(QFrame::NoFrame);
        queueScroll_->setWidgetResizable(true);
        queueScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        queueScroll_->setWidget(queue_);
        // Stays hidden until refreshConversations() finds waiting visitors.
        queueScroll_->hide();
        column->addWidget(queueScroll_);
        connect(queue_, &ExternalQueueSection::opened, this,
                [this](const ExternalQueueItem& item) { hub_->openQueueItem(this, item); });
    }

    body_ = new QStackedWidget(this);
    view_ = new QListView(body_);
    view_->setObjectName(homeTabName(tab) + QStringLiteral("-rows"));
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The highlighted row comes from HomeSelectedRole, which is computed from the hub, so the
    // view's own selection is switched off.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setStyleSheet(QStringLiteral(
        "QListView { background: white; border: none; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
        " QScrollBar::handle:vertical { background: #CBD5E1; border-radius: 3px; min-height: 24px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"));
    // A pane has either people_ or conversations_, never both models. activateRow() and
    // openRowMenu() test people_ to tell which one they are dealing with.
    if (tab == HomeTab::people) {
        people_ = new HomePeopleModel(this);
        view_->setModel(people_);
        view_->setItemDelegate(new PersonTileDelegate(view_));
    } else {
        conversations_ = new HomeConversationModel(this);
        view_->setModel(conversations_);
        const HomeRowDelegate::Kind kind = tab == HomeTab::site     ? HomeRowDelegate::Kind::Site
                                           : tab == HomeTab::groups ? HomeRowDelegate::Kind::Groups
                                                                    : HomeRowDelegate::Kind::Chats;
        view_->setItemDelegate(new HomeRowDelegate(view_, kind));
        // Uniform sizes let the view measure one row and use its height for the rest. Groups rows
        // take their height from the tile, so they must be measured one by one.
        view_->setUniformItemSizes(kind != HomeRowDelegate::Kind::Groups);
    }
    connect(view_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { activateRow(index.row()); });
    // Return on the current row opens it as a click does (a double click's activation is the clicks')
    view_->setProperty(FocusRing::kOwnFocusRing, true);
    connect(view_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton && index.isValid()) activateRow(index.row());
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A click below the last row gives an invalid index and opens no menu.
        const QModelIndex index = view_->indexAt(at);
        if (index.isValid()) openRowMenu(index.row());
    });
    // The order of the pages is a contract with showBody(), which picks them by index: 0 rows, 1
    // empty text, 2 skeleton, 3 blank.
    body_->addWidget(view_);
    empty_ = new EmptyState(QString(), QString(), nullptr, body_);
    body_->addWidget(empty_);
    skeleton_ = new SkeletonList(body_);
    body_->addWidget(skeleton_);
    auto* nothing = new QWidget(body_);
    body_->addWidget(nothing);
    column->addWidget(body_, 1);

    // Runs before the first refresh(), so that the people tab's badge exists when the count is
    // written to it.
    buildTrailing();

    // Inputs of each list.
    const auto again = [this] { scheduleRefresh(); };
    // Each tab listens to the values its own refresh reads. A refresh that starts reading another
    // value needs a connection here too, or the list goes stale. Passing `this` ends the
    // connections with the pane.
    switch (tab) {
    case HomeTab::chats:
    case HomeTab::site:
        connect(&engine.conversations, &ObservableBase::changed, this, again);
        // Story rings round the avatars follow the stories store.
        onStoryRingsChanged(view_->viewport(), [this] { view_->viewport()->update(); });
        connect(&engine.activity, &ObservableBase::changed, this, again);
        connect(&engine.pinnedIds, &ObservableBase::changed, this, again);
        connect(&engine.mutedIds, &ObservableBase::changed, this, again);
        connect(&engine.site().externalQueue, &ObservableBase::changed, this, again);
        connect(&engine.syncing, &ObservableBase::changed, this, again);
        // The selected flag is stored in the rows, so a change of the open conversation has to
        // rebuild them.
        connect(&DesktopPane::I().selectedId(), &ObservableBase::changed, this, again);
        break;
    case HomeTab::groups:
        connect(&engine.groups, &ObservableBase::changed, this, again);
        connect(&engine.conversations, &ObservableBase::changed, this, again);
        connect(&engine.mutedIds, &ObservableBase::changed, this, again);
        connect(&DesktopPane::I().selectedId(), &ObservableBase::changed, this, again);
        break;
    case HomeTab::people:
        connect(&engine.contacts, &ObservableBase::changed, this, again);
        connect(&engine.personalContacts, &ObservableBase::changed, this, again);
        connect(&hub_->peopleFilterValue(), &ObservableBase::changed, this, again);
        // Whether the user is a guest decides which buttons show, so they are rebuilt first. The
        // new badge starts hidden at 0, and the refresh that follows gives it its count.
        connect(&Session::I(), &Session::changed, this, [this] {
            buildTrailing();
            scheduleRefresh();
        });
        break;
    default:
        break;
    }
    // Called directly, because scheduleRefresh() would just queue the work while the pane is not
    // yet visible.
    refresh();
}

HomeListPane::~HomeListPane() = default;

// Creates the buttons at the right of the filter bar for the current tab and session. It can run
// again after a session change, so it makes new widgets each time instead of changing the old
// ones.
void HomeListPane::buildTrailing() {
    QList<QWidget*> trailing;
    // Cleared first because it points into the previous set of widgets. It stays null for guests
    // and for the other tabs, and refreshPeople() checks for that.
    addBadge_ = nullptr;
    switch (tab_) {
    case HomeTab::chats:
        if (hub_->allows(HomeTab::people)) {
            auto* people = new KButton(w(QStringLiteral("tab_people")), KButton::Kind::Text);
            people->setObjectName(QStringLiteral("chats-people"));
            connect(people, &QAbstractButton::clicked, this, [this] {
                // The callback may be unset, in which case the tab does not change but the
                // contacts are still refreshed.
                if (hub_->selectTab) hub_->selectTab(HomeTab::people);
                if (engine_) fireAndForget(engine_->refreshPersonalContacts());
            });
            trailing.append(people);
        }
        break;
    case HomeTab::groups: {
        auto* add = new IconBtn(QStringLiteral("group_add"));
        add->setObjectName(QStringLiteral("groups-new"));
        add->setToolTip(w(QStringLiteral("group_new")));
        connect(add, &QAbstractButton::clicked, this, [this] { Routes::openCreateGroup(this); });
        trailing.append(add);
        break;
    }
    case HomeTab::people: {
        const std::optional<ChatUser> user = Session::I().user();
        // Guests get no buttons here; a session without a user is not treated as a guest.
        if (user && user->isGuest()) break;
        auto* back = new IconBtn(QStringLiteral("chat_bubble_outline"));
        back->setObjectName(QStringLiteral("people-chats"));
        back->setToolTip(w(QStringLiteral("tab_chats")));
        connect(back, &QAbstractButton::clicked, this, [this] {
            if (hub_->selectTab) hub_->selectTab(HomeTab::chats);
        });
        trailing.append(back);
        auto* holder = new QWidget();
        holder->setObjectName(QStringLiteral("people-add"));
        auto* add = new IconBtn(QStringLiteral("person_add"), holder);
        add->setToolTip(listText(QStringLiteral("add_contact")));
        // The holder is 6 wider and 4 higher than the button, which is moved down by 4, so the
        // badge can overlap its upper right corner. A 40 by 40 button gives a holder of 46 by 44.
        holder->setFixedSize(add->sizeHint() + QSize(6, 4));
        add->move(0, 4);
        addBadge_ = new UnreadBadge(UnreadBadgeSpec{0, true, true}, holder);
        addBadge_->hide();
        connect(add, &QAbstractButton::clicked, this, [this] { Routes::openContacts(this); });
        trailing.append(holder);
        break;
    }
    default:
        break;
    }
    bar_->setTrailing(trailing);
}

// Changes that arrive while the pane is hidden set one flag, so ten of them cost a single refresh
// when it is shown.
void HomeListPane::scheduleRefresh() {
    // A hidden tab catches up when it is shown again.
    if (!isVisible()) {
        refreshQueued_ = true;
        return;
    }
    refresh();
}

void HomeListPane::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // refresh() publishes the listed ids itself. Without a queued refresh they still have to be
    // published, because another tab may have put its own ids in the hub meanwhile.
    if (refreshQueued_) refresh();
    else publishListed();
}

void HomeListPane::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) {
        reloadFromServer();
        // Returns without calling the base class, so the key counts as handled and does not travel
        // on to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void HomeListPane::refresh() {
    // Cleared before the engine check, so a pane whose engine has gone keeps its last rows and
    // does not retry on each show.
    refreshQueued_ = false;
    if (!engine_) return;
    switch (tab_) {
    case HomeTab::chats:
    case HomeTab::site:
        refreshConversations();
        break;
    case HomeTab::groups:
        refreshGroups();
        break;
    case HomeTab::people:
        refreshPeople();
        break;
    default:
        showBody(QStringLiteral("queue-only"));
        break;
    }
}

// Switches the body to the page for a state and remembers state and text. A name other than list,
// empty or loading, such as "queue-only", selects the blank page.
void HomeListPane::showBody(const QString& state, const QString& empty) {
    bodyState_ = state;
    emptyText_ = empty;
    if (state == QLatin1String("list")) {
        body_->setCurrentIndex(0);
    } else if (state == QLatin1String("empty")) {
        // Deleting the page takes it out of the stack and moves the later pages down by one.
        // Inserting the new one at 1 puts the skeleton back at 2 and the blank page at 3, so the
        // insert must not become an append.
        delete empty_;
        empty_ = new EmptyState(empty, QStringLiteral("chat_bubble_outline"), nullptr);
        empty_->setObjectName(homeTabName(tab_) + QStringLiteral("-empty"));
        body_->insertWidget(1, empty_);
        body_->setCurrentIndex(1);
    } else if (state == QLatin1String("loading")) {
        body_->setCurrentIndex(2);
    } else {
        body_->setCurrentIndex(3);
    }
}

// Just the visible pane may write the hub's list, otherwise hidden tabs would overwrite each
// other's ids. The people tab is left out because its rows carry user ids, not conversation ids.
void HomeListPane::publishListed() {
    if (!isVisible() || tab_ == HomeTab::people || !conversations_) return;
    hub_->listedIds.set(conversations_->ids());
}

// Serves both Chats and Site: collects the engine's values, lets buildChatsList() choose and order
// the rows, adds the flags for each row, and then updates the model, the filter bar, the queue and
// the body page in that order.
void HomeListPane::refreshConversations() {
    const bool site = tab_ == HomeTab::site;
    ChatsListInput in;
    in.conversations = engine_->conversations.value();
    in.pinnedIds = engine_->pinnedIds.value();
    in.queue = engine_->site().externalQueue.value();
    in.search = hub_->searchText.value();
    in.siteMode = site;
    // Points to a member of the pane, so whatever the builder keeps there lasts from one refresh
    // to the next.
    in.previews = &previews_;
    // Read again on each refresh, which is how a stage saved by the filter callback below takes
    // effect.
    if (site) in.storedStage = siteFilterStored(QStringLiteral("site"));
    const ChatsListResult result = buildChatsList(in);

    const QHash<qint64, QList<Activity>>& activity = engine_->activity.value();
    const QSet<qint64>& pinned = engine_->pinnedIds.value();
    QList<HomeConversationRow> rows;
    rows.reserve(result.rows.size());
    for (const Conversation& c : result.rows) {
        HomeConversationRow r;
        r.conversation = c;
        // A conversation without activity gets an empty list.
        r.activity = activity.value(c.id());
        r.pinned = pinned.contains(c.id());
        r.muted = engine_->isMuted(c);  // the engine's own record
        r.selected = HomeListsHub::isSelected(c.id());
        rows.append(std::move(r));
    }
    conversations_->setRows(std::move(rows));
    lastChats_ = result;
    // Must follow setRows(), since the ids are read back from the model.
    publishListed();

    if (site) {
        // The callback may be called after the pane is gone: the choice is still saved, but the
        // refresh needs a living pane.
        QPointer<HomeListPane> self(this);
        QList<FilterGroupSpec> groups{siteStatusGroupSpec(result.counts, result.stage, [self](const QString& value) {
            siteFilterSave(QStringLiteral("site"), value);
            if (self) self->refresh();
        })};
        bar_->setFooter(listText(QStringLiteral("site_footer")));
        bar_->setGroups(groups);
        queue_->setItems(result.queue);
        queueScroll_->setVisible(!result.queue.isEmpty());
        if (!result.queue.isEmpty()) {
            // The queue takes its natural height up to 38% of the window, so the conversations
            // below stay in view. In a window 900 high the limit is 342: a queue of 200 keeps its
            // 200, one of 500 is cut to 342 and scrolls.
            const int limit = int((window() ? window()->height() : 800) * 0.38);
            // The height is measured for a width of at least 320, because the pane may still be
            // very narrow before its first layout.
            queueScroll_->setFixedHeight(std::min(limit, queue_->heightForWidth(std::max(320, width()))));
        }
    }

    // The order of the cases matters. The skeleton needs an engine without a single conversation,
    // so a later sync never hides rows already there, and a search without hits during a sync
    // shows "no results". With visitors waiting but no rows, the body stays blank instead of
    // claiming that there is nothing.
    if (engine_->syncing.value() && engine_->conversations.value().isEmpty()) {
        showBody(QStringLiteral("loading"));
    } else if (!result.rows.isEmpty()) {
        showBody(QStringLiteral("list"));
    } else if (!result.queue.isEmpty()) {
        showBody(QStringLiteral("queue-only"));
    } else if (!normalizedSearch(in.search).isEmpty()) {
        showBody(QStringLiteral("empty"), w(QStringLiteral("no_results")));
    } else {
        showBody(QStringLiteral("empty"), site ? s(QStringLiteral("site_empty_hint")) : w(QStringLiteral("no_chats")));
    }
}

// Fills the same kind of rows as refreshConversations(), but leaves activity and pinned at their
// defaults. That is why the groups tab does not listen to those two values.
void HomeListPane::refreshGroups() {
    const QList<Conversation> list =
        buildGroupsList(engine_->groups.value(), engine_->conversations.value(), hub_->searchText.value());
    QList<HomeConversationRow> rows;
    rows.reserve(list.size());
    for (const Conversation& c : list) {
        HomeConversationRow r;
        r.conversation = c;
        r.muted = engine_->isMuted(c.id());
        r.selected = HomeListsHub::isSelected(c.id());
        rows.append(std::move(r));
    }
    conversations_->setRows(std::move(rows));
    publishListed();
    if (!list.isEmpty()) showBody(QStringLiteral("list"));
    else if (!normalizedSearch(hub_->searchText.value()).isEmpty())
        showBody(QStringLiteral("empty"), w(QStringLiteral("no_results")));
    else showBody(QStringLiteral("empty"), w(QStringLiteral("no_groups")));
}

void HomeListPane::refreshPeople() {
    const std::optional<ChatUser> user = Session::I().user();
    const bool guest = user && user->isGuest();
    // A guest has no filter to change, so a filter kept in the hub is ignored and the full list is
    // shown.
    const QString filter = guest ? QStringLiteral("all") : hub_->peopleFilter();
    const PeopleListResult result = buildPeopleList(engine_->contacts.value(), engine_->personalContacts.value(),
                                                    filter, hub_->searchText.value());
    people_->setRows(result.rows);
    incoming_ = result.incoming;
    if (addBadge_) {
        // The number is set before the size is read, since the badge's width may depend on it. It
        // is then placed against the holder's right edge: a badge 18 wide in a holder of 46 starts
        // at 28.
        addBadge_->setSpec(UnreadBadgeSpec{result.incoming, true, true});
        const QSize b = addBadge_->sizeHint();
        addBadge_->setGeometry(addBadge_->parentWidget()->width() - b.width(), 0, b.width(), b.height());
        addBadge_->setVisible(result.incoming > 0);
    }
    if (guest) {
        bar_->setGroups({});
    } else {
        FilterGroupSpec g;
        g.id = QStringLiteral("people");
        g.label = fbShow();
        g.value = filter;
        g.defaultValue = QStringLiteral("all");
        g.options = {FilterOpt{QStringLiteral("all"), listText(QStringLiteral("people_all")), std::nullopt, false},
                     FilterOpt{QStringLiteral("company"), listText(QStringLiteral("people_company")), std::nullopt, false},
                     FilterOpt{QStringLiteral("personal"), listText(QStringLiteral("people_personal")), std::nullopt, false}};
        HomeListsHub* hub = hub_;
        QPointer<HomeListPane> self(this);
        // The hub is a plain pointer, used just while the pane still lives. Unlike the site filter
        // there is no direct refresh: the constructor's connection to the hub's filter value
        // brings it.
        g.onChanged = [hub, self](const QString& value) {
            if (self) hub->setPeopleFilter(value);
        };
        bar_->setGroups({g});
    }
    // A search without hits is reported before an empty filter, so the text names the nearest
    // cause: searching under "personal" says "no results", not that there are no personal
    // contacts.
    if (!result.rows.isEmpty()) showBody(QStringLiteral("list"));
    else if (!normalizedSearch(hub_->searchText.value()).isEmpty())
        showBody(QStringLiteral("empty"), w(QStringLiteral("no_results")));
    else if (filter == QLatin1String("personal"))
        showBody(QStringLiteral("empty"), listText(QStringLiteral("no_personal_contacts")));
    else showBody(QStringLiteral("empty"), w(QStringLiteral("no_contacts")));
}

void HomeListPane::focusSearch() {
    bar_->searchField()->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old text lets the next key typed replace it.
    bar_->searchField()->selectAll();
}

// Starts the requests without waiting. Their results come back through the engine values connected
// in the constructor, so no refresh is needed here.
void HomeListPane::reloadFromServer() {
    if (!engine_) return;
    if (tab_ == HomeTab::people) fireAndForget(engine_->refreshPersonalContacts());
    fireAndForget(engine_->refreshWorkspace(true));
}

// The range check also covers the row -1 of an invalid index and a row that has gone since the
// event.
void HomeListPane::activateRow(int row) {
    if (people_) {
        if (row >= 0 && row < people_->rows().size()) hub_->openDirect(this, people_->rows()[row].id());
        return;
    }
    if (row >= 0 && row < conversations_->rows().size())
        hub_->openConversation(this, conversations_->rows()[row].conversation.id());
}

// Unlike activateRow(), the conversation branch needs the engine itself, because the menu reads
// its pinned, muted and delete facts; the person menu does without.
void HomeListPane::openRowMenu(int row) {
    if (people_) {
        if (row < 0 || row >= people_->rows().size()) return;
        fireAndForget(showPersonMenu(QPointer<QWidget>(this), hub_->sharedActions(), people_->rows()[row]));
        return;
    }
    if (!engine_ || row < 0 || row >= conversations_->rows().size()) return;
    // The menu outlives this call, so it gets a weak pointer to the pane and its own copy of the
    // conversation. The rows may then change while it is open.
    fireAndForget(showConversationMenu(QPointer<QWidget>(this), *engine_, hub_->sharedActions(),
                                       conversations_->rows()[row].conversation));
}

}  // namespace quilta
