#pragma once
// The page of a paged back-office list: the bar (search, refresh and, when the server gives an
// address, open on the web), the saved-data warning or a failure row, the search row, the list's
// own header rows, and the body (loading, forbidden, error with retry, empty, rows). F5 refreshes.
// Each list subclasses it with its state and its header (`refreshView`), and picks in its `Look`:
// - the rows: a list view with the list's model and delegate, or (`pullToRefresh`) a column of
//   row widgets (`rowWidget`) in an area that reloads when pulled past its top;
// - the paging: scrolling near the end brings the next page (`nextPageDistance`), or a "load
//   more" button under the rows does (`moreButton`), or a pager under the rows goes from page to
//   page (`numberedPager`). With the first two a first page that does not fill the view brings
//   the next at once (a tall window);
// - a pane beside the rows from a width on (`paneFrom`), for the detail of a chosen row.
// A page without a state (a list the app does not know) shows its bar and a not-found block.
#include "app_export.h"
#include "widgets/business/paged_list_state.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class KButton;
class IconBtn;
class InlineError;
class RefreshArea;
class SavedDataWarning;
class SearchField;

class QUILTA_APP_EXPORT PagedListPage : public QWidget {
    Q_OBJECT
public:
    struct Look {
        // The prefix of the parts' object names ("reports" gives "reports-list", "reports-search" …).
        QString name = {};
        QString title = {};
        // Scrolled this close to the end, the next page comes; 0: not by scrolling.
        int nextPageDistance = 0;
        // Opens the page's "web_url" (the shell's safe opener); none: no web button.
        std::function<void(const QString&)> openWeb = {};
        bool savedWarning = false;
        // The rows are widgets in a column that reloads when pulled past its top.
        bool pullToRefresh = false;
        // Paging by a "load more" button under the rows (with the count and a next page's failure).
        bool moreButton = false;
        // Paging by previous and next under the rows ("page / pages · total"), a page at a time.
        bool numberedPager = false;
        // The search row always shows (no search button in the bar); a close button empties it.
        bool searchAlwaysShown = false;
        bool searchClearButton = false;
        // A failure while rows are held: a red row with the reason and a retry (instead of the
        // saved-data warning).
        bool failureRow = false;
        // A thin running bar under the header while a page loads over the rows held.
        bool busyBar = false;
        // The forbidden page covers the header rows and the pane too.
        bool forbiddenCoversAll = false;
        // From this width a pane stands beside the rows (0: never); the rows' column is then
        // `paneColumnWidth` wide.
        int paneFrom = 0;
        int paneColumnWidth = 460;
        // Room kept under the last row (a floating button's place).
        int endSpace = 0;
    };

    PagedListPage(PagedListState* state, const Look& look, QWidget* parent = nullptr);
    ~PagedListPage() override;

    KAppBar* bar() const { return bar_; }
    SearchField* searchField() const { return search_; }
    // The rows' list view (none when the rows are a widget column).
    QListView* list() const { return list_; }
    SavedDataWarning* savedWarning() const { return warning_; }
    // The pane beside the rows (none without `paneFrom`), with a vertical layout to fill.
    QWidget* pane() const { return pane_; }
    bool paneShown() const;
    // Which body shows: "not_found", "loading", "forbidden", "error", "empty" or "rows".
    QString bodyKind() const;
    // With `moreButton`: the count under the rows, and the button while a next page is left.
    QString footerText() const { return footerText_; }
    KButton* loadMoreButton() const { return loadMore_; }
    // The numbered pager's text and buttons.
    QLabel* pagerText() const { return pagerText_; }
    bool searchOpen() const;
    // Opens or closes the search row (the field takes the focus when it opens).
    void toggleSearch();

protected:
    // Shows the state now and loads the first page; the subclass calls it last in its constructor.
    void start();
    // The list's own parts after each change of the state (the body is already chosen).
    virtual void refreshView() = 0;
    // The second line of the empty page.
    virtual QString emptyHint() const { return {}; }
    // What shows when there are no rows (by default the server's "empty" label and the hint).
    virtual QWidget* emptyBlock();
    // What shows when the list is forbidden (by default a lock and the failure's reason).
    virtual QWidget* forbiddenBlock();
    // The text of a failure (empty: none is shown, as for an ended session).
    virtual QString failureText(std::exception_ptr error) const;
    // With `pullToRefresh`: the widget of one row (index into the shown rows).
    virtual QWidget* rowWidget(int index, const QJsonObject& row);
    // With `pullToRefresh`: what else the rows show that their data does not (a selection).
    virtual QString rowsKey() const { return {}; }
    // With `moreButton`: the count under the rows.
    virtual QString countText() const;
    // Rows the list shows instead of the state's (a filter applied to the loaded rows).
    virtual QList<QJsonObject> shownRows() const { return state_->rows(); }
    bool showsRows() const;
    PagedListState& pagedState() const { return *state_; }
    // The width of the body (the rows page is laid out only while it shows).
    int bodyWidth() const;

    // Hands the rows to the model when they changed; rows appended keep the scroll position.
    template <class Model>
    void syncRows(Model* model, const QList<QJsonObject>& rows) {
        if (model->rows() == rows) return;
        const int keep = list_->verticalScrollBar()->value();
        const bool appended = rows.size() > model->rows().size() && rows.mid(0, model->rows().size()) == model->rows();
        model->setRows(rows);
        if (appended) list_->verticalScrollBar()->setValue(keep);
    }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    IconBtn* searchButton() const { return searchBtn_; }
    IconBtn* refreshButton() const { return refreshBtn_; }
    // Where the list adds its header rows (under the search row).
    QVBoxLayout* headerLayout() const { return headerLayout_; }
    // The rows page: the list, with room for a table head above and a footer below.
    QVBoxLayout* rowsLayout() const { return rowsLayout_; }

private:
    void buildNotFound();
    void rebuild();
    void rebuildColumn();
    void rebuildPager();
    void placePane();
    QWidget* footer(QWidget* parent);
    void maybeNextPage();
    // Whether the end is near (or the rows do not fill the view), checked once the event loop
    // has laid the rows out.
    void checkFilled();
    QScrollBar* rowsScrollBar() const;
    // The failure shown with rows held: of the last first page, else of the last next page.
    QString heldFailure() const;

    PagedListState* state_;
    Look look_;
    KAppBar* bar_ = nullptr;
    IconBtn* searchBtn_ = nullptr;
    IconBtn* refreshBtn_ = nullptr;
    IconBtn* webBtn_ = nullptr;
    IconBtn* clearBtn_ = nullptr;
    SavedDataWarning* warning_ = nullptr;
    QWidget* failure_ = nullptr;
    QLabel* failureText_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* searchRow_ = nullptr;
    SearchField* search_ = nullptr;
    QVBoxLayout* headerLayout_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* errorPage_ = nullptr;
    bool savedRetryArmed_ = false;  // the saved copy's refresh waits for the server's return
    QWidget* forbiddenPage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QListView* list_ = nullptr;
    RefreshArea* column_ = nullptr;
    QString columnKey_;
    QWidget* pager_ = nullptr;
    KButton* prev_ = nullptr;
    KButton* next_ = nullptr;
    QLabel* pagerText_ = nullptr;
    QWidget* rowsSide_ = nullptr;
    QWidget* divider_ = nullptr;
    QWidget* pane_ = nullptr;
    KButton* loadMore_ = nullptr;
    QString footerText_;
    bool fillCheckQueued_ = false;
};

}  // namespace quilta
