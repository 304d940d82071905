#include "calls/call_install.h"

#include "calls/call_overlay_host.h"
#include "calls/screens/calls_screen.h"
#include "chat/engine/chat_controller.h"
#include "core/text/i18n.h"
#include "screens/shell/routes.h"
#include "widgets/controls.h"

#include <QtWidgets/QHBoxLayout>

namespace quilta {

void installCallScreens() {
    Routes::setCallWrapper([](QWidget* page) -> QWidget* { return page ? new CallOverlayHost(page) : nullptr; });
    if (!Routes::hasPageBuilder(QStringLiteral("calls")))
        Routes::setPageBuilder(QStringLiteral("calls"), [](const PageArgs&) -> QWidget* { return new CallsScreen(); });
}

QWidget* makeConversationCallButtons(qint64 conversationId, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("conversation-call-buttons"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* voice = new IconBtn(QStringLiteral("call"), box);
    voice->setObjectName(QStringLiteral("conversation-voice-call"));
    voice->setToolTip(s(QStringLiteral("call_voice_call")));
    voice->setAccessibleName(s(QStringLiteral("call_voice_call")));
    auto* video = new IconBtn(QStringLiteral("videocam"), box);
    video->setObjectName(QStringLiteral("conversation-video-call"));
    video->setToolTip(s(QStringLiteral("call_video_call")));
    video->setAccessibleName(s(QStringLiteral("call_video_call")));
    row->addWidget(voice);
    row->addWidget(video);
    QObject::connect(voice, &QAbstractButton::clicked, box, [conversationId] { Routes::startCall(conversationId, false); });
    QObject::connect(video, &QAbstractButton::clicked, box, [conversationId] { Routes::startCall(conversationId, true); });
    const auto follow = [box, conversationId] {
        const std::optional<Conversation> c = ChatController::I().conversation(conversationId);
        box->setVisible(c && !c->isGroup() && !c->isSelf() && c->counterpartId().value_or(0) > 0);
    };
    follow();
    QObject::connect(&ChatController::I().conversations, &ObservableBase::changed, box, follow);
    return box;
}

}  // namespace quilta
