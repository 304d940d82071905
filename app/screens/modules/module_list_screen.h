#pragma once
// ModuleListScreen: the generic list page of one record kind (quotes, tickets, reports), in
// server pages of 20 with scope chips, a search field (450 ms after the last keystroke, at once
// on Enter; Escape closes it first), pull-to-refresh, and a footer with the count and a "Load more" button. Paging is by
// that button, except that rows which do not fill the page (a tall window) bring the next page at
// once, until they do or none is left. A row opens ModuleDetailScreen; the list reloads when it
// returns true. For
// quotes a user who may create gets the new-quote button once the quote form is installed.
// A key that names no kind shows a not-found page and requests nothing.
#include "api/modules/module_records.h"
#include "app_export.h"
#include "widgets/business/paged_list_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class FilterChips;
class IconBtn;
class KAppBar;
class KButton;
class ModuleListController;
class RefreshArea;
class SearchField;

class QUILTA_APP_EXPORT ModuleListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDelayMs = PagedListState::kDebounceMs;

    ModuleListScreen(QString moduleKey, QString label, QWidget* parent = nullptr);
    ~ModuleListScreen() override;

    // (value, label) of the kind's scopes; reports' "all" only with `canManageAll`.
    static QList<QPair<QString, QString>> scopesFor(ModuleKind kind, bool canManageAll);
    // The quote creation page (installed by the quote form); none: no new-quote button. Its
    // page pops with a non-null result when a quote was created.
    static std::function<QWidget*()>& quoteFormBuilder();
    // The meta line of a row: highlight, subtitle, person, type and date, the non-blank ones
    // joined with " · ".
    static QString rowMeta(const ModuleRow& row);

    std::optional<ModuleKind> kind() const { return kind_; }
    ModuleListController* controller() const { return controller_; }
    // "not_found", "forbidden", "error", "loading", "empty" or "rows".
    QString bodyState() const { return bodyState_; }
    KAppBar* bar() const { return bar_; }
    FilterChips* scopeChips() const { return chips_; }
    SearchField* searchField() const { return searchField_; }
    bool searchOpen() const;
    KButton* loadMoreButton() const { return loadMore_; }
    KButton* newQuoteButton() const { return fab_; }
    QString footerText() const { return footerText_; }

    void toggleSearch();
    // Opens a record; the list reloads when its page reports a change.
    QCoro::Task<void> openDetail(qint64 id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* buildRows();
    QCoro::Task<void> newQuote();
    void placeFab();
    // Whether the rows leave the page's body unfilled, checked once the event loop has laid
    // them out; then the next page comes.
    void checkFilled();
    void fillIfShort();

    QString moduleKey_;
    QString label_;
    std::optional<ModuleKind> kind_;
    QPointer<ModuleListController> controller_;
    KAppBar* bar_ = nullptr;
    IconBtn* searchBtn_ = nullptr;
    QWidget* searchRow_ = nullptr;
    SearchField* searchField_ = nullptr;
    IconBtn* clearBtn_ = nullptr;
    FilterChips* chips_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* stateHost_ = nullptr;
    RefreshArea* rowsArea_ = nullptr;
    KButton* loadMore_ = nullptr;
    KButton* fab_ = nullptr;
    QTimer fillCheck_;
    QString bodyState_;
    QString footerText_;
};

}  // namespace quilta
