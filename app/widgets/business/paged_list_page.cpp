#include "widgets/business/paged_list_page.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

enum BodyPage { kLoading = 0, kError = 1, kEmpty = 2, kRows = 3 };

QWidget* whiteBehind(QWidget* w) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

void replaceContent(QWidget* holder, QWidget* content) {
    QLayout* l = holder->layout();
    while (QLayoutItem* item = l->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    l->addWidget(content);
}

}  // namespace

PagedListPage::PagedListPage(PagedListState* state, const Look& look, QWidget* parent)
    : QWidget(parent), state_(state), look_(look) {
    state_->setParent(this);
    whiteBehind(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = new KAppBar(look.title, this);
    searchBtn_ = new IconBtn(QStringLiteral("search"), bar_);
    searchBtn_->setObjectName(look.name + QStringLiteral("-search-toggle"));
    searchBtn_->setToolTip(quilta::tr("Buscar", "検索", "Search"));
    connect(searchBtn_, &QAbstractButton::clicked, this, [this] {
        state_->toggleSearch();
        if (state_->searchOpen()) search_->setFocus();
    });
    refreshBtn_ = new IconBtn(QStringLiteral("refresh"), bar_);
    refreshBtn_->setObjectName(look.name + QStringLiteral("-refresh"));
    refreshBtn_->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    connect(refreshBtn_, &QAbstractButton::clicked, this, [this] { state_->reload(); });
    bar_->addAction(searchBtn_);
    bar_->addAction(refreshBtn_);
    if (look.openWeb) {
        webBtn_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
        webBtn_->setObjectName(look.name + QStringLiteral("-web"));
        webBtn_->setToolTip(quilta::tr("Abrir no web", "Webで開く", "Open on the web"));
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

    auto* header = whiteBehind(new QWidget(this));
    headerLayout_ = new QVBoxLayout(header);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout_->setSpacing(0);
    searchRow_ = new QWidget(header);
    auto* sl = new QHBoxLayout(searchRow_);
    sl->setContentsMargins(12, 6, 12, 4);
    search_ = new SearchField(quilta::tr("Buscar", "検索", "Search"), searchRow_);
    search_->setObjectName(look.name + QStringLiteral("-search"));
    sl->addWidget(search_);
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { state_->typeSearch(t); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { state_->submitSearch(search_->text()); });
    searchRow_->setVisible(false);
    headerLayout_->addWidget(searchRow_);
    // Escape closes an open search row (emptying it) before it may leave the page.
    EscapeLayers::install(searchRow_, [this] {
        if (!state_->searchOpen()) return false;
        state_->toggleSearch();
        return true;
    });
    layout->addWidget(header);

    body_ = gyBodyStack(this, &errorPage_);
    emptyPage_ = new QWidget(body_);
    new QVBoxLayout(emptyPage_);
    body_->addWidget(emptyPage_);
    auto* rows = new QWidget(body_);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(0);
    list_ = new QListView(rows);
    list_->setObjectName(look.name + QStringLiteral("-list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    rowsLayout_->addWidget(list_, 1);
    body_->addWidget(rows);
    layout->addWidget(body_, 1);
    if (look.nextPageDistance > 0) {
        // Looked at from the event loop, never inside the layout or redraw that moved the bar.
        connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { checkFilled(); });
        connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { checkFilled(); });
        list_->viewport()->installEventFilter(this);
    }

    addRefreshKey(this, [this] { state_->reload(); });
    connect(state_, &PagedListState::changed, this, [this] { rebuild(); });
}

PagedListPage::~PagedListPage() {
    // The state outlives this part of the page (it is a child); it no longer reaches the page.
    disconnect(state_, nullptr, this, nullptr);
}

void PagedListPage::start() {
    rebuild();
    state_->reload();
}

QString PagedListPage::bodyKind() const {
    switch (body_->currentIndex()) {
    case kLoading: return QStringLiteral("loading");
    case kError: return QStringLiteral("error");
    case kEmpty: return QStringLiteral("empty");
    default: return QStringLiteral("rows");
    }
}

int PagedListPage::bodyWidth() const { return body_->width(); }

bool PagedListPage::showsRows() const { return body_->currentIndex() == kRows; }

bool PagedListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) checkFilled();
    return QWidget::eventFilter(watched, event);
}

void PagedListPage::checkFilled() {
    if (look_.nextPageDistance <= 0 || fillCheckQueued_) return;
    fillCheckQueued_ = true;
    QPointer<PagedListPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->fillCheckQueued_ = false;
        self->maybeNextPage();
    });
}

void PagedListPage::maybeNextPage() {
    if (!showsRows() || !list_->isVisible() || list_->viewport()->height() <= 0) return;
    QScrollBar* bar = list_->verticalScrollBar();
    if (bar->maximum() - bar->value() < look_.nextPageDistance) state_->loadMoreIfNeeded();
}

void PagedListPage::rebuild() {
    const PagedListState& st = *state_;
    searchRow_->setVisible(st.searchOpen());
    searchBtn_->setActive(st.searchOpen() || !st.searchText().isEmpty());
    if (!st.searchOpen() && st.searchText().isEmpty() && !search_->text().isEmpty()) search_->clear();
    if (webBtn_) webBtn_->setVisible(st.pageData() && !asStr(st.pageData()->value(QStringLiteral("web_url"))).isEmpty());
    if (warning_) warning_->setVisible(st.showsSavedWarning());

    int kind = kRows;
    if (st.loading()) {
        kind = kLoading;
    } else if (st.showsErrorBody()) {
        kind = kError;
        replaceContent(errorPage_, new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")),
                                                   apiErrorText(st.error()), s(QStringLiteral("common_retry")), [this] {
                                                       QMetaObject::invokeMethod(this, [this] { state_->reload(); }, Qt::QueuedConnection);
                                                   }));
    } else if (shownRows().isEmpty()) {
        kind = kEmpty;
        replaceContent(emptyPage_, new StatusBlock(QStringLiteral("inbox"),
                                                   gyLabel(st.labels(), QStringLiteral("empty"), s(QStringLiteral("module_empty"))),
                                                   emptyHint()));
        emptyPage_->layout()->setContentsMargins(0, 60, 0, 0);
        emptyPage_->layout()->setAlignment(Qt::AlignTop);
    }
    refreshView();
    body_->setCurrentIndex(kind);
    if (kind == kRows) checkFilled();
}

}  // namespace quilta
