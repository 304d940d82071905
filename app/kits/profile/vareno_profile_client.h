#pragma once
// The profile kit's server side. The host hands in a transport (its own HTTP client, headers and
// error conversion) and a base path ("free/profile" on the mail server); every request of the
// client is a path under that base, except the stored pictures, whose paths come from replies.
//
//   load()                      GET  B                 -> ProfileData
//   save(personal)              POST B/save            {"personal", "consent": true} -> ProfileData
//   uploadPhoto(kind, file)     POST B/photo           multipart {"kind"} + file
//   uploadDocument(type, side)  POST B/document        multipart {"type", "side"} + file -> read fields
//   confirmDocument(type, vals) POST B/document/confirm {"type", "values"} (My Number card masked)
//   postal(zip)                 GET  B/postal?zip=…    -> address candidates (nothing sent without 7 digits)
//   file(path)                  GET  path              -> picture bytes
//
// Every JSON reply passes the envelope check: {"ok": false} or a non-null "error" raises
// VarenoProfileException(code = "error" or "error", message = "message").
//
// file() fetches only relative paths (no scheme, no leading "//", no "..") or addresses that
// the transport confirms as its own origin; anything else fails with the code "bad_path", so
// the host's credentials never go to another host.
#include "app_export.h"
#include "kits/profile/profile_model.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace quilta {

// The kit's one failure type: a code and an optional message.
class QUILTA_APP_EXPORT VarenoProfileException : public std::exception {
public:
    explicit VarenoProfileException(QString code, std::optional<QString> message = std::nullopt);
    const QString& code() const { return code_; }
    const std::optional<QString>& message() const { return message_; }
    // "VarenoProfileException(code)" or "VarenoProfileException(code: message)".
    QString toString() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString code_;
    std::optional<QString> message_;
    std::string what_;
};

// What a host provides. Failures are VarenoProfileException (the host's error replies converted)
// or any other exception, which the kit passes on unchanged.
class QUILTA_APP_EXPORT VarenoProfileTransport {
public:
    virtual ~VarenoProfileTransport() = default;
    virtual QCoro::Task<QJsonObject> getJson(QString path, ProfileTextMap query) = 0;
    virtual QCoro::Task<QJsonObject> postJson(QString path, QJsonObject body) = 0;
    // One multipart request: the text fields and the file under "file".
    virtual QCoro::Task<QJsonObject> postFile(QString path, ProfileTextMap fields, QString filePath) = 0;
    virtual QCoro::Task<QByteArray> getBytes(QString path) = 0;
    // Whether an absolute address belongs to the host's own server (credentials may go there).
    virtual bool isOwnAddress(const QString& address) const { Q_UNUSED(address); return false; }
};

class QUILTA_APP_EXPORT VarenoProfileClient {
public:
    VarenoProfileClient(std::shared_ptr<VarenoProfileTransport> transport, QString base);

    const QString& base() const { return base_; }
    VarenoProfileTransport& transport() const { return *transport_; }

    QCoro::Task<ProfileData> load();
    QCoro::Task<ProfileData> save(ProfileTextMap personal);
    QCoro::Task<void> uploadPhoto(QString kind, QString filePath);
    QCoro::Task<ProfileTextMap> uploadDocument(QString type, QString side, QString filePath);
    QCoro::Task<void> confirmDocument(QString type, ProfileTextMap values);
    QCoro::Task<QList<ProfileTextMap>> postal(QString zip);
    QCoro::Task<QByteArray> file(QString path);

    // The envelope check: the reply unchanged, or the failure it carries.
    static QJsonObject ok(const QJsonObject& reply);
    // Whether file() may fetch `path` over a transport.
    static bool mayFetch(const QString& path, const VarenoProfileTransport& transport);
    // The body confirmDocument sends.
    static QJsonObject confirmBody(const QString& type, const ProfileTextMap& values);

private:
    std::shared_ptr<VarenoProfileTransport> transport_;
    QString base_;
};

}  // namespace quilta
