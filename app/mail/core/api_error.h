#pragma once
// The one failure type of the mail module: every server call fails with it. `code` is the HTTP
// status, 0 when no usable answer came from the server.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <exception>
#include <string>

namespace lettra {

class QUILTA_APP_EXPORT ApiError : public std::exception {
public:
    ApiError(int code, QString error, QString message = {}, QJsonObject data = {});

    int code() const { return code_; }
    const QString& error() const { return error_; }
    const QString& message() const { return message_; }
    const QJsonObject& data() const { return data_; }
    // `message` when not empty, else `error`.
    QString toString() const;
    // The text of data "_ref", empty when absent.
    QString ref() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    int code_;
    QString error_;
    QString message_;
    QJsonObject data_;
    std::string what_;
};

// A failure of the session's own making (a ticket that could not be had), shown as its message.
class QUILTA_APP_EXPORT StateError : public std::exception {
public:
    explicit StateError(QString message) : message_(std::move(message)), what_(message_.toStdString()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

}  // namespace lettra
