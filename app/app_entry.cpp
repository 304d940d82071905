// The app library's entry point: the host hands over its render view and channel messenger.
#include "app_export.h"
#include "app_info.h"
#include "core/app_messenger.h"
#include "core/error_report.h"

#include <quilta/method_channel.h>

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

namespace {

// Until the start-up sequence exists the root view only names the application and its version.
void showMinimalRoot(QWidget* renderView) {
    auto* layout = new QVBoxLayout(renderView);
    auto* title = new QLabel(QStringLiteral("QUILTA"), renderView);
    title->setObjectName(QStringLiteral("appTitle"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 2.4);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("%1 (%2)").arg(quilta::appVersionText, quilta::appBuildNumber), renderView);
    version->setObjectName(QStringLiteral("appVersion"));
    version->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addStretch(1);
}

}  // namespace

extern "C" QUILTA_APP_EXPORT void quilta_app_main(QWidget* renderView, quilta::bridge::Messenger* messenger) {
    quilta::setAppMessenger(messenger);
    quilta::ErrorReport::install();
    quilta::appVersionText = quilta::builtVersionText();
    quilta::appBuildNumber = quilta::builtBuildNumber();
    showMinimalRoot(renderView);
}
