/*
 * Builds the text forms of the mail module's failure: what_ for standard handlers, and the message
 * and reference read on demand.
 */
#include "mail/core/api_error.h"

#include <QtCore/QJsonValue>

namespace lettra {

ApiError::ApiError(int code, QString error, QString message, QJsonObject data)
    : code_(code), error_(std::move(error)), message_(std::move(message)), data_(std::move(data)) {
    // Composed once here because what() is noexcept and returns a pointer into this string.
    what_ = QStringLiteral("ApiError(%1, %2)").arg(code_).arg(error_).toStdString();
}

QString ApiError::toString() const { return message_.isEmpty() ? error_ : message_; }

QString ApiError::ref() const {
    const QJsonValue v = data_.value(QStringLiteral("_ref"));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble());
    return {};
}

}  // namespace lettra
