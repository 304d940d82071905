#include "screens/partners/partners_install.h"

#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "screens/partners/my_card_screen.h"
#include "screens/partners/partner_detail_screen.h"
#include "screens/partners/partners_screen.h"
#include "shell/routes.h"
#include "widgets/image_cache.h"
#include "widgets/share_sheet.h"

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
    if (!Routes::hasPageBuilder(QStringLiteral("partner_detail"))) {
        Routes::setPageBuilder(QStringLiteral("partner_detail"),
                               [](const PageArgs& args) -> QWidget* { return new PartnerDetailScreen(args.id); });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("my_card"))) {
        Routes::setPageBuilder(QStringLiteral("my_card"), [](const PageArgs&) -> QWidget* { return new MyCardScreen(); });
    }
    // Files made for sharing never outlive the session that made them.
    static bool watching = false;
    if (!watching) {
        watching = true;
        clearShareFiles();
        QObject::connect(&Session::I(), &Session::changed, &Session::I(), [] {
            if (!Session::I().isLoggedIn()) clearShareFiles();
        });
    }
}

}  // namespace quilta
