#pragma once
// The company's cases on the business server: key figures, flow-stage, section and internal
// filters, a search, and the rows page by page (a table from 900 px, else two-line rows). A tap
// opens the case page. Refresh: its button or F5.
#include "app_export.h"
#include "screens/vudizu/vudizu_cases_state.h"

#include <QtWidgets/QWidget>

class QListView;
class QStackedWidget;

namespace quilta {

class KAppBar;
class IconBtn;
class GyChipRow;
class SearchField;
class VudizuRowsModel;
class VudizuCaseDelegate;

class QUILTA_APP_EXPORT VudizuCasesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 900;
    static constexpr int kNextPageDistance = 400;

    explicit VudizuCasesScreen(const QString& label = {}, QWidget* parent = nullptr);

    VudizuCasesState& state() { return *state_; }
    bool isTable() const;
    QListView* list() const { return list_; }
    KAppBar* bar() const { return bar_; }
    GyChipRow* kpiRow() const { return kpis_; }
    GyChipRow* chipRow() const { return chips_; }
    SearchField* searchField() const { return search_; }
    // Which body shows: "loading", "error", "empty" or "rows".
    QString bodyKind() const;
    // Opens the case of a row (as a tap does).
    void open(const QJsonObject& row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void rebuildHeader();
    void applyWidth();
    void maybeNextPage();
    // A page that does not fill the list (a tall window) brings the next one at once: checked
    // after the event loop has laid the rows out.
    void checkFilled();
    bool fillCheckQueued_ = false;

    QString label_;
    VudizuCasesState* state_;
    KAppBar* bar_;
    IconBtn* searchBtn_;
    IconBtn* webBtn_;
    QWidget* searchRow_;
    SearchField* search_;
    GyChipRow* kpis_;
    GyChipRow* chips_;
    QStackedWidget* body_;
    QWidget* errorPage_;
    QWidget* emptyPage_;
    QWidget* head_;
    QListView* list_;
    VudizuRowsModel* model_;
    VudizuCaseDelegate* delegate_;
    QString headerSig_;
};

}  // namespace quilta
