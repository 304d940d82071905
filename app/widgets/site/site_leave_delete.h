#pragma once
// Leaving the staff hand-off group of a website or portal conversation and deleting a
// conversation for everyone: the question first, then the chat engine's operation. Both answer
// true only when the user confirmed and the engine reported success (the engine toasts its own
// failures).
#include "app_export.h"
#include "core/models/conversation.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

namespace QCoro {
template <typename T>
class Task;
}

namespace quilta {

class ChatController;

// The questions, for the given conversation name.
QUILTA_APP_EXPORT QString leaveExternalQuestion();
QUILTA_APP_EXPORT QString deleteConversationQuestion(const QString& name);

QUILTA_APP_EXPORT QCoro::Task<bool> confirmAndLeaveExternal(QWidget* context, Conversation conversation,
                                                            ChatController* engine = nullptr);
QUILTA_APP_EXPORT QCoro::Task<bool> confirmAndDeleteConversation(QWidget* context, Conversation conversation,
                                                                 ChatController* engine = nullptr);

}  // namespace quilta
