/*
 * Turns the profile operations into transport requests and their JSON replies into model values or
 * exceptions. The request methods share one pattern: copy the transport pointer and build the
 * path, wait for the reply, then pass it through ok() before reading it. Picture bytes have no
 * envelope, so file() checks the path with mayFetch() before the request instead.
 */
#include "kits/profile/vareno_profile_client.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace quilta {

// The text is built here because what() is noexcept and returns a pointer, which must stay valid
// as long as the exception does.
VarenoProfileException::VarenoProfileException(QString code, std::optional<QString> message)
    : code_(std::move(code)), message_(std::move(message)) {
    what_ = toString().toStdString();
}

QString VarenoProfileException::toString() const {
    QString text = QStringLiteral("VarenoProfileException(") + code_;
    if (message_) text += QStringLiteral(": ") + *message_;
    return text + QLatin1Char(')');
}

// Trailing slashes are cut because the methods append parts such as "/save": "free/profile//"
// becomes "free/profile".
VarenoProfileClient::VarenoProfileClient(std::shared_ptr<VarenoProfileTransport> transport, QString base)
    : transport_(std::move(transport)), base_(std::move(base)) {
    while (base_.endsWith(QLatin1Char('/'))) base_.chop(1);
}

// A missing "ok" counts as success, and so does one that is not a boolean, as long as "error" is
// absent or null. {"ok": true, "error": "full"} still fails, with the code "full". A "message"
// that is not a string is dropped.
QJsonObject VarenoProfileClient::ok(const QJsonObject& reply) {
    const QJsonValue okValue = reply.value(QStringLiteral("ok"));
    const QJsonValue error = reply.value(QStringLiteral("error"));
    const bool failed = (okValue.isBool() && !okValue.toBool()) || !(error.isUndefined() || error.isNull());
    if (!failed) return reply;
    const QString code = (error.isUndefined() || error.isNull()) ? QStringLiteral("error") : profileTextOf(error);
    const QJsonValue message = reply.value(QStringLiteral("message"));
    throw VarenoProfileException(code, message.isString() ? std::optional<QString>(message.toString()) : std::nullopt);
}

// An address such as "//host/x" has no scheme, so it enters the first branch and fails the
// http/https test there; the transport is not asked about it.
bool VarenoProfileClient::mayFetch(const QString& path, const VarenoProfileTransport& transport) {
    if (path.isEmpty()) return false;
    const QUrl url(path);
    if (!url.scheme().isEmpty() || path.startsWith(QStringLiteral("//")) || path.startsWith(QStringLiteral("\\\\"))) {
        return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
               !url.path().split(QLatin1Char('/')).contains(QStringLiteral("..")) && transport.isOwnAddress(path);
    }
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    // Segments are compared as written and percent-decoded, so "a/%2E%2E/b" is refused like
    // "a/../b". A name like "a..b" passes because the whole segment has to match.
    for (const QString& part : bare.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (part == QLatin1String("..") || QUrl::fromPercentEncoding(part.toUtf8()) == QLatin1String("..")) return false;
    return true;
}

// For "my_number_card" the mask is applied to each value, whatever its key. If a key occurs twice,
// the later value replaces the earlier one.
QJsonObject VarenoProfileClient::confirmBody(const QString& type, const ProfileTextMap& values) {
    const bool mask = type == QLatin1String("my_number_card");
    QJsonObject sent;
    for (const auto& [key, value] : values) sent.insert(key, mask ? maskMyNumber(value) : value);
    return QJsonObject{{QStringLiteral("type"), type}, {QStringLiteral("values"), sent}};
}

QCoro::Task<ProfileData> VarenoProfileClient::load() {
    // The local copy keeps the transport alive during the wait even if the client is destroyed
    // meanwhile; after the wait no member is read. The other requests do the same.
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    const QString path = base_;
    const ProfileTextMap noQuery;  // named: GCC 12 destroys a braced temporary in a co_await twice
    const QJsonObject reply = co_await transport->getJson(path, noQuery);
    co_return ProfileData::fromJson(ok(reply));
}

QCoro::Task<ProfileData> VarenoProfileClient::save(ProfileTextMap personal) {
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    const QString path = base_ + QStringLiteral("/save");
    QJsonObject map;
    for (const auto& [key, value] : personal) map.insert(key, value);
    // Consent is a constant here, so the caller must have obtained it before calling; the screen's
    // save() stops without it.
    const QJsonObject body{{QStringLiteral("personal"), map}, {QStringLiteral("consent"), true}};
    const QJsonObject reply = co_await transport->postJson(path, body);
    co_return ProfileData::fromJson(ok(reply));
}

QCoro::Task<void> VarenoProfileClient::uploadPhoto(QString kind, QString filePath) {
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    const QString path = base_ + QStringLiteral("/photo");
    const ProfileTextMap fields{{QStringLiteral("kind"), kind}};
    const QJsonObject reply = co_await transport->postFile(path, fields, filePath);
    // Called for its exception alone; the reply holds nothing the caller needs.
    ok(reply);
}

QCoro::Task<ProfileTextMap> VarenoProfileClient::uploadDocument(QString type, QString side, QString filePath) {
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    const QString path = base_ + QStringLiteral("/document");
    const ProfileTextMap fields{{QStringLiteral("type"), type}, {QStringLiteral("side"), side}};
    const QJsonObject reply = co_await transport->postFile(path, fields, filePath);
    co_return profileOcrFields(ok(reply));
}

QCoro::Task<void> VarenoProfileClient::confirmDocument(QString type, ProfileTextMap values) {
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    const QString path = base_ + QStringLiteral("/document/confirm");
    const QJsonObject body = confirmBody(type, values);
    const QJsonObject reply = co_await transport->postJson(path, body);
    ok(reply);
}

QCoro::Task<QList<ProfileTextMap>> VarenoProfileClient::postal(QString zip) {
    const std::optional<QString> code = normalizePostal(zip);
    // A malformed code gives the same empty list as a code without matches, so a caller that wants
    // to tell them apart must normalize first, as the screen does.
    if (!code) co_return QList<ProfileTextMap>{};
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    const QString path = base_ + QStringLiteral("/postal");
    const ProfileTextMap query{{QStringLiteral("zip"), *code}};
    const QJsonObject reply = co_await transport->getJson(path, query);
    co_return profilePostalCandidates(ok(reply));
}

QCoro::Task<QByteArray> VarenoProfileClient::file(QString path) {
    std::shared_ptr<VarenoProfileTransport> transport = transport_;
    if (!mayFetch(path, *transport)) throw VarenoProfileException(QStringLiteral("bad_path"));
    const QByteArray bytes = co_await transport->getBytes(path);
    co_return bytes;
}

}  // namespace quilta
