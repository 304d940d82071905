#pragma once
// The application's one password sign-in: asks the business server for a token and stores the
// session. Used by the sign-in screen and by sign-up once an account is confirmed.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

namespace quilta {

inline constexpr const char* kPasswordLoginPath = "system/api/mobile/login.php";

// Completes when the session is stored. Fails with ApiException (the request, or a reply without
// a token: status 422) or SessionError (the token could not be kept on this device). Sends the
// arguments as given, without trimming or checks.
QUILTA_APP_EXPORT QCoro::Task<void> quiltaPasswordLogin(QString email, QString password);

// The token of a sign-in reply: the first present of "token", "access_token", "auth_token" and
// "data"."token" (present means not null; an empty "token" is taken as is).
QUILTA_APP_EXPORT QString loginReplyToken(const QJsonObject& reply);
// The user record of a sign-in reply, with `email` filled in when the reply has none.
QUILTA_APP_EXPORT QJsonObject loginReplyUser(const QJsonObject& reply, const QString& email);

}  // namespace quilta
