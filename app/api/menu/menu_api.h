#pragma once
// The business server's workspace menu and its badge counters. Stateless; failures arrive as
// ApiException unchanged.
//
//   const QJsonObject menu = co_await MenuApi::menu(caps);
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>

namespace quilta {

class QUILTA_APP_EXPORT MenuApi {
public:
    static constexpr const char* kRailPath = "api/mobile/quilta_rail.php";
    static constexpr const char* kFallbackPath = "api/mobile/menu.php";
    static constexpr const char* kBadgesPath = "api/mobile/menu_badges.php";

    MenuApi() = delete;

    // The menu with "ui_lang" and the client's `caps`; a 404 from the rail path asks the older
    // menu path once with the same query. The last menu the user got is kept with the offline
    // snapshots: `onCached` gets it (if any) while the request runs.
    static QCoro::Task<QJsonObject> menu(QString caps, std::function<void(const QJsonObject&)> onCached = {});
    // The badge counters (the reply's "counters", each read as an integer), with the given
    // receive time-out.
    static QCoro::Task<QMap<QString, qint64>> badges(int timeoutMs);
};

}  // namespace quilta
