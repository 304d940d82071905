/*
 * Registers the record list page and the quote form as factories, each only while its slot is
 * still empty, so a second call or a builder set earlier leaves the existing registration in
 * place.
 */
#include "screens/modules/modules_install.h"

#include "screens/modules/module_list_screen.h"
#include "screens/modules/quote_create_screen.h"
#include "shell/routes.h"
#include "widgets/business/document_viewer_screen.h"

namespace quilta {

void installModulePages() {
    if (!Routes::hasPageBuilder(QStringLiteral("module_list"))) {
        Routes::setPageBuilder(QStringLiteral("module_list"),
                               [](const PageArgs& args) -> QWidget* { return new ModuleListScreen(args.text, args.label); });
    }
    if (!ModuleListScreen::quoteFormBuilder())
        ModuleListScreen::quoteFormBuilder() = []() -> QWidget* { return new QuoteCreateScreen(); };
}

}  // namespace quilta
