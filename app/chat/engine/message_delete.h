#pragma once
// The workspace's message deletion policy (deleting for everyone, its window, the server clock)
// and the texts that stand in a deleted message's place.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

class Message;

// Process-wide; kept across sign-outs, changed only by `apply`.
class QUILTA_APP_EXPORT MessageDeletePolicy {
public:
    // Until a block carries them.
    static constexpr bool kDefaultForEveryone = false;
    static constexpr int kDefaultForEveryoneMinutes = 60;

    // Deleting for everyone is allowed in this workspace.
    static bool forEveryone();
    // The window after sending within which an own message may be deleted for everyone.
    static int forEveryoneMinutes();
    // Server clock minus local clock, in whole seconds.
    static qint64 serverOffsetSeconds();

    // Applies a "message_delete" block (bootstrap or deletion reply). A non-map changes nothing;
    // each key changes its value only when present and readable.
    static void apply(const QJsonValue& block);

    // The server's current time in whole Unix seconds.
    static qint64 serverNow();

    // The message may be deleted at all: it has a server id and is not a call log.
    static bool canDelete(const Message& message);
    // The deletion dialog may offer deleting this message for everyone: the workspace allows
    // it, the message is the user's own, has a server id, is not deleted yet, and the server's
    // "delete_all_until" has not passed.
    static bool canDeleteForEveryone(const Message& message);

    static void resetForTest();
};

// The eight placeholder texts the server and older clients put in a deleted message.
QUILTA_APP_EXPORT const QStringList& deletedPlaceholderTexts();
// True when the trimmed text is one of them.
QUILTA_APP_EXPORT bool isDeletedPlaceholder(const QString& text);
// "🚫 " and "This message was deleted" in the UI language.
QUILTA_APP_EXPORT QString deletedPlaceholderText();
// The placeholder in the UI language when the text is a known placeholder, else the text unchanged.
QUILTA_APP_EXPORT QString localizeDeletedPreview(const QString& text);

}  // namespace quilta
