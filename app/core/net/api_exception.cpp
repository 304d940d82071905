/*
 * Builds the exception for failed server calls and turns replies that report failure in their body
 * into one.
 */
#include "core/net/api_exception.h"

#include "core/base/json.h"

namespace quilta {

// what_ is made by text(), which reads status_ and message_, so both must stay declared before it.
ApiException::ApiException(int status, QString message, QJsonObject body)
    : status_(status), message_(std::move(message)), body_(std::move(body)), what_(text().toStdString()) {}

QString ApiException::code() const {
    // A null counts as missing: {"error": null, "reason": "x"} gives "x".
    for (const char* key : {"error", "reason"}) {
        const QJsonValue v = body_.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isNull()) return asStr(v);
    }
    return {};
}

QString ApiException::text() const {
    return message_.isEmpty() ? QStringLiteral("HTTP %1").arg(status_) : message_;
}

QJsonObject requireOk(const QJsonObject& reply) {
    // Replies without "ok" count as successful.
    if (!reply.contains(QStringLiteral("ok"))) return reply;
    if (asBool(reply.value(QStringLiteral("ok")))) return reply;
    QString message;
    if (reply.contains(QStringLiteral("error"))) message = asStr(reply.value(QStringLiteral("error")));
    else if (reply.contains(QStringLiteral("message"))) message = asStr(reply.value(QStringLiteral("message")));
    else message = QStringLiteral("error");
    throw ApiException(200, message, reply);
}

}  // namespace quilta
