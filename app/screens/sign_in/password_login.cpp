/*
 * Trades an e-mail and password for a token, then has Session store it with the user.
 */
#include "password_login.h"

#include "api/account/account_api.h"
#include "core/net/api_exception.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

namespace quilta {

QCoro::Task<void> quiltaPasswordLogin(QString email, QString password) {
    const SignInReply reply = co_await AccountApi::passwordLogin(email, password);
    // Thrown before the login call, so an empty token never reaches the session.
    if (reply.token.isEmpty()) throw ApiException(422, s(QStringLiteral("login_error_auth")), QJsonObject());
    const ChatUser user = ChatUser::fromJson(reply.user);
    co_await Session::I().login(reply.token, user);
}

}  // namespace quilta
