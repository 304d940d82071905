#pragma once
// The state of one problem report's page: the server's reply (report, capabilities, labels,
// status options, timeline, linked tasks), its files, the load error, the loading and busy flags
// and the files waiting to go with the next comment. The server decides which statuses exist
// and who may do what; the page only shows and sends.
#include "api/reports/reports_api.h"
#include "app_export.h"
#include "core/net/api_params.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <exception>
#include <functional>
#include <optional>

namespace quilta {

// True when the MIME type starts with "video/" or the lower-cased name ends in a video ending.
QUILTA_APP_EXPORT bool reportIsVideoName(const QString& name, const QString& mime = {});
// A comment's text as shown: lower-case <br> tags removed, entities decoded ("&amp;" last, so
// "&amp;lt;" shows as "&lt;"), trimmed.
QUILTA_APP_EXPORT QString reportCommentText(const QString& text);

class QUILTA_APP_EXPORT ReportViewState : public QObject {
    Q_OBJECT
public:
    explicit ReportViewState(qint64 id, QObject* parent = nullptr);

    qint64 id() const { return id_; }
    const std::optional<QJsonObject>& reply() const { return reply_; }
    const QList<QJsonObject>& files() const { return files_; }
    std::exception_ptr loadError() const { return loadError_; }
    bool loading() const { return loading_; }
    bool busy() const { return busy_; }
    const QList<ReportUpload>& pending() const { return pending_; }

    // The reply's "report", "can" and "labels" objects (empty when missing).
    QJsonObject report() const;
    QJsonObject can() const;
    QJsonObject labels() const;
    bool canDo(const char* flag) const;
    // The server's label when it sent one (an empty text stays empty), else the built-in text.
    QString label(const QString& key) const;
    // The built-in text of a label key in the UI language.
    static QString builtInLabel(const QString& key);

    // The report and its files together; a failure of the files counts as no files.
    QCoro::Task<void> load();
    // Runs one request with the busy flag set: toasts the reply's message (the success text when
    // it has none, nothing for an empty one) and reloads; a failure toasts its text. True when
    // the request succeeded.
    QCoro::Task<bool> run(std::function<QCoro::Task<QJsonObject>()> request, QString successText);
    // ReportsApi::act through run().
    QCoro::Task<bool> act(QString action, ApiParams extra, QString successText);
    // Sends the comment with the pending files (nothing for a blank text without files). The
    // pending files are cleared only when the post succeeded; true then.
    QCoro::Task<bool> sendComment(QString text);

    // The fields of a status change: "status", then "resolution_minutes" when given.
    static ApiParams statusFields(const QJsonObject& option, std::optional<QString> minutes);
    // The minutes dialog's first value: the report's "resolution_minutes" as an integer.
    QString minutesPrefill() const;
    // Whether a status option can be chosen now.
    bool optionEnabled(const QJsonObject& option) const;
    // Whether the waiting card shows, and its confirm button's label key (empty: no button).
    bool showsWaitingCard() const;
    QString confirmButtonKey() const;

    void addPending(const QList<ReportUpload>& files);
    void removePending(int index);

signals:
    void changed();

private:
    qint64 id_;
    std::optional<QJsonObject> reply_;
    QList<QJsonObject> files_;
    std::exception_ptr loadError_;
    bool loading_ = true;
    bool busy_ = false;
    QList<ReportUpload> pending_;
};

}  // namespace quilta
