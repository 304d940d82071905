/*
 * Registers a builder under "my_purchases" that makes a new board, with no parent, on every call.
 */
#include "screens/purchases/purchases_install.h"

#include "screens/purchases/my_purchases_screen.h"
#include "shell/routes.h"

namespace quilta {

void installPurchasesPage() {
    Routes::setPageBuilder(QStringLiteral("my_purchases"), [](const PageArgs&) -> QWidget* { return new MyPurchasesScreen(); });
}

}  // namespace quilta
