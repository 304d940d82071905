// The engine's state, stores, look-ups, lifecycle, typing activity and the re-sends of changes the
// server has not confirmed yet.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_action.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/chat_controller_detail.h"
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
#include "core/net/server_reach.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "core/store/offline_snapshots.h"
#include "platform/prefs.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace quilta {

Q_LOGGING_CATEGORY(lcEngine, "quilta-engine")

namespace {
// Set only by I(); an engine constructed directly does not become the shared one.
ChatController* g_instance = nullptr;
// Preference key: the id of the user whose data fills the local cache.
constexpr const char* kCacheOwnerKey = "cache_owner_uid";
}  // namespace

ChatController& ChatController::I() {
    if (!g_instance) g_instance = new ChatController();
    return *g_instance;
}

// Coroutines that hold a QPointer to the deleted engine find it null when they resume, and end
// there.
void ChatController::resetForTest() {
    delete g_instance;
    g_instance = nullptr;
}

// Runs while the engine's `s_` is still unset, so the parts built here may keep the engine
// reference and the hooks but must not call anything that goes through `s_`. The observables and
// the list, message and outbox stores are declared before `s_` and already exist.
ChatController::Detail::Detail(ChatController& engine)
    : c(engine),
      presence(std::make_unique<PresenceStore>(&engine.contacts, engine.conversationList_.get())),
      site(engine),
      sender(MessageSender::Hooks{
          .owner = &engine,
          .outbox = *engine.outbox_,
          .stores = *engine.stores_,
          .replyDrafts = engine.replyDrafts,
          .me = [&engine] { return engine.me(); },
          .session = [this] { return generation; },
          .conversation = [&engine](qint64 id) { return engine.conversation(id); },
          .moveUp = [&engine](const Conversation& c) { engine.upsertConversation(c, false); },
          .stopTyping = [&engine](qint64 id) { engine.sendTyping(id, false); },
          .say = [&engine](const QString& text) { engine.say(text); }}),
      edits(engine),
      ops(engine),
      warmup(engine) {}

// Members are destroyed in reverse order, so `s_` goes first, while the stores and observables it
// refers to still exist. Moving its declaration up would break both that and its construction.
ChatController::ChatController(QObject* parent)
    : QObject(parent),
      conversationList_(std::make_unique<ConversationListStore>()),
      stores_(std::make_unique<MessageStores>()),
      outbox_(std::make_unique<Outbox>(stores_.get())),
      conversations(conversationList_->conversations),
      pinnedIds(conversationList_->pinnedIds),
      mutedIds(conversationList_->mutedIds),
      unreadTotal(conversationList_->unreadTotal),
      outboxCount(outbox_->count),
      s_(std::make_unique<Detail>(*this)) {
    // A sent entry's answer carries its conversation, which the user has now read.
    connect(outbox_.get(), &Outbox::sent, this, [this](qint64, const QString&, const QJsonObject& conversation) {
        if (!conversation.isEmpty()) upsertConversation(Conversation::fromJson(conversation), true);
    });
    // A delayed list write that added or removed outbox rows changes the count.
    connect(stores_.get(), &MessageStores::outboxRowsWritten, this, [this] {
        // An exception must not leave a slot, since Qt cannot carry it through signal delivery; a
        // failed count is only logged.
        try {
            outbox_->recount();
        } catch (const LocalDbError& e) {
            qCWarning(lcEngine) << "outbox not counted:" << e.message();
        }
    });
    connect(s_->presence.get(), &PresenceStore::said, this, &ChatController::say);
    // The first recorded change installs the triggers for sending again; later signals find them
    // in place.
    connect(s_->presence.get(), &PresenceStore::pendingRecorded, this, &ChatController::watchPendingChanges);
    connect(s_->tasks.get(), &TaskStore::said, this, &ChatController::say);
    connect(this, &ChatController::conversationSyncEnded, this,
            [this](qint64 conversationId, bool ok) { s_->onConversationSyncEnded(conversationId, ok); });
    // Message lists changed just before the application quits are written all the same.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ChatController::flushPendingWrites);
}

ChatController::~ChatController() {
    // An engine that is not the shared one leaves the pointer alone.
    if (g_instance == this) g_instance = nullptr;
    QObject::disconnect(s_->onBackSubscription);
    QObject::disconnect(s_->onChangeSubscription);
}

// ---- stores ----

MessageSender& ChatController::sender() { return s_->sender; }
MessageEdits& ChatController::edits() { return s_->edits; }
ConversationOps& ChatController::ops() { return s_->ops; }
PresenceStore& ChatController::presenceStore() { return *s_->presence; }
SiteStore& ChatController::site() { return s_->site; }
TaskStore& ChatController::taskStore() { return *s_->tasks; }
ContextStore& ChatController::contextStore() { return *s_->context; }
MediaCatalogStore& ChatController::mediaCatalogStore() { return *s_->media; }
MediaWarmup& ChatController::warmup() { return s_->warmup; }

bool ChatController::started() const { return s_->started; }
// Raised by start() and by stop(). A coroutine keeps the value from before a wait and compares it
// afterwards: a difference means its session has ended and its result must not be applied.
qint64 ChatController::sessionGeneration() const { return s_->generation; }
bool ChatController::inForeground() const { return s_->inForeground; }

// The entries live in `activity`, which the hooks read and replace. Signed out, me() has id 0,
// which matches no event because ChatActivity ignores user ids of 0 or less.
ChatActivity& ChatController::activityStore() {
    if (!s_->activity) {
        s_->activity = std::make_unique<ChatActivity>(ChatActivity::Hooks{
            .read = [this] { return activity.value(); },
            .publish = [this](ActivityMap next) { activity.set(std::move(next)); },
            .meId = [this] { return me().id(); }});
    }
    return *s_->activity;
}

TypingAnnouncer& ChatController::typingAnnouncer() {
    if (!s_->typing) {
        s_->typing = std::make_unique<TypingAnnouncer>(TypingAnnouncer::Hooks{
            .signedIn = [] { return quilta::Session::I().isLoggedIn(); },
            .isSelfConversation =
                [this](qint64 id) {
                    const std::optional<Conversation> c = conversation(id);
                    // A conversation that is not found counts as not the user's own, so typing in
                    // it is announced.
                    return c && c->isSelf();
                },
            .send = [this](qint64 id, const QString& state, bool recording) {
                fireAndForget(s_->postTyping(id, state, recording));
            }});
    }
    return *s_->typing;
}

void ChatController::sendTyping(qint64 conversationId, bool active, bool recording) {
    typingAnnouncer().sendTyping(conversationId, active, recording);
}

// `state` is taken by value because the caller does not wait and its string may be gone before the
// request ends. A "stop" comes with `recording` false and so carries no phase.
QCoro::Task<void> ChatController::Detail::postTyping(qint64 conversationId, QString state, bool recording) {
    try {
        ApiParams params{{QStringLiteral("conversation_id"), conversationId}, {QStringLiteral("state"), state}};
        if (recording) params.set(QStringLiteral("phase"), QStringLiteral("recording"));
        co_await sendChatAction(QStringLiteral("typing"), params);
    } catch (const std::exception&) {
        // A lost announcement is harmless: the next keystroke after 3 s sends another.
    }
}

// The channel is a child of the engine and is deleted with it; the event callback still tests the
// QPointer before using the engine.
Realtime& ChatController::realtime() {
    if (!s_->realtime) {
        QPointer<ChatController> self(this);
        s_->realtime = new Realtime([self](const QJsonObject& event) {
            if (self) self->onRealtime(event);
        }, this);
        s_->realtime->setRenew([]() -> QCoro::Task<std::optional<RealtimeConfig>> {
            // No captures: the coroutine lives past the lambda object.
            const QString action = QStringLiteral("realtime_token");
            const ApiParams none;
            // Both arguments are named locals of the coroutine, so they stay alive until the reply
            // arrives.
            const QJsonObject reply = co_await Api::I().chat(action, none);
            co_return RealtimeConfig::fromJson(reply.value(QStringLiteral("realtime")));
        });
    }
    return *s_->realtime;
}

// ---- look-ups ----

ChatUser ChatController::me() const {
    const auto& user = quilta::Session::I().user();
    return user ? *user : ChatUser();
}

// Returns a copy, taken from the first source that knows the id. Although const, it updates the
// look-up cache in `s_`, so simultaneous calls from several threads are not allowed.
std::optional<Conversation> ChatController::conversation(qint64 id) const {
    const std::shared_ptr<const QList<Conversation>> list = conversations.snapshot();
    // The first look-up in a list scans it; the second makes an index of it (the first record of
    // each id), which serves every further one until the list is replaced (a list is replaced,
    // never changed in place; the weak reference keeps an old list's identity without keeping
    // its records). A view asks for every row of a big list at each refresh.
    const std::weak_ptr<const QList<Conversation>>& seen = s_->lookedUpList;
    // Neither pointer ordered before the other means both share one control block, that is, the
    // same list. Comparing addresses could take a new list for an old one whose memory was reused.
    if (seen.expired() || seen.owner_before(list) || list.owner_before(seen)) {
        s_->lookedUpList = list;
        s_->listIndex.clear();
        s_->listIndexed = false;
        for (const Conversation& c : *list)
            if (c.id() == id) return c;
    } else {
        if (!s_->listIndexed) {
            s_->listIndex.reserve(list->size());
            // Walks backwards so that the first record of an id is inserted last and wins, as in
            // the scan: ids 7, 9, 7 give 7 at 2, 9 at 1, then 7 at 0.
            for (qsizetype i = list->size() - 1; i >= 0; --i) s_->listIndex.insert(list->at(i).id(), i);
            s_->listIndexed = true;
        }
        if (const auto it = s_->listIndex.constFind(id); it != s_->listIndex.constEnd()) return list->at(*it);
    }
    // Reached whenever the list lacks the id, on the scanning and on the indexed path alike.
    for (const Conversation& c : s_->context->conversations.value())
        if (c.id() == id) return c;
    for (const GroupItem& g : groups.value())
        if (g.id() == id) return g.toConversation();
    return std::nullopt;
}

// The set is tried first because it needs no look-up; a conversation found nowhere counts as not
// muted.
bool ChatController::isMuted(qint64 conversationId) const {
    if (mutedIds.value().contains(conversationId)) return true;
    const auto c = conversation(conversationId);
    return c && c->muted();
}

bool ChatController::isMuted(const Conversation& listed) const {
    return mutedIds.value().contains(listed.id()) || listed.muted();
}

void ChatController::recountUnread() {
    const auto& q = s_->site.externalQueue.value();
    // A missing queue or a negative extra adds nothing: -2 counts as 0, 3 as 3.
    conversationList_->recountUnread(q ? std::max<qint64>(0, q->pendingExtra()) : 0);
}

void ChatController::say(const QString& text) { emit toast(text); }

// ---- lifecycle ----

QCoro::Task<void> ChatController::start() {
    // `started` is set before the first wait, so a second call made while the cache is loading
    // returns here instead of subscribing twice.
    if (s_->started) co_return;
    s_->started = true;
    Api::setClientState(s_->inForeground ? QStringLiteral("visible") : QStringLiteral("hidden"));
    // Starting, stopping and starting again gives 1, 2, 3, so work begun under 1 is not mistaken
    // for the new session's. The stores get the same number to compare with.
    const qint64 gen = ++s_->generation;
    s_->presence->start(gen);
    s_->context->setGeneration(gen);
    s_->tasks->setGeneration(gen);
    QPointer<ChatController> self(this);
    qCInfo(lcEngine) << "start, session" << gen;

    // Cache owner: another user's cache is cleared before anything is shown.
    const qint64 uid = quilta::Session::I().userId();
    const qint64 owner = Prefs::I().getInt(QString::fromLatin1(kCacheOwnerKey), 0);
    // With user 7 signed in, a cache owned by 5 is cleared, one owned by 7 is kept, and owner 0
    // means that none was recorded. Without a valid user id nothing is cleared and the recorded
    // owner stays.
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

    pinnedIds.set(quilta::Session::I().pinnedConversationIds());
    conversationList_->setMuted(quilta::Session::I().mutedConversationIdList());

    co_await loadCache();
    // The engine may have been deleted or the session stopped during the wait. `self` is tested
    // first because reading `s_` of a deleted engine is invalid; going on after a stop would
    // subscribe an ended session.
    if (!self || gen != s_->generation) co_return;

    // The connections are kept so that stop() can undo them; otherwise each new session would add
    // another set and every network event would be handled several times.
    s_->onBackSubscription = connect(&Net::I(), &Net::onBack, this, [this] { fireAndForget(sender().flush()); });
    s_->onChangeSubscription = connect(&Net::I(), &Net::onChange, this, [this] {
        realtime().reconnectNow();
        // The conversation is marked read only while the application is in the foreground, where
        // the user can see it.
        if (openConversationId) fireAndForget(syncConversation(*openConversationId, s_->inForeground));
    });

    // While the server does not answer, the bootstrap is the attempt that finds it again; once
    // it answers, a workspace that could not be refreshed is refreshed and the outbox sent.
    s_->reachRetrySubscription = connect(&ServerReach::I(), &ServerReach::retryDue, this, [this] {
        fireAndForget(refreshWorkspace(true));
    });
    s_->reachBackSubscription = connect(&ServerReach::I(), &ServerReach::back, this, [this] {
        if (syncStale.value() || s_->workspacePayload.isEmpty()) fireAndForget(refreshWorkspace(true));
        fireAndForget(sender().flush());
        // A channel that is already connected is left alone rather than torn down and opened
        // again.
        if (realtime().state().value() != Realtime::kConnected) realtime().reconnectNow();
    });

    // From here on nothing is awaited: the cached workspace is already loaded, and the refresh and
    // the outbox run on their own.
    fireAndForget(refreshWorkspace(true));
    fireAndForget(sender().flush());
    s_->installRealtimeWatch();
    ConnectionLocation::I().start();
    fireAndForget(LiveShareService::I().resume());
}

QCoro::Task<void> ChatController::stop() {
    // The flag and the generation change before anything is torn down, so coroutines of this
    // session that resume later see that it has ended.
    s_->started = false;
    ++s_->generation;
    qCInfo(lcEngine) << "stop, session" << s_->generation;
    s_->workspaceFlight = nullptr;
    s_->workspaceForceAgain = false;
    syncing.set(false);
    s_->workspacePayload = QJsonObject();
    OfflineSnapshots::clearMemory();
    // Pending message-list writes are written now rather than dropped, so a message queued just
    // before a sign-out or a session expiry survives in the cache.
    flushPendingWrites();
    ConnectionLocation::I().stop();
    fireAndForget(LiveShareService::I().stopAll());
    // Tested directly, because realtime() would create a channel only to stop it. The activity and
    // typing stores below are handled the same way.
    if (s_->realtime) s_->realtime->stop();
    outbox_->stop();
    // The stores get the number already raised above, not the one of the session being closed.
    s_->presence->stop(s_->generation);
    s_->site.reset();
    canDeleteConversations = false;
    QObject::disconnect(s_->onBackSubscription);
    s_->onBackSubscription = {};
    QObject::disconnect(s_->onChangeSubscription);
    s_->onChangeSubscription = {};
    QObject::disconnect(s_->reachRetrySubscription);
    s_->reachRetrySubscription = {};
    QObject::disconnect(s_->reachBackSubscription);
    s_->reachBackSubscription = {};
    conversations.set({});
    contacts.set({});
    personalContacts.set({});
    agents.set({});
    groups.set({});
    TranslationPrefs::I().apply(QJsonValue(QJsonValue::Null));
    ReplyModePrefs::I().apply(QJsonValue(QJsonValue::Null));
    MediaAutoDownload::I().reset();
    s_->tasks->reset(s_->generation);
    if (s_->activity) s_->activity->cancelChecks();
    // Sends no "stop" for conversations with typing still announced; their state is just
    // forgotten.
    if (s_->typing) s_->typing->reset();
    activity.set({});
    syncStale.set(std::nullopt);
    s_->context->reset(s_->generation);
    // Has to come after flushPendingWrites(), which still needs the message lists that this
    // empties.
    s_->clearSessionLists();
    // Called last, so the hook finds the engine already emptied.
    if (onSessionEnded) onSessionEnded();
    // The body awaits nothing, so the sign-out runs through without a pause; this statement is
    // what makes the function a coroutine.
    co_return;
}

// Drafts and scroll positions are kept per conversation id and belong to the user signing out;
// left in place, they could appear in the next user's session.
void ChatController::Detail::clearSessionLists() {
    c.stores_->clear();
    c.replyDrafts.clear();
    c.textDrafts.clear();
    c.scrollOffsets.clear();
}

void ChatController::onForeground() {
    // Set before the work below, since other handlers read this flag to decide whether a
    // synchronisation marks messages read.
    s_->inForeground = true;
    s_->presence->setForeground(true);
    Api::setClientState(QStringLiteral("visible"));
    realtime().setClientState(QStringLiteral("visible"));
    realtime().ensureConnected();
    fireAndForget(sender().flush());
    fireAndForget(refreshWorkspace(false));
    fireAndForget(s_->presence->refreshMine());
    fireAndForget(resendPendingChanges());
    if (openConversationId) fireAndForget(syncConversation(*openConversationId, true));
    if (onAppVisible) onAppVisible();
}

// The channel is told about the hidden state but not closed, so events can still arrive in the
// background.
void ChatController::onBackground() {
    s_->inForeground = false;
    s_->presence->setForeground(false);
    Api::setClientState(QStringLiteral("hidden"));
    realtime().setClientState(QStringLiteral("hidden"));
    fireAndForget(s_->presence->refreshMine());
}

void ChatController::Detail::installRealtimeWatch() {
    // stop() leaves the watch connected, so this flag keeps the next start() from adding a second
    // one, which would handle every state change twice.
    if (realtimeWatchInstalled) return;
    realtimeWatchInstalled = true;
    Realtime& rt = c.realtime();
    // Read before connecting, so the first change is compared with the state the channel really
    // had.
    realtimePrevState = rt.state().value();
    QObject::connect(&rt.state(), &ObservableBase::changed, &c, [this] { onRealtimeState(c.realtime().state().value()); });
}

// Connected to connecting to connected records a gap and then synchronises the open conversation.
// A first connection, idle to connecting to connected, refreshes presence but has no gap to fill.
// The gap lasts through several steps, such as fallback and then connecting, until the channel is
// connected again.
void ChatController::Detail::onRealtimeState(const QString& state) {
    const QString previous = realtimePrevState;
    realtimePrevState = state;
    // Events the server sent while the channel was down never arrive; remember the gap.
    if (previous == Realtime::kConnected && (state == Realtime::kFallback || state == Realtime::kConnecting)) {
        realtimeGap = true;
        ServerReach::I().noteChannelDropped();
    }
    if (state == Realtime::kConnected) ServerReach::I().noteAnswered();
    if (state == Realtime::kConnected && previous != Realtime::kConnected && previous != Realtime::kIdle) {
        fireAndForget(presence->refreshMine());
        // Back after a gap: the open conversation catches up on what was missed, as after a
        // change of network.
        if (realtimeGap && c.openConversationId) fireAndForget(c.syncConversation(*c.openConversationId, inForeground));
        realtimeGap = false;
    }
}

// ---- changes the server has not confirmed yet ----

void ChatController::watchPendingChanges() {
    // These connections are made once and last as long as the engine, across sign-outs;
    // resendPass() itself checks that a session is running.
    if (s_->pendingWatched) return;
    s_->pendingWatched = true;
    connect(&Net::I(), &Net::onBack, this, [this] { fireAndForget(resendPendingChanges()); });
    connect(&syncing, &ObservableBase::changed, this, [this] {
        // Only the end of a bootstrap counts; the change to true is ignored.
        if (!syncing.value()) fireAndForget(resendPendingChanges());
    });
}

// One pass runs at a time. Calls made meanwhile only set `resendAgain`, so three calls during a
// pass lead to one further pass, not three.
QCoro::Task<void> ChatController::resendPendingChanges() {
    if (s_->resending) {
        s_->resendAgain = true;
        co_return;
    }
    QPointer<ChatController> self(this);
    s_->resending = true;
    do {
        // Cleared before the pass, not after it, so a call that arrives during the pass is not
        // lost.
        s_->resendAgain = false;
        co_await s_->resendPass();
        if (!self) co_return;
    } while (s_->resendAgain);
    s_->resending = false;
}

QCoro::Task<void> ChatController::Detail::resendPass() {
    // This object belongs to the engine and goes with it, so after each wait `self` must be tested
    // before `generation` or any other member is read.
    QPointer<ChatController> self(&c);
    const qint64 gen = generation;
    // Changes of an ended session are dropped.
    presence->dropStale();
    site.dropStale();
    // Placed after both dropStale() calls, so changes of an ended session are dropped even when
    // nobody is signed in.
    if (!started || quilta::Session::I().token().isEmpty()) co_return;

    const bool goOn = co_await presence->resendPending();
    // A false `goOn` ends the pass here, before the website changes are tried; they wait for a
    // later one.
    if (!self || gen != generation || !goOn) co_return;
    const bool accepted = co_await site.resendPending();
    if (!self || gen != generation) co_return;
    // Not awaited, so `resending` is released at once rather than held for the length of a
    // bootstrap.
    if (accepted) fireAndForget(c.refreshWorkspace(true));
}

}  // namespace quilta
