#pragma once
// Fetches the video of a problem report into the document cache folder so that the platform
// player can play a local file (Qt's player cannot send request headers).
//
// - With `withHeaders` the client headers (bearer token included) go only to the business
//   server's origin (scheme, host and port); comment attachments and other hosts get a plain
//   request. No cookie is ever sent.
// - Redirects are followed here, one hop at a time, and the credentials are decided again for
//   every address: a hop to another origin goes without them.
// - Bytes go to "<file>.part", renamed when complete; a complete copy is reused.
//
// Failures: ApiException (0 for transport failures, else the HTTP status); DocumentCancelled
// when the cancel handle fired.
#include "app_export.h"
#include "core/net/api_cancel.h"
#include "core/net/api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT ReportVideoFetch {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;
    static constexpr int kMaxRedirects = 10;
    static constexpr int kReceiveTimeoutMs = 60000;

    ReportVideoFetch() = delete;

    // Whether a request to `url` carries the client headers.
    static bool sendsCredentials(const QUrl& url, bool withHeaders);
    // The request headers for `url` (empty without credentials; never a Cookie).
    static HeaderList headersFor(const QUrl& url, bool withHeaders);
    // The local file of the complete video.
    static QCoro::Task<QString> fetch(QString url, QString name, bool withHeaders, Progress progress,
                                      ApiCancel cancel = ApiCancel());
};

}  // namespace quilta
