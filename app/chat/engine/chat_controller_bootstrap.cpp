// The workspace bootstrap: one request that fills the engine with the whole workspace, with a
// cache protocol that lets the server leave out unchanged blocks; the personal-contacts refresh;
// and the cached workspace: the start-up load from the local database and the workspace lists
// written after each change. Each conversation's stored messages belong to its MessageStore.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_detail.h"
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
#include "platform/prefs.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>
#include <exception>

namespace quilta {

namespace {

// Key-value entry of the cached workspace.
constexpr const char* kWorkspacePayloadKey = "workspace_payload";
// The newest conversations whose cached messages load at start (those the warm-up opens).
constexpr int kWarmLoadedConversations = MediaWarmup::kConversations;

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

const QString kConversationsKey = QStringLiteral("conversations");
const QString kContactsKey = QStringLiteral("contacts");
const QString kPersonalKey = QStringLiteral("personal_contacts");
const QString kAgentsKey = QStringLiteral("agents");
const QString kGroupsKey = QStringLiteral("groups");
const QString kTasksKey = QString::fromLatin1(TaskStore::kTasksKey);
const QString kEventsKey = QString::fromLatin1(TaskStore::kEventsKey);

// The map elements of a stored list, read with `read`.
template <typename T, typename Read>
QList<T> readMaps(const QJsonArray& list, Read read) {
    QList<T> out;
    out.reserve(list.size());
    for (const QJsonValue& v : list)
        if (v.isObject()) out.append(read(v));
    return out;
}

QJsonArray usersJson(const QList<ChatUser>& users) {
    QJsonArray out;
    for (const ChatUser& u : users) out.append(u.toJson().toJsonObject());
    return out;
}

}  // namespace

QCoro::Task<void> ChatController::refreshWorkspace(bool force) {
    if (s_->workspaceFlight) {
        // Join the running flight; a forced call makes it run one more forced pass.
        s_->workspaceForceAgain = s_->workspaceForceAgain || force;
        QPointer<QObject> running = s_->workspaceFlight;
        auto* flight = static_cast<WorkspaceFlight*>(running.data());
        co_await qCoro(flight, &WorkspaceFlight::finished);
        co_return;
    }
    auto* flight = new WorkspaceFlight(this);
    s_->workspaceFlight = flight;
    QPointer<ChatController> self(this);
    QPointer<WorkspaceFlight> guard(flight);
    const qint64 g = s_->generation;
    std::exception_ptr failure;
    try {
        do {
            s_->workspaceForceAgain = false;
            co_await s_->refreshWorkspaceOnce(force);
            if (!self) co_return;
            force = s_->workspaceForceAgain;
        } while (force && s_->generation == g);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (s_->workspaceFlight == flight) s_->workspaceFlight = nullptr;
    if (guard) {
        emit guard->finished();
        guard->deleteLater();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ChatController::Detail::refreshWorkspaceOnce(bool force) {
    if (Session::I().token().isEmpty()) co_return;
    if (c.syncing.value() && !force) co_return;
    const qint64 now = Clock::I().nowMs();
    if (!force && now - lastWorkspaceRefreshAt < kWorkspaceThrottleMs) co_return;
    lastWorkspaceRefreshAt = now;
    c.syncing.set(true);
    const qint64 g = generation;
    QPointer<ChatController> self(&c);

    // What we hold: only revisions of blocks that are actually stored.
    const QJsonObject stored = workspacePayload;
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
        if (g != generation || !started) {
            qCInfo(lcEngine) << "bootstrap reply of an ended session dropped";
            if (g == generation) c.syncing.set(false);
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
        workspacePayload = next;
        try {
            LocalDb::I().putKv(QString::fromLatin1(kWorkspacePayloadKey), next);
        } catch (const std::exception& e) {
            qCWarning(lcEngine) << "workspace payload not stored:" << e.what();
        }

        c.applyBootstrap(reply);
        Session::I().setLastSuccessfulSyncAt(Clock::I().nowMs());
        c.syncStale.set(std::nullopt);
        fireAndForget(warmup.warmRecent());
        fireAndForget(warmup.warmAvatars());
        fireAndForget(tasks->refreshTasks());
        fireAndForget(tasks->refreshCalendar());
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
        if (unauthorized) c.syncStale.set(std::nullopt);
        else c.syncStale.set(SyncStale{Session::I().lastSuccessfulSyncAt()});
    }
    if (g == generation) c.syncing.set(false);
}

void ChatController::applyBootstrap(const QJsonObject& reply) {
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
    if (hasValue(reply, QStringLiteral("external_queue"))) s_->site.applyQueue(reply.value(QStringLiteral("external_queue")));
    canDeleteConversations =
        asBool(asMap(reply.value(QStringLiteral("quilta_caps"))).value(QStringLiteral("can_delete_conversations")));

    if (hasValue(reply, QStringLiteral("translation_prefs")))
        TranslationPrefs::I().apply(reply.value(QStringLiteral("translation_prefs")));
    if (hasValue(reply, QStringLiteral("media_autodl_prefs")))
        MediaAutoDownload::I().apply(reply.value(QStringLiteral("media_autodl_prefs")));
    if (hasValue(reply, QStringLiteral("reply_mode"))) ReplyModePrefs::I().apply(reply.value(QStringLiteral("reply_mode")));
    MessageLimits::apply(reply.value(QStringLiteral("message_limits")));
    MessageDeletePolicy::apply(reply.value(QStringLiteral("message_delete")));
    if (hasValue(reply, QStringLiteral("assistant_agent")))
        assistantAgent.set(AssistantAgent::fromJson(reply.value(QStringLiteral("assistant_agent"))));

    recountUnread();
    realtime().connect(RealtimeConfig::fromJson(reply.value(QStringLiteral("realtime"))));
    fireAndForget(persistWorkspace());
}

QCoro::Task<void> ChatController::refreshPersonalContacts() {
    QPointer<ChatController> self(this);
    const qint64 g = s_->generation;
    const QString action = QStringLiteral("contacts_list");
    const ApiParams none;
    try {
        const QJsonObject reply = co_await Api::I().chat(action, none);
        if (!self || g != s_->generation) co_return;
        personalContacts.set(usersBlock(reply, QStringLiteral("personal_contacts")));
        fireAndForget(persistWorkspace());
    } catch (const std::exception& e) {
        qCInfo(lcEngine) << "personal contacts refresh failed:" << e.what();
    }
}


QCoro::Task<void> ChatController::loadCache() {
    try {
        const QHash<QString, QJsonValue> kv = LocalDb::I().getMany(
            {QString::fromLatin1(kWorkspacePayloadKey), kConversationsKey, kContactsKey, kPersonalKey, kAgentsKey,
             kGroupsKey, kTasksKey, kEventsKey});

        const QJsonValue payload = kv.value(QString::fromLatin1(kWorkspacePayloadKey));
        if (payload.isObject()) {
            s_->workspacePayload = payload.toObject();
            const auto has = [this](const char* key) { return s_->workspacePayload.contains(QLatin1String(key)); };
            TranslationPrefs::I().apply(has("translation_prefs") ? s_->workspacePayload.value(QStringLiteral("translation_prefs"))
                                                                 : QJsonValue(QJsonValue::Null));
            if (has("media_autodl_prefs"))
                MediaAutoDownload::I().apply(s_->workspacePayload.value(QStringLiteral("media_autodl_prefs")));
            if (has("reply_mode")) ReplyModePrefs::I().apply(s_->workspacePayload.value(QStringLiteral("reply_mode")));
            assistantAgent.set(AssistantAgent::fromJson(s_->workspacePayload.value(QStringLiteral("assistant_agent"))));
        }

        const auto listAt = [&kv](const QString& key) -> std::optional<QJsonArray> {
            const QJsonValue v = kv.value(key);
            if (!v.isArray()) return std::nullopt;
            return v.toArray();
        };
        const auto readUser = [](const QJsonValue& v) { return ChatUser::fromJson(v); };
        if (auto l = listAt(kConversationsKey))
            conversations.set(readMaps<Conversation>(*l, [](const QJsonValue& v) { return Conversation::fromJson(v); }));
        if (auto l = listAt(kContactsKey)) contacts.set(readMaps<ChatUser>(*l, readUser));
        if (auto l = listAt(kPersonalKey)) personalContacts.set(readMaps<ChatUser>(*l, readUser));
        if (auto l = listAt(kAgentsKey)) agents.set(readMaps<ChatUser>(*l, readUser));
        if (auto l = listAt(kGroupsKey))
            groups.set(readMaps<GroupItem>(*l, [](const QJsonValue& v) { return GroupItem(v.toObject()); }));
        s_->tasks->restore(kv.value(kTasksKey), kv.value(kEventsKey));

        recountUnread();
        if (conversations.value().isEmpty() && Session::I().lastSuccessfulSyncAt() > 0)
            Session::I().setLastSuccessfulSyncAt(0);
        outboxCount.set(int(LocalDb::I().outbox().size()));

        const QList<Conversation> first = conversations.value().mid(0, kWarmLoadedConversations);
        for (const Conversation& c : first) stores_->at(c.id()).load();
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "cache load stopped:" << e.what();
    }
    co_return;
}

QCoro::Task<void> ChatController::persistWorkspace() {
    try {
        QJsonArray convs;
        for (const Conversation& c : conversations.value()) convs.append(c.toJson().toJsonObject());
        LocalDb::I().putKv(kConversationsKey, convs);
        LocalDb::I().putKv(kContactsKey, usersJson(contacts.value()));
        LocalDb::I().putKv(kPersonalKey, usersJson(personalContacts.value()));
        LocalDb::I().putKv(kAgentsKey, usersJson(agents.value()));
        QJsonArray groupList;
        for (const GroupItem& g : groups.value()) groupList.append(g.raw());
        LocalDb::I().putKv(kGroupsKey, groupList);
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "workspace write stopped:" << e.what();
    }
    co_return;
}

void ChatController::flushPendingWrites() { stores_->writePending(); }

const QJsonObject& ChatController::workspacePayload() const { return s_->workspacePayload; }

}  // namespace quilta
