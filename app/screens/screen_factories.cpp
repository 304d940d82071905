#include "screens/screen_factories.h"

#include "desktop/desktop_window.h"
#include "screens/home/home_shell.h"
#include "screens/quilta_app.h"
#include "screens/sign_in/login_screen.h"

namespace quilta {

void installScreenFactories() {
    QuiltaApp::Factories& f = QuiltaApp::factories();
    if (!f.signIn) {
        f.signIn = [](const SignInContext& ctx) -> QWidget* {
            auto* page = new LoginScreen(ctx.sessionExpired, ctx.onSignedIn);
            // The browser's sign-in ends here: bring the window back in front.
            page->setShowAndFocus([] { DesktopWindow::I().showAndFocus(); });
            return page;
        };
    }
    if (!f.home) f.home = [](const HomeContext& ctx) -> QWidget* { return new HomeShell(ctx); };
}

}  // namespace quilta
