/*
 * Merges at the JSON level: the stored record is the base, the update is overlaid, and then single
 * keys are put back from the stored copy where the update's value is empty or a cut name. The
 * result is parsed into a Conversation again. ConversationUpsert applies this to the entry with
 * the same id in a copy of the list, and returns no list when there is nothing to change.
 */
#include "chat/engine/conversation_merge.h"

#include "core/base/json.h"

namespace quilta {

namespace {

QString L(const char* key) { return QString::fromLatin1(key); }

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

}  // namespace

bool isShorterVariant(const QString& a, const QString& b) {
    return !a.isEmpty() && a.size() < b.size() && b.startsWith(a);
}

Conversation mergeConversationUpdate(const Conversation& stored, const Conversation& update) {
    OrderedJsonObject map = stored.toJson();
    const OrderedJsonObject next = update.toJson();
    map.overlay(next);

    if (update.lastMessagePreview().isEmpty())
        map.insert(L("last_message_preview"), stored.lastMessagePreview());
    if (update.source().isEmpty()) map.insert(L("source"), stored.source());

    const std::optional<ChatUser>& oldUser = stored.otherUser();
    const std::optional<ChatUser>& newUser = update.otherUser();
    bool keptOldUser = false;
    // The stored user stays when the update has none, or one with a blank name while the stored
    // name is not blank. Its typed fields are laid over the raw stored object, so keys found only
    // in the raw one survive.
    if (oldUser && (!newUser || (blank(newUser->name()) && !blank(oldUser->name())))) {
        const QJsonObject rawOld = asMap(stored.rawObject().value(L("other_user")));
        QJsonObject user = oldUser->toJson().toJsonObject();
        if (!rawOld.isEmpty()) {
            QJsonObject laid = rawOld;
            for (auto it = user.begin(); it != user.end(); ++it) laid.insert(it.key(), it.value());
            user = laid;
        }
        map.insert(L("other_user"), user);
        keptOldUser = true;
    }

    // An update named "Ana" leaves a stored "Ana Silva" in place. isShorterVariant is false for an
    // empty name, hence the separate blank test.
    if (isShorterVariant(update.name(), stored.name()) || (blank(update.name()) && !blank(stored.name())))
        map.insert(L("name"), stored.name());

    if (update.groupPhotoUrl().isEmpty() && !stored.groupPhotoUrl().isEmpty())
        map.insert(L("group_photo_url"), stored.groupPhotoUrl());

    const QJsonValue oldGroup = stored.rawObject().value(L("group"));
    if (oldGroup.isObject() && groupNameFrom(next.toJsonObject()).isEmpty()) map.insert(L("group"), oldGroup);

    // Here the update's user is taken and only its cut name is replaced. Skipped when the stored
    // user was already put back, which this insert would overwrite.
    if (!keptOldUser && oldUser && newUser && isShorterVariant(newUser->name(), oldUser->name())) {
        OrderedJsonObject user = newUser->toJson();
        user.insert(L("name"), oldUser->name());
        map.insert(L("other_user"), user.toJsonObject());
    }
    return Conversation::fromJson(map);
}

std::optional<QList<Conversation>> ConversationUpsert::upsert(const QList<Conversation>& list, Conversation update,
                                                              bool markRead) {
    // Done before the merge, so the zero is part of what is laid over the stored copy.
    if (markRead) update = update.copyWith({.unreadCount = 0});
    QList<Conversation> next = list;
    for (Conversation& c : next) {
        if (c.id() != update.id()) continue;
        c = mergeConversationUpdate(c, update);
        return next;
    }
    // Reached only when no entry has this id: a context conversation already in the list is still
    // merged above.
    if (update.isContext() && !update.isExternal()) return std::nullopt;
    next.append(update);
    return next;
}

std::optional<QList<Conversation>> ConversationUpsert::mergeInto(const QList<Conversation>& list,
                                                                 const Conversation& update) {
    QList<Conversation> next = list;
    bool found = false;
    for (Conversation& c : next) {
        if (c.id() != update.id()) continue;
        c = mergeConversationUpdate(c, update);
        found = true;
    }
    if (!found) return std::nullopt;
    return next;
}

}  // namespace quilta
