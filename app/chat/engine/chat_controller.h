#pragma once
// The chat engine: one object per process that holds the signed-in user's workspace as observable
// state and owns the session's timers, subscriptions and realtime connection. Screens read its
// observable fields and call its operations; other subsystems plug in through its hooks.
//
// Its operations are spread over several sources by concern:
//   chat_controller.cpp            state, hooks, look-ups, lifecycle, toasts
//   chat_controller_cache.cpp      the cached workspace and delayed message-list writes
//   chat_controller_bootstrap.cpp  the workspace bootstrap, visitor queue, personal contacts
//   chat_controller_presence.cpp   presence refresh and the manual presence
//   chat_controller_sync.cpp       conversation synchronisation and the message order
//   chat_controller_outbox.cpp     the outbox and sending
//   chat_controller_events.cpp     realtime event dispatch
//   chat_controller_tasks.cpp      business tasks and calendar data
//   chat_controller_warmup.cpp     media warm-up after the bootstrap
//   chat_controller_ops.cpp        conversation and group operations, unconfirmed-change re-sends
//   chat_controller_delete.cpp     message deletion and forwarding
//   chat_controller_site.cpp       website-visitor and portal conversations
#include "app_export.h"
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
class OutboxHost;
struct PendingSender;

// A repeating timer on the process-wide clock (Clock::I()). Destroying it stops it.
class QUILTA_APP_EXPORT EngineTicker {
public:
    EngineTicker(qint64 periodMs, std::function<void()> tick);
    ~EngineTicker();
    EngineTicker(const EngineTicker&) = delete;
    EngineTicker& operator=(const EngineTicker&) = delete;
    qint64 periodMs() const { return periodMs_; }

private:
    void arm();
    qint64 periodMs_;
    std::function<void()> tick_;
    std::unique_ptr<ClockTimer> timer_;
};

class QUILTA_APP_EXPORT ChatController : public QObject {
    Q_OBJECT
public:
    // Periods and limits.
    static constexpr qint64 kPresencePeriodMs = 7'000;
    static constexpr qint64 kQueuePollPeriodMs = 45'000;
    static constexpr qint64 kPersistDelayMs = 400;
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
    Observable<QList<Conversation>> conversations;          // newest activity first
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
    Observable<int> outboxCount;
    Observable<QSet<qint64>> pinnedIds;
    Observable<QSet<qint64>> mutedIds;
    Observable<QHash<QString, LinkPreview>> linkPreviews;
    Observable<QHash<QString, QString>> uploadStage;        // client message id -> stage
    Observable<QHash<QString, QString>> uploadStatusText;   // client message id -> status line
    qint64 videoOriginalLimitBytes = kDefaultVideoOriginalLimitBytes;
    Observable<QHash<QString, double>> uploadProgress;      // client message id -> 0..1
    Observable<MediaCatalogState> mediaCatalog;
    Observable<QList<Conversation>> contextConversations;
    Observable<bool> contextLoading;
    Observable<bool> contextLoaded;
    Observable<std::optional<QString>> contextError;
    Observable<int> unreadTotal;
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
    QSet<QString> requestedPreviewUrls;
    std::optional<qint64> openConversationId;
    Observable<std::optional<QJsonObject>> appUpdateOffer;
    QHash<qint64, QSet<qint64>> pinnedMessageIds;
    Observable<QList<MediaCategory>> mediaCategories;
    QString mediaCreditsUrl;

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
    // The conversation's message list, created empty on first request; the same object for the
    // rest of the session.
    Observable<QList<Message>>& messagesFor(qint64 conversationId);
    bool isMuted(qint64 conversationId) const;
    // Newest activity first ("last_message_at" compared as text, descending); stable.
    static QList<Conversation> _sortConvs(const QList<Conversation>& list);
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
    QCoro::Task<void> _persistWorkspace();
    QCoro::Task<void> _ensureLoaded(qint64 conversationId);
    void _schedulePersist(qint64 conversationId);
    // Writes every message list whose delayed write is still pending, now (sign-out, quit).
    void flushPendingWrites();

    const QJsonObject& workspacePayload() const { return workspacePayload_; }
    const QSet<qint64>& cacheLoadedIds() const { return cacheLoadedIds_; }
    bool hasPendingWrite(qint64 conversationId) const;

    // ---------------------------------------------------------------------------------------
    // Workspace bootstrap
    // ---------------------------------------------------------------------------------------
    // Single flight: a call during a running refresh waits for it (a forced one makes it run
    // one more forced pass).
    QCoro::Task<void> refreshWorkspace(bool force = false);
    QCoro::Task<void> _refreshWorkspace(bool force);
    void _applyBootstrap(const QJsonObject& reply);
    QCoro::Task<void> refreshExternalQueue(bool fresh = false);
    void _ensureQueuePoll();
    QCoro::Task<void> refreshPersonalContacts();

    qint64 lastWorkspaceRefreshAt() const { return lastWorkspaceRefreshAt_; }
    bool queuePollRunning() const { return queuePollTimer_ != nullptr; }

    // ---------------------------------------------------------------------------------------
    // Presence
    // ---------------------------------------------------------------------------------------
    QCoro::Task<void> refreshMyPresence();
    QCoro::Task<void> updatePresence(QString manualPresence);
    void applyUserPresence(qint64 userId, const QString& manualPresence, const QString& presence);

    bool presenceTimerRunning() const { return presenceTimer_ != nullptr; }
    bool presenceRefreshing() const { return presenceRefreshing_; }

    // ---------------------------------------------------------------------------------------
    // Conversation synchronisation (chat_controller_sync.cpp)
    // ---------------------------------------------------------------------------------------
    // The one message order: "created_at" text, then server ids, then client ids.
    static int _cmpMsg(const Message& a, const Message& b);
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
    static bool _sameList(const QList<Message>& a, const QList<Message>& b);
    // Merges server messages into the list and publishes it when it looks different.
    void _mergeMessages(qint64 conversationId, const QList<Message>& incoming, const QString& completedClientId = {},
                        bool replaceWindow = false);
    void _upsertConversation(const Conversation& conversation, bool markRead = false);
    QCoro::Task<void> _syncConversationOnce(qint64 conversationId, bool markRead);
    void _applyOpen(qint64 conversationId, const QJsonObject& reply, bool markRead);
    QCoro::Task<void> _syncMessageMarks(qint64 conversationId);

    // ---------------------------------------------------------------------------------------
    // Typing, recording and AI activity (chat_controller_activity.cpp)
    // ---------------------------------------------------------------------------------------
    void _applyActivity(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void _applyStream(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void _endActivity(qint64 conversationId, qint64 userId);
    void _clearActivity(qint64 conversationId, qint64 userId);
    // The signed-in user's typing (or recording) in a conversation, throttled, with an automatic stop.
    void sendTyping(qint64 conversationId, bool active, bool recording = false);
    // The store of others' activity and the announcer of the user's own typing, created on first use.
    ChatActivity& activityStore();
    TypingAnnouncer& typingAnnouncer();

    // ---------------------------------------------------------------------------------------
    // Single-message edits: deletions, pins, reactions, media (chat_controller_edits.cpp)
    // ---------------------------------------------------------------------------------------
    void _applyDeletedEvent(qint64 conversationId, const QJsonObject& event, const QJsonObject& data);
    void _markDeletedLocally(qint64 conversationId, const QSet<qint64>& ids);
    void _removeLocally(qint64 conversationId, const QSet<qint64>& ids);
    QCoro::Task<void> _refreshConversationMeta(qint64 conversationId);
    void applyAttachmentMedia(qint64 conversationId, qint64 messageId, const QJsonObject& media);
    // After the server confirmed a pin change (the request itself belongs to the caller).
    void applyMessagePin(const Message& message, bool pinned);
    void _setMessage(const Message& message);
    // Toggles the user's reaction at once; the server's answer (or, on failure, the reactions as
    // they were) follows.
    QCoro::Task<void> react(Message message, QString emoji);
    // The realtime events about single conversations' messages and activity (deletions, media
    // updates, typing, AI streams); true when the event was one of them.
    bool _applyConversationEvent(const QString& type, const EventFields& fields);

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
    friend class EngineOutboxHost;
    PendingSender pendingSender() const;
    void queueOutgoing(const Message& message);
    void _appendLocal(const Message& message);
    void _replaceLocal(qint64 conversationId, const QString& clientId,
                       const std::function<Message(const Message&)>& change);
    std::unique_ptr<OutboxHost> outboxHost_;
    std::unique_ptr<Outbox> outbox_;  // after its host: destroyed first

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
    // Now, at UTC+9, as "yyyy-MM-dd HH:mm:ss".
    static QString _nowStampJst();
    // ---- end tasks ----

    // ---- tasks: context conversations (chat_controller_context.cpp) ----
    // Reloads the context list with these filters; a saved copy is shown first while the list is
    // empty. Does nothing while signed out.
    QCoro::Task<void> refreshContext(QString audience, QString filter, QString query, QString scope, QString sector);
    // Business items matching `q`, for the creation dialog. Failures reach the caller.
    QCoro::Task<QList<QJsonObject>> contextSearch(QString q, QString sector);
    // Creates (or joins) the conversation of one item; its id, or none. Failures reach the caller.
    QCoro::Task<std::optional<qint64>> contextCreate(QString contextType, QString contextId,
                                                     QList<qint64> memberUserIds = {});
    // ---- end tasks ----

    // ---- tasks: media catalogue and link previews (chat_controller_catalog.cpp) ----
    static constexpr qint64 kCatalogSearchDelayMs = 280;
    static constexpr int kCatalogQueryMax = 50;
    struct CatalogLoad {
        bool append = false;
        std::optional<QString> category = {};
        QString query = {};
    };
    // Loads a page of the catalogue in the background (a new search waits 280 ms for more typing).
    void loadMediaCatalog(QString kind, CatalogLoad options);
    void loadMediaCatalog(QString kind) { loadMediaCatalog(std::move(kind), CatalogLoad()); }
    // Flips the item's favourite flag at once and undoes it when the server refuses.
    QCoro::Task<void> toggleMediaFavorite(MediaItem item);
    // Asks for the preview of an address once per process, in the background.
    void requestLinkPreview(const QString& url);
    // ---- end tasks ----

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
    static bool _sendsCredentialsTo(const QUrl& url);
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
    bool hasPendingPresence() const { return pendingPresence_.has_value(); }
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
    void startPresenceTimer();
    void presenceTick();
    QCoro::Task<void> timedPresenceRefresh();
    void installRealtimeWatch();
    void onRealtimeState(const QString& state);
    QCoro::Task<void> persistAfterLoad(qint64 conversationId);
    void writeMessages(qint64 conversationId);
    void clearSessionLists();

    // Session bookkeeping.
    std::unique_ptr<EngineTicker> queuePollTimer_;
    QHash<qint64, Observable<QList<Message>>*> messageLists_;
    std::map<qint64, std::unique_ptr<ClockTimer>> persistTimers_;
    Realtime* realtime_ = nullptr;
    bool inForeground_ = true;
    qint64 lastWorkspaceRefreshAt_ = 0;
    std::unique_ptr<EngineTicker> presenceTimer_;
    bool presenceRefreshing_ = false;
    std::unique_ptr<ClockTimer> catalogSearchTimer_;
    QMetaObject::Connection onBackSubscription_;
    QMetaObject::Connection onChangeSubscription_;
    bool started_ = false;
    qint64 sessionGeneration_ = 0;
    QList<qint64> mutedOrder_;  // see mutedIdsInOrder
    QJsonObject workspacePayload_;
    bool realtimeWatchInstalled_ = false;
    QString realtimePrevState_;
    bool realtimeGap_ = false;  // the channel was lost since it was last connected
    QPointer<QObject> workspaceFlight_;  // a WorkspaceFlight while a refresh runs
    bool workspaceForceAgain_ = false;
    QSet<qint64> cacheLoadedIds_;
    QHash<qint64, bool> syncRuns_;
    QSet<qint64> syncMarkRead_;
    // Synchronisation, activity and single-message edits.
    QCoro::Task<void> _postTyping(qint64 conversationId, QString state, bool recording);
    Observable<QList<Message>>* loadedList(qint64 conversationId);
    void setReactions(const Message& message, const QList<Reaction>& reactions);
    std::unique_ptr<ChatActivity> activityStore_;
    std::unique_ptr<TypingAnnouncer> typingAnnouncer_;

    // ---- conversation and website-visitor operations: pending changes ----
    struct PendingPresence {
        QString manualPresence;
        QString previousPresence;        // as before the first unconfirmed choice
        QString previousManualPresence;
        qint64 generation = 0;
    };
    struct PendingSite {
        qint64 conversationId = 0;
        QString action;
        std::optional<Conversation> before;  // the conversation before the first unconfirmed change
        qint64 generation = 0;
        bool silent = false;
    };
    void upsertLocal(const Conversation& conversation, bool serverCopy);
    void watchPending();
    void recordPendingPresence(const QString& manualPresence, const ChatUser& before);
    void recordPendingSite(const PendingSite& change);
    void dropPendingSite(qint64 conversationId, const QString& action);
    void rollBackPresence(const PendingPresence& pending, const QString& serverText);
    void rollBackSite(const PendingSite& pending, const QString& serverText);
    QCoro::Task<void> resendPass();
    std::optional<PendingPresence> pendingPresence_;
    QList<PendingSite> pendingSite_;  // oldest first; one per conversation and target
    bool pendingResending_ = false;
    bool pendingResendAgain_ = false;
    bool pendingWatched_ = false;
    // ---- tasks: private ----
    void onContextCached(const QJsonObject& cached, qint64 generation);
    QCoro::Task<void> runCatalogLoad(QString kind, QString query, QString category, bool append);
    QCoro::Task<void> fetchLinkPreview(QString url);
    // ---- end tasks ----
};

}  // namespace quilta
