#pragma once
// The coordinator's private part, included only by its sources: the stores it owns besides the
// conversation list, the message stores and the outbox, and the running session's flags, timers,
// flights and bookkeeping, with the steps that only the coordinator takes.
#include "chat/engine/chat_activity.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/event_fields.h"

#include <QtCore/QHash>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <memory>

namespace quilta {

struct BootstrapSource;
struct BootstrapReads;

struct ChatController::Detail {
    explicit Detail(ChatController& engine);

    ChatController& c;
    std::unique_ptr<MediaCatalogStore> media = std::make_unique<MediaCatalogStore>();
    std::unique_ptr<ContextStore> context = std::make_unique<ContextStore>();
    std::unique_ptr<TaskStore> tasks = std::make_unique<TaskStore>();
    std::unique_ptr<PresenceStore> presence;  // patches the directory
    SiteStore site;
    MessageSender sender;
    MessageEdits edits;
    ConversationOps ops;
    MediaWarmup warmup;
    std::unique_ptr<ChatActivity> activity;
    std::unique_ptr<TypingAnnouncer> typing;
    Realtime* realtime = nullptr;  // a child of the engine

    bool started = false;
    bool inForeground = true;
    qint64 generation = 0;
    qint64 lastWorkspaceRefreshAt = 0;
    QJsonObject workspacePayload;
    QPointer<QObject> workspaceFlight;  // a WorkspaceFlight while a refresh runs
    bool workspaceForceAgain = false;
    QHash<qint64, bool> moreHistory;
    QHash<qint64, bool> syncRuns;  // running synchronisations: true when one more pass follows
    QSet<qint64> syncMarkRead;
    // Conversations whose running synchronisation was asked for by a new message, with the session
    // they belong to: the message-created hook runs once that synchronisation has ended.
    QHash<qint64, qint64> createdAwaitingSync;
    QMetaObject::Connection onBackSubscription;
    QMetaObject::Connection onChangeSubscription;
    QMetaObject::Connection reachRetrySubscription;  // the server's back-off attempts and its return
    QMetaObject::Connection reachBackSubscription;
    bool realtimeWatchInstalled = false;
    QString realtimePrevState;
    bool realtimeGap = false;  // the channel was lost since it was last connected
    bool resending = false;
    bool resendAgain = false;
    bool pendingWatched = false;
    // conversation(id)'s look-ups in the list: the list last looked up in, and once a second
    // look-up asked, its index (the first record of each id).
    std::weak_ptr<const QList<Conversation>> lookedUpList;
    QHash<qint64, qsizetype> listIndex;
    bool listIndexed = false;

    QCoro::Task<void> refreshWorkspaceOnce(bool force);
    // The bootstrap reply's records, read on pool threads (`reads`), applied in slices that keep
    // the UI thread free; false when the session `g` ended meanwhile.
    QCoro::Task<bool> applyBootstrapInSlices(BootstrapSource source, BootstrapReads reads, qint64 g);
    QCoro::Task<void> syncOnce(qint64 conversationId, bool markRead);
    QCoro::Task<void> syncMessageMarks(qint64 conversationId);
    QCoro::Task<void> resendPass();
    QCoro::Task<void> postTyping(qint64 conversationId, QString state, bool recording);
    // The realtime events about single conversations' messages and activity (deletions, media
    // updates, typing, AI streams); true when the event was one of them.
    bool applyConversationEvent(const QString& type, const EventFields& fields);
    void onConversationSyncEnded(qint64 conversationId, bool ok);
    void installRealtimeWatch();
    void onRealtimeState(const QString& state);
    void clearSessionLists();
};

// A key holding JSON null counts as absent.
inline bool hasValue(const QJsonObject& map, const QString& key) {
    const auto it = map.constFind(key);
    return it != map.constEnd() && !it->isNull() && !it->isUndefined();
}

}  // namespace quilta
