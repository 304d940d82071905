#pragma once
// The one message order and the one way server messages enter a conversation's message list.
//
// A conversation's list is always sorted by ChatMerge::cmpMsg (oldest first). A merge builds the
// next list from the current one and a page of server messages; the engine publishes it only
// when ChatMerge::sameList reports a difference that a screen would show.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT ChatMerge {
    // Negative when `a` comes before `b`: "created_at" as text, then server id (server messages
    // before local ones), then client id as text.
    static int cmpMsg(const Message& a, const Message& b);
    static bool lessMsg(const Message& a, const Message& b) { return cmpMsg(a, b) < 0; }

    // True when the two lists would look the same on screen (same keys, bodies, states, reactions,
    // pins, attachments …). Sender names, timestamps, receipt details and similar are ignored.
    static bool sameList(const QList<Message>& a, const QList<Message>& b);

    struct MergeOptions {
        // The conversation's pinned set when known; it decides every incoming pinned flag.
        const QSet<qint64>* pinnedIds = nullptr;
        // The client id whose send the outbox has just completed: its pending copy leaves.
        QString completedClientId;
        // The incoming messages are the server's newest window: current server messages at or
        // above the smallest incoming id that the server did not return are dropped.
        bool replaceWindow = false;
    };

    // The next list: current server messages (all, or those older than the window), the incoming
    // ones, pending outbox messages whose server copy has not arrived and local call log lines,
    // sorted with cmpMsg.
    static QList<Message> mergeMessages(const QList<Message>& current, const QList<Message>& incoming,
                                        const MergeOptions& options);

    // The list with each message's pinned flag taken from `pinnedIds` (never pinned when deleted);
    // none when no flag changes.
    static std::optional<QList<Message>> applyPinnedSet(const QList<Message>& current, const QSet<qint64>& pinnedIds);

    // The same message with another pinned flag (the message itself when it already has it).
    static Message withPinned(const Message& message, bool pinned);
};

}  // namespace quilta
