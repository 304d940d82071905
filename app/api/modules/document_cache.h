#pragma once
// DocumentCache: downloads one document of a business record (a PDF, a picture, any file) into a
// private file cache, with progress, cancellation and resumption.
//
// - A complete copy is reused without a request (when its length is the expected size, or
//   always when the caller does not know the size).
// - Bytes arrive in "<cache file>.part", streamed to disk; an interrupted download asks only for
//   the missing range next time ("Range: bytes=<partial>-", with "If-Range" when the server gave
//   an ETag or Last-Modified, kept beside the partial file). A 206 is only appended when its
//   Content-Range starts where the partial file ends; otherwise, and on a 416, the download
//   starts over once from 0. The partial file takes the cache file's name when it is complete.
// - The session token and business cookie go only to the business server (same scheme, host and
//   port); redirects are followed here, one hop at a time, so the credentials are decided again
//   for every address and dropped when the origin changes.
// - One download per cache file at a time: a second fetch of the same file waits for the running
//   one (following its progress) and then takes its result or resumes.
// - The cache lives in "documents" under the application's cache directory, 0700, files 0600.
//
// Failures: ApiException (code 0 for transport failures and incomplete bodies, else the HTTP
// status), DocumentCancelled when the cancel handle fired.
#include "app_export.h"
#include "core/net/api_cancel.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <functional>
#include <stdexcept>

namespace quilta {

// One progress report: bytes on disk (counting an earlier attempt's when resuming) and the
// document's size (0 or less when not known).
struct QUILTA_APP_EXPORT DocProgress {
    qint64 received = 0;
    qint64 total = 0;
    // -1 when the total is not known, else received / total clamped to 0..1.
    double fraction() const;
    bool operator==(const DocProgress&) const = default;
};

class QUILTA_APP_EXPORT DocumentCancelled : public std::runtime_error {
public:
    DocumentCancelled() : std::runtime_error("cancelled") {}
};

class QUILTA_APP_EXPORT DocumentCache {
public:
    using Progress = std::function<void(const DocProgress&)>;

    static constexpr qint64 kProgressStep = 131072;
    static constexpr int kConnectTimeoutMs = 15000;
    static constexpr int kReceiveTimeoutMs = 60000;
    static constexpr int kMaxRedirects = 10;
    static constexpr int kSafeNameMax = 60;

    DocumentCache() = delete;

    // The local file of the complete document; `name` only names the cache file ("document" when
    // the caller has none); `expectedSize` 0 or less: not given.
    static QCoro::Task<QString> fetch(QString url, QString name, qint64 expectedSize, Progress progress,
                                      ApiCancel cancel = ApiCancel());
    // The cache file of an address and name (the file need not exist); creates the directory.
    static QString cacheFile(const QString& url, const QString& name);
    // The name reduced to [A-Za-z0-9._-] (others become "_"), at most its last 60 characters.
    static QString safeName(const QString& name);
    // The cache directory, created (0700) when missing.
    static QString dir();

    // Tests and benchmarks: the folder under which "documents" is made (empty: the cache dir).
    static void setRootForTest(const QString& root);
};

}  // namespace quilta
