/*
 * Builds the page's parts once from the Look and redraws them from the state. The constructor
 * wires bar, search, pager and retry to calls on the state, and the state answers with its changed
 * signal, which runs rebuild(). That sets what is visible, picks the body, calls the subclass's
 * refreshView() and fills the column and the pager. Scrolling, resizing and rebuilding also queue
 * a check that may ask the state for more rows. A subclass must call start() once its own parts
 * exist, since until then nothing is shown or loaded. With a null state only a bar and a not-found
 * block are made, and most part pointers stay null.
 */
#include "widgets/business/paged_list_page.h"

#include "core/base/json.h"
#include "core/net/server_reach.h"
#include "core/text/i18n.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Indexes into body_, so they must match the order in which its pages are added: the constructor
// appends forbidden, empty and rows, in that order, to the stack that gyBodyStack() returns. A
// page inserted between them would make rebuild() show the wrong body.
enum BodyPage { kLoading = 0, kError = 1, kForbidden = 2, kEmpty = 3, kRows = 4 };

// Returns the widget it was given, so it can wrap a new expression. The auto fill is needed
// because a child widget does not otherwise paint its palette's Window colour.
QWidget* whiteBehind(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

// Swaps all that a body page holds for one new widget, which the layout then parents to the
// holder. The holder must already have a layout.
void replaceContent(QWidget* holder, QWidget* content) {
    QLayout* l = holder->layout();
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once so old and new never show together, but deleted later, because the
            // old widget may hold the button whose click led here.
            w->hide();
            w->deleteLater();
        }
        // takeAt() hands the layout item over to the caller; deleting it does not delete the
        // widget.
        delete item;
    }
    l->addWidget(content);
}

// Gives text used for comparing content, not for sending. A value that is neither object nor array
// gives an empty text.
QString compactJson(const QJsonValue& v) {
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

}  // namespace

// Two things are kept apart here: `look` is a reference valid during construction, while handlers
// that run later must read the copy in look_.
PagedListPage::PagedListPage(PagedListState* state, const Look& look, QWidget* parent)
    : QWidget(parent), state_(state), look_(look) {
    whiteBehind(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Leaves before the parts are made, so methods that can run without a state check state_ or
    // the part's pointer first.
    if (!state_) {
        buildNotFound();
        return;
    }
    // The page takes ownership: from here the state is deleted along with the page's other
    // children.
    state_->setParent(this);

    bar_ = new KAppBar(look.title, this);
    if (!look.searchAlwaysShown) {
        searchBtn_ = new IconBtn(QStringLiteral("search"), bar_);
        searchBtn_->setObjectName(look.name + QStringLiteral("-search-toggle"));
        searchBtn_->setToolTip(quilta::tr("Buscar", "検索", "Search"));
        connect(searchBtn_, &QAbstractButton::clicked, this, [this] { toggleSearch(); });
        bar_->addAction(searchBtn_);
    }
    refreshBtn_ = new IconBtn(QStringLiteral("refresh"), bar_);
    refreshBtn_->setObjectName(look.name + QStringLiteral("-refresh"));
    refreshBtn_->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    connect(refreshBtn_, &QAbstractButton::clicked, this, [this] { state_->reload(); });
    bar_->addAction(refreshBtn_);
    if (look.openWeb) {
        webBtn_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
        webBtn_->setObjectName(look.name + QStringLiteral("-web"));
        webBtn_->setToolTip(quilta::tr("Abrir no web", "Webで開く", "Open on the web"));
        // The address is read at the click, not when the button is made, so it comes from the page
        // data held at that moment.
        connect(webBtn_, &QAbstractButton::clicked, this, [this] {
            if (state_->pageData()) look_.openWeb(asStr(state_->pageData()->value(QStringLiteral("web_url"))));
        });
        bar_->addAction(webBtn_);
    }
    layout->addWidget(bar_);

    if (look.savedWarning) {
        warning_ = new SavedDataWarning(this);
        connect(warning_, &SavedDataWarning::tapped, this, [this] { state_->reload(); });
        layout->addWidget(warning_);
    }

    // The rows' side: header, running bar, failure row, body and pager; the pane beside it.
    auto* split = new QWidget(this);
    auto* splitLayout = new QHBoxLayout(split);
    splitLayout->setContentsMargins(0, 0, 0, 0);
    splitLayout->setSpacing(0);
    rowsSide_ = new QWidget(split);
    auto* side = new QVBoxLayout(rowsSide_);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    // Both sides get stretch 1, but placePane() pins the rows' side to a fixed width while the
    // pane shows, so the pane takes the rest.
    splitLayout->addWidget(rowsSide_, 1);
    layout->addWidget(split, 1);

    header_ = whiteBehind(new QWidget(rowsSide_));
    headerLayout_ = new QVBoxLayout(header_);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout_->setSpacing(0);
    searchRow_ = new QWidget(header_);
    auto* sl = new QHBoxLayout(searchRow_);
    sl->setContentsMargins(12, 6, 12, 4);
    search_ = new SearchField(quilta::tr("Buscar", "検索", "Search"), searchRow_);
    search_->setObjectName(look.name + QStringLiteral("-search"));
    sl->addWidget(search_, 1);
    // textEdited fires for the user's typing and not for clear() or setText(), so emptying the
    // field from code does not come back as a typed search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->typeSearch(t); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { state_->submitSearch(search_->text()); });
    if (look.searchClearButton) {
        clearBtn_ = new IconBtn(QStringLiteral("close"), searchRow_);
        clearBtn_->setObjectName(look.name + QStringLiteral("-search-clear"));
        clearBtn_->setVisible(false);
        sl->addWidget(clearBtn_);
        // textChanged, unlike textEdited, also fires when code empties the field, so the button
        // hides in that case too.
        connect(search_, &QLineEdit::textChanged, clearBtn_, [this](const QString& text) { clearBtn_->setVisible(!text.isEmpty()); });
        // clear() sends no textEdited, so the empty search has to be submitted explicitly.
        connect(clearBtn_, &QAbstractButton::clicked, this, [this] {
            search_->clear();
            state_->submitSearch(QString());
        });
    }
    searchRow_->setVisible(look.searchAlwaysShown);
    headerLayout_->addWidget(searchRow_);
    if (!look.searchAlwaysShown) {
        // Escape closes an open search row (emptying it) before it may leave the page.
        EscapeLayers::install(searchRow_, [this] {
            // False tells that Escape was not used here; it is used up only when it closes an open
            // row.
            if (!state_->searchOpen()) return false;
            state_->toggleSearch();
            return true;
        });
    }
    side->addWidget(header_);

    if (look.busyBar) {
        busy_ = new QProgressBar(rowsSide_);
        busy_->setObjectName(look.name + QStringLiteral("-busy"));
        // Equal minimum and maximum put the bar in its running state, without a percentage.
        busy_->setRange(0, 0);
        busy_->setFixedHeight(3);
        busy_->setTextVisible(false);
        busy_->setVisible(false);
        side->addWidget(busy_);
    }
    if (look.failureRow) {
        failure_ = whiteBehind(new QWidget(rowsSide_));
        auto* fl = new QVBoxLayout(failure_);
        fl->setContentsMargins(12, 6, 12, 4);
        failureText_ = gyText(QString(), 12.5, 500, QColor(0xDC, 0x26, 0x26), failure_);
        failureText_->setObjectName(look.name + QStringLiteral("-error"));
        fl->addWidget(failureText_);
        auto* retry = new KButton(quilta::tr("Atualizar", "更新", "Refresh"), KButton::Kind::Text, failure_);
        connect(retry, &QAbstractButton::clicked, this, [this] { state_->reload(); });
        fl->addWidget(retry, 0, Qt::AlignLeft);
        failure_->setVisible(false);
        side->addWidget(failure_);
    }

    // Also sets errorPage_, which rebuild() fills on failure.
    body_ = gyBodyStack(rowsSide_, &errorPage_);
    forbiddenPage_ = new QWidget(body_);
    // The layout has no variable of its own, but replaceContent() reaches it through the page and
    // needs it there.
    new QVBoxLayout(forbiddenPage_);
    body_->addWidget(forbiddenPage_);
    emptyPage_ = new QWidget(body_);
    new QVBoxLayout(emptyPage_);
    body_->addWidget(emptyPage_);
    auto* rows = new QWidget(body_);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    QWidget* viewport = nullptr;
    // Exactly one of column_ and list_ is made, and the other stays null; later code tells the two
    // kinds of list apart by testing column_.
    if (look.pullToRefresh) {
        column_ = new RefreshArea(rows);
        column_->setObjectName(look.name + QStringLiteral("-rows"));
        column_->setOnRefresh([this]() { return state_->load(false); });
        rowsLayout_->addWidget(column_, 1);
        viewport = column_->scrollArea()->viewport();
    } else {
        list_ = new QListView(rows);
        list_->setObjectName(look.name + QStringLiteral("-list"));
        list_->setFrameShape(QFrame::NoFrame);
        list_->setMouseTracking(true);
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list_->setSelectionMode(QAbstractItemView::NoSelection);
        // Rows take the list's width: laid out again when the width changes (the vertical bar
        // coming or going too), never scrolled sideways.
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setResizeMode(QListView::Adjust);
        rowsLayout_->addWidget(list_, 1);
        viewport = list_->viewport();
    }
    body_->addWidget(rows);
    side->addWidget(body_, 1);
    if (look.nextPageDistance > 0 || look.moreButton) {
        // Looked at from the event loop, never inside the layout or redraw that moved the bar.
        connect(rowsScrollBar(), &QScrollBar::valueChanged, this, [this] { checkFilled(); });
        connect(rowsScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkFilled(); });
        // A taller or newly shown viewport can leave room under the rows without the bar's value
        // changing, so eventFilter() watches it as well.
        viewport->installEventFilter(this);
    }

    if (look.numberedPager) {
        pager_ = new QWidget(rowsSide_);
        pager_->setObjectName(look.name + QStringLiteral("-pager"));
        auto* pl = new QHBoxLayout(pager_);
        pl->setContentsMargins(12, 2, 12, 6);
        prev_ = new KButton(QString(), KButton::Kind::Text, pager_);
        prev_->setObjectName(look.name + QStringLiteral("-previous"));
        prev_->setIconName(QStringLiteral("chevron_left"));
        prev_->setToolTip(quilta::tr("Página anterior", "前のページ", "Previous page"));
        // rebuildPager() enables this button from page 2 on, so the lowest page it asks for is 1.
        connect(prev_, &QAbstractButton::clicked, this, [this] { state_->goToPage(state_->page() - 1); });
        pagerText_ = gyText(QString(), 12.5, 500, Tone::slate500, pager_);
        pagerText_->setObjectName(look.name + QStringLiteral("-page"));
        pagerText_->setAlignment(Qt::AlignCenter);
        next_ = new KButton(QString(), KButton::Kind::Text, pager_);
        next_->setObjectName(look.name + QStringLiteral("-next"));
        next_->setIconName(QStringLiteral("chevron_right"));
        next_->setToolTip(quilta::tr("Próxima página", "次のページ", "Next page"));
        connect(next_, &QAbstractButton::clicked, this, [this] { state_->goToPage(state_->page() + 1); });
        pl->addWidget(prev_);
        pl->addWidget(pagerText_, 1);
        pl->addWidget(next_);
        pager_->setVisible(false);
        side->addWidget(pager_);
    }

    if (look.paneFrom > 0) {
        divider_ = new QWidget(split);
        divider_->setFixedWidth(1);
        divider_->setAttribute(Qt::WA_StyledBackground);
        divider_->setStyleSheet(QStringLiteral("background:#E2E8F0;"));
        splitLayout->addWidget(divider_);
        pane_ = whiteBehind(new QWidget(split));
        pane_->setObjectName(look.name + QStringLiteral("-pane"));
        auto* paneLayout = new QVBoxLayout(pane_);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        splitLayout->addWidget(pane_, 1);
        divider_->setVisible(false);
        pane_->setVisible(false);
    }

    addRefreshKey(this, [this] { state_->reload(); });
    // Connected here, but the first rebuild() is left to start(): it calls the pure virtual
    // refreshView(), which cannot be reached while this base constructor runs.
    connect(state_, &PagedListState::changed, this, [this] { rebuild(); });
}

// Children are deleted in QWidget's destructor, after this class's own members are gone. A changed
// signal sent at that point would run rebuild() on a page already half destroyed, so the
// connection is cut first.
PagedListPage::~PagedListPage() {
    // The state outlives this part of the page (it is a child); it no longer reaches the page.
    if (state_) disconnect(state_, nullptr, this, nullptr);
}

// Relies on the vertical layout that the constructor sets before calling this; the cast below is
// needed because QLayout has no addWidget() with a stretch.
void PagedListPage::buildNotFound() {
    bar_ = new KAppBar(look_.title, this);
    layout()->addWidget(bar_);
    auto* block = new StatusBlock(QStringLiteral("search_off"), s(QStringLiteral("module_not_found")), {}, {}, {}, this);
    static_cast<QVBoxLayout*>(layout())->addWidget(block, 1);
}

// Shows first and loads second, so whatever the state already holds is drawn before the reload
// begins. Without a state it does nothing, so a subclass may call it in either case.
void PagedListPage::start() {
    if (!state_) return;
    rebuild();
    state_->reload();
}

bool PagedListPage::searchOpen() const { return state_ && state_->searchOpen(); }

// The row itself is shown or hidden by rebuild() from the state. If the field is still hidden
// here, Qt gives it the focus once it becomes visible.
void PagedListPage::toggleSearch() {
    if (!state_ || look_.searchAlwaysShown) return;
    state_->toggleSearch();
    if (state_->searchOpen()) search_->setFocus();
}

QString PagedListPage::bodyKind() const {
    if (!state_) return QStringLiteral("not_found");
    switch (body_->currentIndex()) {
    case kLoading: return QStringLiteral("loading");
    case kError: return QStringLiteral("error");
    case kForbidden: return QStringLiteral("forbidden");
    case kEmpty: return QStringLiteral("empty");
    // A pull-to-refresh list with no rows stays on the rows page, with the empty block inside its
    // column, so the rows must be looked at to tell the two apart.
    default: return shownRows().isEmpty() ? QStringLiteral("empty") : QStringLiteral("rows");
    }
}

int PagedListPage::bodyWidth() const { return body_ ? body_->width() : width(); }

// True also for a pull-to-refresh column that holds just the empty block, which is why
// maybeNextPage() tests the rows as well.
bool PagedListPage::showsRows() const { return body_ && body_->currentIndex() == kRows; }

// Asks relative to this page, so the answer is right even while the page itself is not on screen.
bool PagedListPage::paneShown() const { return pane_ && pane_->isVisibleTo(this); }

// Made without a parent: rebuild() puts it in the empty page, or rebuildColumn() in the column,
// and that place then owns it.
QWidget* PagedListPage::emptyBlock() {
    return new StatusBlock(QStringLiteral("inbox"), gyLabel(state_->labels(), QStringLiteral("empty"), s(QStringLiteral("module_empty"))),
                           emptyHint());
}

// With no error held, forbiddenBody() gets a blank message and falls back to its built-in
// explanation.
QWidget* PagedListPage::forbiddenBlock() {
    return new StatusBlock(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")),
                           forbiddenBody(state_->error() ? failureText(state_->error()) : QString()));
}

QString PagedListPage::failureText(std::exception_ptr error) const { return apiErrorText(error); }

QWidget* PagedListPage::rowWidget(int, const QJsonObject&) { return new QWidget(); }

// Counts the rows shown, after any filter of the subclass, against the state's total: 20 shown of
// 57 passes 20 and 57 to the text.
QString PagedListPage::countText() const {
    return s(QStringLiteral("module_total_count"), {qint64(shownRows().size()), state_->total()});
}

// The first page's error comes first. If its text is empty, the result is empty too, and a next
// page's error is not looked at.
QString PagedListPage::heldFailure() const {
    if (state_->error()) return failureText(state_->error());
    if (state_->nextPageError()) return failureText(state_->nextPageError());
    return {};
}

// Needs a page with a state; without one both column_ and list_ are null.
QScrollBar* PagedListPage::rowsScrollBar() const {
    return column_ ? column_->scrollArea()->verticalScrollBar() : list_->verticalScrollBar();
}

// Just watches: the event goes on to the viewport as usual. Calling checkFilled() in the middle of
// a resize is fine because it does no more than queue the check.
bool PagedListPage::eventFilter(QObject* watched, QEvent* event) {
    const QWidget* viewport = column_ ? column_->scrollArea()->viewport() : list_ ? list_->viewport() : nullptr;
    if (watched == viewport && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) checkFilled();
    return QWidget::eventFilter(watched, event);
}

void PagedListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePane();
    checkFilled();
}

// Example with paneFrom 1000 and paneColumnWidth 460: at width 1200 the rows' side is fixed at
// 460, the divider takes 1 and the pane gets 739; at 999 the pane hides and the rows take the full
// width. Equal minimum and maximum fix the column, and 0 with QWIDGETSIZE_MAX frees it again.
void PagedListPage::placePane() {
    if (!pane_) return;
    const bool covered = look_.forbiddenCoversAll && state_->forbidden();
    const bool wide = width() >= look_.paneFrom && !covered;
    rowsSide_->setMaximumWidth(wide ? look_.paneColumnWidth : QWIDGETSIZE_MAX);
    rowsSide_->setMinimumWidth(wide ? look_.paneColumnWidth : 0);
    divider_->setVisible(wide);
    pane_->setVisible(wide);
}

// The flag folds many calls, such as one value and one range change from the same layout, into a
// single waiting check.
void PagedListPage::checkFilled() {
    if (!state_ || (look_.nextPageDistance <= 0 && !look_.moreButton) || fillCheckQueued_) return;
    fillCheckQueued_ = true;
    QPointer<PagedListPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before the check, so that a change caused by the check itself can queue the next
        // one.
        self->fillCheckQueued_ = false;
        self->maybeNextPage();
    });
}

// Brings at most one page per check. Rows that arrive move the bar's range or cause a rebuild,
// which queues another check, and so a tall window fills step by step.
void PagedListPage::maybeNextPage() {
    if (!showsRows() || shownRows().isEmpty()) return;
    const QWidget* viewport = column_ ? column_->scrollArea()->viewport() : list_->viewport();
    // A hidden or zero-height viewport has no meaningful fill, and measuring it could load pages
    // nobody is looking at.
    if (!viewport->isVisible() || viewport->height() <= 0) return;
    QScrollBar* bar = rowsScrollBar();
    const QWidget* content = column_ ? column_->content() : nullptr;
    // The column is judged by the height its content asks for: ten rows of 50 ask for 500, which
    // leaves a 600 high viewport unfilled. The list view has no such content widget, so a bar with
    // nowhere to go means that all its rows fit.
    const bool unfilled = content ? content->sizeHint().height() <= viewport->height() : bar->maximum() <= 0;
    if (look_.moreButton) {
        // Paged by the button: only rows that leave the view unfilled bring the next page, and a
        // failure waits for the button rather than being asked again and again.
        if (unfilled && !state_->error() && !state_->nextPageError()) state_->loadMoreIfNeeded();
        return;
    }
    // Example with a distance of 400: at maximum 3000 and value 2700 there are 300 left, so the
    // next page is asked for; at value 2500 there are 500 left and nothing happens.
    if (unfilled || bar->maximum() - bar->value() < look_.nextPageDistance) state_->loadMoreIfNeeded();
}

// Runs on each change of the state, so each step sets its part from scratch and may be repeated
// freely.
void PagedListPage::rebuild() {
    const PagedListState& st = *state_;
    const bool forbidden = st.forbidden();
    const bool covered = forbidden && look_.forbiddenCoversAll;
    header_->setVisible(!covered);
    searchRow_->setVisible(look_.searchAlwaysShown || st.searchOpen());
    // Stays lit with the row closed as long as a search text is in force, so a filtered list can
    // be recognised.
    if (searchBtn_) searchBtn_->setActive(st.searchOpen() || !st.searchText().isEmpty());
    // Drops text left in the field after the state gave up its search, for example when the row
    // was closed. No textEdited follows, so this starts no new search.
    if ((look_.searchAlwaysShown || !st.searchOpen()) && st.searchText().isEmpty() && !search_->text().isEmpty()) search_->clear();
    if (webBtn_) webBtn_->setVisible(st.pageData() && !asStr(st.pageData()->value(QStringLiteral("web_url"))).isEmpty());
    if (warning_) warning_->setVisible(st.showsSavedWarning() && !forbidden);
    if (busy_) busy_->setVisible(st.reloading() && st.pageData() && !covered);
    if (failure_) {
        // An empty failure text hides the whole row, retry included, as for an ended session.
        const QString text = st.showsSavedWarning() && !forbidden ? failureText(st.error()) : QString();
        failureText_->setText(text);
        failure_->setVisible(!text.isEmpty());
    }
    // A saved copy shown after a failed refresh stays and is refreshed behind it once the server
    // answers again.
    if (st.showsSavedWarning() && !forbidden && !savedRetryArmed_) {
        // Keeps repeated rebuilds from registering the same wait again. The callback disarms it
        // first, so a later failure can wait anew.
        savedRetryArmed_ = true;
        ServerReach::I().whenBack(this, [this] {
            savedRetryArmed_ = false;
            // Asked again because the list may have been refreshed by other means while waiting.
            if (state_->showsSavedWarning()) state_->reload();
        });
    }
    // Needed here as well as on resize, because the list can become forbidden, or stop being so,
    // at an unchanged width.
    placePane();

    // The cases are tried in order: forbidden, loading, error, then empty. A pull-to-refresh list
    // is never switched to the empty page; it keeps its column, so it can still be pulled when it
    // has no rows.
    int kind = kRows;
    if (forbidden) {
        kind = kForbidden;
        replaceContent(forbiddenPage_, forbiddenBlock());
    } else if (st.loading()) {
        kind = kLoading;
    } else if (st.showsErrorBody()) {
        kind = kError;
        auto* failed = new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")),
                                       failureText(st.error()), s(QStringLiteral("common_retry")), [this] {
                                           // Queued so that the click is over before the reload
                                           // can bring a rebuild that replaces the block with the
                                           // clicked button.
                                           QMetaObject::invokeMethod(this, [this] { state_->reload(); }, Qt::QueuedConnection);
                                       });
        // Shown while the server did not answer: loaded again by itself once it answers.
        ServerReach::I().whenBack(failed, [this] { state_->reload(); });
        replaceContent(errorPage_, failed);
    } else if (shownRows().isEmpty() && !column_) {
        kind = kEmpty;
        replaceContent(emptyPage_, emptyBlock());
        emptyPage_->layout()->setContentsMargins(0, 60, 0, 0);
        emptyPage_->layout()->setAlignment(Qt::AlignTop);
    }
    // Called for each kind of body, so a subclass must also cope with a state that has no page
    // data yet.
    refreshView();
    if (column_ && kind == kRows) rebuildColumn();
    if (kind != kRows) {
        loadMore_ = nullptr;
        footerText_.clear();
    }
    rebuildPager();
    // Switched last, when the new page is filled. Until this line showsRows() and bodyKind() still
    // answer for the previous body, also when asked from refreshView().
    body_->setCurrentIndex(kind);
    // Must follow the switch, since a check looks at the rows page only while it is the current
    // one.
    if (kind == kRows) checkFilled();
}

// Builds the row widgets anew only when a text key of all they show has changed; a refresh that
// brings the same data leaves the widgets in place. Whatever a row draws beyond its own JSON must
// therefore be part of rowsKey(), or the row keeps its old look.
void PagedListPage::rebuildColumn() {
    const PagedListState& st = *state_;
    const QList<QJsonObject> rows = shownRows();
    QJsonArray rowsJson;
    for (const QJsonObject& row : rows) rowsJson.append(row);
    QString key = compactJson(rowsJson) + QLatin1Char('|') + rowsKey();
    if (rows.isEmpty()) {
        // Without rows the empty block is what shows, and its texts can depend on the labels and
        // the search.
        key += QLatin1Char('|') + compactJson(st.labels()) + QLatin1Char('|') + st.searchText();
    } else if (look_.moreButton) {
        // Everything the footer shows goes in. When a next page starts loading the rows are the
        // same, but the end of the key goes from "|more" to "|more|loading", and the button gives
        // way to the spinner.
        key += QLatin1Char('|') + heldFailure() + QLatin1Char('|') + QString::number(st.total()) +
               QLatin1String(st.hasMore() ? "|more" : "|end") + QLatin1String(st.loadingMore() ? "|loading" : "");
    }
    if (key == columnKey_ && column_->content()) return;
    columnKey_ = key;
    // Forgets the button of the content about to be replaced; footer() sets both members again
    // when there is one.
    loadMore_ = nullptr;
    footerText_.clear();
    auto* content = new QWidget();
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (rows.isEmpty()) {
        QWidget* empty = emptyBlock();
        empty->setParent(content);
        col->addWidget(empty);
    } else {
        for (int i = 0; i < rows.size(); ++i) {
            QWidget* row = rowWidget(i, rows.at(i));
            row->setParent(content);
            col->addWidget(row);
        }
        if (look_.moreButton) col->addWidget(footer(content));
        if (look_.endSpace > 0) col->addSpacing(look_.endSpace);
    }
    // Takes up the spare height, so that a few rows stay at the top instead of spreading out.
    col->addStretch(1);
    column_->setContent(content, true);
}

// Besides building the widget, sets footerText_ and loadMore_, which the public accessors return.
// From top to bottom: the failure if any, the count, then a spinner or a button if more rows are
// left.
QWidget* PagedListPage::footer(QWidget* parent) {
    const PagedListState& st = *state_;
    auto* footer = new QWidget(parent);
    auto* f = new QVBoxLayout(footer);
    f->setContentsMargins(16, 14, 16, 14);
    f->setSpacing(8);
    const QString failure = heldFailure();
    if (!failure.isEmpty()) f->addWidget(new InlineError(failure, footer));
    footerText_ = countText();
    QLabel* count = gyText(footerText_, 12, 400, Tone::slate500, footer);
    count->setWordWrap(false);
    count->setObjectName(look_.name + QStringLiteral("-footer-count"));
    f->addWidget(count, 0, Qt::AlignHCenter);
    if (st.hasMore()) {
        // The spinner takes the button's place, so a second click cannot ask for more while a page
        // is on its way.
        if (st.loadingMore()) {
            f->addWidget(new Spinner(20, QColor(), footer), 0, Qt::AlignHCenter);
        } else {
            loadMore_ = new KButton(s(QStringLiteral("module_load_more")), KButton::Kind::Outlined, footer);
            loadMore_->setObjectName(look_.name + QStringLiteral("-load-more"));
            connect(loadMore_, &QAbstractButton::clicked, this, [this] { state_->loadMoreIfNeeded(); });
            f->addWidget(loadMore_, 0, Qt::AlignHCenter);
        }
    }
    return footer;
}

// Page 2 of 5 with 93 records reads "2 / 5 · 93". An empty or forbidden list shows no pager.
void PagedListPage::rebuildPager() {
    if (!pager_) return;
    const PagedListState& st = *state_;
    pager_->setVisible(st.total() > 0 && !st.forbidden());
    pagerText_->setText(QString::number(st.page()) + QStringLiteral(" / ") + QString::number(st.totalPages()) + QStringLiteral(" · ") +
                        QString::number(st.total()));
    // Both buttons are off during a reload, so a step is always counted from a page that has
    // settled.
    prev_->setEnabled(st.page() >= 2 && !st.reloading());
    next_->setEnabled(st.hasMore() && !st.reloading());
}

}  // namespace quilta
