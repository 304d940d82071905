#pragma once
// Attachment files on a fake server: signed addresses ("sig" and "expires") that run out,
// renewal with "json=1" for a signed-in client, unsigned access with the bearer token, JSON
// error bodies, files that need the scan acknowledgement "ack=1", redirects (to another
// host, for credential tests) and byte ranges (media players seek with "Range").
//
//   FakeMediaHost media(servers.chat());
//   media.setToken("t0k");
//   media.addFile("report.pdf", bytes, "application/pdf");
//   const QString url = media.signedUrl("report.pdf", nowSeconds + 600);
#include "support/fake_http_server.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <functional>

namespace quilta::test {

class FakeMediaHost : public QObject {
    Q_OBJECT
public:
    explicit FakeMediaHost(FakeHttpServer& server, const QString& prefix = QStringLiteral("media"),
                           QObject* parent = nullptr);

    void addFile(const QString& name, const QByteArray& data, const QByteArray& contentType = "application/octet-stream");
    // Answers requests for `name` with a redirect to `target` instead of the file.
    void redirect(const QString& name, const QUrl& target, int status = 302);
    // The file is only served with "ack=1" (403 {"error":"scan_ack_required"} otherwise).
    void requireAck(const QString& name);
    // The server's small rendition of a media file: answers requests for `name` that carry a
    // "preview" parameter (same signature and token rules as the file). Without one, such
    // requests get the file itself.
    void addPreview(const QString& name, const QByteArray& data, const QByteArray& contentType = "image/png");

    // The bearer token that may fetch unsigned addresses and renew signatures (empty: none).
    void setToken(const QByteArray& token) { token_ = token; }
    // Decides who counts as signed in instead of the one token (the demo server's sessions).
    void setAuthorizer(std::function<bool(const RecordedRequest&)> authorized) { authorized_ = std::move(authorized); }
    // "Now" in Unix seconds for signature checks (default: the system time).
    void setNow(std::function<qint64()> nowSeconds) { now_ = std::move(nowSeconds); }
    // Lifetime of the signatures handed out by renewal (default 600 s).
    void setRenewTtl(qint64 seconds) { ttl_ = seconds; }

    QString path(const QString& name) const;  // "/media/<name>"
    QString plainUrl(const QString& name) const;
    QString signedUrl(const QString& name, qint64 expires, const QString& extraQuery = QString()) const;
    QString signature(const QString& path, qint64 expires) const;

    Route route() const;
    // Requests for a file's bytes (not renewals nor previews), renewals, and preview requests
    // ("preview" parameter) so far.
    int fileRequests(const QString& name) const;
    int renewals(const QString& name) const;
    int previewRequests(const QString& name) const;

    // `data` as the reply to `request`, honouring its "Range" header ("bytes=a-b", "bytes=a-",
    // "bytes=-n": 206 with that part; past the end: 416): media players seek by ranges.
    static Reply withRange(const RecordedRequest& request, const QByteArray& data, const QByteArray& contentType);

private:
    Reply answer(const RecordedRequest& request);
    qint64 now() const;

    FakeHttpServer& server_;
    QString prefix_;
    QByteArray token_;
    std::function<bool(const RecordedRequest&)> authorized_;
    std::function<qint64()> now_;
    qint64 ttl_ = 600;
    struct File {
        QByteArray data;
        QByteArray contentType;
    };
    QHash<QString, File> files_;
    QHash<QString, File> previews_;
    QHash<QString, QPair<QUrl, int>> redirects_;
    QSet<QString> ackRequired_;
};

}  // namespace quilta::test
