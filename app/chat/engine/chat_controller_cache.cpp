// The cached workspace: the start-up load from the local database and the workspace lists written
// after each change. Each conversation's stored messages belong to its MessageStore.
#include "chat/engine/chat_controller.h"

#include "chat/engine/chat_controller_log.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/media/media_auto_download.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "platform/prefs.h"

#include <QtCore/QJsonArray>

#include <algorithm>

namespace quilta {

namespace {

// Restores the controller's lists from the local key-value store and writes five of them back
// under the same keys, so what one run persists is what the next load finds. The load goes from
// the workspace payload to the lists, then to the values that depend on them: unread count, sync
// stamp and the first conversations' messages. Both directions catch standard exceptions and log
// them, so such a storage failure never reaches the awaiting caller. Neither coroutine awaits
// anything, so each body runs through without suspending.
const QString kConversationsKey = QStringLiteral("conversations");
const QString kContactsKey = QStringLiteral("contacts");
const QString kPersonalKey = QStringLiteral("personal_contacts");
const QString kAgentsKey = QStringLiteral("agents");
const QString kGroupsKey = QStringLiteral("groups");
const QString kTasksKey = QStringLiteral("tasks");
const QString kEventsKey = QStringLiteral("events");

// The map elements of a stored list, read with `read`.
template <typename T, typename Read>
QList<T> readMaps(const QJsonArray& list, Read read) {
    // Elements that are not objects are skipped, so the result can be shorter than the stored
    // list; the reserved size is only an upper bound.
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

QCoro::Task<void> ChatController::_loadCache() {
    try {
        const QHash<QString, QJsonValue> kv = LocalDb::I().getMany(
            {QString::fromLatin1(kWorkspacePayloadKey), kConversationsKey, kContactsKey, kPersonalKey, kAgentsKey,
             kGroupsKey, kTasksKey, kEventsKey});

        const QJsonValue payload = kv.value(QString::fromLatin1(kWorkspacePayloadKey));
        if (payload.isObject()) {
            workspacePayload_ = payload.toObject();
            // Tests for the key, not its value: a stored null counts as present and is applied.
            const auto has = [this](const char* key) { return workspacePayload_.contains(QLatin1String(key)); };
            // Translation preferences are applied even when the key is absent, with an explicit
            // null, while the media and reply settings below are left alone in that case.
            TranslationPrefs::I().apply(has("translation_prefs") ? workspacePayload_.value(QStringLiteral("translation_prefs"))
                                                                 : QJsonValue(QJsonValue::Null));
            if (has("media_autodl_prefs"))
                MediaAutoDownload::I().apply(workspacePayload_.value(QStringLiteral("media_autodl_prefs")));
            if (has("reply_mode")) ReplyModePrefs::I().apply(workspacePayload_.value(QStringLiteral("reply_mode")));
            assistantAgent.set(AssistantAgent::fromJson(workspacePayload_.value(QStringLiteral("assistant_agent"))));
        }

        // A missing key reads as a null value and yields nullopt, which leaves the matching list
        // as it is. A stored empty array is still a list and does replace it with an empty one.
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
        if (auto l = listAt(kTasksKey)) {
            QList<TaskItem> list;
            // Counts only the elements that are kept: for [object, null, object] fromJson receives
            // 0 and 1, not 0 and 2.
            qint64 i = 0;
            for (const QJsonValue& v : *l)
                if (v.isObject()) list.append(TaskItem::fromJson(v, i++));
            tasks.set(list);
        }
        if (auto l = listAt(kEventsKey)) {
            QList<CalendarEvent> list;
            qint64 i = 0;
            for (const QJsonValue& v : *l)
                if (v.isObject()) list.append(CalendarEvent::fromJson(v, i++));
            events.set(list);
        }

        _recountUnread();
        // A sync stamp above zero with no conversations in memory would vouch for data that is not
        // here, so it goes back to 0. This has to follow the conversation load above, or the list
        // could look empty too early.
        if (conversations.value().isEmpty() && Session::I().lastSuccessfulSyncAt() > 0)
            Session::I().setLastSuccessfulSyncAt(0);
        outboxCount.set(int(LocalDb::I().outbox().size()));

        // mid() returns a shorter list when there are fewer conversations than the limit, and
        // being a separate list it stays stable while the stores load.
        const QList<Conversation> first = conversations.value().mid(0, kWarmLoadedConversations);
        for (const Conversation& c : first) stores_->at(c.id()).load();
    } catch (const std::exception& e) {
        // Lists set before the exception stay in place; the steps after it are skipped.
        qCWarning(lcEngine) << "cache load stopped:" << e.what();
    }
    co_return;
}

// Each list goes out in its own putKv call, so an exception midway leaves the earlier keys updated
// and the later ones with their previous content. Tasks, events and the workspace payload are not
// written here.
QCoro::Task<void> ChatController::_persistWorkspace() {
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

QSet<qint64> ChatController::cacheLoadedIds() const { return stores_->loadedIds(); }

// A conversation for which find() gives null has nothing waiting, so the answer is false.
bool ChatController::hasPendingWrite(qint64 conversationId) const {
    const MessageStore* store = stores_->find(conversationId);
    return store && store->hasPendingWrite();
}

void ChatController::flushPendingWrites() { stores_->writePending(); }

}  // namespace quilta
