// Media warm-up after the bootstrap: the avatars the user is most likely to see and the three
// most recent ordinary conversations with the pictures of their two newest image messages. The
// work is bounded (15 avatars, 3 conversations of 40 messages, 6 pictures), one request at a
// time, and stops when the session ends.
#include "chat/engine/chat_controller.h"
#include "core/base/reply_wait.h"

#include "chat/engine/chat_controller_log.h"
#include "core/base/json.h"
#include "core/media/media_auto_download.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/net/app_config.h"

#include <QtCore/QJsonArray>
#include <QtCore/QScopeGuard>
#include <QtNetwork/QNetworkReply>

#include <QCoro/QCoroNetworkReply>

namespace quilta {

namespace {

// The picture of a warmed message: poster, else thumbnail, else the file itself when small.
QString pictureOf(const Message& m) {
    if (const auto& media = m.attachmentMediaInfo(); media && !media->posterUrl.isEmpty()) return media->posterUrl;
    if (!m.fields().attachmentThumbnailUrl.isEmpty()) return m.fields().attachmentThumbnailUrl;
    const qint64 size = m.fields().attachmentSizeBytes;
    if (!m.fields().attachmentUrl.isEmpty() && size >= 1 && size <= ChatController::kWarmPictureMaxBytes)
        return m.fields().attachmentUrl;
    return {};
}

bool hasPoster(const Message& m) {
    const auto& media = m.attachmentMediaInfo();
    return media && !media->posterUrl.isEmpty();
}

// Fetches the address without keeping the file: the stand-in for an engine without the app's
// wiring, which installs the image cache as the engine's image prefetcher.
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

bool ChatController::_sendsCredentialsTo(const QUrl& url) {
    if (url.scheme() != QLatin1String("https") || url.port(443) != 443) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    return host == QUrl(AppConfig::chatBase()).host().toLower() || host == QUrl(AppConfig::dorvexBase()).host().toLower();
}

QCoro::Task<void> ChatController::_prefetchImage(QString address) {
    const QString absolute = AppConfig::absChat(address);
    const QUrl url(absolute);
    HeaderList headers;
    if (_sendsCredentialsTo(url)) headers = Api::I().headers(true);
    const QString key = stableImageCacheKey(absolute);
    const ImagePrefetcher fetch = imagePrefetcher ? imagePrefetcher : ImagePrefetcher(plainFetch);
    co_await fetch(absolute, key, headers);
}

QCoro::Task<void> ChatController::_prefetchAvatars() {
    const qint64 g = sessionGeneration_;
    QPointer<ChatController> self(this);
    QList<QString> addresses;
    for (const ChatUser& u : contacts.value().mid(0, kWarmAvatarContacts)) addresses << u.avatarUrl();
    for (const ChatUser& u : agents.value().mid(0, kWarmAvatarAgents)) addresses << u.avatarUrl();
    for (const QString& address : addresses) {
        if (!self || self->sessionGeneration_ != g) co_return;
        if (address.isEmpty()) continue;
        try {
            co_await _prefetchImage(address);
        } catch (const std::exception&) {
            // A missing avatar only means the screen fetches it later.
        }
    }
}

QCoro::Task<void> ChatController::_prefetchRecent() {
    const qint64 g = sessionGeneration_;
    QPointer<ChatController> self(this);
    // Counted while it runs, whichever way it ends.
    ++warmingUp_;
    const auto done = qScopeGuard([self] {
        if (self) --self->warmingUp_;
    });
    QList<qint64> ids;
    for (const Conversation& c : conversations.value()) {
        if (ids.size() >= kWarmLoadedConversations) break;
        if (c.isSite() || c.isContext()) continue;
        ids << c.id();
    }
    for (const qint64 d : ids) {
        // The engine may be gone or the session over after a failed step of the previous one.
        if (!self || self->sessionGeneration_ != g) co_return;
        QList<QString> pictures;
        try {
            stores_->at(d).load();
            if (!self || self->sessionGeneration_ != g) co_return;
            const ApiParams params{{QStringLiteral("conversation_id"), d},
                                   {QStringLiteral("limit"), kWarmMessages},
                                   {QStringLiteral("full_messages"), 1},
                                   {QStringLiteral("mark_read"), 0}};
            const QJsonObject reply = co_await Api::I().chat(QStringLiteral("open_conversation"), params);
            if (!self || self->sessionGeneration_ != g) co_return;
            // Through the open path with mark-read off: the conversation, its history flag, its
            // activity and the merged window, never marked read.
            _applyOpen(d, reply, false);

            const QList<Message> messages = messagesFor(d).value();
            for (auto it = messages.crbegin(); it != messages.crend() && pictures.size() < kWarmPicturesPerConversation;
                 ++it) {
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
            if (!self || self->sessionGeneration_ != g) co_return;
            if (picture.isEmpty()) continue;
            try {
                co_await _prefetchImage(picture);
            } catch (const std::exception&) {
                // The picture is fetched when it is shown.
            }
        }
    }
}

}  // namespace quilta
