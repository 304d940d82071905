#pragma once
// The chat engine's coordinator: signs the session in and out, bootstraps the workspace and its
// cached copy, synchronises conversations and dispatches realtime events into the stores that own
// each kind of state, reached through their accessors. Sources: chat_controller.cpp (state,
// lifecycle, activity, pending changes), _bootstrap (workspace and cache), _sync, _events.
#include "app_export.h"
#include "chat/engine/context_store.h"
#include "chat/engine/conversation_list_store.h"
#include "chat/engine/conversation_ops.h"
#include "chat/engine/media_catalog_store.h"
#include "chat/engine/media_warmup.h"
#include "chat/engine/message_edits.h"
#include "chat/engine/message_sender.h"
#include "chat/engine/message_store.h"
#include "chat/engine/outbox.h"
#include "chat/engine/presence_store.h"
#include "chat/engine/site_store.h"
#include "chat/engine/task_store.h"
#include "core/models/engine_records.h"

namespace quilta {

class ChatActivity;
struct BootstrapRecords;
class EventFields;
class Realtime;
struct MessagesReply;
class TypingAnnouncer;

class QUILTA_APP_EXPORT ChatController : public QObject {
    Q_OBJECT
    // First, so that they exist before the references below that are theirs.
    std::unique_ptr<ConversationListStore> conversationList_;
    std::unique_ptr<MessageStores> stores_;
    std::unique_ptr<Outbox> outbox_;

public:
    static constexpr qint64 kWorkspaceThrottleMs = 20'000;

    // The process-wide engine, created on first use; resetForTest drops it without stopping it.
    static ChatController& I();
    static void resetForTest();
    explicit ChatController(QObject* parent = nullptr);
    ~ChatController() override;

    // The workspace: observable fields that notify only when a different value is assigned.
    Observable<QList<Conversation>>& conversations;  // the list store's: newest activity first
    Observable<QSet<qint64>>& pinnedIds;             // the list store's
    Observable<QSet<qint64>>& mutedIds;              // the list store's
    Observable<int>& unreadTotal;                    // the list store's
    Observable<int>& outboxCount;                    // the outbox's
    Observable<QList<ChatUser>> contacts;            // the company directory
    Observable<QList<ChatUser>> personalContacts;
    Observable<QList<ChatUser>> agents;              // AI agents of the workspace
    Observable<std::optional<AssistantAgent>> assistantAgent;
    Observable<QList<GroupItem>> groups;
    Observable<QHash<qint64, QList<Activity>>> activity;  // typing, recording, AI activity
    Observable<bool> syncing;                        // a bootstrap request runs
    Observable<std::optional<SyncStale>> syncStale;  // the last workspace sync failed
    Observable<std::optional<QJsonObject>> appUpdateOffer;
    bool canDeleteConversations = false;
    // Per conversation: what the screens keep while it is closed, and its history paging.
    std::optional<qint64> openConversationId;
    QHash<qint64, std::optional<Message>> replyDrafts;
    QHash<qint64, QString> textDrafts;
    QHash<qint64, double> scrollOffsets;
    QHash<qint64, bool> loadingOlder;

    // Hooks set once from outside (notifications, calls); an unset hook is skipped.
    std::function<void(qint64 conversationId)> onMessageCreated;
    std::function<void()> onCallSignal;
    std::function<void()> onAppVisible;
    std::function<void()> onSessionEnded;

    // The stores, each the one owner of its state.
    ConversationListStore& conversationList() { return *conversationList_; }
    MessageStores& messageStores() { return *stores_; }
    MessageStore& messageStore(qint64 conversationId) { return stores_->at(conversationId); }
    Observable<QList<Message>>& messagesFor(qint64 conversationId) { return stores_->at(conversationId).list; }
    Outbox& outbox() { return *outbox_; }
    MessageSender& sender();
    MessageEdits& edits();
    ConversationOps& ops();
    PresenceStore& presenceStore();
    SiteStore& site();
    TaskStore& taskStore();
    ContextStore& contextStore();
    MediaCatalogStore& mediaCatalogStore();
    MediaWarmup& warmup();
    ChatActivity& activityStore();  // these three are created on first use
    TypingAnnouncer& typingAnnouncer();
    Realtime& realtime();

    // me(): id 0 when signed out; conversation(): the list, the context conversations, the groups.
    ChatUser me() const;
    std::optional<Conversation> conversation(qint64 id) const;
    bool isMuted(qint64 conversationId) const;
    // The same for a record of the list itself, without looking it up.
    bool isMuted(const Conversation& listed) const;

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    void onForeground();
    void onBackground();
    bool started() const;
    qint64 sessionGeneration() const;
    bool inForeground() const;

    // The workspace: its cache, the single-flight bootstrap (a forced call runs one more pass).
    QCoro::Task<void> loadCache();
    QCoro::Task<void> persistWorkspace();
    void flushPendingWrites();  // every delayed message-list write, now (sign-out, quit)
    const QJsonObject& workspacePayload() const;
    // The refresh decodes the reply and builds its records on workers and applies them in slices
    // that keep the UI thread free, newest conversations first; the cache is written on the
    // database's worker. applyBootstrap applies a decoded reply at once.
    QCoro::Task<void> refreshWorkspace(bool force = false);
    void applyBootstrap(const QJsonObject& reply);
    QCoro::Task<void> refreshPersonalContacts();
    void recountUnread();
    void say(const QString& text);  // a short message for the user: the toast signal
    // A server copy (markRead: read now) or a change made here (the whole record replaces it).
    void upsertConversation(const Conversation& conversation, bool markRead = false);
    void upsertLocal(const Conversation& conversation, bool serverCopy);
    void removeConversationLocally(qint64 conversationId);

    // open: the open one now, loaded, synchronised and read; loadOlder: 30 before the oldest.
    QCoro::Task<void> openConversation(qint64 conversationId);
    void closeConversation(qint64 conversationId);
    QCoro::Task<void> syncConversation(qint64 conversationId, bool markRead = false);
    QCoro::Task<void> loadOlder(qint64 conversationId);
    bool hasMoreHistory(qint64 conversationId) const;  // the server's last "has_more_history"
    bool isSyncing(qint64 conversationId) const;
    // An "open_conversation" answer: the conversation, its history flag, activity and messages.
    void applyOpen(qint64 conversationId, const MessagesReply& reply, bool markRead);
    // The user's own typing (or recording), throttled, with an automatic stop.
    void sendTyping(qint64 conversationId, bool active, bool recording = false);

    // One realtime event: applied, handed to its store, or answered by a synchronisation.
    void onRealtime(const QJsonObject& event);
    // Unconfirmed presence and website changes, sent again on reconnection, foreground, refresh.
    QCoro::Task<void> resendPendingChanges();
    void watchPendingChanges();

signals:
    // A synchronisation (with every pass that joined it) has ended; `ok` false when it failed.
    void conversationSyncEnded(qint64 conversationId, bool ok);
    void toast(const QString& text);
    void conversationRemoved(qint64 conversationId);  // left the user's lists: screens showing it close

private:
    struct Detail;  // the other stores, the session's flags, timers and flights (chat_controller_detail.h)
    std::unique_ptr<Detail> s_;
    void applyBootstrapRecords(const QJsonObject& reply, const BootstrapRecords& records);
};

}  // namespace quilta
