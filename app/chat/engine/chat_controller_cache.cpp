// The cached workspace: the start-up load from the local database, the workspace lists written
// after each change, and each conversation's stored messages merged once and written 400 ms after
// the last change.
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

MessageRow rowOf(qint64 conversationId, const Message& m) {
    MessageRow r;
    r.conv = conversationId;
    r.mkey = m.key();
    r.ts = m.createdAt().isEmpty() ? QStringLiteral("9999") : m.createdAt();
    r.outbox = m.inOutbox();
    r.clientId = m.clientMsgId();
    r.json = m.encode();
    return r;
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
            const auto has = [this](const char* key) { return workspacePayload_.contains(QLatin1String(key)); };
            TranslationPrefs::I().apply(has("translation_prefs") ? workspacePayload_.value(QStringLiteral("translation_prefs"))
                                                                 : QJsonValue(QJsonValue::Null));
            if (has("media_autodl_prefs"))
                MediaAutoDownload::I().apply(workspacePayload_.value(QStringLiteral("media_autodl_prefs")));
            if (has("reply_mode")) ReplyModePrefs::I().apply(workspacePayload_.value(QStringLiteral("reply_mode")));
            assistantAgent.set(AssistantAgent::fromJson(workspacePayload_.value(QStringLiteral("assistant_agent"))));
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
        if (auto l = listAt(kTasksKey)) {
            QList<TaskItem> list;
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
        if (conversations.value().isEmpty() && Session::I().lastSuccessfulSyncAt() > 0)
            Session::I().setLastSuccessfulSyncAt(0);
        outboxCount.set(int(LocalDb::I().outbox().size()));

        const QList<Conversation> first = conversations.value().mid(0, kWarmLoadedConversations);
        for (const Conversation& c : first) fireAndForget(_ensureLoaded(c.id()));
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "cache load stopped:" << e.what();
    }
    co_return;
}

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

QCoro::Task<void> ChatController::_ensureLoaded(qint64 conversationId) {
    if (cacheLoadedIds_.contains(conversationId)) co_return;
    try {
        const QList<MessageRow> rows = LocalDb::I().messages(conversationId);
        Observable<QList<Message>>& list = messagesFor(conversationId);
        if (!rows.isEmpty()) {
            // Stored first, then the ones in memory; one in memory takes a stored one's place.
            QList<Message> merged;
            QHash<QString, qsizetype> at;
            merged.reserve(rows.size() + list.value().size());
            const auto put = [&merged, &at](const Message& m) {
                const auto it = at.constFind(m.key());
                if (it != at.constEnd()) {
                    merged[*it] = m;
                } else {
                    at.insert(m.key(), merged.size());
                    merged.append(m);
                }
            };
            for (const MessageRow& row : rows) put(Message::decode(row.json, conversationId));
            for (const Message& m : list.value()) put(m);
            std::stable_sort(merged.begin(), merged.end(),
                             [](const Message& a, const Message& b) { return _cmpMsg(a, b) < 0; });
            list.set(merged);
        }
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "stored messages not merged for conversation" << conversationId << e.what();
    }
    cacheLoadedIds_.insert(conversationId);
    co_return;
}

void ChatController::_schedulePersist(qint64 conversationId) {
    if (!cacheLoadedIds_.contains(conversationId)) {
        fireAndForget(persistAfterLoad(conversationId));
        return;
    }
    QPointer<ChatController> self(this);
    persistTimers_[conversationId] = Clock::I().startTimer(kPersistDelayMs, [self, conversationId] {
        if (!self) return;
        auto node = self->persistTimers_.extract(conversationId);  // the timer ends with this call
        self->writeMessages(conversationId);
    });
}

QCoro::Task<void> ChatController::persistAfterLoad(qint64 conversationId) {
    QPointer<ChatController> self(this);
    const qint64 gen = sessionGeneration_;
    co_await _ensureLoaded(conversationId);
    if (!self || gen != sessionGeneration_) co_return;
    _schedulePersist(conversationId);
}

bool ChatController::hasPendingWrite(qint64 conversationId) const {
    return persistTimers_.count(conversationId) > 0;
}

void ChatController::flushPendingWrites() {
    auto pending = std::move(persistTimers_);
    persistTimers_.clear();
    for (auto& [conversationId, timer] : pending) {
        timer.reset();
        writeMessages(conversationId);
    }
}

void ChatController::writeMessages(qint64 conversationId) {
    try {
        QList<MessageRow> rows;
        const QList<Message> list = messagesFor(conversationId).value();
        rows.reserve(list.size());
        for (const Message& m : list) rows.append(rowOf(conversationId, m));
        LocalDb::I().replaceMessages(conversationId, rows);
        outboxCount.set(int(LocalDb::I().outbox().size()));
    } catch (const std::exception& e) {
        qCWarning(lcEngine) << "messages not written for conversation" << conversationId << e.what();
    }
}

}  // namespace quilta
