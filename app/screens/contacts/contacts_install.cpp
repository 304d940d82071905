/*
 * Registers the builders that create the contacts page and the add-by-code page from a route's
 * arguments.
 */
#include "screens/contacts/contacts_install.h"

#include "screens/contacts/add_by_code_screen.h"
#include "screens/contacts/contacts_screen.h"
#include "shell/routes.h"

namespace quilta {

void installContactsPages() {
    // A builder that is already set is kept, so a second call changes nothing and a builder
    // installed earlier wins.
    if (!Routes::hasPageBuilder(QStringLiteral("contacts"))) {
        Routes::setPageBuilder(QStringLiteral("contacts"),
                               [](const PageArgs& args) -> QWidget* { return new ContactsScreen(args.onOpenConversation); });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("add_by_code"))) {
        Routes::setPageBuilder(QStringLiteral("add_by_code"), [](const PageArgs& args) -> QWidget* {
            return new AddByCodeScreen(args.text, args.onOpenConversation);
        });
    }
}

}  // namespace quilta
