#include "support/fake_profile_transport.h"

#include "core/base/reply_wait.h"

#include <QCoro/QCoroTask>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace quilta::test {

namespace {

using ReplyPtr = std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)>;

ReplyPtr profileOwn(QNetworkReply* reply) {
    return ReplyPtr(reply, [](QNetworkReply* r) { r->deleteLater(); });
}

// The reply's JSON object, or the kit's exception for an error reply or a failure.
QJsonObject profileDecode(QNetworkReply* reply) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (status == 0) throw VarenoProfileException(QStringLiteral("network"));
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject object = doc.isObject() ? doc.object() : QJsonObject();
    if (status >= 400) {
        const QString error = object.value(QStringLiteral("error")).toString();
        const QJsonValue message = object.value(QStringLiteral("message"));
        throw VarenoProfileException(error.isEmpty() ? QStringLiteral("http_%1").arg(status) : error,
                                     message.isString() ? std::optional<QString>(message.toString()) : std::nullopt);
    }
    return object;
}

}  // namespace

FakeProfileTransport::FakeProfileTransport(QUrl base) : base_(std::move(base)), nam_(std::make_unique<QNetworkAccessManager>()) {}
FakeProfileTransport::~FakeProfileTransport() = default;

QUrl FakeProfileTransport::resolve(const QString& path) const {
    const QUrl given(path);
    if (!given.scheme().isEmpty()) return given;
    return base_.resolved(QUrl(path));
}

bool FakeProfileTransport::isOwnAddress(const QString& address) const {
    const QUrl url(address);
    return url.scheme() == base_.scheme() && url.host() == base_.host() && url.port() == base_.port();
}

QCoro::Task<QJsonObject> FakeProfileTransport::getJson(QString path, ProfileTextMap query) {
    QUrl url = resolve(path);
    QUrlQuery q;
    for (const auto& [k, v] : query) q.addQueryItem(k, v);
    if (!query.isEmpty()) url.setQuery(q);
    QNetworkRequest request(url);
    ReplyPtr reply = profileOwn(nam_->get(request));
    co_await replyFinished(reply.get());
    co_return profileDecode(reply.get());
}

QCoro::Task<QJsonObject> FakeProfileTransport::postJson(QString path, QJsonObject body) {
    QNetworkRequest request(resolve(path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray data = QJsonDocument(body).toJson(QJsonDocument::Compact);
    ReplyPtr reply = profileOwn(nam_->post(request, data));
    co_await replyFinished(reply.get());
    co_return profileDecode(reply.get());
}

QCoro::Task<QJsonObject> FakeProfileTransport::postFile(QString path, ProfileTextMap fields, QString filePath) {
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto& [k, v] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(k));
        part.setBody(v.toUtf8());
        multi->append(part);
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        delete multi;
        throw VarenoProfileException(QStringLiteral("file_unreadable"));
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"photo.jpg\""));
    filePart.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    filePart.setBody(file.readAll());
    multi->append(filePart);
    QNetworkRequest request(resolve(path));
    ReplyPtr reply = profileOwn(nam_->post(request, multi));
    multi->setParent(reply.get());
    co_await replyFinished(reply.get());
    co_return profileDecode(reply.get());
}

QCoro::Task<QByteArray> FakeProfileTransport::getBytes(QString path) {
    ++byteFetches_;
    QNetworkRequest request(resolve(path));
    ReplyPtr reply = profileOwn(nam_->get(request));
    co_await replyFinished(reply.get());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) throw VarenoProfileException(QStringLiteral("network"));
    if (status >= 400) throw VarenoProfileException(QStringLiteral("http_%1").arg(status));
    co_return reply->readAll();
}

}  // namespace quilta::test
