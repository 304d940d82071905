#pragma once
// Photos of notification messages live on the business server; the chat client fetches them
// through that server's chat-media address instead of the object address in the message.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

namespace quilta {

class Message;

class QUILTA_APP_EXPORT NotificationPhotoAccess {
public:
    explicit NotificationPhotoAccess(QUrl url) : url_(std::move(url)) {}
    const QUrl& url() const { return url_; }
    // The same address serves the thumbnail and the full photo.
    QString thumbnailUrl() const { return url_.toString(QUrl::FullyEncoded); }

private:
    QUrl url_;
};

// The chat-media address of a notification's photo, or none when the message is not one
// (`userId`: the signed-in user, 0 when none).
QUILTA_APP_EXPORT std::optional<NotificationPhotoAccess> notificationPhotoAccess(const Message& message, qint64 userId);

}  // namespace quilta
