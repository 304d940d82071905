/*
 * Registers a builder that makes a UserDetailScreen for the route kind "user", and leaves a
 * builder that is already registered in place.
 */
#include "screens/people/people_install.h"

#include "chat/engine/chat_controller.h"
#include "screens/people/user_detail_screen.h"
#include "shell/routes.h"

namespace quilta {

void installPeoplePages() {
    if (Routes::hasPageBuilder(QStringLiteral("user"))) return;
    Routes::setPageBuilder(QStringLiteral("user"), [](const PageArgs& args) -> QWidget* {
        return new UserDetailScreen(ChatController::I(), args.id, args.onOpenConversation);
    });
}

}  // namespace quilta
