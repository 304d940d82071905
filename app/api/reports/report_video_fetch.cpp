/*
 * Downloads a report video into the document cache and gives the path of the finished file, or
 * gives the cached copy at once when one exists. The bytes go to a ".part" file that takes the
 * final name only after the status and length checks, so an incomplete download does not appear
 * under the cache name. Redirects are followed by hand, one request per hop, so that the
 * credentials are decided anew for each address. Cancelling ends in DocumentCancelled, other
 * failures in ApiException.
 */
#include "api/reports/report_video_fetch.h"

#include "api/modules/document_cache.h"
#include "core/base/reply_wait.h"
#include "core/net/api_exception.h"
#include "core/net/app_config.h"
#include "core/text/i18n.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

Q_LOGGING_CATEGORY(lcReportVideo, "quilta-report-video")

namespace quilta {

namespace {

// The reply and its manager go from the event loop: the coroutine resumes inside the reply's own
// "finished" (an abort on cancel emits it at once), and deleting them there pulls the reply out
// from under the code that is still emitting.
struct VideoDeleteLater {
    void operator()(QObject* o) const {
        if (o) o->deleteLater();
    }
};

// State of one request, held by shared_ptr because the read handler, the cancel callback and the
// coroutine all use it. total stays -1 while the length is unknown.
struct ReportVideoTransfer {
    QFile file;
    qint64 received = 0;
    qint64 total = -1;
    bool writeFailed = false;
    bool cancelled = false;
};

// Every cached document is the user's alone: the video as much as the others.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Other 3xx codes are not followed: a 304, for example, ends as the error "HTTP 304".
bool isReportVideoRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

QString reportVideoWriteFailed() {
    return quilta::tr("Não foi possível salvar o arquivo.", "ファイルを保存できませんでした。", "Could not save the file.");
}

}  // namespace

// Both conditions are needed: the caller asks for the headers and the address belongs to the
// business server. Since fetch asks again for each hop, a redirect to another host gets none of
// them.
bool ReportVideoFetch::sendsCredentials(const QUrl& url, bool withHeaders) { return withHeaders && AppConfig::isDorvex(url); }

// Takes the usual Api headers but drops the cookie in any letter case, which goes with the manual
// cookie attributes set on the request.
HeaderList ReportVideoFetch::headersFor(const QUrl& url, bool withHeaders) {
    if (!sendsCredentials(url, withHeaders)) return {};
    HeaderList headers = Api::I().headers(true);
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [](const auto& h) { return h.first.compare("Cookie", Qt::CaseInsensitive) == 0; }),
                  headers.end());
    return headers;
}

QCoro::Task<QString> ReportVideoFetch::fetch(QString url, QString name, bool withHeaders, Progress progress, ApiCancel cancel) {
    const QString target = DocumentCache::cacheFile(url, name.isEmpty() ? QString::fromLatin1("video") : name);
    const QFileInfo cached(target);
    // An empty file does not count as cached and is downloaded again.
    if (cached.exists() && cached.isFile() && cached.size() > 0) {
        if (cached.permissions() != kOwnerOnly) QFile::setPermissions(target, kOwnerOnly);  // an older copy
        if (progress) progress(cached.size(), cached.size());
        co_return target;
    }
    const QString partPath = target + QString::fromLatin1(".part");
    // A manager of its own: no shared cookie jar, redirects decided here.
    std::unique_ptr<QNetworkAccessManager, VideoDeleteLater> nam(new QNetworkAccessManager);
    QUrl address(url);
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // With both cookie controls manual, Qt neither stores cookies from the reply nor adds
        // stored ones to the request.
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setTransferTimeout(kReceiveTimeoutMs);
        for (const auto& h : headersFor(address, withHeaders)) request.setRawHeader(h.first, h.second);
        // Asks for the body uncompressed, so the bytes counted can be compared with
        // Content-Length. Setting this header also turns off Qt's own decompression.
        request.setRawHeader("Accept-Encoding", "identity");
        // Each hop starts with fresh counters and an emptied part file, so nothing from a redirect
        // reply reaches the video.
        auto t = std::make_shared<ReportVideoTransfer>();
        t->file.setFileName(partPath);
        if (!t->file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly)) throw ApiException(0, reportVideoWriteFailed());
        t->file.setPermissions(kOwnerOnly);  // a part file left by an older run
        QNetworkReply* raw = nam->get(request);
        std::unique_ptr<QNetworkReply, VideoDeleteLater> reply(raw);
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, t, progress] {
            const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The body of a redirect or error page is read and dropped; it must neither land in
            // the file nor count as progress. After a failed write the rest of the body is dropped
            // the same way.
            if (status != 200 || t->writeFailed) {
                raw->readAll();
                return;
            }
            const QByteArray chunk = raw->readAll();
            if (t->file.write(chunk) != chunk.size()) t->writeFailed = true;
            t->received += chunk.size();
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            t->total = length.isValid() ? length.toLongLong() : -1;
            if (progress) progress(t->received, t->total);
        });
        // The cancel callback may outlive the reply, so it holds a guarded pointer that turns null
        // when the reply is deleted.
        QPointer<QNetworkReply> guard(raw);
        const int cancelId = cancel.onCancel([guard, t] {
            // Set before abort(), because abort() emits "finished" at once and the coroutine
            // resumes and reads the flag inside that call.
            t->cancelled = true;
            if (guard) guard->abort();
        });
        co_await replyFinished(raw);
        cancel.removeCallback(cancelId);
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 200 && !t->cancelled && !t->writeFailed) {
            // Picks up bytes still buffered when the reply finished; those already taken by the
            // read handler are not returned again.
            const QByteArray rest = raw->readAll();
            if (t->file.write(rest) != rest.size()) t->writeFailed = true;
            t->received += rest.size();
        }
        t->file.close();
        // Tested before the network error: an aborted reply also carries an error and would
        // otherwise be reported as a failed connection.
        if (t->cancelled) {
            QFile::remove(partPath);
            throw DocumentCancelled();
        }
        if (t->writeFailed) throw ApiException(0, reportVideoWriteFailed());
        // Qt's error codes below 200 concern the connection, a timeout or a proxy, while those for
        // HTTP statuses start above. A 404 therefore passes this test and is reported with its
        // status further down.
        if (status == 0 || (raw->error() != QNetworkReply::NoError && int(raw->error()) < 200)) {
            QFile::remove(partPath);
            const QString text = raw->errorString();
            throw ApiException(0, text);
        }
        if (isReportVideoRedirect(status) && hop < kMaxRedirects) {
            const QByteArray location = raw->rawHeader("Location");
            // A relative Location is resolved against the address of the current hop, not the
            // first one.
            const QUrl next = address.resolved(QUrl::fromEncoded(location));
            const QString scheme = next.scheme().toLower();
            if (!location.isEmpty() && next.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
                qCInfo(lcReportVideo) << "following a redirect";
                address = next;
                continue;
            }
        }
        // Also reached by a redirect past the hop limit or with an unusable Location, which then
        // fails with its own status, such as "HTTP 302".
        if (status != 200) {
            QFile::remove(partPath);
            throw ApiException(status, QString::fromLatin1("HTTP ") + QString::number(status));
        }
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        // A connection may close early without an error: 900 bytes received of 1000 announced is
        // rejected here. Without a Content-Length this check cannot be made.
        if (length.isValid() && t->received < length.toLongLong()) {
            QFile::remove(partPath);
            throw ApiException(0, quilta::tr("O download foi interrompido.", "ダウンロードが中断されました。", "The download was cut short."));
        }
        // QFile::rename does not overwrite, so an empty file left under the final name has to go
        // first.
        QFile::remove(target);
        if (!QFile::rename(partPath, target)) throw ApiException(0, reportVideoWriteFailed());
        // Reports the received size as the total too, so the progress ends complete even when the
        // server announced no length.
        if (progress) progress(t->received, t->received);
        co_return target;
    }
}

}  // namespace quilta
