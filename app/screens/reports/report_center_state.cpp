#include "screens/reports/report_center_state.h"

#include "api/reports/reports_api.h"
#include "api/vudizu/vudizu_api.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "widgets/remembered_filter.h"

#include <QtCore/QPointer>

#include <cmath>

namespace quilta {

namespace {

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

ReportCenterState::ReportCenterState(QObject* parent)
    : QObject(parent), search_(this, kDebounceMs, [this] { reload(); }, [this] { emit changed(); }) {
    folder_ = rememberedFilter(QString::fromLatin1(kFolderKey), QStringLiteral("sent"), knownFolders());
}

qint64 ReportCenterState::total() const { return pageData_ ? asInt(pageData_->value(QStringLiteral("total"))) : 0; }

QCoro::Task<void> ReportCenterState::load(bool more) {
    if (more) {
        co_await runMore();
    } else {
        co_await runFirst();
    }
}

void ReportCenterState::applyFirstPage(const QJsonObject& reply) {
    pageData_ = reply;
    page_ = asInt(reply.value(QString::fromLatin1("page")), 1);
    totalPages_ = asInt(reply.value(QString::fromLatin1("total_pages")), 1);
    rows_ = gyList(reply.value(QString::fromLatin1("items")));
    loading_ = false;
}

QCoro::Task<void> ReportCenterState::runFirst() {
    const int gen = ++generation_;
    QPointer<ReportCenterState> self(this);
    reloading_ = true;
    loadingMore_ = false;
    page_ = 1;
    totalPages_ = 1;
    if (!pageData_) loading_ = true;
    error_ = nullptr;
    emit changed();
    const QString folder = folder_;
    const QString search = search_.text();
    const QString type = type_;
    const QString status = status_;
    std::function<void(const QJsonObject&)> onCached = [self, gen](const QJsonObject& copy) {
        if (!self || gen != self->generation_ || self->pageData_) return;
        self->applyFirstPage(copy);
        emit self->changed();
    };
    try {
        const QJsonObject reply = co_await ReportsApi::list(folder, search, type, status, 1, onCached);
        if (!self || gen != generation_) co_return;
        applyFirstPage(reply);
    } catch (...) {
        if (!self || gen != generation_) co_return;
        error_ = std::current_exception();
        if (isReportAccessLoss(error_)) {
            pageData_.reset();
            rows_.clear();
        }
    }
    loading_ = false;
    reloading_ = false;
    emit changed();
}

QCoro::Task<void> ReportCenterState::runMore() {
    if (reloading_ || loadingMore_ || !hasMore()) co_return;
    const int gen = ++generation_;
    QPointer<ReportCenterState> self(this);
    loadingMore_ = true;
    emit changed();
    const qint64 next = page_ + 1;
    const QString folder = folder_;
    const QString search = search_.text();
    const QString type = type_;
    const QString status = status_;
    try {
        const QJsonObject reply = co_await ReportsApi::list(folder, search, type, status, next, {});
        if (!self || gen != generation_) co_return;
        pageData_ = reply;
        page_ = asInt(reply.value(QString::fromLatin1("page")), 1);
        totalPages_ = asInt(reply.value(QString::fromLatin1("total_pages")), 1);
        rows_.append(gyList(reply.value(QString::fromLatin1("items"))));
    } catch (...) {
        if (!self || gen != generation_) co_return;
        // A failed next page changes nothing visible, unless access itself was lost.
        if (isReportAccessLoss(std::current_exception())) {
            pageData_.reset();
            rows_.clear();
        }
    }
    loading_ = false;
    loadingMore_ = false;
    emit changed();
}

void ReportCenterState::reload() {
    search_.stop();
    fireAndForget(load(false));
}

void ReportCenterState::loadMoreIfNeeded() {
    if (reloading_ || loadingMore_ || !hasMore() || moreQueued_) return;
    // Started from the event loop, never inside the redraw that asked for it.
    moreQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        moreQueued_ = false;
        if (reloading_ || loadingMore_ || !hasMore()) return;
        fireAndForget(load(true));
    }, Qt::QueuedConnection);
}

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

void ReportCenterState::clearFilters() {
    type_.clear();
    status_.clear();
    reload();
}

void ReportCenterState::typeSearch(const QString& text) { search_.type(text); }

void ReportCenterState::submitSearch(const QString& text) { search_.submit(text); }

void ReportCenterState::toggleSearch() { search_.toggle(); }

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
        return std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

}  // namespace quilta
