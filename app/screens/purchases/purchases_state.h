#pragma once
// The state of the purchase requests board, a list paged by numbers on the shared paged-list
// state: the last list reply, the tab (own or team requests), the stage, case and date filters,
// the search, the selected request of the wide layout and the detail openings' generation. Only
// the newest load's reply or failure counts; a reset (a filter, a tab, a search) goes back to
// page 1 and also drops a detail in flight. The pager shows the page of the last reply; a failed
// load leaves it and the rows.
#include "api/purchases/purchases_api.h"
#include "app_export.h"
#include "core/net/api_params.h"
#include "widgets/business/paged_list_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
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

class QUILTA_APP_EXPORT PurchaseBoardState : public PagedListState {
    Q_OBJECT
public:
    static constexpr const char* kPath = PurchasesApi::kPath;
    static constexpr int kDebounceMs = 300;
    static constexpr int kWarmRows = 20;

    explicit PurchaseBoardState(QObject* parent = nullptr);

    // The last list reply (empty before any).
    QJsonObject reply() const { return pageData().value_or(QJsonObject()); }
    QString label(const QString& key) const { return purchaseLabel(labels(), key); }
    const QString& tab() const { return tab_; }
    const QString& stage() const { return stage_; }
    const QString& caseFilter() const { return case_; }
    const QString& from() const { return from_; }
    const QString& to() const { return to_; }
    // The page the pager shows: that of the last reply (1 before any).
    qint64 shownPage() const { return page(); }
    bool wide() const { return wide_; }
    void setWide(bool wide) { wide_ = wide; }
    const std::optional<QJsonObject>& selected() const { return selected_; }
    // The failure of the last load, with the board's "could not load" in front.
    std::optional<QString> errorText() const;
    int detailGeneration() const { return detailGen_; }
    bool requiresBadge() const;
    // While the badge is required only its notice shows.
    bool forbidden() const override { return requiresBadge(); }
    bool teamTab() const;
    bool filtersSet() const;
    // The values the drop-downs show ("" when the filter is not listed).
    QString shownStage() const;
    QString shownCase() const;

    // The list request of the current filters and page.
    PurchaseListQuery listQuery() const;
    // Its query: ui_lang, tab, q, stage, case, from, to, page - every key always.
    ApiParams query() const { return PurchasesApi::listQuery(listQuery()); }

    // A filter or the tab: back to page 1, dropping the detail shown or on its way.
    void chooseTab(const QString& tab);
    void chooseStage(const QString& key);
    void chooseCase(const QString& value);
    void setDate(bool fromEnd, const QString& day);
    void clearFilters();
    void previousPage();
    void nextPage();

    // Opens a row's detail: in the pane when wide (selected), else `detailPage` is emitted.
    QCoro::Task<void> open(QJsonObject row);
    // Closes the pane's detail (a detail on its way is dropped); false when none was shown.
    bool clearSelection();

signals:
    // The narrow layout's detail page: the request and the detail reply's labels.
    void detailPage(const QJsonObject& item, const QJsonObject& labels);

protected:
    QCoro::Task<QJsonObject> fetch(qint64 page, CachedCopy cached) override;
    PageNumbers pageNumbers(const QJsonObject& reply) const override;
    void pageApplied() override;
    void searchReload() override { startOver(); }

private:
    void startOver();

    QString tab_ = QStringLiteral("mine");
    QString stage_;
    QString case_;
    QString from_;
    QString to_;
    int detailGen_ = 0;
    bool wide_ = false;
    std::optional<QJsonObject> selected_;
};

}  // namespace quilta
