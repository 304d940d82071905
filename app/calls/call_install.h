#pragma once
// How the calls join the application: the call overlay around the home shell's page, and the
// voice and video call buttons of a conversation's bar.
#include "app_export.h"

#include <QtCore/QtGlobal>

class QWidget;

namespace quilta {

// Installs the call overlay as Routes::wrapCalls and the calls page as the page kind "calls".
QUILTA_APP_EXPORT void installCallScreens();

// Two buttons, voice call and video call, that start a call through Routes::startCall. They are
// shown only while the conversation is a one-to-one conversation with a known other person.
QUILTA_APP_EXPORT QWidget* makeConversationCallButtons(qint64 conversationId, QWidget* parent = nullptr);

}  // namespace quilta
