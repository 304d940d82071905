/*
 * Turns attachment addresses into files on disk and holds the rules for addresses, cache names and
 * credentials. fetch() returns a local file directly; for a remote one it joins or starts an entry
 * in the process-wide downloads table. driveDownload() runs that entry through download(), which
 * tries the cache, renews the address, streams it with getToFile() and renames the finished part
 * file, then passes the file or the exception to all waiters. The shared state has no lock, so
 * calls belong on one thread.
 */
#include "core/media/attachment_files.h"

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/base/owner_only.h"
#include "core/base/reply_wait.h"
#include "core/media/attachment_shared.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "core/text/i18n.h"
#include "platform/app_paths.h"

#include <QCoro/QCoroNetworkReply>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcAttachment, "quilta-attachment")

namespace {

// An empty root means the application's cache directory. downloads holds the running downloads by
// sharing key; driveDownload() takes its entry out at the end.
struct FilesState {
    QString root;
    QHash<QString, std::shared_ptr<detail::SharedOutcome>> downloads;
};

FilesState& state() {
    static FilesState s;
    return s;
}

// The root is read at each call, so a changed test root applies at once. A folder that cannot be
// created is only logged; the path is returned all the same, and the failure surfaces when
// getToFile() opens its file.
QString ensuredPrivateDir(const QString& name) {
    const QString root = state().root.isEmpty() ? AppPaths::cacheDir() : state().root;
    const QString dir = QDir(root).filePath(name);
    if (!OwnerOnly::ensureFolder(dir)) qCWarning(lcAttachment) << "cannot create the directory" << name;
    return dir;
}

// The order of the texts is fixed: Portuguese, Japanese, English, all as UTF-8 literals.
QString msg(const char* pt, const char* ja, const char* en) {
    return tr(QString::fromUtf8(pt), QString::fromUtf8(ja), QString::fromUtf8(en));
}

QString textLocalMissing() { return msg("Arquivo local não encontrado.", "ローカルファイルが見つかりません。", "Local file not found."); }
QString textTimedOut() { return msg("A rede demorou demais.", "通信がタイムアウトしました。", "The network timed out."); }
QString textUnreachable() { return msg("Sem conexão com o servidor.", "サーバーに接続できません。", "Could not reach the server."); }
QString textEmpty() {
    return msg("O servidor devolveu um arquivo vazio.", "サーバーから空のファイルが返されました。", "The server returned an empty file.");
}

QString dropFileScheme(const QString& url) {
    return url.startsWith(QLatin1String("file://")) ? url.mid(7) : url;
}

// Qt numbers connection and proxy errors below 200 and errors from the server's answer above it. A
// 404 is therefore no transport error and keeps its status for failureReason().
bool isTransportError(QNetworkReply::NetworkError e) {
    return e != QNetworkReply::NoError && int(e) < 200;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What one download attempt ended with; the body is in the part file, not here. With transport set
// there was no usable answer, and the part file is gone or was never opened. contentType is in
// lower case, ready for the comparison in download().
struct Response {
    bool transport = false;
    TimeoutKind timeout = TimeoutKind::None;
    int status = 0;
    QByteArray contentType;
};

// Qt does not allow a reply to be deleted inside a slot of its own finished signal, and a
// coroutine may resume there, so leaving the scope only schedules the deletion.
struct DeleteLater {
    void operator()(QObject* o) const { o->deleteLater(); }
};

// One GET of `url` streamed into `partPath`, following redirects by hand so that the credentials
// are decided again for every address on the way.
QCoro::Task<Response> getToFile(QUrl url, QString partPath, FetchProgress onProgress) {
    // Hops 0 to 9 may follow a redirect, which makes eleven requests at most. Truncating the file
    // at each hop discards the body of the redirect before.
    for (int hop = 0;; ++hop) {
        auto file = std::make_shared<QFile>(partPath);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(lcAttachment) << "cannot write the download file";
            Response r;
            r.transport = true;
            co_return r;
        }
        // Permissions are narrowed once the file exists and before any byte is written to it.
        OwnerOnly::narrow(partPath);

        QNetworkRequest request(url);
        for (const auto& h : Api::I().headers(AttachmentFiles::sendsCredentials(url))) {
            // The API's own Accept value is left out because an attachment can be of any type.
            if (h.first.compare("Accept", Qt::CaseInsensitive) == 0) continue;
            request.setRawHeader(h.first, h.second);
        }
        request.setRawHeader("Accept", "*/*");
        ApiClient::setReceiveTimeout(request, AttachmentFiles::kFetchReceiveMs);
        std::unique_ptr<QNetworkReply, DeleteLater> reply(Api::I().client().get(request));
        QNetworkReply* raw = reply.get();
        // Shared by two handlers: the headers set it before the body arrives, so the body of a
        // redirect does not move the progress bar.
        auto redirecting = std::make_shared<bool>(false);
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, redirecting] {
            *redirecting = isRedirect(raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        });
        // Written as it arrives, so a large attachment is not held in memory.
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, file] { file->write(raw->readAll()); });
        if (onProgress) {
            QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                             [onProgress, redirecting](qint64 received, qint64 total) {
                                 if (*redirecting) return;
                                 // 512 of 2048 bytes reports 0.25; Qt gives a total of -1 when the
                                 // server sent no length, which reports none.
                                 if (total >= 1) onProgress(double(received) / double(total));
                                 else onProgress(std::nullopt);
                             });
        }
        co_await replyFinished(raw);
        // Picks up bytes that no readyRead handler has taken yet. The file is closed before anyone
        // removes or renames it.
        file->write(raw->readAll());
        const bool flushed = file->flush();
        file->close();

        Response r;
        const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        r.timeout = ApiClient::timeoutOf(raw);
        // Without a status there was no HTTP answer. A failed flush counts here too, since the
        // part file may then be incomplete.
        if (r.timeout != TimeoutKind::None || isTransportError(raw->error())
            || (!statusAttr.isValid() && raw->error() != QNetworkReply::NoError) || !statusAttr.isValid() || !flushed) {
            r.transport = true;
            QFile::remove(partPath);
            co_return r;
        }
        r.status = statusAttr.toInt();
        r.contentType = raw->header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
        if (r.contentType.isEmpty()) r.contentType = raw->rawHeader("Content-Type").toLower();
        const QByteArray location = raw->rawHeader("Location");
        if (isRedirect(r.status) && !location.isEmpty() && hop < AttachmentFiles::kMaxRedirects) {
            // Location may be relative, so it is resolved against the address just requested. A
            // target that is not http or https is not followed: the redirect itself is returned
            // and download() reports its status.
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            const QString scheme = next.scheme().toLower();
            if (next.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
                url = next;
                continue;
            }
        }
        co_return r;
    }
}

// Reads the body of a refused download. An unreadable file gives an empty text, which
// failureReason() accepts.
QString readText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Returns the cache file or throws. The loop makes a second request only for a refused signature;
// any other refusal breaks out with its status and body for the final throw.
QCoro::Task<QString> download(QString url, QString name, FetchProgress onProgress) {
    qCInfo(lcAttachment).noquote() << "fetch" << name;
    const std::optional<QString> hit = co_await AttachmentFiles::cached(url, name);
    qCInfo(lcAttachment).noquote() << "cache" << (hit ? "true" : "false");
    if (hit) co_return *hit;

    AttachmentFiles::cacheDir();
    const QString target = AttachmentFiles::cacheFile(url, name);
    const QString part = target + QStringLiteral(".part");
    QString address = co_await AttachmentFiles::usableUrl(url);

    int status = 0;
    QByteArray body;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        const QUrl parsed(address);
        const Response r = co_await getToFile(parsed, part, onProgress);
        if (r.transport) {
            const bool timedOut = r.timeout == TimeoutKind::Receive || r.timeout == TimeoutKind::Connect;
            throw AttachmentException(timedOut ? textTimedOut() : textUnreachable());
        }
        status = r.status;
        // JSON with a success status is taken as a message from the server, not as the file. It
        // ends as a refusal such as "HTTP 200 (not ready)".
        if (status >= 200 && status <= 299 && !r.contentType.startsWith("application/json")) {
            // An empty file is never put in the cache.
            if (QFileInfo(part).size() > 0) {
                // QFile::rename() does not overwrite, so an older target has to go first.
                QFile::remove(target);
                if (!QFile::rename(part, target)) {
                    QFile::remove(part);
                    throw AttachmentException(textUnreachable());
                }
                OwnerOnly::narrow(target);
                // Ends the progress at 1.0 even when the total size was never known.
                if (onProgress) onProgress(1.0);
                co_return target;
            }
            QFile::remove(part);
            throw AttachmentException(textEmpty());
        }
        // The body must be read before the part file is removed.
        body = readText(part).toUtf8();
        QFile::remove(part);
        // The unsigned address depends on the session token, so a retry without one is pointless.
        // On the second attempt the condition is false, which ends the loop.
        const bool retry = attempt == 1 && (status == 401 || status == 403) && address.contains(QLatin1String("sig="))
                           && !Session::I().token().isEmpty();
        if (!retry) break;
        address = AttachmentFiles::unsignedUrl(address);
    }
    throw AttachmentException(AttachmentFiles::failureReason(status, body));
}

// Nobody awaits this task, so an exception leaving it would be lost and the waiters would never
// resume: each catch finishes the outcome instead. Anything but an AttachmentException becomes the
// "could not reach the server" text. Parameters are taken by value because they must live as long
// as the coroutine.
QCoro::Task<void> driveDownload(QString sharingKey, QString url, QString name, FetchProgress onProgress,
                                std::shared_ptr<detail::SharedOutcome> outcome) {
    try {
        const QString file = co_await download(url, name, onProgress);
        outcome->finish(file);
    } catch (const AttachmentException&) {
        outcome->finish(std::nullopt, std::current_exception());
    } catch (const std::exception& e) {
        qCWarning(lcAttachment) << "download failed:" << e.what();
        outcome->finish(std::nullopt, std::make_exception_ptr(AttachmentException(textUnreachable())));
    } catch (...) {
        outcome->finish(std::nullopt, std::make_exception_ptr(AttachmentException(textUnreachable())));
    }
    auto& downloads = state().downloads;
    const auto it = downloads.constFind(sharingKey);
    // After resetForTest() a newer download may hold the same key; comparing the outcome keeps
    // this one from removing it.
    if (it != downloads.constEnd() && it.value() == outcome) downloads.remove(sharingKey);
}

}  // namespace

// Surrounding blanks and letter case are ignored. Everything else counts as local, the empty
// string included, and fetch() then reports a missing file unless it names one.
bool AttachmentFiles::isLocal(const QString& url) {
    const QString lower = url.trimmed().toLower();
    return !lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://"));
}

QCoro::Task<QString> AttachmentFiles::fetch(QString url, QString name, FetchProgress onProgress) {
    if (isLocal(url)) {
        const QString path = dropFileScheme(url);
        if (!path.isEmpty() && QFileInfo(path).isFile()) co_return path;
        throw AttachmentException(textLocalMissing());
    }
    // Has the same form as the cache file name, so re-signed addresses of one file share a
    // download, while the same address under another name is downloaded separately.
    const QString sharingKey = key(url) + QLatin1Char('_') + safeName(name);
    auto& downloads = state().downloads;
    std::shared_ptr<detail::SharedOutcome> outcome = downloads.value(sharingKey);
    if (!outcome) {
        outcome = std::make_shared<detail::SharedOutcome>();
        // Inserted before the start: on a cache hit driveDownload() can finish before it returns,
        // and its clean-up must find the entry. Progress goes to the caller that starts the
        // download; those who join it get the result alone.
        downloads.insert(sharingKey, outcome);
        // A QCoro task starts at once and runs on after its handle is dropped.
        driveDownload(sharingKey, url, name, std::move(onProgress), outcome);
    }
    const std::optional<QString> file = co_await detail::awaitOutcome(outcome);
    co_return file.value_or(QString());
}

// Uses the same file name as download(). A zero-byte file counts as a miss.
QCoro::Task<std::optional<QString>> AttachmentFiles::cached(QString url, QString name) {
    if (isLocal(url)) {
        const QString path = dropFileScheme(url);
        if (!path.isEmpty() && QFileInfo(path).isFile()) co_return path;
        co_return std::nullopt;
    }
    const QString file = cacheFile(url, name);
    const QFileInfo info(file);
    if (info.isFile() && info.size() > 0) co_return file;
    co_return std::nullopt;
}

bool AttachmentFiles::isExpired(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) return false;
    const QString raw = QUrlQuery(parsed).queryItemValue(QStringLiteral("expires"));
    bool ok = false;
    const qint64 expires = raw.toLongLong(&ok);
    // A missing, unreadable or non-positive time means no known expiry, so the address is used as
    // it is. The upper limit keeps the multiplication by 1000 below from overflowing.
    if (!ok || expires <= 0 || expires > std::numeric_limits<qint64>::max() / 1000) return false;
    // With the clock at 1,000,000 ms, expires=1059 counts as expired (1,059,000 is below
    // 1,060,000) and expires=1060 does not.
    return expires * 1000 < Clock::I().nowMs() + kExpiryMarginMs;
}

// Never fails: when the renewal gives no usable address, the unsigned one is returned and access
// rests on the credentials sent with it. Local, foreign and still valid addresses come back
// unchanged without a request.
QCoro::Task<QString> AttachmentFiles::usableUrl(QString url) {
    if (isLocal(url) || !isExpired(url) || !isOwnHost(url)) co_return url;
    const QString unsignedAddress = unsignedUrl(url);
    QUrl renew(unsignedAddress);
    QUrlQuery q(renew);
    q.addQueryItem(QStringLiteral("json"), QStringLiteral("1"));
    renew.setQuery(q);

    QNetworkRequest request(renew);
    for (const auto& h : Api::I().headers(sendsCredentials(renew))) request.setRawHeader(h.first, h.second);
    ApiClient::setReceiveTimeout(request, kRenewReceiveMs);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(Api::I().client().get(request));
    QNetworkReply* raw = reply.get();
    co_await replyFinished(raw);
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (raw->error() != QNetworkReply::NoError || status != 200) co_return unsignedAddress;
    const QJsonDocument doc = QJsonDocument::fromJson(raw->readAll());
    if (!doc.isObject()) co_return unsignedAddress;
    const QString fresh = asStr(doc.object().value(QStringLiteral("url")));
    if (!fresh.startsWith(QLatin1String("http"))) co_return unsignedAddress;

    QUrl result(fresh);
    const QUrlQuery given{QUrl(url)};
    QUrlQuery out(result);
    // These parameters belong to the caller's request, so their values replace those in the fresh
    // address. They stay percent-encoded, so an "&" inside a name does not split the query.
    for (const char* name : {"download", "name", "ack"}) {
        const QString n = QString::fromLatin1(name);
        if (!given.hasQueryItem(n)) continue;
        out.removeAllQueryItems(n);
        out.addQueryItem(n, given.queryItemValue(n, QUrl::FullyEncoded));
    }
    result.setQuery(out);
    co_return result.toString(QUrl::FullyEncoded);
}

// Latin-1 turns each byte into one character, so binary bytes ahead of the marker do not disturb
// the search. A file that cannot be opened counts as no PDF.
QCoro::Task<bool> AttachmentFiles::looksLikePdf(QString path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) co_return false;
    const QByteArray head = f.read(1024);
    qCInfo(lcAttachment).noquote() << "head" << head.size();
    co_return QString::fromLatin1(head).contains(QLatin1String("%PDF-"));
}

QString AttachmentFiles::key(const QString& url) {
    const QByteArray digest = QCryptographicHash::hash(stableImageCacheKey(url).toUtf8(), QCryptographicHash::Md5);
    // Half of the 32 hex digits are kept. Changing this orphans the files already cached.
    return QString::fromLatin1(digest.toHex()).left(16);
}

// Works per UTF-16 unit: "foto 1.pdf" gives "foto_1.pdf" and "日本.pdf" gives "__.pdf". A slash is
// replaced too, so the result stays a single path component.
QString AttachmentFiles::safeName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'
                        || u == '.' || u == '-';
        out.append(ok ? c : QLatin1Char('_'));
    }
    // The end is kept rather than the start, to save the extension.
    if (out.size() > kSafeNameMax) out = out.right(kSafeNameMax);
    if (out.isEmpty()) out = QStringLiteral("anexo");
    return out;
}

// "?sig=a&expires=9&name=b" becomes "?name=b". An invalid address or one without a query is
// returned untouched.
QString AttachmentFiles::unsignedUrl(const QString& url) {
    QUrl parsed(url);
    if (!parsed.isValid() || !parsed.hasQuery()) return url;
    QUrlQuery q(parsed);
    q.removeAllQueryItems(QStringLiteral("sig"));
    q.removeAllQueryItems(QStringLiteral("expires"));
    if (q.isEmpty()) parsed.setQuery(QString());  // a null query: no "?" at all
    else parsed.setQuery(q);
    return parsed.toString(QUrl::FullyEncoded);
}

QString AttachmentFiles::failureReason(int status, const QByteArray& body) {
    QString text;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        // "error" wins over "message". The text appears only for statuses without a wording of
        // their own, as in "HTTP 500 (disk full)"; a body that is not a JSON object adds nothing.
        if (o.contains(QStringLiteral("error"))) text = asStr(o.value(QStringLiteral("error")));
        else text = asStr(o.value(QStringLiteral("message")));
    }
    switch (status) {
    case 401:
        return msg("Sessão expirada. Entre de novo.", "セッションの有効期限が切れました。再ログインしてください。",
                   "Session expired. Please sign in again.");
    case 403:
        return msg("Você não tem acesso a este arquivo.", "このファイルへのアクセス権がありません。",
                   "You do not have access to this file.");
    case 404:
        return msg("Arquivo não encontrado no servidor.", "サーバーにファイルが見つかりません。", "File not found on the server.");
    default: break;
    }
    QString out = QStringLiteral("HTTP ") + QString::number(status);
    if (!text.isEmpty()) out += QStringLiteral(" (") + text + QLatin1Char(')');
    return out;
}

QSize AttachmentFiles::thumbSizeFor(const QSizeF& pageSize) {
    // Rules out a division by zero and non-finite heights before the scaling.
    if (!pageSize.isValid() || pageSize.width() <= 0 || pageSize.height() <= 0 || !std::isfinite(pageSize.width())
        || !std::isfinite(pageSize.height()))
        return QSize(kThumbWidth, kThumbWidth);
    // A page of 595 x 842 gives 842 * 480 / 595 = 679.3, so 679. A page of 1000 x 100 would give
    // 48 and is raised to 120.
    const double h = pageSize.height() * kThumbWidth / pageSize.width();
    const int height = int(std::lround(std::clamp(h, double(kThumbMinHeight), double(kThumbMaxHeight))));
    return QSize(kThumbWidth, height);
}

bool AttachmentFiles::isOwnHost(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid()) return false;
    const QString host = parsed.host().toLower();
    if (host.isEmpty()) return false;
    for (const QString& base : {AppConfig::chatBase(), AppConfig::dorvexBase(), AppConfig::vestoBase()}) {
        const QString h = QUrl(base).host().toLower();
        // A base address without a host is skipped, so it matches nothing.
        if (!h.isEmpty() && h == host) return true;
    }
    const QString domain = QString::fromLatin1(kMakerDomain);
    // The added dot accepts real subdomains but not a host that merely ends in the same letters.
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

// A configured server is accepted before the scheme is looked at here; any other host needs https
// as well as isOwnHost(). getToFile() asks again at each hop, so a redirect elsewhere goes out
// without the token.
bool AttachmentFiles::sendsCredentials(const QUrl& url) {
    if (AppConfig::isConfiguredServer(url)) return true;
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && isOwnHost(url.toString(QUrl::FullyEncoded));
}

QString AttachmentFiles::cacheDir() { return ensuredPrivateDir(QStringLiteral("attachments")); }
QString AttachmentFiles::thumbDir() { return ensuredPrivateDir(QStringLiteral("attachment_thumbs")); }

// Creates the attachments folder as a side effect, through cacheDir().
QString AttachmentFiles::cacheFile(const QString& url, const QString& name) {
    return QDir(cacheDir()).filePath(key(url) + QLatin1Char('_') + safeName(name));
}

void AttachmentFiles::setRootForTest(const QString& root) { state().root = root; }

namespace detail {
void resetThumbState();
}

// Running downloads are not stopped: each holds its own outcome and still answers its waiters. The
// test root stays set.
void AttachmentFiles::resetForTest() {
    state().downloads.clear();
    detail::resetThumbState();
}

}  // namespace quilta
