#pragma once
// The state of the report centre: a paged list narrowed by the folder (remembered per user), the
// type and status filters and the search. The cached first page paints only while no reply is
// held; losing access (401, 403) drops the rows held.
#include "app_export.h"
#include "widgets/business/paged_list_state.h"

#include <QtCore/QStringList>

namespace quilta {

class QUILTA_APP_EXPORT ReportCenterState : public PagedListState {
    Q_OBJECT
public:
    static constexpr const char* kFolderKey = "reports_folder";
    static const QStringList& knownFolders();

    // Reads the remembered folder; loads nothing yet.
    explicit ReportCenterState(QObject* parent = nullptr);

    const QString& folder() const { return folder_; }
    const QString& typeFilter() const { return type_; }
    const QString& statusFilter() const { return status_; }
    bool filtersSet() const { return !type_.isEmpty() || !status_.isEmpty(); }

    // Stores the folder for the user (any key; only the five known keys come back next time).
    void chooseFolder(const QString& key);
    void setTypeFilter(const QString& value);
    void setStatusFilter(const QString& value);
    // Empties type and status (not the search or folder).
    void clearFilters();

protected:
    QCoro::Task<QJsonObject> fetch(qint64 page, CachedCopy cached) override;
    bool dropsHeldPage(std::exception_ptr error) const override;

private:
    QString folder_;
    QString type_;
    QString status_;
};

// The icon (a Material icon name) of a folder's "icon" text.
QUILTA_APP_EXPORT QString reportFolderIcon(const QString& icon);
// A folder's or option's text: empty when missing or "null".
QUILTA_APP_EXPORT QString reportOptionText(const QJsonValue& value);
// A folder's count: an integer, a truncated number, a text holding an integer, else 0.
QUILTA_APP_EXPORT qint64 reportFolderCount(const QJsonValue& value);

}  // namespace quilta
