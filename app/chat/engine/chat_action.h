#pragma once
// A chat action awaited with its own copies of the action and its parameters, so the request
// never depends on the caller's temporaries; and how its failures read.
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <exception>

namespace quilta {

inline QCoro::Task<QJsonObject> sendChatAction(QString action, ApiParams params) {
    co_return co_await Api::I().chat(action, params);
}

// The same, with the reply's messages read as records on the decoding worker.
inline QCoro::Task<MessagesReply> sendChatMessages(QString action, ApiParams params) {
    co_return co_await Api::I().chatMessages(action, params);
}

// An Api failure that no later attempt can change (the server refused the request).
inline bool isRefusalError(const std::exception& error) {
    const auto* api = dynamic_cast<const ApiException*>(&error);
    if (!api) return false;
    const int status = api->status();
    return status >= 400 && status <= 499 && status != 401 && status != 408 && status != 429;
}

// The server's own words for a failure ("message" of its answer), else the failure's text.
inline QString serverTextOf(const std::exception& e) {
    if (const auto* api = dynamic_cast<const ApiException*>(&e)) {
        const QString message = asStr(api->body().value(QStringLiteral("message")));
        return message.isEmpty() ? api->message() : message;
    }
    return QString::fromUtf8(e.what());
}

}  // namespace quilta
