/*
 * Registers the factories through which the shell obtains the call overlay and the calls page.
 */
#include "calls/call_install.h"

#include "calls/call_overlay_host.h"
#include "calls/screens/calls_screen.h"
#include "shell/routes.h"

namespace quilta {

void installCallScreens() {
    Routes::setCallWrapper([](QWidget* page) -> QWidget* { return page ? new CallOverlayHost(page) : nullptr; });
    // A builder registered earlier for "calls" is kept, so repeated installation does not replace
    // it.
    if (!Routes::hasPageBuilder(QStringLiteral("calls")))
        Routes::setPageBuilder(QStringLiteral("calls"), [](const PageArgs&) -> QWidget* { return new CallsScreen(); });
}

}  // namespace quilta
