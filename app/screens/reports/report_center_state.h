#pragma once
// The state of the report centre: the server's last page, the rows of every page loaded since
// the last first page, the folder (remembered per user), the type and status filters, the
// search and the loads. Every load is numbered; a reply, cached copy or failure of an older load
// is dropped. A first-page load resets paging at once and no next page starts while it runs,
// so rows of two queries never mix. The cached first page paints only while no reply is held.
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

class QUILTA_APP_EXPORT ReportCenterState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFolderKey = "reports_folder";
    static constexpr int kDebounceMs = 450;
    static const QStringList& knownFolders();

    // Reads the remembered folder; loads nothing yet.
    explicit ReportCenterState(QObject* parent = nullptr);

    const std::optional<QJsonObject>& pageData() const { return pageData_; }
    const QList<QJsonObject>& rows() const { return rows_; }
    std::exception_ptr error() const { return error_; }
    bool loading() const { return loading_; }
    bool loadingMore() const { return loadingMore_; }
    bool reloading() const { return reloading_; }
    qint64 page() const { return page_; }
    qint64 totalPages() const { return totalPages_; }
    qint64 total() const;
    int generation() const { return generation_; }
    const QString& folder() const { return folder_; }
    const QString& typeFilter() const { return type_; }
    const QString& statusFilter() const { return status_; }
    const QString& searchText() const { return search_.text(); }
    bool searchOpen() const { return search_.isOpen(); }
    bool hasMore() const { return page_ < totalPages_; }
    bool filtersSet() const { return !type_.isEmpty() || !status_.isEmpty(); }
    // Whether the saved-data warning shows: an error while a page is still held.
    bool showsSavedWarning() const { return error_ && pageData_.has_value(); }

    // The first page (with `more` the next one); returns when the request has finished.
    QCoro::Task<void> load(bool more = false);
    // A first-page load nobody waits for.
    void reload();
    // The next page when one is left and nothing blocks it.
    void loadMoreIfNeeded();
    // Stores the folder for the user (any key; only the five known keys come back next time).
    void chooseFolder(const QString& key);
    void setTypeFilter(const QString& value);
    void setStatusFilter(const QString& value);
    // Empties type and status (not the search or folder).
    void clearFilters();
    void typeSearch(const QString& text);
    void submitSearch(const QString& text);
    // Opens or closes the search; closing it while it holds text empties it and reloads.
    void toggleSearch();

signals:
    void changed();

private:
    QCoro::Task<void> runFirst();
    QCoro::Task<void> runMore();
    void applyFirstPage(const QJsonObject& reply);

    std::optional<QJsonObject> pageData_;
    QList<QJsonObject> rows_;
    std::exception_ptr error_;
    bool loading_ = true;
    bool loadingMore_ = false;
    bool reloading_ = false;
    bool moreQueued_ = false;
    qint64 page_ = 1;
    qint64 totalPages_ = 1;
    QString folder_;
    QString type_;
    QString status_;
    ListSearch search_;
    int generation_ = 0;
};

// The icon (a Material icon name) of a folder's "icon" text.
QUILTA_APP_EXPORT QString reportFolderIcon(const QString& icon);
// A folder's or option's text: empty when missing or "null".
QUILTA_APP_EXPORT QString reportOptionText(const QJsonValue& value);
// A folder's count: an integer, a truncated number, a text holding an integer, else 0.
QUILTA_APP_EXPORT qint64 reportFolderCount(const QJsonValue& value);

}  // namespace quilta
