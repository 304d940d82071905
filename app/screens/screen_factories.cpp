/*
 * Fills the root view's factory slots and assembles a chat room with its composer. The slots hold
 * callables, so installing them creates no screen. The home shell's plugin and the "chat_room"
 * route share one builder; the plugin fixes embedded to true, while the route takes it from the
 * page arguments. Each slot is tested before it is filled, so a second call replaces nothing.
 */
#include "screens/screen_factories.h"

#include "core/chat_controller.h"
#include "core/fire_and_forget.h"
#include "desktop/desktop_window.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/composer/composer.h"
#include "screens/home/home_shell.h"
#include "screens/quilta_app.h"
#include "screens/routes.h"
#include "screens/sign_in/login_screen.h"

namespace quilta {

QWidget* buildConversationPage(qint64 conversationId, bool embedded, QWidget* parent) {
    auto* room = new ChatRoomScreen(conversationId, embedded, parent);
    auto* composer = new Composer(ChatController::I());
    composer->setConversation(conversationId);
    composer->setEmbedded(embedded);
    composer->setCanWrite(room->canWrite());
    room->setComposer(composer);
    // The composer is the context object of both connections, so they end with it and the captured
    // pointer is not used after its destruction.
    QObject::connect(room, &ChatRoomScreen::filesDropped, composer,
                     [composer](const QList<PendingAttachment>& files) { fireAndForget(composer->attachFiles(files)); });
    QObject::connect(room, &ChatRoomScreen::replyTargetChosen, composer, [composer] {
        composer->refreshReply();
        composer->focusField();
    });
    return room;
}

void installScreenFactories() {
    QuiltaApp::Factories& f = QuiltaApp::factories();
    // Sign-in and home are tested separately, so presetting one still lets the other be installed.
    if (!f.signIn) {
        f.signIn = [](const SignInContext& ctx) -> QWidget* {
            auto* page = new LoginScreen(ctx.sessionExpired, ctx.onSignedIn);
            // The browser's sign-in ends here: bring the window back in front.
            page->setShowAndFocus([] { DesktopWindow::I().showAndFocus(); });
            return page;
        };
    }
    if (!f.home) f.home = [](const HomeContext& ctx) -> QWidget* { return new HomeShell(ctx); };

    HomeShell::Plugins& plugins = HomeShell::plugins();
    if (!plugins.conversation)
        plugins.conversation = [](qint64 conversationId) { return buildConversationPage(conversationId, true, nullptr); };
    if (!Routes::hasPageBuilder(QStringLiteral("chat_room"))) {
        Routes::setPageBuilder(QStringLiteral("chat_room"),
                               [](const PageArgs& args) { return buildConversationPage(args.id, args.embedded, nullptr); });
    }
}

}  // namespace quilta
