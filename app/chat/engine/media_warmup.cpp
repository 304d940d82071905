#include "chat/engine/media_warmup.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/chat_controller_log.h"
#include "core/base/reply_wait.h"
#include "core/media/media_auto_download.h"
#include "core/net/app_config.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QNetworkReply>

namespace quilta {

namespace {

// The picture of a warmed message: poster, else thumbnail, else the file itself when small.
QString pictureOf(const Message& m) {
    if (const auto& media = m.attachmentMediaInfo(); media && !media->posterUrl.isEmpty()) return media->posterUrl;
    if (!m.fields().attachmentThumbnailUrl.isEmpty()) return m.fields().attachmentThumbnailUrl;
    const qint64 size = m.fields().attachmentSizeBytes;
    if (!m.fields().attachmentUrl.isEmpty() && size >= 1 && size <= MediaWarmup::kPictureMaxBytes)
        return m.fields().attachmentUrl;
    return {};
}

bool hasPoster(const Message& m) {
    const auto& media = m.attachmentMediaInfo();
    return media && !media->posterUrl.isEmpty();
}

// Fetches the address without keeping the file: the stand-in for an engine without the app's
// wiring, which installs the image cache as the warm-up's image prefetcher.
QCoro::Task<void> plainFetch(QString url, QString, HeaderList headers) {
    QNetworkRequest request{QUrl(url)};
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    QNetworkReply* reply = Api::I().client().get(request);
    co_await replyFinished(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    reply->deleteLater();
    if (!ok) throw ApiException(status, QStringLiteral("image download failed"));
}

}  // namespace

bool MediaWarmup::sendsCredentialsTo(const QUrl& url) {
    if (url.scheme() != QLatin1String("https") || url.port(443) != 443) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    return host == QUrl(AppConfig::chatBase()).host().toLower() || host == QUrl(AppConfig::dorvexBase()).host().toLower();
}

QCoro::Task<void> MediaWarmup::fetchImage(QString address) {
    const QString absolute = AppConfig::absChat(address);
    const QUrl url(absolute);
    HeaderList headers;
    if (sendsCredentialsTo(url)) headers = Api::I().headers(true);
    const QString key = stableImageCacheKey(absolute);
    const ImagePrefetcher fetch = imagePrefetcher ? imagePrefetcher : ImagePrefetcher(plainFetch);
    co_await fetch(absolute, key, headers);
}

QCoro::Task<void> MediaWarmup::warmAvatars() {
    const qint64 g = engine_.sessionGeneration();
    QPointer<ChatController> self(&engine_);
    QList<QString> addresses;
    for (const ChatUser& u : engine_.contacts.value().mid(0, kAvatarContacts)) addresses << u.avatarUrl();
    for (const ChatUser& u : engine_.agents.value().mid(0, kAvatarAgents)) addresses << u.avatarUrl();
    for (const QString& address : addresses) {
        if (!self || self->sessionGeneration() != g) co_return;
        if (address.isEmpty()) continue;
        try {
            co_await fetchImage(address);
        } catch (const std::exception&) {
            // A missing avatar only means the screen fetches it later.
        }
    }
}

QCoro::Task<void> MediaWarmup::warmRecent() {
    const qint64 g = engine_.sessionGeneration();
    QPointer<ChatController> self(&engine_);
    // Counted while it runs, whichever way it ends.
    ++running_;
    const auto done = qScopeGuard([self, this] {
        if (self) --running_;
    });
    QList<qint64> ids;
    for (const Conversation& c : engine_.conversations.value()) {
        if (ids.size() >= kConversations) break;
        if (c.isSite() || c.isContext()) continue;
        ids << c.id();
    }
    for (const qint64 d : ids) {
        // The engine may be gone or the session over after a failed step of the previous one.
        if (!self || self->sessionGeneration() != g) co_return;
        QList<QString> pictures;
        try {
            engine_.messageStore(d).load();
            if (!self || self->sessionGeneration() != g) co_return;
            const ApiParams params{{QStringLiteral("conversation_id"), d},
                                   {QStringLiteral("limit"), kMessages},
                                   {QStringLiteral("full_messages"), 1},
                                   {QStringLiteral("mark_read"), 0}};
            const MessagesReply reply = co_await sendChatMessages(QStringLiteral("open_conversation"), params);
            if (!self || self->sessionGeneration() != g) co_return;
            // Through the open path with mark-read off: the conversation, its history flag, its
            // activity and the merged window, never marked read.
            engine_.applyOpen(d, reply, false);

            const QList<Message> messages = engine_.messagesFor(d).value();
            for (auto it = messages.crbegin(); it != messages.crend() && pictures.size() < kPicturesPerConversation; ++it) {
                if (!(it->isImage() || hasPoster(*it))) continue;
                if (!MediaAutoDownload::I().allows(*it)) continue;
                pictures << pictureOf(*it);
            }
        } catch (const ApiException& e) {
            // A conversation the server no longer has (gone since the list was stored) is simply
            // not warmed; the next list from the server drops it.
            if (e.status() == 404 || e.code() == QLatin1String("conversation_not_found")) continue;
            qCInfo(lcEngine) << "warm-up of a conversation failed:" << e.what();
            continue;
        } catch (const std::exception& e) {
            qCInfo(lcEngine) << "warm-up of a conversation failed:" << e.what();
            continue;
        }
        for (const QString& picture : pictures) {
            if (!self || self->sessionGeneration() != g) co_return;
            if (picture.isEmpty()) continue;
            try {
                co_await fetchImage(picture);
            } catch (const std::exception&) {
                // The picture is fetched when it is shown.
            }
        }
    }
}

}  // namespace quilta
