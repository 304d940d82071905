#pragma once
// The chat engine: one object per process that holds the signed-in user's workspace as observable
// state and owns the session's timers, subscriptions and realtime connection. Screens read its
// observable fields and call its operations; other subsystems plug in through its hooks.
//
// The conversation list, each conversation's messages and presence have stores of their own
// (ConversationListStore, MessageStore, PresenceStore), owned here and reachable through their
// accessors; the outbox sends through the message stores.
//
// Its operations are spread over several sources by concern:
//   chat_controller.cpp            state, hooks, look-ups, lifecycle, toasts, presence
//   chat_controller_cache.cpp      the cached workspace; the message stores' reads and writes
//   chat_controller_bootstrap.cpp  the workspace bootstrap, visitor queue, personal contacts
//   chat_controller_sync.cpp       conversation synchronisation and the message order
//   chat_controller_outbox.cpp     the outbox and sending
//   chat_controller_events.cpp     realtime event dispatch
//   chat_controller_tasks.cpp      business tasks and calendar data
//   chat_controller_warmup.cpp     media warm-up after the bootstrap
//   chat_controller_ops.cpp        conversation and group operations, unconfirmed-change re-sends
//   chat_controller_delete.cpp     message deletion and forwarding
//   chat_controller_site.cpp       website-visitor and portal conversations
#include "app_export.h"
#include "chat/engine/context_store.h"
#include "chat/engine/conversation_list_store.h"
#include "chat/engine/engine_ticker.h"
#include "chat/engine/media_catalog_store.h"
#include "chat/engine/message_store.h"
#include "chat/engine/presence_store.h"
#include "core/base/clock.h"
#include "core/base/observable.h"
#include "core/models/chat_user.h"
#include "core/models/conversation.h"
#include "core/models/engine_records.h"
#include "core/models/external_queue.h"
#include "core/models/media_records.h"
#include "core/models/message.h"
#include "core/models/task_records.h"
#include "core/net/api_cancel.h"

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quilta {

class Realtime;
class ChatActivity;
class EventFields;
class TypingAnnouncer;
class Outbox;
struct PendingSender;

class QUILTA_APP_EXPORT ChatController : public QObject {
    Q_OBJECT
    // First, so that they exist before the fields below that are theirs: the conversation list,
    // each conversation's message store, the outbox that sends through them, the media catalogue,
    // the context conversations.
    std::unique_ptr<ConversationListStore> conversationList_;
    std::unique_ptr<MessageStores> stores_;
    std::unique_ptr<Outbox> outbox_;
    std::unique_ptr<MediaCatalogStore> media_;
    std::unique_ptr<ContextStore> context_;

public:
    // Periods and limits.
    static constexpr qint64 kPresencePeriodMs = PresenceStore::kPeriodMs;
    static constexpr qint64 kQueuePollPeriodMs = 45'000;
    static constexpr qint64 kPersistDelayMs = MessageStore::kPersistDelayMs;
    static constexpr qint64 kWorkspaceThrottleMs = 20'000;
    static constexpr qint64 kDefaultVideoOriginalLimitBytes = 524'288'000;
    static constexpr int kWarmLoadedConversations = 3;
    // Preference key: the id of the user whose data fills the local cache.
    static constexpr const char* kCacheOwnerKey = "cache_owner_uid";
    // Key-value entries of the cached workspace.
    static constexpr const char* kWorkspacePayloadKey = "workspace_payload";

    // The process-wide engine, created on first use.
    static ChatController& I();
    // Drops the process-wide engine (without stopping it); the next I() builds a fresh one.
    static void resetForTest();

    // A fresh engine (tests build their own; the application uses I()).
    explicit ChatController(QObject* parent = nullptr);
    ~ChatController() override;

    // ---------------------------------------------------------------------------------------
    // State: the observable fields, in their order. Each notifies only when a different value
    // is assigned; values are replaced, never changed in place.
    // ---------------------------------------------------------------------------------------
    Observable<QList<Conversation>>& conversations;         // the list store's: newest activity first
    Observable<QList<ChatUser>> contacts;                   // the company directory
    Observable<QList<ChatUser>> personalContacts;
    Observable<QList<ChatUser>> agents;                     // AI agents of the workspace
    Observable<std::optional<AssistantAgent>> assistantAgent;
    Observable<QList<GroupItem>> groups;
    Observable<QList<TaskItem>> tasks;
    Observable<QList<CalendarEvent>> events;
    Observable<QHash<qint64, QList<Activity>>> activity;   // typing, recording, AI activity
    Observable<bool> syncing;                               // a bootstrap request runs
    Observable<std::optional<SyncStale>> syncStale;         // the last workspace sync failed
    Observable<int>& outboxCount;  // the outbox's
    Observable<QSet<qint64>>& pinnedIds;                    // the list store's
    Observable<QSet<qint64>>& mutedIds;                     // the list store's
    Observable<QHash<QString, LinkPreview>>& linkPreviews;  // the catalogue store's
    Observable<QHash<QString, QString>>& uploadStage;       // the outbox's: client message id -> stage
    Observable<QHash<QString, QString>> uploadStatusText;   // client message id -> status line
    qint64 videoOriginalLimitBytes = kDefaultVideoOriginalLimitBytes;
    Observable<QHash<QString, double>>& uploadProgress;     // the outbox's: client message id -> 0..1
    Observable<MediaCatalogState>& mediaCatalog;            // the catalogue store's
    Observable<QList<Conversation>>& contextConversations;  // the context store's
    Observable<bool>& contextLoading;                       // the context store's
    Observable<bool>& contextLoaded;                        // the context store's
    Observable<std::optional<QString>>& contextError;       // the context store's
    Observable<int>& unreadTotal;                           // the list store's
    Observable<std::optional<ExternalQueue>> externalQueue;
    bool canDeleteConversations = false;
    // (queuePollTimer: private below)
    // (toasts: the toast() signal)
    // (messageLists: messagesFor)
    QHash<qint64, bool> moreHistory;
    QHash<qint64, bool> loadingOlder;
    QHash<qint64, std::optional<Message>> replyDrafts;
    QHash<qint64, QString> textDrafts;
    QHash<qint64, double> scrollOffsets;
    QSet<QString>& requestedPreviewUrls;                    // the catalogue store's
    std::optional<qint64> openConversationId;
    Observable<std::optional<QJsonObject>> appUpdateOffer;
    Observable<QList<MediaCategory>>& mediaCategories;      // the catalogue store's
    QString& mediaCreditsUrl;                               // the catalogue store's

    // ---------------------------------------------------------------------------------------
    // Hooks: set once from outside (desktop notifications, calls); an unset hook is skipped.
    // ---------------------------------------------------------------------------------------
    std::function<void(qint64 conversationId)> onMessageCreated;
    std::function<void()> onCallSignal;
    std::function<void()> onAppVisible;
    std::function<void()> onSessionEnded;

    // ---------------------------------------------------------------------------------------
    // Look-ups
    // ---------------------------------------------------------------------------------------
    // The signed-in user, or the empty user (id 0) when nobody is signed in.
    ChatUser me() const;
    // From the conversation list, then the context conversations, then the groups.
    std::optional<Conversation> conversation(qint64 id) const;
    // The conversation's message store, created empty on first request; the same object for the
    // rest of the session.
    MessageStore& messageStore(qint64 conversationId);
    ConversationListStore& conversationList() { return *conversationList_; }
    MessageStores& messageStores() { return *stores_; }
    // The conversation's message list (its store's list).
    Observable<QList<Message>>& messagesFor(qint64 conversationId);
    bool isMuted(qint64 conversationId) const;
    void _recountUnread();
    // A short message for the user (shown by the root view as a message bar).
    void _say(const QString& text);
    // The realtime connection, created on first use.
    Realtime& realtime();

    // ---------------------------------------------------------------------------------------
    // Lifecycle
    // ---------------------------------------------------------------------------------------
    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    void onForeground();
    void onBackground();

    bool started() const { return started_; }
    qint64 sessionGeneration() const { return sessionGeneration_; }
    bool inForeground() const { return inForeground_; }

    // ---------------------------------------------------------------------------------------
    // Workspace cache
    // ---------------------------------------------------------------------------------------
    QCoro::Task<void> _loadCache();
    // Writes every message list whose delayed write is still pending, now (sign-out, quit).
    void flushPendingWrites();

    const QJsonObject& workspacePayload() const { return workspacePayload_; }
    QSet<qint64> cacheLoadedIds() const;
    bool hasPendingWrite(qint64 conversationId) const;

    // ---------------------------------------------------------------------------------------
    // Workspace bootstrap
    // ---------------------------------------------------------------------------------------
    // Single flight: a call during a running refresh waits for it (a forced one makes it run
    // one more forced pass).
    QCoro::Task<void> refreshWorkspace(bool force = false);
    void _applyBootstrap(const QJsonObject& reply);
    QCoro::Task<void> refreshExternalQueue(bool fresh = false);
    QCoro::Task<void> refreshPersonalContacts();

    qint64 lastWorkspaceRefreshAt() const { return lastWorkspaceRefreshAt_; }
    bool queuePollRunning() const { return queuePollTimer_ != nullptr; }

    // ---------------------------------------------------------------------------------------
    // Presence (the presence store's)
    // ---------------------------------------------------------------------------------------
    PresenceStore& presenceStore() { return *presence_; }
    QCoro::Task<void> refreshMyPresence() { return presence_->refreshMine(); }
    QCoro::Task<void> updatePresence(QString manualPresence) { return presence_->update(std::move(manualPresence)); }
    void applyUserPresence(qint64 userId, const QString& manualPresence, const QString& presence) {
        presence_->apply(userId, manualPresence, presence);
    }
    bool presenceTimerRunning() const { return presence_->timerRunning(); }
    bool presenceRefreshing() const { return presence_->refreshing(); }

    // ---------------------------------------------------------------------------------------
    // Conversation synchronisation (chat_controller_sync.cpp)
    // ---------------------------------------------------------------------------------------
    QCoro::Task<void> syncConversation(qint64 conversationId, bool markRead = false);
    // The conversation screen opened: it becomes the open one, its cached messages are loaded and
    // it is synchronised, marking it read. Completes after that first synchronisation.
    QCoro::Task<void> openConversation(qint64 conversationId);
    void closeConversation(qint64 conversationId);
    // The next older page (30 messages) before the oldest server message held.
    QCoro::Task<void> loadOlder(qint64 conversationId);
    // The server's last "has_more_history" answer (false before the first one).
    bool hasMoreHistory(qint64 conversationId) const;
    // A synchronisation of the conversation is running.
    bool isSyncing(qint64 conversationId) const;
    void _upsertConversation(const Conversation& conversation, bool markRead = false);

    // ---------------------------------------------------------------------------------------
    // Typing, recording and AI activity (chat_controller_activity.cpp)
    // ---------------------------------------------------------------------------------------
    void _endActivity(qint64 conversationId, qint64 userId);
    // The signed-in user's typing (or recording) in a conversation, throttled, with an automatic stop.
    void sendTyping(qint64 conversationId, bool active, bool recording = false);
    // The store of others' activity and the announcer of the user's own typing, created on first use.
    ChatActivity& activityStore();
    TypingAnnouncer& typingAnnouncer();

    // ---------------------------------------------------------------------------------------
    // Single-message edits: deletions, pins, reactions, media (chat_controller_edits.cpp)
    // ---------------------------------------------------------------------------------------
    void _markDeletedLocally(qint64 conversationId, const QSet<qint64>& ids);
    void applyAttachmentMedia(qint64 conversationId, qint64 messageId, const QJsonObject& media);
    // After the server confirmed a pin change (the request itself belongs to the caller).
    void applyMessagePin(const Message& message, bool pinned);
    // Toggles the user's reaction at once; the server's answer (or, on failure, the reactions as
    // they were) follows.
    QCoro::Task<void> react(Message message, QString emoji);

    // ---------------------------------------------------------------------------------------
    // Outbox and sending (chat_controller_outbox.cpp)
    // ---------------------------------------------------------------------------------------
    // Photo re-encoding before upload, set by the media services: (source file, target path,
    // source MIME type) -> the re-encoded JPEG's path, or none to send the file as it is.
    std::function<QCoro::Task<std::optional<QString>>(QString, QString, QString)> preparePhotoUpload;

    // Queues a text (split into parts that fit the message limit) with the ids of the users it
    // mentions; a blank text is ignored and the reply draft stays. Never fails.
    void sendText(qint64 conversationId, const QString& text, const QList<qint64>& mentions = {});
    // A reply typed into a notification that could not be sent at once: queued like a typed
    // text, but without the conversation's reply draft and without typing signals.
    void queueNotificationReply(qint64 conversationId, const QString& text);
    // Queues a sticker or GIF of the media catalogue; other items are ignored.
    void sendMedia(qint64 conversationId, const MediaItem& item);
    // Checks and copies the file into the outbox folder and queues it: the new client message id,
    // or none when it was refused (the reason has been said as a toast).
    QCoro::Task<std::optional<QString>> sendAttachment(qint64 conversationId, QString path, QString fileName,
                                                       QString caption = QString(), qint64 durationMs = 0,
                                                       QList<int> waveform = {});
    // One run of the outbox flusher (single flight); `force` sends even while offline.
    QCoro::Task<void> flushOutbox(bool force = false);
    // The retry action: a forced run without waiting.
    void retryNow();
    // Drops one outbox entry: its request is cancelled, its message, stored row and file copy go.
    void discardPending(const Message& message);
    // Discards the last loaded own pending or failed message with this client id, if any.
    void cancelUpload(const QString& clientMsgId);
    // The flusher itself (created on first use).
    Outbox& outbox();
    // A local creation stamp for "now", in the servers' form.
    static QString _nowStamp();

private:
    PendingSender pendingSender() const;
    void queueOutgoing(const Message& message);

public:

    // ---------------------------------------------------------------------------------------
    // Realtime dispatch (chat_controller_events.cpp)
    // ---------------------------------------------------------------------------------------
    // Reacts to one event of the realtime channel: deletions, media, live positions, settings,
    // presence, activity and call signals are applied or handed on; any other event that names a
    // conversation re-synchronises it; workspace-wide ones refresh the workspace. The work it
    // starts runs on without being awaited.
    void _onRealtime(const QJsonObject& event);
    // A key holding JSON null counts as absent.
    static bool has(const QJsonObject& map, const QString& key);

signals:
    // A synchronisation of the conversation has ended, with every pass that joined it; `ok` is
    // false when it failed.
    void conversationSyncEnded(qint64 conversationId, bool ok);

private:
    void onConversationSyncEnded(qint64 conversationId, bool ok);
    // Conversations whose running synchronisation was asked for by a new message, with the session
    // they belong to: the message-created hook runs once that synchronisation has ended.
    QHash<qint64, qint64> createdAwaitingSync_;

public:

    // ---------------------------------------------------------------------------------------
    // Business tasks and calendar (chat_controller_tasks.cpp)
    // ---------------------------------------------------------------------------------------
    QCoro::Task<void> refreshTasks();
    QCoro::Task<void> refreshCalendar();
    // ---- tasks: business tasks and calendar (chat_controller_tasks.cpp) ----
    // A new event on each of several days (designated initializers: {.dates = …, .title = …}).
    struct EventSeries {
        std::optional<qint64> assignedUserId = {};
        QStringList dates = {};  // day keys, year-month-day
        QString description = {};
        QString endTime = {};    // "HH:mm" or "HH:mm:ss"; empty: 10:00
        QString startTime = {};  // empty: 09:00
        QString title = {};
        QString type = {};
    };
    // Shows the new status at once; tasks that exist only here are not sent.
    QCoro::Task<void> updateTaskStatus(TaskItem task, QString status);
    // Adds the task with this id from the server when the list does not hold it.
    QCoro::Task<void> ensureTask(QString id);
    // Adds an event read from `json` when it has an id and a title and is not in the list.
    void ensureEvent(const QJsonObject& json);
    // Creates the event on every day, one request per day; the number created.
    QCoro::Task<int> addEventSeries(EventSeries series);
    // ---- end tasks ----

    // ---- context conversations (the context store's) ----
    // Reloads the context list with these filters; a saved copy is shown first while the list is
    // empty. Does nothing while signed out.
    ContextStore& contextStore() { return *context_; }
    QCoro::Task<void> refreshContext(QString audience, QString filter, QString query, QString scope, QString sector) {
        return context_->refresh(std::move(audience), std::move(filter), std::move(query), std::move(scope),
                                 std::move(sector));
    }
    // Business items matching `q`, for the creation dialog. Failures reach the caller.
    QCoro::Task<QList<QJsonObject>> contextSearch(QString q, QString sector) {
        return context_->search(std::move(q), std::move(sector));
    }
    // Creates (or joins) the conversation of one item; its id, or none. Failures reach the caller.
    QCoro::Task<std::optional<qint64>> contextCreate(QString contextType, QString contextId,
                                                     QList<qint64> memberUserIds = {}) {
        return context_->create(std::move(contextType), std::move(contextId), std::move(memberUserIds));
    }
    // ---- end tasks ----

    // ---- the media catalogue and link previews (the catalogue store's) ----
    static constexpr qint64 kCatalogSearchDelayMs = MediaCatalogStore::kSearchDelayMs;
    static constexpr int kCatalogQueryMax = MediaCatalogStore::kQueryMax;
    using CatalogLoad = MediaCatalogStore::Load;
    MediaCatalogStore& mediaCatalogStore() { return *media_; }
    void loadMediaCatalog(QString kind, CatalogLoad options) { media_->load(std::move(kind), std::move(options)); }
    void loadMediaCatalog(QString kind) { media_->load(std::move(kind), CatalogLoad()); }
    QCoro::Task<void> toggleMediaFavorite(MediaItem item) { return media_->toggleFavorite(std::move(item)); }
    void requestLinkPreview(const QString& url) { media_->requestLinkPreview(url); }

    // ---------------------------------------------------------------------------------------
    // Media warm-up (chat_controller_warmup.cpp)
    // ---------------------------------------------------------------------------------------
    QCoro::Task<void> _prefetchRecent();
    // True while the warm-up after a bootstrap is opening the newest conversations.
    bool isWarmingUp() const { return warmingUp_ > 0; }
    QCoro::Task<void> _prefetchAvatars();
    // ---- tasks: media warm-up ----
    static constexpr int kWarmAvatarContacts = 12;
    static constexpr int kWarmAvatarAgents = 3;
    static constexpr int kWarmMessages = 40;
    static constexpr int kWarmPicturesPerConversation = 2;
    static constexpr qint64 kWarmPictureMaxBytes = 524'288;
    // Puts a picture into the image disk cache: (absolute address, cache key, request headers).
    // The image cache installs itself here; unset, the picture is only fetched.
    using ImagePrefetcher =
        std::function<QCoro::Task<void>(QString url, QString cacheKey, QList<QPair<QByteArray, QByteArray>> headers)>;
    ImagePrefetcher imagePrefetcher;
    // Fetches one picture for the cache; the user's token goes only to the own servers over https
    // on port 443. Fails when the download fails.
    QCoro::Task<void> _prefetchImage(QString address);
    // ---- end tasks ----

    // ---------------------------------------------------------------------------------------
    // Conversation, group, deletion and website-visitor operations
    // (chat_controller_ops.cpp, chat_controller_delete.cpp, chat_controller_site.cpp)
    // ---------------------------------------------------------------------------------------
    QCoro::Task<bool> deleteConversation(qint64 conversationId);
    QCoro::Task<void> archiveForMe(qint64 conversationId);
    QCoro::Task<void> setMuted(qint64 conversationId, bool muted);
    // The muted ids in the order they were muted or loaded (mutedIds itself has no order); ids
    // that entered mutedIds another way follow, smallest first.
    QList<qint64> mutedIdsInOrder() const;
    void togglePinnedConversation(qint64 conversationId);
    void removeConversationLocally(qint64 conversationId);
    QCoro::Task<std::optional<qint64>> openDirectWith(qint64 userId);
    QCoro::Task<QJsonObject> groupMembers(qint64 conversationId);
    // groupPhoto: only when the caller changed it (the new reference, or "" to remove it).
    QCoro::Task<qint64> saveGroup(qint64 conversationId, QList<qint64> memberUserIds, QString groupName,
                                  std::optional<QString> groupPhoto = std::nullopt);
    QCoro::Task<void> deleteGroup(qint64 conversationId);
    QCoro::Task<void> leaveGroup(qint64 conversationId);

    // The number of messages the server deleted (0 on failure).
    QCoro::Task<int> deleteMessages(qint64 conversationId, QList<Message> messages, bool forEveryone);
    QCoro::Task<void> forward(qint64 targetConversationId, Message message);
    // The "client" identification sent with deletions.
    static QString clientIdentification();

    QCoro::Task<void> siteAction(qint64 conversationId, QString action, bool silent = false);
    QCoro::Task<QJsonObject> siteFlow(QString action, QJsonObject params);
    QCoro::Task<void> reopenSiteThread(Conversation conversation);
    QCoro::Task<std::optional<qint64>> openExternal(ExternalQueueItem item);
    QCoro::Task<bool> leaveExternal(qint64 conversationId);

    // Changes that the server has not confirmed yet (it could not be reached). The newest change
    // per target is kept and sent again when the connection comes back, when the window comes to
    // the foreground and after each workspace refresh, until the server accepts it or refuses it
    // (a refusal rolls the local change back and says why).
    QCoro::Task<void> resendPendingChanges();
    bool hasPendingPresence() const { return presence_->hasPending(); }
    // Pending website-visitor actions as "<conversation id>:<action>", oldest first.
    QStringList pendingSiteActions() const;
    // An Api failure that no later attempt can change (the server refused the request).
    static bool isRefusal(const std::exception& error);

signals:
    // The toast stream: each text said through _say.
    void toast(const QString& text);
    // A conversation left the user's lists (left, deleted, handed on, or deleted by others):
    // screens showing it close.
    void conversationRemoved(qint64 conversationId);

private:
    int warmingUp_ = 0;
    void installRealtimeWatch();
    void onRealtimeState(const QString& state);
    void clearSessionLists();

    // Session bookkeeping.
    std::unique_ptr<EngineTicker> queuePollTimer_;
    Realtime* realtime_ = nullptr;
    bool inForeground_ = true;
    qint64 lastWorkspaceRefreshAt_ = 0;
    QMetaObject::Connection onBackSubscription_;
    QMetaObject::Connection onChangeSubscription_;
    bool started_ = false;
    qint64 sessionGeneration_ = 0;
    QJsonObject workspacePayload_;
    bool realtimeWatchInstalled_ = false;
    QString realtimePrevState_;
    bool realtimeGap_ = false;  // the channel was lost since it was last connected
    QPointer<QObject> workspaceFlight_;  // a WorkspaceFlight while a refresh runs
    bool workspaceForceAgain_ = false;
    QHash<qint64, bool> syncRuns_;
    QSet<qint64> syncMarkRead_;
    // Synchronisation, activity and single-message edits.
    QCoro::Task<void> _postTyping(qint64 conversationId, QString state, bool recording);
    Observable<QList<Message>>* loadedList(qint64 conversationId);
    void setReactions(const Message& message, const QList<Reaction>& reactions);
    std::unique_ptr<ChatActivity> activityStore_;
    std::unique_ptr<TypingAnnouncer> typingAnnouncer_;

    // ---- conversation and website-visitor operations: pending changes ----
    struct PendingSite {
        qint64 conversationId = 0;
        QString action;
        std::optional<Conversation> before;  // the conversation before the first unconfirmed change
        qint64 generation = 0;
        bool silent = false;
    };
    void upsertLocal(const Conversation& conversation, bool serverCopy);
    void watchPending();
    void recordPendingSite(const PendingSite& change);
    void dropPendingSite(qint64 conversationId, const QString& action);
    void rollBackSite(const PendingSite& pending, const QString& serverText);
    QCoro::Task<void> resendPass();
    QList<PendingSite> pendingSite_;  // oldest first; one per conversation and target
    bool pendingResending_ = false;
    bool pendingResendAgain_ = false;
    bool pendingWatched_ = false;
    std::unique_ptr<PresenceStore> presence_;  // after the directory it patches

    // Steps of the operations above that only the engine itself takes.
    QCoro::Task<void> _persistWorkspace();
    QCoro::Task<void> _refreshWorkspace(bool force);
    void _ensureQueuePoll();
    QCoro::Task<void> _syncConversationOnce(qint64 conversationId, bool markRead);
    void _applyOpen(qint64 conversationId, const QJsonObject& reply, bool markRead);
    QCoro::Task<void> _syncMessageMarks(qint64 conversationId);
    void _applyActivity(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void _applyStream(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void _clearActivity(qint64 conversationId, qint64 userId);
    void _applyDeletedEvent(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void _removeLocally(qint64 conversationId, const QSet<qint64>& ids);
    QCoro::Task<void> _refreshConversationMeta(qint64 conversationId);
    void _setMessage(const Message& message);
    // The realtime events about single conversations' messages and activity (deletions, media
    // updates, typing, AI streams); true when the event was one of them.
    bool _applyConversationEvent(const QString& type, const EventFields& fields);
    // Now, at UTC+9, as "yyyy-MM-dd HH:mm:ss".
    static QString _nowStampJst();
    // Whether the user's token may go with a picture request to this address.
    static bool _sendsCredentialsTo(const QUrl& url);
};

}  // namespace quilta
