#pragma once
// ModuleListScreen: the generic list page of one record kind (quotes, tickets, reports) on the
// shared paged-list page, in server pages of 20 with scope chips, a search field (450 ms after
// the last keystroke, at once on Enter; Escape closes it first), pull-to-refresh, and a footer
// with the count and a "Load more" button. Paging is by that button, except that rows which do
// not fill the page (a tall window) bring the next page at once, until they do or none is left.
// A row opens ModuleDetailScreen; the list reloads when it returns true. For quotes a user who
// may create gets the new-quote button once the quote form is installed. A key that names no
// kind shows a not-found page and requests nothing.
#include "api/modules/module_records.h"
#include "app_export.h"
#include "widgets/business/paged_list_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

namespace quilta {

class FilterChips;
class KButton;
class ModuleListController;

class QUILTA_APP_EXPORT ModuleListScreen : public PagedListPage {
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
    FilterChips* scopeChips() const { return chips_; }
    KButton* newQuoteButton() const { return fab_; }

    // Opens a record; the list reloads when its page reports a change.
    QCoro::Task<void> openDetail(qint64 id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void refreshView() override;
    QWidget* emptyBlock() override;
    QString failureText(std::exception_ptr error) const override;
    QWidget* rowWidget(int index, const QJsonObject& row) override;

private:
    QCoro::Task<void> newQuote();
    void placeFab();

    QString moduleKey_;
    QString label_;
    std::optional<ModuleKind> kind_;
    QPointer<ModuleListController> controller_;
    FilterChips* chips_ = nullptr;
    KButton* fab_ = nullptr;
};

}  // namespace quilta
