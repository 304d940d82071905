/*
 * Registers the functions that create the two screens, each only if its kind has none yet, so a
 * repeated call or a builder set earlier stays without effect.
 */
#include "screens/tasks/tasks_install.h"

#include "shell/routes.h"
#include "screens/tasks/dorvex_calendar_screen.h"
#include "screens/tasks/tasks_screen.h"

namespace quilta {

void installTasksPages() {
    if (!Routes::hasPageBuilder(QStringLiteral("tasks")))
        Routes::setPageBuilder(QStringLiteral("tasks"), [](const PageArgs&) -> QWidget* { return new DorvexTasksScreen(); });
    if (!Routes::hasPageBuilder(QStringLiteral("calendar_body")))
        Routes::setPageBuilder(QStringLiteral("calendar_body"), [](const PageArgs&) -> QWidget* { return new DorvexCalendarScreen(); });
}

}  // namespace quilta
