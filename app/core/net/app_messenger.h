#pragma once
// The channel messenger that the host handed to the app library's entry point, for the few
// native channels the app calls itself.
#include "app_export.h"

#include <quilta/method_channel.h>

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtCore/QVariant>

namespace quilta {

// Set once by the entry point; none in tests unless a test sets one.
QUILTA_APP_EXPORT void setAppMessenger(bridge::Messenger* messenger);
QUILTA_APP_EXPORT bridge::Messenger* appMessenger();

// Calls `method` on `channel` and waits for the answer. Without a messenger, or when the
// messenger goes away before answering, the answer is not-implemented.
QUILTA_APP_EXPORT QCoro::Task<bridge::MethodResponse> invokeChannel(QString channel, QString method,
                                                                    QVariant arguments = {});

}  // namespace quilta
