#pragma once
// The state of the case list: the server's last page, the rows of every page loaded so far, the
// filters (flow stage remembered per user, section, internal cases, search) and the loads.
// Every first-page load (opening, refresh, a filter, a search) is numbered and supersedes the
// earlier ones; it resets paging at once and no next page starts while it runs, so the rows of
// two different queries never mix. A next page only appends when no first-page load came after
// it; its failure is silent. Typing searches 450 ms after the last change; submitting at once.
#include "app_export.h"
#include "widgets/list_search.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <exception>
#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT VudizuCasesState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kStageKey = "gy_cases_fstate";
    static constexpr int kDebounceMs = 450;
    static const QStringList& allowedStages();

    // Reads the remembered stage; loads nothing yet.
    explicit VudizuCasesState(QObject* parent = nullptr);

    const std::optional<QJsonObject>& pageData() const { return pageData_; }
    const QList<QJsonObject>& rows() const { return rows_; }
    std::exception_ptr error() const { return error_; }
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    bool reloading() const { return reloading_; }
    qint64 page() const { return page_; }
    qint64 totalPages() const { return totalPages_; }
    qint64 total() const;
    const QString& fstate() const { return fstate_; }
    const QString& section() const { return section_; }
    bool showInternal() const { return showInternal_; }
    const QString& searchText() const { return search_.text(); }
    bool searchOpen() const { return search_.isOpen(); }
    bool hasMore() const { return page_ < totalPages_; }

    // The first page (or with `more` the next one); returns when the request has finished.
    QCoro::Task<void> load(bool more = false);
    // Starts a load nobody waits for (errors end up in the state).
    void reload();
    void loadMoreIfNeeded();
    // Re-choosing the stage in force chooses "all". Stored per user.
    void chooseStage(const QString& key);
    void setFstate(const QString& value);
    // Toggles: a second tap on the section in force goes back to "all".
    void chooseSection(const QString& value);
    void toggleInternal();
    // Typing: a search 450 ms after the last change.
    void typeSearch(const QString& text);
    // The keyboard's search action: at once.
    void submitSearch(const QString& text);
    // Closing the open search row with text clears it and reloads.
    void toggleSearchRow();

    // "loaded of total" in the UI language ("" before any page).
    QString countText() const;

signals:
    void changed();

private:
    QCoro::Task<void> runFirst();
    QCoro::Task<void> runMore();

    std::optional<QJsonObject> pageData_;
    QList<QJsonObject> rows_;
    std::exception_ptr error_;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool reloading_ = false;
    qint64 page_ = 1;
    qint64 totalPages_ = 1;
    QString fstate_;
    QString section_ = QStringLiteral("all");
    bool showInternal_ = false;
    ListSearch search_;
    int generation_ = 0;
};

}  // namespace quilta
