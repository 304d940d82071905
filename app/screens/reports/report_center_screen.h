#pragma once
// The report centre: the company's problem reports by folder (sent, received, pending, working,
// done), narrowed by type, status and a search, page by page as the list scrolls. A row (or its
// confirm button) opens the report; the list reloads when the report closes. The page reloads
// when it is shown again and every 60 s while on screen. Refresh: its button or F5.
#include "app_export.h"
#include "screens/reports/report_center_state.h"
#include "widgets/business/paged_list_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonArray>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QMenu;

namespace quilta {

class KButton;
class GyChipRow;
class RetainedRefresh;
class Spinner;
class ReportRowsModel;
class ReportRowDelegate;

// The type and status menus' button: filter icon, the title (": " and the selected label while a
// value is set, in the active blue style), a chevron; a click opens the options with a check in
// front of the current one.
class QUILTA_APP_EXPORT ReportFilterButton : public QAbstractButton {
    Q_OBJECT
public:
    ReportFilterButton(const QString& title, const QList<QJsonObject>& options, const QString& current,
                       std::function<void(const QString&)> choose, QWidget* parent = nullptr);
    bool isActive() const { return !current_.isEmpty(); }
    QString shownText() const;
    // The menu as it opens (tests read its entries without showing it).
    QMenu* buildMenu();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QList<QJsonObject> options_;
    QString current_;
    std::function<void(const QString&)> choose_;
};

class QUILTA_APP_EXPORT ReportCenterScreen : public PagedListPage {
    Q_OBJECT
public:
    static constexpr int kNextPageDistance = 300;

    explicit ReportCenterScreen(const QString& label = {}, QWidget* parent = nullptr);

    ReportCenterState& state() { return *state_; }
    GyChipRow* chipRow() const { return chips_; }
    ReportFilterButton* typeMenu() const { return typeMenu_; }
    ReportFilterButton* statusMenu() const { return statusMenu_; }
    KButton* clearButton() const { return clear_; }
    QLabel* footer() const { return footer_; }
    QString titleText() const;
    // Opens a report (a row's tap and its confirm button); reloads when it closes.
    void open(qint64 id);

protected:
    void refreshView() override;
    QString emptyHint() const override;

private:
    QCoro::Task<void> runOpen(qint64 id);
    void rebuildHeader();

    QString label_;
    ReportCenterState* state_;
    GyChipRow* chips_;
    ReportFilterButton* typeMenu_ = nullptr;
    ReportFilterButton* statusMenu_ = nullptr;
    KButton* clear_ = nullptr;
    QLabel* footer_;
    Spinner* footerSpin_;
    ReportRowsModel* model_;
    ReportRowDelegate* delegate_;
    RetainedRefresh* retained_;
    QString headerSig_;
};

}  // namespace quilta
