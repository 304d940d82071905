// The app library's entry point: the host hands over its render view and channel messenger, and
// the start-up sequence runs from here.
#include "app_export.h"
#include "assembly/screen_factories.h"
#include "core/base/fire_and_forget.h"
#include "core/net/app_messenger.h"
#include "mail/widgets/mail_body_view.h"
#include "platform/freed_memory.h"
#include "shell/app_startup.h"
#include "shell/engine_wiring.h"

#include <quilta/method_channel.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QWidget>

// Before the host's application object exists: the C library's handling of large blocks, and the
// mail body view's process settings and scheme.
extern "C" QUILTA_APP_EXPORT void quilta_app_early() {
    quilta::holdLessFreedMemory();
    lettra::MailBodyView::prepareProcess();
}

extern "C" QUILTA_APP_EXPORT void quilta_app_main(QWidget* renderView, quilta::bridge::Messenger* messenger) {
    quilta::setAppMessenger(messenger);
    quilta::connectEngine();
    quilta::installScreenFactories();
    auto state = std::make_shared<quilta::StartupState>();
    state->renderView = renderView;
    state->arguments = QCoreApplication::arguments();
    quilta::fireAndForget(quilta::AppStartup::run(quilta::AppStartup::standardSteps(state)));
}
