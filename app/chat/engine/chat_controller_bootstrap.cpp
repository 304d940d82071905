// The workspace bootstrap: one request that fills the engine with the whole workspace, with a
// cache protocol that lets the server leave out unchanged blocks; plus the visitor-queue poll and
// the personal-contacts refresh.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_flight.h"
#include "chat/engine/chat_controller_log.h"
#include "chat/engine/message_delete.h"
#include "chat/engine/message_parts.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/media/media_auto_download.h"
#include "core/net/api.h"
#include "core/net/realtime.h"
#include "core/net/session.h"
#include "core/store/db.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <exception>

namespace quilta {

namespace {

// A list block: its map elements in order; anything else is an empty list.
template <typename T, typename Read>
QList<T> listBlock(const QJsonObject& reply, const QString& key, Read read) {
    QList<T> out;
    const QJsonValue v = reply.value(key);
    if (!v.isArray()) return out;
    const QJsonArray list = v.toArray();
    out.reserve(list.size());
    for (const QJsonValue& e : list)
        if (e.isObject()) out.append(read(e));
    return out;
}

QList<ChatUser> usersBlock(const QJsonObject& reply, const QString& key) {
    return listBlock<ChatUser>(reply, key, [](const QJsonValue& v) { return ChatUser::fromJson(v); });
}

}  // namespace

QCoro::Task<void> ChatController::refreshWorkspace(bool force) {
    if (workspaceFlight_) {
        // Join the running flight; a forced call makes it run one more forced pass.
        workspaceForceAgain_ = workspaceForceAgain_ || force;
        QPointer<QObject> running = workspaceFlight_;
        auto* flight = static_cast<WorkspaceFlight*>(running.data());
        co_await qCoro(flight, &WorkspaceFlight::finished);
        co_return;
    }
    auto* flight = new WorkspaceFlight(this);
    workspaceFlight_ = flight;
    QPointer<ChatController> self(this);
    QPointer<WorkspaceFlight> guard(flight);
    const qint64 g = sessionGeneration_;
    std::exception_ptr failure;
    try {
        do {
            workspaceForceAgain_ = false;
            co_await _refreshWorkspace(force);
            if (!self) co_return;
            force = workspaceForceAgain_;
        } while (force && sessionGeneration_ == g);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (workspaceFlight_ == flight) workspaceFlight_ = nullptr;
    if (guard) {
        emit guard->finished();
        guard->deleteLater();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ChatController::_refreshWorkspace(bool force) {
    if (Session::I().token().isEmpty()) co_return;
    if (syncing.value() && !force) co_return;
    const qint64 now = Clock::I().nowMs();
    if (!force && now - lastWorkspaceRefreshAt_ < kWorkspaceThrottleMs) co_return;
    lastWorkspaceRefreshAt_ = now;
    syncing.set(true);
    const qint64 g = sessionGeneration_;
    QPointer<ChatController> self(this);

    // What we hold: only revisions of blocks that are actually stored.
    const QJsonObject stored = workspacePayload_;
    QJsonObject known;
    const QJsonObject storedRevisions = asMap(stored.value(QStringLiteral("cache_revisions")));
    for (auto it = storedRevisions.constBegin(); it != storedRevisions.constEnd(); ++it)
        if (stored.contains(it.key())) known.insert(it.key(), it.value());

    const QString action = QStringLiteral("bootstrap");
    ApiParams params;
    params.set(QStringLiteral("cache_protocol"), 1);
    params.set(QStringLiteral("cache_user_id"), Session::I().userId());
    params.set(QStringLiteral("known_revisions"),
               QString::fromUtf8(QJsonDocument(known).toJson(QJsonDocument::Compact)));

    bool unauthorized = false;
    bool failed = false;
    try {
        QJsonObject reply = co_await Api::I().chat(action, params);
        if (!self) co_return;
        if (g != sessionGeneration_ || !started_) {
            qCInfo(lcEngine) << "bootstrap reply of an ended session dropped";
            if (g == sessionGeneration_) syncing.set(false);
            co_return;
        }

        // Unchanged blocks come from the stored workspace.
        const QJsonValue unchanged = reply.value(QStringLiteral("cache_unchanged"));
        if (unchanged.isArray()) {
            for (const QJsonValue& e : unchanged.toArray()) {
                const QString key = e.isString() ? e.toString() : asStr(e);
                if (key.isEmpty() || !stored.contains(key)) continue;
                reply.insert(key, stored.value(key));
            }
        }
        QJsonObject next;
        const QJsonObject revisions = asMap(reply.value(QStringLiteral("cache_revisions")));
        QStringList keys = revisions.keys();
        keys << QStringLiteral("cache_revisions") << QStringLiteral("assistant_agent");
        for (const QString& key : keys)
            if (reply.contains(key)) next.insert(key, reply.value(key));
        workspacePayload_ = next;
        try {
            LocalDb::I().putKv(QString::fromLatin1(kWorkspacePayloadKey), next);
        } catch (const std::exception& e) {
            qCWarning(lcEngine) << "workspace payload not stored:" << e.what();
        }

        _applyBootstrap(reply);
        Session::I().setLastSuccessfulSyncAt(Clock::I().nowMs());
        syncStale.set(std::nullopt);
        fireAndForget(_prefetchRecent());
        fireAndForget(_prefetchAvatars());
        fireAndForget(refreshTasks());
        fireAndForget(refreshCalendar());
    } catch (const ApiException& e) {
        qCInfo(lcEngine) << "bootstrap failed with status" << e.status();
        unauthorized = e.status() == 401;
        failed = true;
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "bootstrap failed:" << e.what();
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        // 401: the session-expiry path signs the user out; no stale banner for that.
        if (unauthorized) syncStale.set(std::nullopt);
        else syncStale.set(SyncStale{Session::I().lastSuccessfulSyncAt()});
    }
    if (g == sessionGeneration_) syncing.set(false);
}

void ChatController::_applyBootstrap(const QJsonObject& reply) {
    const QJsonObject currentUser = asMap(reply.value(QStringLiteral("current_user")));
    if (!currentUser.isEmpty()) {
        const ChatUser u = ChatUser::fromJson(currentUser);
        const std::optional<ChatUser> old = Session::I().user();
        OrderedJsonObject json = u.toJson();
        if (u.email().isEmpty() && old && !old->email().isEmpty()) json.insert(QStringLiteral("email"), old->email());
        if (old && !old->phone().isEmpty()) json.insert(QStringLiteral("phone"), old->phone());
        fireAndForget(Session::I().setUser(ChatUser::fromJson(json.toJsonObject())));
    }

    conversations.set(ConversationListStore::sorted(listBlock<Conversation>(reply, QStringLiteral("conversations"),
                                                         [](const QJsonValue& v) { return Conversation::fromJson(v); })));
    contacts.set(usersBlock(reply, QStringLiteral("contacts")));
    personalContacts.set(usersBlock(reply, QStringLiteral("personal_contacts")));
    agents.set(usersBlock(reply, QStringLiteral("agents")));
    groups.set(listBlock<GroupItem>(reply, QStringLiteral("groups"), [](const QJsonValue& v) { return GroupItem(v.toObject()); }));
    if (has(reply, QStringLiteral("external_queue")))
        externalQueue.set(ExternalQueue::fromJson(reply.value(QStringLiteral("external_queue"))));
    canDeleteConversations =
        asBool(asMap(reply.value(QStringLiteral("quilta_caps"))).value(QStringLiteral("can_delete_conversations")));

    if (has(reply, QStringLiteral("translation_prefs")))
        TranslationPrefs::I().apply(reply.value(QStringLiteral("translation_prefs")));
    if (has(reply, QStringLiteral("media_autodl_prefs")))
        MediaAutoDownload::I().apply(reply.value(QStringLiteral("media_autodl_prefs")));
    if (has(reply, QStringLiteral("reply_mode"))) ReplyModePrefs::I().apply(reply.value(QStringLiteral("reply_mode")));
    MessageLimits::apply(reply.value(QStringLiteral("message_limits")));
    MessageDeletePolicy::apply(reply.value(QStringLiteral("message_delete")));
    if (has(reply, QStringLiteral("assistant_agent")))
        assistantAgent.set(AssistantAgent::fromJson(reply.value(QStringLiteral("assistant_agent"))));

    _ensureQueuePoll();
    _recountUnread();
    realtime().connect(RealtimeConfig::fromJson(reply.value(QStringLiteral("realtime"))));
    fireAndForget(_persistWorkspace());
}

void ChatController::_ensureQueuePoll() {
    if (!externalQueue.value() || queuePollTimer_) return;
    queuePollTimer_ = std::make_unique<EngineTicker>(kQueuePollPeriodMs, [this] {
        // The poll keeps running after the queue is gone; it rests while the window is hidden.
        if (inForeground_) fireAndForget(refreshExternalQueue(false));
    });
}

QCoro::Task<void> ChatController::refreshExternalQueue(bool fresh) {
    if (Session::I().token().isEmpty()) co_return;
    QPointer<ChatController> self(this);
    const qint64 g = sessionGeneration_;
    const QString action = QStringLiteral("external_queue");
    ApiParams params;
    if (fresh) params.set(QStringLiteral("fresh"), 1);
    try {
        const QJsonObject reply = co_await Api::I().chat(action, params);
        // A late answer must not put a queue back into an ended session.
        if (!self || g != sessionGeneration_) co_return;
        externalQueue.set(ExternalQueue::fromJson(reply));
        _recountUnread();
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "visitor queue refresh failed:" << e.what();
    }
}

QCoro::Task<void> ChatController::refreshPersonalContacts() {
    QPointer<ChatController> self(this);
    const qint64 g = sessionGeneration_;
    const QString action = QStringLiteral("contacts_list");
    const ApiParams none;
    try {
        const QJsonObject reply = co_await Api::I().chat(action, none);
        if (!self || g != sessionGeneration_) co_return;
        personalContacts.set(usersBlock(reply, QStringLiteral("personal_contacts")));
        fireAndForget(_persistWorkspace());
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "personal contacts refresh failed:" << e.what();
    }
}

}  // namespace quilta
