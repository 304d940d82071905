/*
 * Decides whether a message's photo can be fetched through the business server's chat-media
 * address, and builds that address. notificationPhotoAccess checks the message first, then the
 * attachment address, then the stored path, and answers none at the first check that fails. The
 * result is built from the configured base and the message's own ids; the attachment address is
 * only compared, never copied into it.
 */
#include "core/media/notification_photo.h"

#include "core/models/message.h"
#include "core/net/app_config.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUrlQuery>

namespace quilta {

namespace {

QString withoutTrailingSlashes(QString text) {
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text;
}

// A missing port counts as 443, so an address that spells out :443 matches one that does not.
int portOf(const QUrl& url) { return url.port(443); }

}  // namespace

std::optional<NotificationPhotoAccess> notificationPhotoAccess(const Message& message, qint64 userId) {
    if (message.isDeleted() || !message.isImage()) return std::nullopt;
    if (message.id() <= 0 || message.conversationId() <= 0) return std::nullopt;
    if (!message.source().startsWith(QLatin1String("notification"))
        && !message.source().startsWith(QLatin1String("ulma-humanize:")))
        return std::nullopt;

    const QString baseText = AppConfig::dorvexBase();
    const QUrl base(baseText, QUrl::StrictMode);
    const QUrl attachment(message.attachmentUrl(), QUrl::StrictMode);
    if (!base.isValid() || !attachment.isValid() || message.attachmentUrl().isEmpty()) return std::nullopt;

    const auto https = [](const QUrl& u) { return u.scheme() == QLatin1String("https"); };
    if (!https(base) || !https(attachment)) return std::nullopt;
    if (!base.userInfo().isEmpty() || !attachment.userInfo().isEmpty()) return std::nullopt;
    if (base.host().isEmpty() || base.host().compare(attachment.host(), Qt::CaseInsensitive) != 0) return std::nullopt;
    if (portOf(base) != portOf(attachment) || attachment.hasFragment()) return std::nullopt;

    // A base path of "/" becomes empty, so the endpoint never starts with a double slash. The
    // attachment's path must then match exactly, with or without ".php".
    const QString basePath = withoutTrailingSlashes(base.path());
    const QString endpoint = basePath + QStringLiteral("/notification_object_media");
    const QString path = attachment.path();
    if (path != endpoint && path != endpoint + QStringLiteral(".php")) return std::nullopt;

    // An empty stored path is accepted and simply left out of the query.
    // "notification-image:42.jpg" passes, while "notification-image:042.jpg" refuses the photo.
    const QString stored = message.attachmentPath().trimmed();
    static const QRegularExpression kStored(QStringLiteral("^notification-image:[1-9][0-9]*\\.jpg$"));
    if (!stored.isEmpty() && !kStored.match(stored).hasMatch()) return std::nullopt;

    QUrl result(withoutTrailingSlashes(baseText) + QStringLiteral("/api/mobile/chat_media.php"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("kind"), QStringLiteral("notification_image"));
    q.addQueryItem(QStringLiteral("message_id"), QString::number(message.id()));
    q.addQueryItem(QStringLiteral("conversation_id"), QString::number(message.conversationId()));
    if (!stored.isEmpty()) q.addQueryItem(QStringLiteral("path"), QString::fromLatin1(QUrl::toPercentEncoding(stored)));
    // Two users get different addresses for the same photo.
    q.addQueryItem(QStringLiteral("cache_user_id"), QString::number(userId));
    result.setQuery(q);
    return NotificationPhotoAccess(result);
}

}  // namespace quilta
