#pragma once
// The purchase requests board: the user's own requests or the team's, filtered by a search,
// stage, case and dates, one server page at a time. A row opens the request: in a pane beside
// the list from 900 px, else on a page of its own. While the server asks for the employee badge
// only that notice shows.
#include "app_export.h"
#include "screens/purchases/purchases_state.h"

#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quilta {

class IconBtn;
class KAppBar;
class KButton;
class RefreshArea;
class SearchField;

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

class QUILTA_APP_EXPORT MyPurchasesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;

    explicit MyPurchasesScreen(QWidget* parent = nullptr);

    PurchaseBoardState& state() { return *state_; }
    KAppBar* bar() const { return bar_; }
    QLabel* pagerText() const { return pagerText_; }
    QWidget* pane() const { return pane_; }
    // The date picker in the calendar kit's look, titled with the end it sets (tests answer it):
    // the picked "YYYY-MM-DD" day, empty when dismissed.
    static std::function<QString(QWidget*, const QString& current, const QString& title)>& datePicker();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void rebuildFilters();
    void rebuildRows();
    void rebuildPane();
    QWidget* rowWidget(const QJsonObject& row);
    void pickDate(bool fromEnd);

    PurchaseBoardState* state_;
    KAppBar* bar_;
    IconBtn* refresh_;
    QStackedWidget* body_;
    QLabel* badge_;
    QWidget* board_;
    QWidget* column_;
    QWidget* divider_;
    QWidget* pane_;
    QVBoxLayout* paneLayout_;
    QPushButton* mine_;
    QPushButton* team_;
    SearchField* search_;
    QWidget* filterRow_;
    QWidget* dateRow_;
    QProgressBar* progress_;
    QWidget* errorRow_;
    QLabel* errorText_;
    RefreshArea* rowsArea_;
    QWidget* pager_;
    KButton* prev_;
    KButton* next_;
    QLabel* pagerText_;
    QString filtersSig_;
    QString rowsSig_;
    QString paneSig_;
};

}  // namespace quilta
