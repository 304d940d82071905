/*
 * Keeps the choices that narrow the report list and turns them into list requests. The setters
 * store their value before calling reload(), because fetch() reads the members when it builds the
 * request. The folder is also written to the remembered filters, while type and status live only
 * in this object. The free functions at the end turn loosely typed server values into icons, texts
 * and counts.
 */
#include "screens/reports/report_center_state.h"

#include "api/reports/reports_api.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "widgets/remembered_filter.h"


#include <cmath>

namespace quilta {

namespace {

// An exception_ptr can only be inspected by rethrowing it, and it must not be null. Any failure
// other than a 401 or 403 gives false, so a network error does not count as lost access.
bool isReportAccessLoss(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.status() == 401 || e.status() == 403;
    } catch (...) {
        return false;
    }
}

}  // namespace

const QStringList& ReportCenterState::knownFolders() {
    static const QStringList kFolders{QStringLiteral("sent"), QStringLiteral("received"), QStringLiteral("pending"),
                                      QStringLiteral("working"), QStringLiteral("done")};
    return kFolders;
}

ReportCenterState::ReportCenterState(QObject* parent) : PagedListState(parent) {
    folder_ = rememberedFilter(QString::fromLatin1(kFolderKey), QStringLiteral("sent"), knownFolders());
}

QCoro::Task<QJsonObject> ReportCenterState::fetch(qint64 page, CachedCopy cached) {
    return ReportsApi::list(folder_, searchText(), type_, status_, page, std::move(cached));
}

bool ReportCenterState::dropsHeldPage(std::exception_ptr error) const { return isReportAccessLoss(error); }

void ReportCenterState::chooseFolder(const QString& key) {
    rememberFilter(QString::fromLatin1(kFolderKey), key);
    folder_ = key;
    reload();
}

void ReportCenterState::setTypeFilter(const QString& value) {
    type_ = value;
    reload();
}

void ReportCenterState::setStatusFilter(const QString& value) {
    status_ = value;
    reload();
}

// Clears both before a single reload; going through the two setters would start two.
void ReportCenterState::clearFilters() {
    type_.clear();
    status_.clear();
    reload();
}

// Matches by substring, first hit first, so "fa-solid fa-inbox" gives "inbox"; unknown or empty
// text gives "folder".
QString reportFolderIcon(const QString& icon) {
    if (icon.contains(QLatin1String("paper-plane"))) return QStringLiteral("send");
    if (icon.contains(QLatin1String("inbox"))) return QStringLiteral("inbox");
    if (icon.contains(QLatin1String("circle-check"))) return QStringLiteral("check_circle");
    if (icon.contains(QLatin1String("clock"))) return QStringLiteral("schedule");
    if (icon.contains(QLatin1String("archive"))) return QStringLiteral("archive");
    return QStringLiteral("folder");
}

QString reportOptionText(const QJsonValue& value) {
    const QString text = asStr(value);
    return text == QLatin1String("null") ? QString() : text;
}

qint64 reportFolderCount(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Truncates towards zero, so 3.9 gives 3. Converting an infinite or NaN double to an
        // integer is undefined, hence the check.
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        // " 12 " gives 12, but "3.5" is not an integer text and gives 0.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

}  // namespace quilta
