#include "screens/site_flow/site_flow_common.h"

#include "chat/engine/chat_controller.h"
#include "shell/navigator.h"

namespace quilta {

ChatController& siteEngine(ChatController* engine) { return engine ? *engine : ChatController::I(); }

void closeSitePage(QWidget* widget) {
    if (!widget) return;
    // Only the page that holds the widget, and only while it is the top one: a page already
    // closed (the shell closes a conversation that left the lists) takes nothing else with it.
    Navigator* nav = Navigator::of(widget);
    QWidget* top = nav ? nav->top() : nullptr;
    if (top && nav->depth() > 1 && (top == widget || top->isAncestorOf(widget))) nav->maybePop();
}

}  // namespace quilta
