// The mail server's signed-in devices and the mailbox password.
#include "support/fake_mail_backend.h"

#include <QtCore/QDateTime>

namespace quilta::test {

// Stores the record that auth/devices lists for this token. The id counts the sessions held before
// the insert, so with two stored the new one is "this-3". Logout and revoke take the token out of
// tokens_ but leave this record.
void FakeMailBackend::noteSession(const QByteArray& token, const QJsonObject& exchange) {
    sessions_.insert(token, QJsonObject{{QStringLiteral("id"), QStringLiteral("this-%1").arg(sessions_.size() + 1)},
                                        {QStringLiteral("deviceName"), exchange.value(QStringLiteral("deviceName")).toString()},
                                        {QStringLiteral("platform"), exchange.value(QStringLiteral("platform")).toString()},
                                        {QStringLiteral("appVersion"), exchange.value(QStringLiteral("appVersion")).toString()},
                                        {QStringLiteral("lastIp"), QStringLiteral("127.0.0.1")},
                                        {QStringLiteral("lastUsedAt"), QDateTime::currentMSecsSinceEpoch()},
                                        {QStringLiteral("current"), true}});
}

// Returns nullopt for a path or method it does not answer, and handle() then goes on to its next
// route.
std::optional<Reply> FakeMailBackend::accountRoute(const RecordedRequest& r, const QString& path, const QByteArray& token) {
    const bool isGet = r.method == "GET";
    // Applies to the device answers, errors included; password changes are answered without this
    // delay.
    const auto delayed = [this](Reply reply) {
        if (devicesDelayMs > 0) reply.after(devicesDelayMs);
        return reply;
    };
    if (path == QLatin1String("auth/devices") && isGet) {
        QJsonArray list;
        if (listOwnSession && sessions_.contains(token)) list.append(sessions_.value(token));
        for (const QJsonObject& d : devices) list.append(d);
        return delayed(Reply::json(QJsonObject{{QStringLiteral("devices"), list}}));
    }
    if (path.startsWith(QLatin1String("auth/devices/")) && path.endsWith(QLatin1String("/revoke")) && !isGet) {
        // 13 is the length of "auth/devices/" and 7 that of "/revoke": "auth/devices/d1/revoke"
        // has 22 characters, which leaves 2 for the id "d1".
        const QString id = path.mid(13, path.size() - 13 - 7);
        if (failRevokes > 0) {
            --failRevokes;
            return delayed(Reply::error(500, QStringLiteral("revoke_failed")));
        }
        // Comes after the scripted failure, so a revoke answered with 500 is not recorded, while
        // an unknown id answered with 404 is.
        revoked.append(id);
        // When a client revokes its own session, this reply still succeeds, but handle() answers
        // 401 to later requests with the token.
        if (sessions_.value(token).value(QStringLiteral("id")).toString() == id) {
            tokens_.remove(token);
            return delayed(Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
        }
        for (qsizetype i = 0; i < devices.size(); ++i)
            if (devices.at(i).value(QStringLiteral("id")).toString() == id) {
                devices.removeAt(i);
                return delayed(Reply::json(QJsonObject{{QStringLiteral("ok"), true}}));
            }
        return delayed(Reply::error(404, QStringLiteral("not_found")));
    }
    if (path == QLatin1String("password/change") && !isGet) {
        const QJsonObject body = r.json.toObject();
        // Recorded before the check, so refused attempts are in the list too.
        passwordChanges.append(body);
        if (body.value(QStringLiteral("currentPassword")).toString() != mailPassword)
            return Reply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("wrong_password")},
                                           {QStringLiteral("message"), QStringLiteral("The current password is not right.")}},
                               400);
        // Takes effect at once: the next change must give this password as the current one.
        mailPassword = body.value(QStringLiteral("newPassword")).toString();
        QJsonObject reply{{QStringLiteral("ok"), true}};
        if (!passwordMessage.isEmpty()) reply.insert(QStringLiteral("message"), passwordMessage);
        return Reply::json(reply);
    }
    return std::nullopt;
}

}  // namespace quilta::test
