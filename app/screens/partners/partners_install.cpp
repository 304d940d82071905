#include "screens/partners/partners_install.h"

#include "core/net/api.h"
#include "core/net/app_config.h"
#include "screens/partners/partners_screen.h"
#include "screens/shell/routes.h"
#include "widgets/image_cache.h"

namespace quilta {

void installPartnersPages() {
    // Card photos live behind the card server's login; a logo or photo on any other host is
    // fetched without the user's credentials.
    ImageCache::I().setAuth([](const QUrl& url) { return AppConfig::isConfiguredServer(url); },
                            [] { return Api::I().headers(true); });
    if (!Routes::hasPageBuilder(QStringLiteral("partners"))) {
        Routes::setPageBuilder(QStringLiteral("partners"),
                               [](const PageArgs& args) -> QWidget* { return new PartnersScreen(args.text); });
    }
}

}  // namespace quilta
