/*
 * Registers, once, a factory that builds a new actions bar for a conversation; a factory already
 * registered with the routes is kept.
 */
#include "screens/site_flow/site_flow_install.h"

#include "screens/site_flow/site_actions_bar.h"
#include "shell/routes.h"

namespace quilta {

void installSiteFlow() {
    if (Routes::hasConversationBar()) return;
    Routes::setConversationBar([](qint64 conversationId, QWidget* parent, ChatController* engine) -> QWidget* {
        return new SiteActionsBar(conversationId, parent, engine);
    });
}

}  // namespace quilta
