#pragma once
// The client of the business server's problem-report pages: the paged report list (cached, so
// the last copy of the same query paints at once), one report, its files, the actions on it
// (status, confirm, reopen) and comments with attachments. Stateless; replies stay plain JSON
// objects that the screens read field by field; failures arrive as ApiException unchanged.
//
//   const QJsonObject page = co_await ReportsApi::list(folder, q, ftype, status, 1, onCached);
#include "app_export.h"
#include "core/base/ordered_json.h"
#include "core/net/api_params.h"
#include "core/net/multipart_form.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <functional>

namespace quilta {

// One file of a comment: its local path and the name it is sent under.
using ReportUpload = QPair<QString, QString>;

class QUILTA_APP_EXPORT ReportsApi {
public:
    static constexpr const char* kListPath = "api/mobile/dorvex/v1/reports_page.php";
    static constexpr const char* kViewPath = "api/mobile/dorvex/v1/report_view_page.php";
    static constexpr const char* kFilesPath = "api/mobile/files.php";
    static constexpr const char* kFilePath = "api/mobile/file.php";
    static constexpr int kListReceiveMs = 40000;
    static constexpr int kViewReceiveMs = 40000;
    static constexpr int kActReceiveMs = 60000;

    ReportsApi() = delete;

    // ui_lang, folder (always), q (trimmed, when not empty), ftype and status (when not empty), page.
    static ApiParams listQuery(const QString& folder, const QString& q, const QString& ftype, const QString& status,
                               qint64 page);
    static ApiParams viewQuery(qint64 id);
    // kind=report, id; no ui_lang.
    static ApiParams filesQuery(qint64 id);
    // {"id": number, "action", then each extra field in order (an extra "id" or "action" replaces it)}.
    static OrderedJsonObject actBody(qint64 id, const QString& action, const ApiParams& extra = {});
    // action=comment, id, comment_text, ui_lang, then one "comment_attachments[]" per file. Every
    // file is read before the form is returned; one that cannot be read throws ApiException(0).
    static MultipartForm commentForm(qint64 id, const QString& text, const QList<ReportUpload>& files);

    // `onCached` gets the stored copy of the same query while the request runs.
    static QCoro::Task<QJsonObject> list(QString folder, QString q, QString ftype, QString status, qint64 page,
                                         std::function<void(const QJsonObject&)> onCached = {});
    static QCoro::Task<QJsonObject> view(qint64 id);
    static QCoro::Task<QJsonObject> files(qint64 id);
    static QCoro::Task<QJsonObject> act(qint64 id, QString action, ApiParams extra = {});
    static QCoro::Task<QJsonObject> comment(qint64 id, QString text, QList<ReportUpload> files);

    // The business server's address of a report's file: file.php?kind=report&id=…&att=….
    static QString fileUrl(qint64 id, qint64 index);
};

}  // namespace quilta
