#pragma once
// The text of the conversation page's bar: the conversation's title and its status line (who is
// active, else presence, group, self memo, visitor desk or business context). The full header
// with avatar and actions replaces the simple bar later; these rules stay.
#include "app_export.h"
#include "core/models/conversation.h"
#include "core/models/engine_records.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT ChatRoomHeaderText {
    QString title;
    QString subtitle;
    bool operator==(const ChatRoomHeaderText&) const = default;
};

// `activity`: the live activity of others in the conversation (the status line names it first).
QUILTA_APP_EXPORT ChatRoomHeaderText chatRoomHeaderText(const std::optional<Conversation>& conversation,
                                                        const QList<Activity>& activity);

}  // namespace quilta
