#pragma once
// The failure of a server call made through Api (and of calls of the same kind made elsewhere).
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <exception>
#include <string>

namespace quilta {

class QUILTA_APP_EXPORT ApiException : public std::exception {
public:
    // `status` is 0 when no reply with a status arrived, else the HTTP status; `body` is the
    // decoded reply (empty for transport failures).
    ApiException(int status, QString message, QJsonObject body = {});

    int status() const { return status_; }
    const QString& message() const { return message_; }
    const QJsonObject& body() const { return body_; }
    // The server's error code: the text form of body "error", else of "reason", else "".
    QString code() const;
    // `message`, or "HTTP <status>" when the message is empty.
    QString text() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int status_;
    QString message_;
    QJsonObject body_;
    std::string what_;
};

// The answer unchanged, unless it has an "ok" key that does not read as true (asBool): then an
// ApiException with status 200, the answer as its body and as message the text of "error", else
// of "message", else "error".
QUILTA_APP_EXPORT QJsonObject requireOk(const QJsonObject& reply);

}  // namespace quilta
