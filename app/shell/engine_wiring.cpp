#include "shell/engine_wiring.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/media/media_auto_download.h"
#include "core/media/photo_upload.h"
#include "desktop/desktop_notify.h"
#include "desktop/desktop_updater.h"
#include "desktop/engine_link.h"
#include "desktop/push_service.h"
#include "shell/app_startup.h"
#include "widgets/image_cache.h"

namespace quilta {

namespace {

QCoro::Task<void> startEngine() { co_await ChatController::I().start(); }
QCoro::Task<void> stopEngine() { co_await ChatController::I().stop(); }
QCoro::Task<void> startMediaRules() { co_await MediaAutoDownload::I().start(); }
QCoro::Task<void> startUpdateChecker() {
    DesktopUpdater::I().start();
    co_return;
}
// The warm-up's pictures go into the disk cache the image views read, so the screens then show
// them without downloading them again.
QCoro::Task<void> warmImage(QString url, QString, HeaderList headers) {
    co_await ImageCache::I().prefetch(std::move(url), std::move(headers));
}
QCoro::Task<std::optional<QString>> reducePhoto(QString source, QString target, QString mime) {
    co_return co_await preparePhotoUpload(std::move(source), std::move(target), std::move(mime));
}

}  // namespace

void connectEngine() {
    ChatController& engine = ChatController::I();
    EngineLink& link = EngineLink::I();
    EngineLink::Ops ops;
    ops.start = startEngine;
    ops.stop = stopEngine;
    ops.onForeground = [] { ChatController::I().onForeground(); };
    ops.onBackground = [] { ChatController::I().onBackground(); };
    ops.isForeground = [] { return ChatController::I().inForeground(); };
    ops.openConversationId = [] { return ChatController::I().openConversationId; };
    // Opening a conversation from outside the shell goes through the pending open request, which
    // the home shell on screen takes (also one built after the request).
    ops.openConversation = [](qint64 id) { PushService::I().requestConversation(id); };
    ops.initNotifications = [] { DesktopNotify::I().init(); };
    ops.keepUnsentReply = [](qint64 conversationId, const QString& text) {
        if (!ChatController::I().started()) return false;
        ChatController::I().sender().queueNotificationReply(conversationId, text);
        return true;
    };
    // Read from a notification: the conversation is synchronised as read, so its badge and the
    // total drop at once (and the list takes the server's copy).
    ops.conversationRead = [](qint64 conversationId) {
        if (ChatController::I().started()) fireAndForget(ChatController::I().syncConversation(conversationId, true));
    };
    link.setOps(std::move(ops));
    // Large photos are re-encoded before they are sent.
    if (!engine.sender().preparePhotoUpload) engine.sender().preparePhotoUpload = reducePhoto;
    if (!engine.warmup().imagePrefetcher) engine.warmup().imagePrefetcher = warmImage;

    link.unreadTotal().set(engine.unreadTotal.value());
    QObject::connect(&engine.unreadTotal, &ObservableBase::changed, &link,
                     [] { EngineLink::I().unreadTotal().set(ChatController::I().unreadTotal.value()); });
    QObject::connect(&engine, &ChatController::toast, &link, [](const QString& text) { EngineLink::I().postToast(text); });

    if (!StartupHooks::I().startMediaAutoDownload) StartupHooks::I().startMediaAutoDownload = startMediaRules;
    if (!StartupHooks::I().startUpdater) StartupHooks::I().startUpdater = startUpdateChecker;
}

}  // namespace quilta
