#pragma once
// The company's quotes on the business server: one unpaged page for the search, a status filter
// applied to the loaded rows only (the chips show the server's counts), a ten-column table from
// 1000 px, else slim rows. A tap opens the quote's page; the new-quote button (only with the
// right to create and an address) opens the server's own page outside.
#include "app_export.h"
#include "widgets/business/paged_list_page.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>

#include <optional>

namespace quilta {

class KButton;
class GyChipRow;
class VudizuRowsModel;
class VudizuTableHead;
class VudizuQuoteDelegate;

// The quotes' state: a one-page list for the search, narrowed on the loaded rows by status.
class QUILTA_APP_EXPORT VudizuQuotesState : public PagedListState {
    Q_OBJECT
public:
    explicit VudizuQuotesState(QObject* parent = nullptr);

    // The list's one page (the server's reply).
    const std::optional<QJsonObject>& page() const { return pageData(); }
    const QString& statusFilter() const { return filter_; }
    QList<QJsonObject> allRows() const { return rows(); }
    // The rows whose "status" equals the filter (all when it is empty).
    QList<QJsonObject> shownRows() const;
    // "shown of total" in the UI language ("" before any page).
    QString countText() const;
    bool showsNewButton() const;

    // Re-choosing the status in force empties the filter. Never loads.
    void chooseStatus(const QString& key);

protected:
    QCoro::Task<QJsonObject> fetch(qint64 page, CachedCopy cached) override;

private:
    QString filter_;
};

class QUILTA_APP_EXPORT VudizuQuotesScreen : public PagedListPage {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 1000;
    explicit VudizuQuotesScreen(const QString& label = {}, QWidget* parent = nullptr);

    VudizuQuotesState& state() { return *state_; }
    bool isTable() const;
    GyChipRow* chipRow() const { return chips_; }
    KButton* newButton() const { return fab_; }
    void open(const QJsonObject& row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void refreshView() override;
    QList<QJsonObject> shownRows() const override { return state_->shownRows(); }

private:
    void applyWidth();
    void placeFab();
    // Opens the server's new-quote page in the browser; when none can be started, says so and
    // offers to copy the address.
    QCoro::Task<void> openNewQuotePage();

    VudizuQuotesState* state_;
    GyChipRow* chips_;
    VudizuTableHead* head_;
    VudizuRowsModel* model_;
    VudizuQuoteDelegate* delegate_;
    KButton* fab_;
    QString chipSig_;
};

}  // namespace quilta
