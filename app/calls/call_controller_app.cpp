// The application's call controller: the calls interface through Api, the session's token, the
// in-process media engine with the desktop tone player, the chat engine's conversations, the
// message bar and the main window; attach() sets the chat engine's hooks, the routes' call hooks
// and the release-notes gate's question.
#include "calls/call_controller.h"

#include "calls/call_tone_player.h"
#include "chat/engine/call_hooks.h"
#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/net/api.h"
#include "core/net/session.h"
#include "desktop/desktop_window.h"
#include "shell/quilta_whats_new.h"
#include "shell/routes.h"
#include "widgets/toast.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

namespace quilta {

namespace {

std::unique_ptr<CallController>& appCallController() {
    static std::unique_ptr<CallController> instance;
    return instance;
}

void releaseAppCallController() { appCallController().reset(); }

void attachAppCallHooks(CallController& controller) {
    QPointer<CallController> self(&controller);
    CallHooks hooks;
    hooks.drainSignals = [self] {
        if (self) self->drainSignals();
    };
    hooks.onSessionEnd = [self] {
        if (self) self->onSessionEnd();
    };
    attachCallHooks(ChatController::I(), true, hooks);
    Routes::setCallHooks(
        [self](qint64 conversationId, bool video) {
            if (self) fireAndForget(self->startCall(conversationId, video));
        },
        [self](const QString& caller, qint64 conversationId, bool video, qint64 sessionId) {
            if (self) self->onPushIncoming(caller, conversationId, video, sessionId);
        });
    // "What's new" waits while a call is in progress.
    QuiltaWhatsNew::canShow() = [self] { return !self || !self->active.value().has_value(); };
}

}  // namespace

CallController& CallController::I() {
    std::unique_ptr<CallController>& instance = appCallController();
    if (!instance) {
        DesktopCalls::I().setTonePlayerFactory(makeAudioSinkTonePlayer);
        Env env;
        env.calls = [](const QString& action, const ApiParams& params) { return Api::I().calls(action, params); };
        env.token = [] { return Session::I().token(); };
        env.media = &QuiltaCalls::I();
        env.conversation = [](qint64 id) { return ChatController::I().conversation(id); };
        env.toast = [](const QString& text) { toast(text); };
        env.showWindow = [] { DesktopWindow::I().showAndFocus(); };
        env.onAttach = attachAppCallHooks;
        instance = std::make_unique<CallController>(std::move(env));
        // Goes before the application does (and before the media engine, registered earlier).
        static bool routineAdded = false;
        if (!routineAdded) {
            routineAdded = true;
            qAddPostRoutine(releaseAppCallController);
        }
    }
    return *instance;
}

void CallController::resetForTest() { appCallController().reset(); }

}  // namespace quilta
