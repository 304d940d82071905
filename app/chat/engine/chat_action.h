#pragma once
// A chat action awaited with its own copies of the action and its parameters, so the request
// never depends on the caller's temporaries.
#include "core/net/api.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

inline QCoro::Task<QJsonObject> sendChatAction(QString action, ApiParams params) {
    co_return co_await Api::I().chat(action, params);
}

}  // namespace quilta
