#pragma once
// How an updated conversation record from the server enters the workspace: it is laid over the
// stored copy, but values the update left out or cut short (preview, source, names, photo,
// group block) keep the stored ones.
#include "app_export.h"
#include "core/models/conversation.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

// True when `a` is not empty, shorter than `b` and `b` begins with it: a name cut short.
QUILTA_APP_EXPORT bool isShorterVariant(const QString& a, const QString& b);

// The stored copy with the update laid over it (see the header comment).
QUILTA_APP_EXPORT Conversation mergeConversationUpdate(const Conversation& stored, const Conversation& update);

struct QUILTA_APP_EXPORT ConversationUpsert {
    // The conversation list after `update` arrived (unsorted): the merged copy in place of the
    // stored one, or appended when new. A new business-context conversation without an external
    // block is not added: none then. With `markRead` the copy has no unread messages.
    static std::optional<QList<Conversation>> upsert(const QList<Conversation>& list, Conversation update,
                                                     bool markRead = false);
    // The list with the entry of that id merged with `update`; none when it has no such entry.
    static std::optional<QList<Conversation>> mergeInto(const QList<Conversation>& list, const Conversation& update);
};

}  // namespace quilta
