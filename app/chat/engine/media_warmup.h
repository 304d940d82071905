#pragma once
// Media warm-up after the bootstrap: the avatars the user is most likely to see and the three
// most recent ordinary conversations with the pictures of their two newest image messages. The
// work is bounded (15 avatars, 3 conversations of 40 messages, 6 pictures), one request at a
// time, and stops when the session ends.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quilta {

class ChatController;

class QUILTA_APP_EXPORT MediaWarmup {
public:
    static constexpr int kConversations = 3;
    static constexpr int kAvatarContacts = 12;
    static constexpr int kAvatarAgents = 3;
    static constexpr int kMessages = 40;
    static constexpr int kPicturesPerConversation = 2;
    static constexpr qint64 kPictureMaxBytes = 524'288;

    explicit MediaWarmup(ChatController& engine) : engine_(engine) {}

    // Puts a picture into the image disk cache: (absolute address, cache key, request headers).
    // The image cache installs itself here; unset, the picture is only fetched.
    using ImagePrefetcher =
        std::function<QCoro::Task<void>(QString url, QString cacheKey, QList<QPair<QByteArray, QByteArray>> headers)>;
    ImagePrefetcher imagePrefetcher;

    // Opens the newest conversations (without marking them read) and fetches their pictures.
    QCoro::Task<void> warmRecent();
    QCoro::Task<void> warmAvatars();
    // Fetches one picture for the cache; the user's token goes only to the own servers over https
    // on port 443. Fails when the download fails.
    QCoro::Task<void> fetchImage(QString address);
    // True while warmRecent is opening the newest conversations.
    bool running() const { return running_ > 0; }
    // Whether the user's token may go with a picture request to this address.
    static bool sendsCredentialsTo(const QUrl& url);

private:
    ChatController& engine_;
    int running_ = 0;
};

}  // namespace quilta
