/*
 * Registers the page builder only while the route kind has none, so a builder set earlier stays in
 * place and a repeated call changes nothing.
 */
#include "screens/announcements/announcements_install.h"

#include "screens/announcements/announcements_screen.h"
#include "shell/routes.h"

namespace quilta {

void installAnnouncementsPage() {
    if (!Routes::hasPageBuilder(QStringLiteral("announcements"))) {
        Routes::setPageBuilder(QStringLiteral("announcements"),
                               [](const PageArgs& args) -> QWidget* { return new AnnouncementsScreen(args.label); });
    }
}

}  // namespace quilta
