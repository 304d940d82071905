#pragma once
// The purchase requests board: the user's own requests or the team's, filtered by a search,
// stage, case and dates, one server page at a time. A row opens the request: in a pane beside
// the list from 900 px, else on a page of its own. While the server asks for the employee badge
// only that notice shows.
#include "app_export.h"
#include "screens/purchases/purchases_state.h"
#include "widgets/business/paged_list_page.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace quilta {

// The read-only view of one request ("purchase-detail").
class QUILTA_APP_EXPORT PurchaseDetailView : public QWidget {
    Q_OBJECT
public:
    PurchaseDetailView(const QJsonObject& item, const QJsonObject& labels, QWidget* parent = nullptr);
    // The field labels shown, in order, and the withdrawal lines.
    QStringList fieldLabels() const { return fields_; }
    QStringList withdrawalLines() const { return withdrawals_; }
    // One withdrawal's line: person, amount, unit and last date, the non-empty ones joined.
    static QString withdrawalLine(const QJsonObject& w);

private:
    QStringList fields_;
    QStringList withdrawals_;
};

// The board on the shared paged-list page: the tabs, the filters and the dates above the rows,
// the pager under them, the detail in the pane beside them.
class QUILTA_APP_EXPORT MyPurchasesScreen : public PagedListPage {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    explicit MyPurchasesScreen(QWidget* parent = nullptr);

    PurchaseBoardState& state() { return *state_; }
    // The date picker in the calendar kit's look, titled with the end it sets (tests answer it):
    // the picked "YYYY-MM-DD" day, empty when dismissed.
    static std::function<QString(QWidget*, const QString& current, const QString& title)>& datePicker();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void refreshView() override;
    QWidget* emptyBlock() override;
    QWidget* forbiddenBlock() override;
    QString failureText(std::exception_ptr error) const override;
    QWidget* rowWidget(int index, const QJsonObject& row) override;
    QString rowsKey() const override;

private:
    void rebuildFilters();
    void rebuildPane();
    void pickDate(bool fromEnd);

    PurchaseBoardState* state_;
    QPushButton* mine_;
    QPushButton* team_;
    QWidget* filterRow_;
    QWidget* dateRow_;
    QString filtersSig_;
    QString paneSig_;
};

}  // namespace quilta
