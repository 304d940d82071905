#pragma once
// The company's quotes on the business server: one unpaged page for the search, a status filter
// applied to the loaded rows only (the chips show the server's counts), a ten-column table from
// 1000 px, else slim rows. A tap opens the quote's page; the new-quote button (only with the
// right to create and an address) opens the server's own page outside.
#include "app_export.h"
#include "widgets/list_search.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QListView;
class QStackedWidget;

namespace quilta {

class KAppBar;
class KButton;
class IconBtn;
class GyChipRow;
class SearchField;
class VudizuRowsModel;
class VudizuQuoteDelegate;

class QUILTA_APP_EXPORT VudizuQuotesState : public QObject {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 450;
    explicit VudizuQuotesState(QObject* parent = nullptr);

    const std::optional<QJsonObject>& page() const { return page_; }
    std::exception_ptr error() const { return error_; }
    bool loading() const { return loading_; }
    const QString& statusFilter() const { return filter_; }
    const QString& searchText() const { return search_.text(); }
    bool searchOpen() const { return search_.isOpen(); }
    QList<QJsonObject> allRows() const;
    // The rows whose "status" equals the filter (all when it is empty).
    QList<QJsonObject> shownRows() const;
    QJsonObject labels() const;
    // "shown of total" in the UI language ("" before any page).
    QString countText() const;
    bool showsNewButton() const;

    QCoro::Task<void> load();
    void reload();
    // Re-choosing the status in force empties the filter. Never loads.
    void chooseStatus(const QString& key);
    void typeSearch(const QString& text);
    void submitSearch(const QString& text);
    void toggleSearchRow();

signals:
    void changed();

private:
    std::optional<QJsonObject> page_;
    std::exception_ptr error_;
    bool loading_ = true;
    QString filter_;
    ListSearch search_;
    int generation_ = 0;
};

class QUILTA_APP_EXPORT VudizuQuotesScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTableWidth = 1000;
    explicit VudizuQuotesScreen(const QString& label = {}, QWidget* parent = nullptr);

    VudizuQuotesState& state() { return *state_; }
    bool isTable() const;
    QListView* list() const { return list_; }
    KAppBar* bar() const { return bar_; }
    GyChipRow* chipRow() const { return chips_; }
    KButton* newButton() const { return fab_; }
    QString bodyKind() const;
    void open(const QJsonObject& row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void applyWidth();
    void placeFab();

    VudizuQuotesState* state_;
    KAppBar* bar_;
    IconBtn* searchBtn_;
    QWidget* searchRow_;
    SearchField* search_;
    GyChipRow* chips_;
    QStackedWidget* body_;
    QWidget* errorPage_;
    QWidget* emptyPage_;
    QWidget* head_;
    QListView* list_;
    VudizuRowsModel* model_;
    VudizuQuoteDelegate* delegate_;
    KButton* fab_;
    QString chipSig_;
};

}  // namespace quilta
