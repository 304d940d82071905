#pragma once
// The state of the purchase requests board: the last list reply, the tab (own or team requests),
// the stage, case and date filters, the search, the page, the selected request of the wide
// layout and the two generations (list loads and detail openings). Every load is numbered and
// only the newest one's reply or failure counts; a reset (a filter, a tab) also drops a detail in
// flight. The pager shows the page of the last reply; a failed load leaves it and the rows.
#include "api/purchases/purchases_api.h"
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QColor>

#include <optional>

namespace quilta {

// An http(s) address unchanged; another scheme gives ""; a path becomes a business address.
QUILTA_APP_EXPORT QString purchasePhotoUrl(const QString& photo);
// Whether the photo's address is on the business server (scheme, host and port).
QUILTA_APP_EXPORT bool purchasePhotoUsesAuth(const QString& photo);
// Six hex digits ("#" optional), else the fallback.
QUILTA_APP_EXPORT QColor purchaseStageColor(const QString& text, const QColor& fallback);
// The notice shown instead of the board while the badge is required, in the UI language.
QUILTA_APP_EXPORT QString purchaseBadgeNotice();
// The case entry of requests without a case, in the UI language.
QUILTA_APP_EXPORT QString purchaseNoCaseText();
// The board's texts: the server's label when it is neither empty nor the key, else the built-in.
QUILTA_APP_EXPORT QString purchaseLabel(const QJsonObject& labels, const QString& key);
QUILTA_APP_EXPORT QString purchaseBuiltInLabel(const QString& key);
// An option text: "" when missing or "null".
QUILTA_APP_EXPORT QString purchaseOptionText(const QJsonValue& value);
// The objects of a list value (anything else gives none).
QUILTA_APP_EXPORT QList<QJsonObject> purchaseMaps(const QJsonValue& value);
// The photo addresses a reply warms: of the first 20 rows, those with a scheme, once each, in
// order, kept only when http or https.
QUILTA_APP_EXPORT QStringList purchaseWarmAddresses(const QJsonObject& reply);

class QUILTA_APP_EXPORT PurchaseBoardState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPath = PurchasesApi::kPath;
    static constexpr int kDebounceMs = 300;
    static constexpr int kWarmRows = 20;

    explicit PurchaseBoardState(QObject* parent = nullptr);

    const QJsonObject& reply() const { return reply_; }
    QJsonObject labels() const;
    QString label(const QString& key) const { return purchaseLabel(labels(), key); }
    const QString& tab() const { return tab_; }
    const QString& stage() const { return stage_; }
    const QString& caseFilter() const { return case_; }
    const QString& from() const { return from_; }
    const QString& to() const { return to_; }
    const QString& searchText() const { return search_; }
    qint64 page() const { return page_; }
    // The page the pager shows: that of the last reply (1 before any).
    qint64 shownPage() const { return shownPage_; }
    bool loading() const { return loading_; }
    bool wide() const { return wide_; }
    void setWide(bool wide) { wide_ = wide; }
    const std::optional<QJsonObject>& selected() const { return selected_; }
    const std::optional<QString>& errorText() const { return error_; }
    int loadGeneration() const { return loadGen_; }
    int detailGeneration() const { return detailGen_; }
    bool requiresBadge() const;
    bool teamTab() const;
    bool filtersSet() const;
    // The values the drop-downs show ("" when the filter is not listed).
    QString shownStage() const;
    QString shownCase() const;

    // The list request of the current filters and page.
    PurchaseListQuery listQuery() const;
    // Its query: ui_lang, tab, q, stage, case, from, to, page - every key always.
    ApiParams query() const { return PurchasesApi::listQuery(listQuery()); }

    QCoro::Task<void> load(bool reset = false);
    void reload(bool reset = false);
    void chooseTab(const QString& tab);
    void chooseStage(const QString& key);
    void chooseCase(const QString& value);
    void setDate(bool fromEnd, const QString& day);
    void clearFilters();
    void typeSearch(const QString& text);
    void previousPage();
    void nextPage();

    // Opens a row's detail: in the pane when wide (selected), else `detailPage` is emitted.
    QCoro::Task<void> open(QJsonObject row);
    // Closes the pane's detail (a detail on its way is dropped); false when none was shown.
    bool clearSelection();

signals:
    void changed();
    // The narrow layout's detail page: the request and the detail reply's labels.
    void detailPage(const QJsonObject& item, const QJsonObject& labels);
    // The search field's text was emptied by Clear.
    void searchCleared();

private:
    QJsonObject reply_;
    QString tab_ = QStringLiteral("mine");
    QString stage_;
    QString case_;
    QString from_;
    QString to_;
    QString search_;
    qint64 page_ = 1;
    qint64 shownPage_ = 1;
    int loadGen_ = 0;
    int detailGen_ = 0;
    bool loading_ = false;
    bool wide_ = false;
    std::optional<QJsonObject> selected_;
    std::optional<QString> error_;
    QTimer debounce_;
};

}  // namespace quilta
