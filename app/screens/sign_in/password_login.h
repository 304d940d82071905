#pragma once
// The application's one password sign-in: asks the business server for a token and stores the
// session. Used by the sign-in screen and by sign-up once an account is confirmed.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

// Completes when the session is stored. Fails with ApiException (the request, or a reply without
// a token: status 422) or SessionError (the token could not be kept on this device). Sends the
// arguments as given, without trimming or checks.
QUILTA_APP_EXPORT QCoro::Task<void> quiltaPasswordLogin(QString email, QString password);

}  // namespace quilta
