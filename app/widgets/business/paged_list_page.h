#pragma once
// The page of a paged back-office list: the bar (search, refresh and, when the server gives an
// address, open on the web), the saved-data warning, the search row, the list's own header rows,
// and the body (loading, error with retry, empty, rows). Scrolling near the end brings the next
// page, and so does a first page that does not fill the view (a tall window). F5 refreshes.
// Each list subclasses it with its state, its row model and its header (`refreshView`).
#include "app_export.h"
#include "widgets/business/paged_list_state.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <functional>

class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class KAppBar;
class IconBtn;
class SavedDataWarning;
class SearchField;

class QUILTA_APP_EXPORT PagedListPage : public QWidget {
    Q_OBJECT
public:
    struct Look {
        // The prefix of the parts' object names ("reports" gives "reports-list", "reports-search" …).
        QString name;
        QString title;
        // Scrolled this close to the end, the next page comes; 0: the list has one page.
        int nextPageDistance = 0;
        // Opens the page's "web_url" (the shell's safe opener); none: no web button.
        std::function<void(const QString&)> openWeb;
        bool savedWarning = false;
    };

    PagedListPage(PagedListState* state, const Look& look, QWidget* parent = nullptr);
    ~PagedListPage() override;

    KAppBar* bar() const { return bar_; }
    SearchField* searchField() const { return search_; }
    QListView* list() const { return list_; }
    SavedDataWarning* savedWarning() const { return warning_; }
    // Which body shows: "loading", "error", "empty" or "rows".
    QString bodyKind() const;

protected:
    // Shows the state now and loads the first page; the subclass calls it last in its constructor.
    void start();
    // The list's own parts after each change of the state (the body is already chosen).
    virtual void refreshView() = 0;
    // The second line of the empty page.
    virtual QString emptyHint() const { return {}; }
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

    IconBtn* searchButton() const { return searchBtn_; }
    IconBtn* refreshButton() const { return refreshBtn_; }
    // Where the list adds its header rows (under the search row).
    QVBoxLayout* headerLayout() const { return headerLayout_; }
    // The rows page: the list, with room for a table head above and a footer below.
    QVBoxLayout* rowsLayout() const { return rowsLayout_; }

private:
    void rebuild();
    void maybeNextPage();
    // Whether the end is near (or the rows do not fill the view), checked once the event loop
    // has laid the rows out.
    void checkFilled();

    PagedListState* state_;
    Look look_;
    KAppBar* bar_;
    IconBtn* searchBtn_;
    IconBtn* refreshBtn_;
    IconBtn* webBtn_ = nullptr;
    SavedDataWarning* warning_ = nullptr;
    QWidget* searchRow_;
    SearchField* search_;
    QVBoxLayout* headerLayout_;
    QStackedWidget* body_;
    QWidget* errorPage_;
    QWidget* emptyPage_;
    QVBoxLayout* rowsLayout_;
    QListView* list_;
    bool fillCheckQueued_ = false;
};

}  // namespace quilta
