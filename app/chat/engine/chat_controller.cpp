// The engine's state, hooks, look-ups, lifecycle and toasts.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_activity.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/outbox.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/location/connection_location.h"
#include "core/location/live_shares.h"
#include "core/media/media_auto_download.h"
#include "core/net/api.h"
#include "core/net/net.h"
#include "core/net/realtime.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "core/store/offline_snapshots.h"
#include "platform/prefs.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcEngine, "quilta-engine")

// ---- instance ----

namespace {
ChatController* g_instance = nullptr;
}  // namespace

ChatController& ChatController::I() {
    if (!g_instance) g_instance = new ChatController();
    return *g_instance;
}

void ChatController::resetForTest() {
    delete g_instance;
    g_instance = nullptr;
}

ChatController::ChatController(QObject* parent)
    : QObject(parent),
      conversationList_(std::make_unique<ConversationListStore>()),
      stores_(std::make_unique<MessageStores>()),
      outbox_(std::make_unique<Outbox>(stores_.get())),
      media_(std::make_unique<MediaCatalogStore>()),
      context_(std::make_unique<ContextStore>()),
      conversations(conversationList_->conversations),
      outboxCount(outbox_->count),
      pinnedIds(conversationList_->pinnedIds),
      mutedIds(conversationList_->mutedIds),
      linkPreviews(media_->linkPreviews),
      uploadStage(outbox_->uploadStage),
      uploadProgress(outbox_->uploadProgress),
      mediaCatalog(media_->catalog),
      contextConversations(context_->conversations),
      contextLoading(context_->loading),
      contextLoaded(context_->loaded),
      contextError(context_->error),
      unreadTotal(conversationList_->unreadTotal),
      requestedPreviewUrls(media_->requestedPreviewUrls),
      mediaCategories(media_->categories),
      mediaCreditsUrl(media_->creditsUrl) {
    // A sent entry's answer carries its conversation, which the user has now read.
    connect(outbox_.get(), &Outbox::sent, this,
            [this](qint64, const QString&, const QJsonObject& conversation) {
                if (!conversation.isEmpty()) _upsertConversation(Conversation::fromJson(conversation), true);
            });
    // A delayed list write that added or removed outbox rows changes the count.
    connect(stores_.get(), &MessageStores::outboxRowsWritten, this, [this] {
        try {
            outbox_->recount();
        } catch (const LocalDbError& e) {
            qCWarning(lcEngine) << "outbox not counted:" << e.message();
        }
    });
    presence_ = std::make_unique<PresenceStore>(&contacts, conversationList_.get());
    connect(presence_.get(), &PresenceStore::said, this, &ChatController::_say);
    connect(presence_.get(), &PresenceStore::pendingRecorded, this, &ChatController::watchPending);
    // Message lists changed just before the application quits are written all the same.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ChatController::flushPendingWrites);
}

ChatController::~ChatController() {
    if (g_instance == this) g_instance = nullptr;
    QObject::disconnect(onBackSubscription_);
    QObject::disconnect(onChangeSubscription_);
}

// ---- look-ups ----

ChatUser ChatController::me() const {
    const auto& user = Session::I().user();
    return user ? *user : ChatUser();
}

std::optional<Conversation> ChatController::conversation(qint64 id) const {
    for (const Conversation& c : conversations.value())
        if (c.id() == id) return c;
    for (const Conversation& c : contextConversations.value())
        if (c.id() == id) return c;
    for (const GroupItem& g : groups.value())
        if (g.id() == id) return g.toConversation();
    return std::nullopt;
}

MessageStore& ChatController::messageStore(qint64 conversationId) { return stores_->at(conversationId); }

Observable<QList<Message>>& ChatController::messagesFor(qint64 conversationId) {
    return stores_->at(conversationId).list;
}

bool ChatController::isMuted(qint64 conversationId) const {
    if (mutedIds.value().contains(conversationId)) return true;
    const auto c = conversation(conversationId);
    return c && c->muted();
}

void ChatController::_recountUnread() {
    const auto& q = externalQueue.value();
    conversationList_->recountUnread(q ? std::max<qint64>(0, q->pendingExtra()) : 0);
}

void ChatController::_say(const QString& text) {
    emit toast(text);
}

Realtime& ChatController::realtime() {
    if (!realtime_) {
        QPointer<ChatController> self(this);
        realtime_ = new Realtime([self](const QJsonObject& event) {
            if (self) self->_onRealtime(event);
        }, this);
        realtime_->setRenew([]() -> QCoro::Task<std::optional<RealtimeConfig>> {
            // No captures: the coroutine lives past the lambda object.
            const QString action = QStringLiteral("realtime_token");
            const ApiParams none;
            const QJsonObject reply = co_await Api::I().chat(action, none);
            co_return RealtimeConfig::fromJson(reply.value(QStringLiteral("realtime")));
        });
    }
    return *realtime_;
}

// ---- lifecycle ----

QCoro::Task<void> ChatController::start() {
    if (started_) co_return;
    started_ = true;
    Api::setClientState(inForeground_ ? QStringLiteral("visible") : QStringLiteral("hidden"));
    const qint64 gen = ++sessionGeneration_;
    presence_->start(gen);
    context_->setGeneration(gen);
    QPointer<ChatController> self(this);
    qCInfo(lcEngine) << "start, session" << gen;

    // Cache owner: another user's cache is cleared before anything is shown.
    const qint64 uid = Session::I().userId();
    const qint64 owner = Prefs::I().getInt(QString::fromLatin1(kCacheOwnerKey), 0);
    if (uid > 0 && owner != 0 && owner != uid) {
        try {
            LocalDb::I().clearAll();
            stores_->clear();
            qCInfo(lcEngine) << "cache of another user cleared";
        } catch (const LocalDbError& e) {
            qCWarning(lcEngine) << "cache clear failed:" << e.message();
        }
    }
    if (uid > 0) Prefs::I().setInt(QString::fromLatin1(kCacheOwnerKey), uid);

    pinnedIds.set(Session::I().pinnedConversationIds());
    conversationList_->setMuted(Session::I().mutedConversationIdList());

    co_await _loadCache();
    if (!self || gen != sessionGeneration_) co_return;

    onBackSubscription_ = connect(&Net::I(), &Net::onBack, this, [this] { fireAndForget(flushOutbox()); });
    onChangeSubscription_ = connect(&Net::I(), &Net::onChange, this, [this] {
        realtime().reconnectNow();
        if (openConversationId) fireAndForget(syncConversation(*openConversationId, inForeground_));
    });

    fireAndForget(refreshWorkspace(true));
    fireAndForget(flushOutbox());
    installRealtimeWatch();
    ConnectionLocation::I().start();
    fireAndForget(LiveShareService::I().resume());
}

QCoro::Task<void> ChatController::stop() {
    started_ = false;
    ++sessionGeneration_;
    qCInfo(lcEngine) << "stop, session" << sessionGeneration_;
    workspaceFlight_ = nullptr;
    workspaceForceAgain_ = false;
    syncing.set(false);
    workspacePayload_ = QJsonObject();
    OfflineSnapshots::clearMemory();
    // Pending message-list writes are written now rather than dropped, so a message queued just
    // before a sign-out or a session expiry survives in the cache.
    flushPendingWrites();
    ConnectionLocation::I().stop();
    fireAndForget(LiveShareService::I().stopAll());
    if (realtime_) realtime_->stop();
    outbox_->stop();
    presence_->stop(sessionGeneration_);
    queuePollTimer_.reset();
    externalQueue.set(std::nullopt);
    canDeleteConversations = false;
    QObject::disconnect(onBackSubscription_);
    onBackSubscription_ = {};
    QObject::disconnect(onChangeSubscription_);
    onChangeSubscription_ = {};
    conversations.set({});
    contacts.set({});
    personalContacts.set({});
    agents.set({});
    groups.set({});
    TranslationPrefs::I().apply(QJsonValue(QJsonValue::Null));
    ReplyModePrefs::I().apply(QJsonValue(QJsonValue::Null));
    MediaAutoDownload::I().reset();
    tasks.set({});
    events.set({});
    if (activityStore_) activityStore_->cancelChecks();
    if (typingAnnouncer_) typingAnnouncer_->reset();
    activity.set({});
    syncStale.set(std::nullopt);
    context_->reset(sessionGeneration_);
    clearSessionLists();
    if (onSessionEnded) onSessionEnded();
    co_return;
}

void ChatController::clearSessionLists() {
    stores_->clear();
    replyDrafts.clear();
    textDrafts.clear();
    scrollOffsets.clear();
}

void ChatController::onForeground() {
    inForeground_ = true;
    presence_->setForeground(true);
    Api::setClientState(QStringLiteral("visible"));
    realtime().setClientState(QStringLiteral("visible"));
    realtime().ensureConnected();
    fireAndForget(flushOutbox());
    fireAndForget(refreshWorkspace(false));
    fireAndForget(refreshMyPresence());
    fireAndForget(resendPendingChanges());
    if (openConversationId) fireAndForget(syncConversation(*openConversationId, true));
    if (onAppVisible) onAppVisible();
}

void ChatController::onBackground() {
    inForeground_ = false;
    presence_->setForeground(false);
    Api::setClientState(QStringLiteral("hidden"));
    realtime().setClientState(QStringLiteral("hidden"));
    fireAndForget(refreshMyPresence());
}

void ChatController::installRealtimeWatch() {
    if (realtimeWatchInstalled_) return;
    realtimeWatchInstalled_ = true;
    Realtime& rt = realtime();
    realtimePrevState_ = rt.state().value();
    connect(&rt.state(), &ObservableBase::changed, this, [this] { onRealtimeState(realtime().state().value()); });
}

void ChatController::onRealtimeState(const QString& state) {
    const QString previous = realtimePrevState_;
    realtimePrevState_ = state;
    // Events the server sent while the channel was down never arrive; remember the gap.
    if (previous == Realtime::kConnected && (state == Realtime::kFallback || state == Realtime::kConnecting))
        realtimeGap_ = true;
    if (state == Realtime::kConnected && previous != Realtime::kConnected && previous != Realtime::kIdle) {
        fireAndForget(refreshMyPresence());
        // Back after a gap: the open conversation catches up on what was missed, as after a
        // change of network.
        if (realtimeGap_ && openConversationId) fireAndForget(syncConversation(*openConversationId, inForeground_));
        realtimeGap_ = false;
    }
}

}  // namespace quilta
