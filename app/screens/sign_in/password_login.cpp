#include "password_login.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/session.h"
#include "core/text/i18n.h"

namespace quilta {

namespace {

bool present(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

}  // namespace

QString loginReplyToken(const QJsonObject& reply) {
    for (const char* key : {"token", "access_token", "auth_token"}) {
        const QString k = QString::fromLatin1(key);
        if (present(reply, k)) return asStr(reply.value(k));
    }
    const QJsonObject data = asMap(reply.value(QStringLiteral("data")));
    if (present(data, QStringLiteral("token"))) return asStr(data.value(QStringLiteral("token")));
    return {};
}

QJsonObject loginReplyUser(const QJsonObject& reply, const QString& email) {
    const QJsonObject topUser = asMap(reply.value(QStringLiteral("user")));
    const QJsonObject source = !topUser.isEmpty() ? reply : asMap(reply.value(QStringLiteral("data")));
    QJsonObject user = asMap(source.value(QStringLiteral("user")));
    if (asStr(user.value(QStringLiteral("email"))).isEmpty()) user.insert(QStringLiteral("email"), email);
    return user;
}

QCoro::Task<void> quiltaPasswordLogin(QString email, QString password) {
    // A form body, never the address: the password must not reach a URL or a log.
    const ApiParams form{{QStringLiteral("email"), email},
                         {QStringLiteral("password"), password},
                         {QStringLiteral("platform"), QStringLiteral("macos")},
                         {QStringLiteral("device_label"), QStringLiteral("QUILTA")}};
    const DorvexPostOptions options{.auth = false, .form = form};
    const QString path = QString::fromLatin1(kPasswordLoginPath);
    const QJsonObject reply = co_await Api::I().dorvexPost(path, options);
    const QString token = loginReplyToken(reply);
    if (token.isEmpty()) throw ApiException(422, s(QStringLiteral("login_error_auth")), QJsonObject());
    const ChatUser user = ChatUser::fromJson(loginReplyUser(reply, email));
    co_await Session::I().login(token, user);
}

}  // namespace quilta
