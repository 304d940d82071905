#pragma once
// The external conversations' plain decisions that the lists share with the website-visitor
// workflow: the kinds' labels, who may leave a hand-off group and the waiting queue's cards.
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/external_queue.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

// The display name of an external kind: "supplier_portal", "client_portal", "zr_client", "site";
// any other value (the empty text included) is "Portal".
QUILTA_APP_EXPORT QString externalKindLabel(const QString& kind);

// The signed-in user's id, 0 when nobody is signed in.
QUILTA_APP_EXPORT qint64 siteMyId();

// Everybody in the hand-off group may leave it except the person responsible for the
// conversation (the external block's assignee, else the conversation's own; 0 when none).
// `myId` below 1 counts as nobody signed in (-1).
QUILTA_APP_EXPORT bool canLeaveExternal(const Conversation& conversation, qint64 myId);
QUILTA_APP_EXPORT bool canLeaveExternal(const Conversation& conversation);

// The waiting queue's badge: pending items when any, else all items.
QUILTA_APP_EXPORT qint64 queueBadgeCount(const QList<ExternalQueueItem>& items);
// What one card of the waiting queue shows.
struct QUILTA_APP_EXPORT QueueCardText {
    bool site = false;
    QString avatarName;  // the name, else the kind's label
    QString title;       // name, " · " and company when there is one
    QString kindLabel;
    QString code;        // "context_code", may be empty
    QString assignee;    // "With …" or "Unassigned"
    QString preview;     // on one line, may be empty
    QString time;        // relative time, empty without "last_message_at"
    bool pending = false;
    qint64 seed = 0;     // the avatar's colour seed
};
QUILTA_APP_EXPORT QueueCardText queueCardText(const ExternalQueueItem& item);

}  // namespace quilta
