/*
 * Serves named files, previews and redirects from one wildcard route on a fake server, with signed
 * or token-based access. The constructor registers the route, and each request then passes through
 * answer(), which checks redirect, renewal, existence, access and acknowledgement in that order
 * before withRange() cuts out the requested bytes. signedUrl() and answer() share signature(), so
 * both must see the same path text. The request counters keep no state of their own; they filter
 * the server's request log.
 */
#include "support/fake_media_host.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <algorithm>

namespace quilta::test {

FakeMediaHost::FakeMediaHost(FakeHttpServer& server, const QString& prefix, QObject* parent)
    : QObject(parent), server_(server), prefix_(prefix) {
    // The handler keeps `this`, so the host has to live as long as the server can still receive
    // requests for the route.
    server_.on(route(), [this](const RecordedRequest& r) { return answer(r); });
}

void FakeMediaHost::addFile(const QString& name, const QByteArray& data, const QByteArray& contentType) {
    files_.insert(name, {data, contentType});
}

void FakeMediaHost::redirect(const QString& name, const QUrl& target, int status) {
    redirects_.insert(name, {target, status});
}

void FakeMediaHost::requireAck(const QString& name) { ackRequired_.insert(name); }

void FakeMediaHost::addPreview(const QString& name, const QByteArray& data, const QByteArray& contentType) {
    previews_.insert(name, {data, contentType});
}

// The leading slash matters: this text is what gets signed, and it is compared with the path of
// recorded requests.
QString FakeMediaHost::path(const QString& name) const {
    return QLatin1Char('/') + prefix_ + QLatin1Char('/') + name;
}

QString FakeMediaHost::plainUrl(const QString& name) const {
    return server_.url(prefix_ + QLatin1Char('/') + name).toString(QUrl::FullyEncoded);
}

// The first 20 of the 32 hex digits of an MD5 over secret, path and expiry. Other query parameters
// are not part of it, so "ack=1" or "preview" can be added to an address without signing again.
QString FakeMediaHost::signature(const QString& p, qint64 expires) const {
    const QByteArray text = "media-secret|" + p.toUtf8() + '|' + QByteArray::number(expires);
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().left(20));
}

// `extraQuery` goes first, without a "?" or a trailing "&": "ack=1" with expiry 1600 gives
// "?ack=1&expires=1600&sig=…".
QString FakeMediaHost::signedUrl(const QString& name, qint64 expires, const QString& extraQuery) const {
    QString url = plainUrl(name) + QStringLiteral("?");
    if (!extraQuery.isEmpty()) url += extraQuery + QLatin1Char('&');
    return url + QStringLiteral("expires=") + QString::number(expires) + QStringLiteral("&sig=")
           + signature(path(name), expires);
}

Route FakeMediaHost::route() const { return Route::get(prefix_ + QStringLiteral("/*")); }

// Counts requests, not deliveries: refused and redirected ones are included, and each range
// request adds one.
int FakeMediaHost::fileRequests(const QString& name) const {
    int n = 0;
    for (const RecordedRequest& r : server_.requests(route()))
        if (r.path == path(name) && r.queryValue(QStringLiteral("json")) != QLatin1String("1")
            && r.queryValue(QStringLiteral("preview")).isNull())
            ++n;
    return n;
}

int FakeMediaHost::previewRequests(const QString& name) const {
    int n = 0;
    // A request with both "preview" and "json=1" counts here and in renewals().
    for (const RecordedRequest& r : server_.requests(route()))
        if (r.path == path(name) && !r.queryValue(QStringLiteral("preview")).isNull()) ++n;
    return n;
}

int FakeMediaHost::renewals(const QString& name) const {
    int n = 0;
    for (const RecordedRequest& r : server_.requests(route()))
        if (r.path == path(name) && r.queryValue(QStringLiteral("json")) == QLatin1String("1")) ++n;
    return n;
}

qint64 FakeMediaHost::now() const {
    return now_ ? now_() : QDateTime::currentSecsSinceEpoch();
}

Reply FakeMediaHost::answer(const RecordedRequest& r) {
    // Skips the prefix and its two slashes: for "media" that is 7 characters, so "/media/a.pdf"
    // gives "a.pdf".
    const QString name = r.path.mid(prefix_.size() + 2);
    // Redirects come before any access check and need no file of that name.
    if (redirects_.contains(name)) {
        const auto target = redirects_.value(name);
        return Reply::redirect(target.first.toString(QUrl::FullyEncoded), target.second);
    }
    // An authorizer replaces the token check entirely. An empty `token_` admits nobody, even when
    // the request's bearer token is empty too.
    const bool authorized = authorized_ ? authorized_(r) : (!token_.isEmpty() && r.bearerToken() == token_);
    // Renewal is answered before the file lookup, so an unknown name still gets a signed address;
    // fetching that address then gives the 404.
    if (r.queryValue(QStringLiteral("json")) == QLatin1String("1")) {
        if (!authorized) return Reply::json(QJsonObject{{"error", "unauthorized"}}, 401);
        return Reply::json(QJsonObject{{"url", signedUrl(name, now() + ttl_)}});
    }
    if (!files_.contains(name)) return Reply::json(QJsonObject{{"error", "not_found"}}, 404);
    const QString sig = r.queryValue(QStringLiteral("sig"));
    // Once a signature is present it alone decides; a valid token does not rescue a bad or expired
    // one.
    if (!sig.isNull()) {
        const qint64 expires = r.queryValue(QStringLiteral("expires")).toLongLong();
        // Compared before the expiry, so an altered "expires" is reported as a bad signature. An
        // address expiring at 1000 still works at 1000 and is refused at 1001.
        if (sig != signature(r.path, expires)) return Reply::json(QJsonObject{{"error", "bad_signature"}}, 403);
        if (expires < now()) return Reply::json(QJsonObject{{"error", "link_expired"}}, 403);
    } else if (!authorized) {
        return Reply::json(QJsonObject{{"error", "unauthorized"}}, 401);
    }
    if (ackRequired_.contains(name) && r.queryValue(QStringLiteral("ack")) != QLatin1String("1"))
        return Reply::json(QJsonObject{{"error", "scan_ack_required"}}, 403);
    // The name must be in `files_` even for a preview, because the 404 check above looks only
    // there.
    const bool preview = !r.queryValue(QStringLiteral("preview")).isNull() && previews_.contains(name);
    const File& f = preview ? previews_[name] : files_[name];
    return withRange(r, f.data, f.contentType);
}

// Media players read files in byte ranges and refuse to play from a server that cannot seek:
// "Range: bytes=a-b", "bytes=a-" and "bytes=-n" get 206 with that part, a range past the end 416.
Reply FakeMediaHost::withRange(const RecordedRequest& r, const QByteArray& data, const QByteArray& contentType) {
    const QByteArray range = r.header("Range").trimmed();
    const qint64 size = data.size();
    // Several ranges in one header are not split up; the whole file is sent instead.
    if (!range.startsWith("bytes=") || range.contains(',')) {
        return Reply::text(data, contentType).withHeader("Accept-Ranges", "bytes");
    }
    const QByteArray bounds = range.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0) return Reply::text(data, contentType).withHeader("Accept-Ranges", "bytes");
    const QByteArray a = bounds.left(dash).trimmed();
    const QByteArray b = bounds.mid(dash + 1).trimmed();
    bool okA = true, okB = true;
    qint64 first = 0, last = size - 1;
    // Suffix form: "-200" of 1000 bytes gives 800 to 999, and a suffix longer than the file starts
    // at 0. A lone "-" fails to parse and gets the whole file.
    if (a.isEmpty()) {
        const qint64 suffix = b.toLongLong(&okB);
        first = std::max<qint64>(0, size - suffix);
    } else {
        first = a.toLongLong(&okA);
        // An end past the file is clamped: "900-2000" of 1000 bytes becomes 900 to 999.
        if (!b.isEmpty()) last = std::min(size - 1, b.toLongLong(&okB));
    }
    if (!okA || !okB) return Reply::text(data, contentType).withHeader("Accept-Ranges", "bytes");
    // Also catches a reversed range, a suffix of 0, and any range that parses on an empty file.
    if (first >= size || last < first) {
        return Reply::text(QByteArray(), contentType, 416)
            .withHeader("Content-Range", "bytes */" + QByteArray::number(size));
    }
    // `last` is inclusive, hence the + 1: "100-199" sends 100 bytes.
    return Reply::text(data.mid(first, last - first + 1), contentType, 206)
        .withHeader("Accept-Ranges", "bytes")
        .withHeader("Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                         + QByteArray::number(size));
}

}  // namespace quilta::test
