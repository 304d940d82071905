#pragma once
// Attachment files: turns the address of a message attachment into a local file.
//
// - One disk cache in a private directory of this user (0700; files 0600), named by a key that
//   ignores the "sig"/"expires" of re-signed addresses, so one file keeps one cache entry.
// - Concurrent fetches of the same file share one download; a download goes to a ".part" file
//   that is renamed into the cache only when complete.
// - Signed addresses about to expire are renewed first ("json=1"); a signed address refused with
//   401/403 is tried once more without its signature while someone is signed in.
// - The bearer token goes to the platform's own servers only, re-decided at every redirect; the
//   business cookie likewise (the shared HTTP client adds it for the business server only).
// - PDF attachments get a first-page PNG thumbnail, rendered at most two at a time off the UI
//   thread.
// Every failure is an AttachmentException with a text for the user.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <stdexcept>

namespace quilta {

class QUILTA_APP_EXPORT AttachmentException : public std::runtime_error {
public:
    explicit AttachmentException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Received fraction 0..1, or none while the total size is not known.
using FetchProgress = std::function<void(std::optional<double>)>;

class QUILTA_APP_EXPORT AttachmentFiles {
public:
    static constexpr int kFetchReceiveMs = 180000;
    static constexpr int kRenewReceiveMs = 15000;
    static constexpr qint64 kExpiryMarginMs = 60000;
    static constexpr int kMaxRedirects = 10;
    static constexpr qint64 kThumbMaxBytes = 20971520;  // 20 MiB
    static constexpr int kThumbWidth = 480;
    static constexpr int kThumbMinHeight = 120;
    static constexpr int kThumbMaxHeight = 960;
    static constexpr int kRenderSlots = 2;
    static constexpr int kRenderTimeoutMs = 20000;
    static constexpr int kSafeNameMax = 90;

    // The file of an attachment: a local path (a leading "file://" dropped) when it exists, else
    // the cached or freshly downloaded file. Throws AttachmentException.
    static QCoro::Task<QString> fetch(QString url, QString name, FetchProgress onProgress = {});
    // The file without downloading: a local path that exists, or a non-empty cache file.
    static QCoro::Task<std::optional<QString>> cached(QString url, QString name);
    // The address to download from: re-signed when its signature is about to expire.
    static QCoro::Task<QString> usableUrl(QString url);
    // Whether the "expires" parameter (Unix seconds) falls within the next minute or earlier.
    static bool isExpired(const QString& url);
    // Whether an attachment address is a local file (not http/https).
    static bool isLocal(const QString& url);
    // Whether the first 1,024 bytes of a file hold "%PDF-".
    static QCoro::Task<bool> looksLikePdf(QString path);
    // First-page PNG of a PDF attachment (none for files over 20 MiB, non-PDFs and failures; a
    // failed address is not tried again in this run).
    static QCoro::Task<std::optional<QString>> pdfThumb(QString url, QString name, qint64 sizeBytes);
    // The finished thumbnail of an address, if any, without waiting.
    static std::optional<QString> thumbIfReady(const QString& url);

    // The cache key: 16 hex digits of the MD5 of the address without "sig"/"expires".
    static QString key(const QString& url);
    // A file name reduced to [A-Za-z0-9_.-] (others become "_"), its last 90 characters; "anexo"
    // when empty.
    static QString safeName(const QString& name);
    // The address without its "sig" and "expires" parameters (no query left: none at all).
    static QString unsignedUrl(const QString& url);
    // The user's text for a refused download.
    static QString failureReason(int status, const QByteArray& body);
    // The size a first page of `pageSize` (points) is rendered at: 480 wide, height in proportion,
    // clamped to 120..960. An empty or invalid page size gives 480 x 480.
    static QSize thumbSizeFor(const QSizeF& pageSize);
    // Whether the session token may go to this address: the configured servers exactly, or an
    // https address whose host is one of the platform's own (their hosts or the maker's domain).
    static bool sendsCredentials(const QUrl& url);
    // The host rule alone: the configured servers' hosts and the maker's domain with its
    // subdomains (case ignored).
    static bool isOwnHost(const QString& url);

    // Where files live (created 0700 on use).
    static QString cacheDir();
    static QString thumbDir();
    static QString cacheFile(const QString& url, const QString& name);

    // Tests: the root under which "attachments" and "attachment_thumbs" are created (empty: the
    // application's cache directory), and a fresh state of the process-wide tables.
    static void setRootForTest(const QString& root);
    static void resetForTest();
    // Tests: the most PDF renderings that ran at the same time since the last reset.
    static int peakRenderings();
    // Tests: the thumbnail jobs started since the last reset.
    static int thumbJobsStarted();

    static constexpr const char* kMakerDomain = "vareno.example";
};


}  // namespace quilta
