/*
 * Builds the calls page and keeps it in step with a CallsPageState, which holds the data and does
 * the requests. User actions go to the state; its changed() and detailRevision signals come back
 * to sync(), which rewrites the widgets from the state's present values. A selected entry shows
 * beside the list when the frame is wide and as a pushed page when it is narrow. The page also
 * tracks whether it can be seen, through the desktop pane, the navigator and the application
 * state, and refreshes when it comes back into view. That same answer is the state's visibility
 * probe, so a covered page starts no loads.
 */
#include "calls/screens/calls_screen.h"

#include "calls/call_controller.h"
#include "calls/screens/call_detail_view.h"
#include "calls/screens/call_picker.h"
#include "calls/screens/calls_list_model.h"
#include "calls/screens/calls_page_state.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "desktop/desktop_pane.h"
#include "l10n/call_history_strings.h"
#include "shell/desktop_pane_views.h"
#include "shell/navigator.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/list_detail_frame.h"
#include "widgets/refresh_area.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* callsGreyLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(uiFont(13.5));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Tone::slate500);
    label->setPalette(pal);
    return label;
}

QProgressBar* callsThinBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // An equal minimum and maximum puts a QProgressBar into its busy look, with no percentage; the
    // page knows just that a load is running.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(2);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #E2E8F0; }"
                                      " QProgressBar::chunk { background: %1; }")
                           .arg(uiTheme().progress.name()));
    return bar;
}

}  // namespace

CallsScreen::CallsScreen(QWidget* parent)
    : QWidget(parent),
      frame_(this, ch(QStringLiteral("calls")), {QStringLiteral("calls-list-column"), QStringLiteral("calls-detail-host")},
             callSectionTheme(uiTheme())) {
    setObjectName(QStringLiteral("calls-screen"));
    const Theme theme = callSectionTheme(uiTheme());

    state_ = new CallsPageState(this);
    // The state asks at the moment of each check, so the answer follows the pane, navigator and
    // application state without being pushed to it.
    state_->setVisibilityProbe([this] { return pageVisible(); });
    connect(state_, &CallsPageState::changed, this, &CallsScreen::sync);
    connect(state_, &CallsPageState::toastRequested, this, [](const QString& text) { toast(text); });
    // Needed besides changed(): a finished select() raises this alone, and sync() has to mark the
    // row and show the detail.
    connect(&state_->detailRevision, &ObservableBase::changed, this, &CallsScreen::sync);
    // Escape closes the detail shown beside the list before it closes the page.
    EscapeLayers::install(this, [this] { return frame_.isWide() && state_->clearSelection(); });

    bar_ = frame_.bar();
    newCall_ = new IconBtn(QStringLiteral("add_call"), bar_);
    newCall_->setObjectName(QStringLiteral("calls-new"));
    newCall_->setToolTip(ch(QStringLiteral("new")));
    newCall_->setAccessibleName(ch(QStringLiteral("new")));
    newCall_->setColor(theme.appBar.foreground);
    // Stays off until a list reply says that calls can be started; sync() carries that over.
    newCall_->setEnabled(false);
    connect(newCall_, &QAbstractButton::clicked, this, [this] { fireAndForget(newCall()); });
    bar_->addAction(newCall_);

    listColumn_ = frame_.listColumn();
    QVBoxLayout* list = frame_.list();

    auto* searchRow = new QHBoxLayout();
    searchRow->setContentsMargins(12, 8, 8, 8);
    searchRow->setSpacing(4);
    search_ = new SearchField(ch(QStringLiteral("search")), listColumn_);
    search_->setObjectName(QStringLiteral("calls-search"));
    connect(search_, &QLineEdit::textChanged, state_, &CallsPageState::setSearchText);
    searchRow->addWidget(search_, 1);
    refresh_ = new IconBtn(QStringLiteral("refresh"), listColumn_);
    refresh_->setObjectName(QStringLiteral("calls-refresh"));
    refresh_->setToolTip(ch(QStringLiteral("retry")));
    connect(refresh_, &QAbstractButton::clicked, this, [this] { fireAndForget(state_->load(false)); });
    searchRow->addWidget(refresh_);
    list->addLayout(searchRow);

    progress_ = callsThinBar(listColumn_);
    progress_->setObjectName(QStringLiteral("calls-progress"));
    progress_->hide();
    list->addWidget(progress_);

    errorBox_ = new QWidget(listColumn_);
    auto* errorCol = new QVBoxLayout(errorBox_);
    errorCol->setContentsMargins(16, 8, 16, 8);
    errorCol->setSpacing(4);
    errorText_ = new QLabel(errorBox_);
    errorText_->setObjectName(QStringLiteral("calls-error"));
    errorText_->setWordWrap(true);
    errorText_->setFont(uiFont(12.5));
    QPalette ep = errorText_->palette();
    ep.setColor(QPalette::WindowText, Tone::danger);
    errorText_->setPalette(ep);
    errorCol->addWidget(errorText_);
    retry_ = new KButton(ch(QStringLiteral("retry")), KButton::Kind::Text, errorBox_);
    retry_->setObjectName(QStringLiteral("calls-retry"));
    connect(retry_, &QAbstractButton::clicked, this, [this] { fireAndForget(state_->load(false)); });
    errorCol->addWidget(retry_, 0, Qt::AlignLeft);
    errorBox_->hide();
    list->addWidget(errorBox_);

    refreshArea_ = new RefreshArea(listColumn_);
    refreshArea_->setObjectName(QStringLiteral("calls-refresh-area"));
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("calls-rows"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 4, 0, 8);
    rows->setSpacing(4);
    model_ = new CallsListModel(this);
    list_ = new QListView(content);
    list_->setObjectName(QStringLiteral("calls-list"));
    list_->setModel(model_);
    list_->setItemDelegate(new CallsRowDelegate(list_));
    // Lets the view measure one row and reuse the size, which holds because rows share the height
    // kRowHeight.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view's own selection is off. The highlighted row comes from the model's selected id,
    // which sync() sets from the state, so a click whose request fails highlights nothing.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // sync() sets the height to fit the rows in full, which is why the list's own scroll bars are
    // off above.
    list_->setFixedHeight(0);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    // Where the platform activates items on a single click, one click brings both signals. The
    // second select() makes the first stale, so a narrow page does not push two details.
    connect(list_, &QListView::activated, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    rows->addWidget(list_);
    loadMore_ = new KButton(ch(QStringLiteral("more")), KButton::Kind::Text, content);
    loadMore_->setObjectName(QStringLiteral("calls-more"));
    loadMore_->hide();
    connect(loadMore_, &QAbstractButton::clicked, this, [this] { fireAndForget(state_->load(true)); });
    rows->addWidget(loadMore_, 0, Qt::AlignHCenter);
    empty_ = callsGreyLabel(QString(), content);
    empty_->setObjectName(QStringLiteral("calls-empty"));
    empty_->setContentsMargins(24, 48, 24, 24);
    empty_->hide();
    rows->addWidget(empty_);
    rows->addStretch(1);
    refreshArea_->setContent(content);
    // The task is handed back rather than started here, so the area can tell when the reload is
    // over.
    refreshArea_->setOnRefresh([this] { return state_->load(false); });
    list->addWidget(refreshArea_, 1);

    detailHost_ = frame_.detail();
    placeholder_ = callsGreyLabel(ch(QStringLiteral("pick_detail")), detailHost_);
    placeholder_->setObjectName(QStringLiteral("calls-detail-empty"));
    frame_.setPlaceholder(placeholder_);

    // What the page follows while it is open.
    connect(&DesktopPane::I().page(), &ObservableBase::changed, this, &CallsScreen::onPageChanged);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &CallsScreen::onApplicationState);
    // Comes after the connections above, so that a refresh caused by a call reaches sync().
    state_->watchCalls(CallController::I());

    // Nothing has been signalled yet, so the first texts, visibility and layout are set by hand.
    sync();
    relayout();
}

// state_ is a child object, deleted by the base destructor after this class's own members are
// gone. Closing it here stops its timers and keeps it from calling a probe that would use those
// members.
CallsScreen::~CallsScreen() { state_->close(); }

CallDetailView* CallsScreen::detail() const { return detail_.data(); }

// Three things can hide the page: another pane page in front, another page on top of its
// navigator, or an application in the background.
bool CallsScreen::pageVisible() const {
    if (inPage_ && !railVisible_) return false;
    if (Navigator* nav = Navigator::of(this)) {
        QWidget* top = nav->top();
        // The page's own pushed detail counts as the page.
        if (top && top != this && !top->isAncestorOf(this) && top != detailPage_) return false;
    }
    // Until the application has reported a state, the page counts as being in the foreground.
    return !lifecycleReported_ || resumed_;
}

void CallsScreen::rereadPlace() {
    inPage_ = DesktopPageScope::inPage(this);
    const PanePageRef page = DesktopPane::I().page().value();
    // Outside a desktop page the pane has no say and the flag stays true; inside one, the pane has
    // to be showing the calls page.
    railVisible_ = !inPage_ || (page && page->key == QLatin1String("screen:calls"));
}

void CallsScreen::onPageChanged() {
    const bool was = railVisible_;
    rereadPlace();
    // Acts on the change from hidden to shown alone. Before the first show there is nothing to
    // refresh, as showEvent() does the first load.
    if (!was && railVisible_ && opened_) fireAndForget(state_->refreshVisible());
}

void CallsScreen::onApplicationState(Qt::ApplicationState s) {
    lifecycleReported_ = true;
    const bool was = resumed_;
    // Inactive counts as resumed: a window without focus can still be seen. Moving between active
    // and inactive therefore causes no refresh, while a return from hidden or suspended does.
    resumed_ = s == Qt::ApplicationActive || s == Qt::ApplicationInactive;
    if (!was && resumed_ && opened_ && pageVisible()) fireAndForget(state_->refreshVisible());
}

bool CallsScreen::event(QEvent* e) {
    if (e->type() == QEvent::ParentChange) {
        // A layout change (narrow or wide) moves the page into or out of a desktop page.
        const bool was = pageVisible();
        // The earlier answer is taken before this call, because pageVisible() reads the flags that
        // it rewrites.
        rereadPlace();
        if (!was && opened_ && isVisible() && pageVisible()) fireAndForget(state_->refreshVisible());
    }
    // A spontaneous hide comes from the window system, such as minimising, and is left out. Hides
    // made by the application itself are noted, so that the next show refreshes.
    if (e->type() == QEvent::Hide && !e->spontaneous()) hiddenSinceShown_ = true;
    return QWidget::event(e);
}

void CallsScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show loads the list; nothing can be selected yet, so a full refresh would add
    // nothing. The place is read first, because load() sends nothing while the page counts as
    // hidden.
    if (!opened_) {
        opened_ = true;
        hiddenSinceShown_ = false;
        rereadPlace();
        fireAndForget(state_->load(false));
    } else if (hiddenSinceShown_ && !event->spontaneous()) {
        // Shown again (another page was in front, or the layout changed): what it shows may be
        // old.
        hiddenSinceShown_ = false;
        rereadPlace();
        if (pageVisible()) fireAndForget(state_->refreshVisible());
    }
    relayout();
}

void CallsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// ---- Showing the state -----------------------------------------------------------------------

void CallsScreen::sync() {
    const bool loading = state_->isLoading();
    progress_->setVisible(loading);
    errorText_->setText(state_->error());
    errorBox_->setVisible(!state_->error().isEmpty());
    newCall_->setEnabled(state_->canStartCalls());

    QList<QList<CallRecord>> groups = state_->groups();
    // sync() also runs for changes that concern the detail alone; comparing first leaves the model
    // untouched when the rows are the same.
    if (groups != model_->groups()) model_->setGroups(std::move(groups));
    // A selected person without any call has no record id, which gives 0 or less, and no row is
    // marked.
    const qint64 selectedId = state_->selected() ? state_->selected()->id() : 0;
    model_->setSelectedId(selectedId);
    // Five runs give 5 * 64 = 320 pixels; no runs give 0, which leaves the room to the empty text.
    list_->setFixedHeight(model_->rowCount() * CallsListModel::kRowHeight);

    loadMore_->setVisible(state_->hasMore());
    loadMore_->setEnabled(!loading);
    // "Empty" is claimed just when the load is over and did not fail, so it does not appear beside
    // the progress bar or an error.
    const bool none = model_->rowCount() == 0 && !loading && state_->error().isEmpty();
    empty_->setText(state_->searchText().isEmpty() ? ch(QStringLiteral("empty")) : ch(QStringLiteral("no_results")));
    empty_->setVisible(none);
    syncDetailPane();
}

void CallsScreen::relayout() {
    if (frame_.relayout()) syncDetailPane();
    syncLeading();
}

void CallsScreen::syncLeading() {
    // The back arrow closes the page, only while the home shell is narrow.
    syncClosePageBack(bar_, leadingNarrow_, QStringLiteral("calls-back"), callSectionTheme(uiTheme()).appBar.foreground);
}

void CallsScreen::syncDetailPane() {
    // In the narrow layout the detail lives on a pushed page, which this method leaves alone.
    if (!frame_.isWide()) return;
    const bool any = state_->selected().has_value();
    placeholder_->setVisible(!any);
    if (!any) {
        if (detail_) {
            // deleteLater() waits for the event loop, so the view is hidden at once, and the
            // pointer is cleared so that a selection made before then builds a new view.
            detail_->hide();
            detail_->deleteLater();
            detail_ = nullptr;
        }
        return;
    }
    // A view already there is kept when the selection changes; it was given state_ and not merely
    // the first entry.
    if (!detail_) {
        detail_ = makeDetail(*state_->selected(), detailHost_);
        detailHost_->layout()->addWidget(detail_);
    }
}

CallDetailView* CallsScreen::makeDetail(const CallRecord& entry, QWidget* parent) {
    CallDetailView::Actions actions;
    // The view can sit on a pushed page that is not a child of this screen, so its callbacks check
    // that the screen still exists.
    QPointer<CallsScreen> self(this);
    actions.message = [self](const CallRecord& e) {
        if (self) self->openMessage(e);
    };
    actions.call = [self](const CallRecord& e, bool video) {
        if (self) self->callBack(e, video);
    };
    actions.loadMore = [self](const CallRecord& e) {
        if (self) fireAndForget(self->state_->loadContactHistory(e, true));
    };
    return new CallDetailView(state_, entry, actions, parent);
}

// ---- Operations ------------------------------------------------------------------------------

void CallsScreen::selectRow(int row) {
    // An invalid model index has row -1, which is turned away here along with rows that are gone
    // since the click.
    if (row < 0 || row >= model_->rowCount()) return;
    selectEntry(model_->recordAt(row));
}

void CallsScreen::selectEntry(const CallRecord& entry) { fireAndForget(selectAndShow(entry)); }

QCoro::Task<void> CallsScreen::selectAndShow(CallRecord entry) {
    QPointer<CallsScreen> self(this);
    const bool ok = co_await state_->select(entry);
    if (!self || !ok) co_return;
    // The width is asked after the reply, so a resize during the request counts. When wide, sync()
    // has already put the detail beside the list. The state's record is used, as it comes from the
    // reply and may hold more than the clicked row.
    if (!self->frame_.isWide() && self->state_->selected()) self->pushDetail(*self->state_->selected());
}

void CallsScreen::pushDetail(const CallRecord& entry) {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("call-details-page"));
    fillBackground(page, callSectionTheme(uiTheme()).pageBackground);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new KAppBar(ch(QStringLiteral("detail")), page));
    col->addWidget(makeDetail(entry, page), 1);
    // pageVisible() accepts this page on top of the navigator. Without it the calls page would
    // count as covered by its own detail, and loading more history or refreshing would send
    // nothing.
    detailPage_ = page;
    push(this, page, QStringLiteral("call_details"));
}

void CallsScreen::callBack(const CallRecord& entry, bool video) {
    // Stops without a word, unlike the two cases below, which tell the user why the call cannot be
    // made.
    if (!state_->canStartCalls() || !entry.canCall()) return;
    if (entry.isGroup()) {
        toast(ch(QStringLiteral("group_unavailable")));
        return;
    }
    if (entry.isPhone()) {
        toast(ch(QStringLiteral("phone_unavailable")));
        return;
    }
    Routes::startCall(entry.conversationId(), video);
}

void CallsScreen::openMessage(const CallRecord& entry) {
    // Copied up front: going back and closing the pane page can take down the view that passed the
    // entry, and what follows the closing uses locals alone.
    const qint64 id = entry.conversationId();
    if (id < 1) return;
    Navigator* root = Navigator::root();
    Navigator* own = Navigator::of(this);
    // A navigator of the page's own goes back to its first page, which drops a pushed detail. The
    // root navigator is not popped here.
    if (own && own != root) own->popToFirst();
    DesktopPane::I().closePage();
    Routes::openConversation(root ? static_cast<QWidget*>(root) : navigatorKey().window(), id);
}

QCoro::Task<void> CallsScreen::newCall() {
    QPointer<CallsScreen> self(this);
    const std::optional<CallRecord> picked = co_await CallPicker::pick(this);
    // No value means that the picker gave no entry, and nothing changes.
    if (!self || !picked) co_return;
    co_await self->startFromPicked(*picked);
}

QCoro::Task<void> CallsScreen::startFromPicked(CallRecord entry) {
    QPointer<CallsScreen> self(this);
    // A picked person may have no conversation yet. One is opened first, and its id is put into
    // the entry, because the contact request and the later call both go by conversation id.
    if (entry.conversationId() < 1 && entry.peerId() > 0) {
        // The engine reports its own failure.
        const std::optional<qint64> id = co_await ChatController::I().ops().openDirectWith(entry.peerId());
        if (!self || !id || *id < 1) co_return;
        entry = entry.with(QString::fromLatin1("conversation_id"), *id);
    }
    // Ends by selecting the entry, as a click on a row does. No call is placed here; that happens
    // through the detail's call action.
    co_await self->selectAndShow(entry);
}

}  // namespace quilta
