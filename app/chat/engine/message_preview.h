#pragma once
// One-line previews of messages and conversations for lists, notifications and the message
// information sheet: the first line that says something, with its Markdown-like markup removed.
// Pure functions of their arguments and the UI language.
#include "app_export.h"
#include "core/models/message.h"

#include <QtCore/QString>

#include <optional>

namespace quilta {

class Conversation;

// The first meaningful line of `text`, cleaned and cut to at most `max` characters (code points);
// "" when none. A line with a letter or digit wins over earlier lines holding only symbols.
QUILTA_APP_EXPORT QString usefulPreviewLine(const QString& text, int max = 200);
// The label of the message's media or attachment ("🖼 Photo · name.jpg" …), "" when it has none.
QUILTA_APP_EXPORT QString attachmentPreviewLabel(const Message& message);
// The one-line preview of a message; never empty for a deleted message.
QUILTA_APP_EXPORT QString messagePreview(const Message& message);
// The conversation's stored last-message preview, else the preview of `last` when given.
QUILTA_APP_EXPORT QString conversationPreview(const Conversation& conversation,
                                              const std::optional<Message>& last = std::nullopt);

}  // namespace quilta
