/*
 * Registers the attachment page builder under its route kind; a builder already in place is kept,
 * so calling again changes nothing.
 */
#include "screens/viewer/viewer_install.h"

#include "shell/routes.h"
#include "screens/viewer/attachment_viewer_screen.h"

namespace quilta {

void installViewerPages() {
    if (Routes::hasPageBuilder(QStringLiteral("attachment"))) return;
    Routes::setPageBuilder(QStringLiteral("attachment"), [](const PageArgs& args) -> QWidget* {
        return new AttachmentViewerScreen(args.text, args.label, args.mime, args.onActions);
    });
}

}  // namespace quilta
