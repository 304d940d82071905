/*
 * Downloads documents into a cache folder and returns the local path, resuming a partial file when
 * the server allows it. fetch maps URL and name to a cache file and either follows the run already
 * working on it or starts one. runDocumentFetch checks for a finished file, has transferDocument
 * stream into a ".part" file, and renames that once complete. The reply's handlers and the
 * coroutine share one DocTransfer, whose flags tell the coroutine why a reply ended. The table of
 * runs has no lock, so fetches belong on one thread.
 */
#include "api/modules/document_cache.h"

#include "core/base/owner_only.h"
#include "core/base/reply_wait.h"
#include "core/media/attachment_files.h"
#include "core/media/attachment_shared.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "platform/app_paths.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkReply>

#include <algorithm>
#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcDocuments, "quilta-documents")

namespace {

// One running download per cache file; later fetches of the same file follow it.
struct DocRunEntry {
    std::shared_ptr<detail::SharedOutcome> outcome = std::make_shared<detail::SharedOutcome>();
    QList<DocumentCache::Progress> listeners;
};

struct DocCacheState {
    // Empty means the app's cache directory; see dir().
    QString root;
    QHash<QString, std::shared_ptr<DocRunEntry>> running;
};

DocCacheState& docState() {
    static DocCacheState s;
    return s;
}

bool isDocRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

QString docWord() { return QStringLiteral("document"); }
QString partSuffix() { return QStringLiteral(".part"); }
QString metaSuffix() { return QStringLiteral(".meta"); }
QString httpText(int status) { return QStringLiteral("HTTP ") + QString::number(status); }
QString incompleteText(qint64 received, qint64 total) {
    return QStringLiteral("incomplete ") + QString::number(received) + QLatin1Char('/') + QString::number(total);
}
QString writeFailedText() { return QStringLiteral("could not write the file"); }

// The total at the end of a Content-Range value ("bytes 0-9/10" -> 10), or -1.
qint64 contentRangeTotal(const QByteArray& value) {
    static const QRegularExpression re(QStringLiteral("/(\\d+)\\s*$"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch()) return -1;
    bool ok = false;
    const qint64 t = m.captured(1).toLongLong(&ok);
    return ok ? t : -1;
}

// The first byte of a Content-Range value ("bytes 100-199/200" -> 100), or -1.
qint64 contentRangeStart(const QByteArray& value) {
    static const QRegularExpression re(QStringLiteral("^\\s*bytes\\s+(\\d+)-"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch()) return -1;
    bool ok = false;
    const qint64 s = m.captured(1).toLongLong(&ok);
    return ok ? s : -1;
}

// The validator kept beside a partial file: the strong ETag, else the Last-Modified date.
QByteArray readValidator(const QString& metaPath) {
    QFile f(metaPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    const QByteArray etag = lines.value(0).trimmed();
    const QByteArray modified = lines.value(1).trimmed();
    // If-Range needs a strong validator, so a weak ETag ("W/...") is passed over for the date on
    // the second line.
    if (!etag.isEmpty() && !etag.startsWith("W/")) return etag;
    return modified;
}

void writeValidators(const QString& metaPath, const QByteArray& etag, const QByteArray& modified) {
    // With nothing to store, the old file must go too, or its validator would be paired with bytes
    // of another version.
    if (etag.isEmpty() && modified.isEmpty()) {
        QFile::remove(metaPath);
        return;
    }
    QFile f(metaPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // Both lines are written even if one is empty, because readValidator finds the date by its
    // position.
    f.write(etag.trimmed() + '\n' + modified.trimmed() + '\n');
    f.close();
    OwnerOnly::narrow(metaPath);
}

struct DocReplyDeleter {
    void operator()(QNetworkReply* r) const { r->deleteLater(); }
};

// The state of one transfer, shared with the reply's handlers.
struct DocTransfer {
    QString partPath;
    QString metaPath;
    // Bytes on disk before the transfer began. It stays fixed while `received` grows, since the
    // Range header and the resume checks depend on it.
    qint64 partial = 0;
    qint64 expected = 0;
    DocumentCache::Progress report;
    QFile file;
    bool decided = false;
    bool writing = false;
    bool resume = false;
    bool restart = false;
    bool cancelled = false;
    bool writeFailed = false;
    int status = 0;
    QByteArray location;
    qint64 received = 0;
    qint64 lastReport = 0;
    qint64 total = 0;
    // Set when the reply's headers gave the total. The caller's expected size alone leaves it
    // false, so a wrong hint affects progress but does not make a body count as incomplete.
    bool totalKnown = false;

    // Reads the status and headers once per reply and chooses between redirect, error, resume and
    // fresh start. Both metaDataChanged and take() call it, and the first call that finds a status
    // wins, so the file is open before any bytes are written.
    void decide(QNetworkReply* reply) {
        if (decided) return;
        const QVariant attr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!attr.isValid()) return;
        decided = true;
        status = attr.toInt();
        if (isDocRedirect(status)) {
            location = reply->rawHeader("Location");
            return;
        }
        if (status != 200 && status != 206) return;
        const QByteArray range = reply->rawHeader("Content-Range");
        // A 200 after a Range request carries the whole document, so it counts as a fresh start
        // and replaces the partial file.
        resume = status == 206 && partial > 0;
        if (resume && contentRangeStart(range) != partial) {
            // Not the bytes that follow the partial file: start over from 0.
            restart = true;
            reply->abort();
            return;
        }
        qint64 rangeTotal = resume ? contentRangeTotal(range) : -1;
        bool okLength = false;
        qint64 length = reply->rawHeader("Content-Length").trimmed().toLongLong(&okLength);
        if (!okLength) length = -1;
        if (rangeTotal >= 0) total = rangeTotal;
        else if (resume && length > 0) total = length + partial;
        else if (length > 0) total = length;
        else total = expected;
        totalKnown = rangeTotal >= 0 || length > 0;
        // The validators are stored before the first byte, so a body that breaks off can be
        // resumed against the right version. A resume keeps those already stored.
        if (!resume) {
            QFile::remove(partPath);
            writeValidators(metaPath, reply->rawHeader("ETag"), reply->rawHeader("Last-Modified"));
        }
        file.setFileName(partPath);
        if (!file.open(resume ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate))) {
            writeFailed = true;
            reply->abort();
            return;
        }
        OwnerOnly::narrow(partPath);
        received = resume ? partial : 0;
        lastReport = received;
        writing = true;
        report(DocProgress{received, total});
    }

    void take(QNetworkReply* reply) {
        decide(reply);
        // Read even when nothing is being written, so that the bodies of redirects and errors are
        // drained and dropped.
        const QByteArray chunk = reply->readAll();
        if (!writing || cancelled || writeFailed || chunk.isEmpty()) return;
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        received += chunk.size();
        // Limits reports to one per kProgressStep bytes; the closing report comes from
        // runDocumentFetch after the rename.
        if (received - lastReport >= DocumentCache::kProgressStep) {
            lastReport = received;
            report(DocProgress{received, total});
        }
    }
};

enum class TransferEnd { done, restart };

struct TransferResult {
    TransferEnd end = TransferEnd::done;
};

HeaderList documentHeaders(const QUrl& url, qint64 partial, const QByteArray& validator) {
    HeaderList headers = Api::I().headers(AppConfig::isDorvex(url));
    headers.erase(std::remove_if(headers.begin(), headers.end(),
                                 [](const auto& h) { return h.first.compare("Accept", Qt::CaseInsensitive) == 0; }),
                  headers.end());
    // Asks for the plain bytes, so that file size, range offsets and Content-Length all count the
    // same thing.
    headers.append(qMakePair(QByteArray("Accept-Encoding"), QByteArray("identity")));
    // With 100 bytes on disk this asks for "bytes=100-". If-Range makes the server send the whole
    // document instead when it has changed, which keeps two versions from being joined.
    if (partial > 0) {
        headers.append(qMakePair(QByteArray("Range"), "bytes=" + QByteArray::number(partial) + "-"));
        if (!validator.isEmpty()) headers.append(qMakePair(QByteArray("If-Range"), validator));
    }
    Api::addDorvexCookie(headers, url);
    return headers;
}

QNetworkReply* startDocumentGet(const QUrl& url, const HeaderList& headers) {
    QNetworkRequest request(url);
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    request.setAttribute(ApiClient::kConnectTimeoutAttribute, DocumentCache::kConnectTimeoutMs);
    ApiClient::setReceiveTimeout(request, DocumentCache::kReceiveTimeoutMs);
    return Api::I().client().get(request);
}

// Qt numbers connection and proxy errors below 200 and errors derived from an HTTP status from 201
// up. The latter are left to the status checks, which give the caller the real code.
bool isNetTransportError(QNetworkReply::NetworkError e) { return e != QNetworkReply::NoError && int(e) < 200; }

// One GET (following redirects by hand) streamed into the partial file.
QCoro::Task<TransferResult> transferDocument(QUrl url, std::shared_ptr<DocTransfer> t, ApiCancel cancel, QString token) {
    const QByteArray validator = t->partial > 0 ? readValidator(t->metaPath) : QByteArray();
    for (int hop = 0;; ++hop) {
        // Judged again for each hop, because a redirect may lead to another host, whose 401 says
        // nothing about our session.
        const bool credentials = AppConfig::isDorvex(url);
        const HeaderList headers = documentHeaders(url, t->partial, validator);
        std::unique_ptr<QNetworkReply, DocReplyDeleter> reply(startDocumentGet(url, headers));
        QNetworkReply* raw = reply.get();
        // The previous hop's redirect had set this; without the reset the new reply's status would
        // never be read.
        t->decided = false;
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, t] { t->decide(raw); });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, t] { t->take(raw); });
        QPointer<QNetworkReply> guard(raw);
        // The callback can outlive neither use of the reply safely by raw pointer, so it holds a
        // QPointer, and it is removed as soon as the reply has finished.
        const int cancelId = cancel.onCancel([guard, t] {
            t->cancelled = true;
            if (guard) guard->abort();
        });
        co_await replyFinished(raw);
        cancel.removeCallback(cancelId);
        // Collects bytes that no readyRead delivered. It also runs decide() for a reply without a
        // body, so an empty document still gets its file.
        if (!t->cancelled && !t->restart && !t->writeFailed) t->take(raw);
        if (t->file.isOpen()) {
            if (!t->file.flush()) t->writeFailed = true;
            t->file.close();
        }
        // Our own aborts also show up as reply errors, so these flags must be tested before the
        // time-out and transport checks, or a cancel would be reported as a network failure.
        if (t->cancelled) throw DocumentCancelled();
        if (t->restart) co_return TransferResult{TransferEnd::restart};
        if (t->writeFailed) throw ApiException(0, writeFailedText());
        const TimeoutKind timeout = ApiClient::timeoutOf(raw);
        if (timeout != TimeoutKind::None) throw ApiException(0, ApiClient::timeoutText(timeout));
        // A body cut short against a known size keeps its bytes for the next attempt.
        if (t->writing && t->totalKnown && t->received < t->total) throw ApiException(0, incompleteText(t->received, t->total));
        if (!t->decided || isNetTransportError(raw->error())) {
            const QString text = raw->errorString();
            throw ApiException(0, text);
        }
        const int status = t->status;
        // A relative Location is resolved against the current address. Past the redirect limit, or
        // with a scheme other than http and https, the 3xx status falls through and is thrown as
        // an ApiException.
        if (isDocRedirect(status) && !t->location.isEmpty() && hop < DocumentCache::kMaxRedirects) {
            const QUrl next = url.resolved(QUrl::fromEncoded(t->location));
            const QString scheme = next.scheme().toLower();
            if (next.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))) {
                url = next;
                continue;
            }
        }
        if (status == 401) {
            // Only a refusal of our own credentials means the session has ended.
            if (credentials) SessionExpiryBus::reportUnauthorized(token);
            throw ApiException(401, httpText(401));
        }
        // The server has nothing from that offset on, so the partial file cannot be continued.
        // Without a partial file, 416 is an ordinary error.
        if (status == 416 && t->partial > 0) co_return TransferResult{TransferEnd::restart};
        if (status != 200 && status != 206) throw ApiException(status, httpText(status));
        if (t->totalKnown && t->received < t->total) throw ApiException(0, incompleteText(t->received, t->total));
        co_return TransferResult{TransferEnd::done};
    }
}

QCoro::Task<QString> runDocumentFetch(QString url, QString target, qint64 expected, DocumentCache::Progress report,
                                      ApiCancel cancel, int restartsLeft) {
    const QFileInfo cached(target);
    // A size of 0 or less means unknown and accepts any finished file; with 500 expected, a cached
    // file of 300 bytes is downloaded again.
    if (cached.exists() && cached.isFile() && (expected <= 0 || expected == cached.size())) {
        report(DocProgress{cached.size(), cached.size()});
        co_return target;
    }
    auto t = std::make_shared<DocTransfer>();
    t->partPath = target + partSuffix();
    t->metaPath = t->partPath + metaSuffix();
    const QFileInfo part(t->partPath);
    t->partial = part.exists() ? part.size() : 0;
    t->expected = expected;
    t->report = report;
    if (t->partial == 0) QFile::remove(t->metaPath);
    // Taken before the transfer waits, so a later 401 is reported with this token even if the
    // session has changed meanwhile.
    const QString token = Session::I().token();
    const QUrl address(url);
    const TransferResult result = co_await transferDocument(address, t, cancel, token);
    if (result.end == TransferEnd::restart) {
        // fetch passes 1, so there is one fresh attempt; a second misfit ends as a 416, whatever
        // status the server sent.
        if (restartsLeft <= 0) throw ApiException(416, httpText(416));
        qCInfo(lcDocuments) << "the partial file does not fit; starting over";
        QFile::remove(t->partPath);
        QFile::remove(t->metaPath);
        const QString again = co_await runDocumentFetch(url, target, expected, report, cancel, restartsLeft - 1);
        co_return again;
    }
    // QFile::rename does not overwrite, so an old target has to go first. If the rename fails, the
    // partial file and its validators remain for a later fetch.
    QFile::remove(target);
    if (!QFile::rename(t->partPath, target)) throw ApiException(0, writeFailedText());
    QFile::remove(t->metaPath);
    OwnerOnly::narrow(target);
    const qint64 length = QFileInfo(target).size();
    report(DocProgress{length, length});
    co_return target;
}

QCoro::Task<void> awaitDocumentRun(std::shared_ptr<DocRunEntry> entry) {
    // The signal is not repeated for late listeners, so a run that has already ended must not be
    // awaited.
    if (!entry->outcome->done) co_await qCoro(entry->outcome.get(), &detail::SharedOutcome::finished);
}

// Takes the run off the table before announcing its end, since followers look the file up again
// when they wake and must not find this run. It is called after failures too: finish() carries
// just the path, not whether the file is there.
void endDocumentRun(const QString& target, const std::shared_ptr<DocRunEntry>& entry) {
    auto& running = docState().running;
    const auto it = running.constFind(target);
    if (it != running.constEnd() && it.value() == entry) running.remove(target);
    entry->outcome->finish(target);
}

}  // namespace

double DocProgress::fraction() const {
    // -1 stands for an unknown total; the clamp covers a hint that was too small, so 150 of 100
    // gives 1.0.
    if (total < 1) return -1;
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

QString DocumentCache::safeName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        out.append(ok ? c : QLatin1Char('_'));
    }
    // Keeps the end of a long name, so that the file extension survives.
    if (out.size() > kSafeNameMax) out = out.right(kSafeNameMax);
    return out;
}

QString DocumentCache::dir() {
    const QString root = docState().root.isEmpty() ? AppPaths::cacheDir() : docState().root;
    const QString path = QDir(root).filePath(QStringLiteral("documents"));
    if (!OwnerOnly::ensureFolder(path)) qCWarning(lcDocuments) << "cannot create the document cache";
    return path;
}

QString DocumentCache::cacheFile(const QString& url, const QString& name) {
    // The digest keeps documents with the same name but different URLs apart. The name is part of
    // the key too, so one URL under two names is stored twice.
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
    return dir() + QLatin1Char('/') + QString::fromLatin1(digest) + QLatin1Char('_') + safeName(name);
}

void DocumentCache::setRootForTest(const QString& root) { docState().root = root; }

QCoro::Task<QString> DocumentCache::fetch(QString url, QString name, qint64 expectedSize, Progress progress, ApiCancel cancel) {
    const QString target = cacheFile(url, name.isEmpty() ? docWord() : name);
    // Looks again after each wait, because another follower may have started a new run by then.
    // After a success the follower goes on to its own run and finds the finished file; after a
    // failure it tries the download itself. Its own cancel is looked at once the awaited run has
    // ended.
    for (;;) {
        const auto it = docState().running.constFind(target);
        if (it == docState().running.constEnd()) break;
        const std::shared_ptr<DocRunEntry> entry = it.value();
        entry->listeners.append(progress);
        co_await awaitDocumentRun(entry);
        if (cancel.isCancelled()) throw DocumentCancelled();
    }
    auto entry = std::make_shared<DocRunEntry>();
    // There is no await between the lookup above and this insert, so two fetches cannot both start
    // a run for the same file.
    docState().running.insert(target, entry);
    std::weak_ptr<DocRunEntry> weak = entry;
    const Progress fanOut = [progress, weak](const DocProgress& p) {
        if (progress) progress(p);
        if (const auto e = weak.lock()) {
            // Works on a copy, because a listener may call fetch again and append to the list
            // during the loop.
            const QList<Progress> listeners = e->listeners;
            for (const Progress& l : listeners)
                if (l) l(p);
        }
    };
    std::exception_ptr failure;
    QString file;
    try {
        file = co_await runDocumentFetch(url, target, expectedSize, fanOut, cancel, 1);
    } catch (...) {
        // Held back until endDocumentRun has run; otherwise a failed run would stay in the table
        // and its followers would wait forever.
        failure = std::current_exception();
    }
    endDocumentRun(target, entry);
    if (failure) std::rethrow_exception(failure);
    co_return file;
}

}  // namespace quilta
