#pragma once
// The company's cases on the business server: key figures, flow-stage, section and internal
// filters, a search, and the rows page by page (a table from 900 px, else two-line rows). A tap
// opens the case page. Refresh: its button or F5.
#include "app_export.h"
#include "screens/vudizu/vudizu_cases_state.h"
#include "widgets/business/paged_list_page.h"


namespace quilta {

class GyChipRow;
class VudizuRowsModel;
class VudizuTableHead;
class VudizuCaseDelegate;

class QUILTA_APP_EXPORT VudizuCasesScreen : public PagedListPage {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 900;
    static constexpr int kNextPageDistance = 400;

    explicit VudizuCasesScreen(const QString& label = {}, QWidget* parent = nullptr);

    VudizuCasesState& state() { return *state_; }
    bool isTable() const;
    GyChipRow* kpiRow() const { return kpis_; }
    GyChipRow* chipRow() const { return chips_; }
    // Opens the case of a row (as a tap does).
    void open(const QJsonObject& row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void refreshView() override;

private:
    void rebuildHeader();
    void applyWidth();

    VudizuCasesState* state_;
    GyChipRow* kpis_;
    GyChipRow* chips_;
    VudizuTableHead* head_;
    VudizuRowsModel* model_;
    VudizuCaseDelegate* delegate_;
    QString headerSig_;
};

}  // namespace quilta
