#include "demo_menu.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

using quilta::test::Reply;
using quilta::test::Route;

namespace {

QJsonObject item(const QString& key, const QString& label, const QString& icon, const QString& target,
                 const QJsonObject& extra = {}) {
    QJsonObject o{{QStringLiteral("key"), key},
                  {QStringLiteral("label"), label},
                  {QStringLiteral("icon"), icon},
                  {QStringLiteral("target"), target}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

QJsonObject section(const QString& id, const QString& label, const QJsonArray& items, bool separator = false) {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("items"), items}, {QStringLiteral("expanded"), true}};
    if (!label.isEmpty()) o.insert(QStringLiteral("label"), label);
    if (separator) o.insert(QStringLiteral("separator_before"), true);
    return o;
}

}  // namespace

QJsonObject demoMenu() {
    const QJsonObject badge{{QStringLiteral("badge_key"), QStringLiteral("tasks_open")}};
    const QJsonObject platform{{QStringLiteral("scope"), QStringLiteral("dorvex")}};
    QJsonObject announcements{{QStringLiteral("badge_key"), QStringLiteral("announcements_unread")}};
    QJsonObject bottom{{QStringLiteral("placement"), QStringLiteral("bottom")}};
    QJsonObject profileKeyed{{QStringLiteral("label_key"), QStringLiteral("menu_item_profile")}};

    const QJsonArray quilta{
        item(QStringLiteral("chats"), QString(), QStringLiteral("fa-comments"), QStringLiteral("chat:0")),
        item(QStringLiteral("groups"), QString(), QStringLiteral("fa-users"), QStringLiteral("chat:1")),
        item(QStringLiteral("people"), QString(), QStringLiteral("fa-address-book"), QStringLiteral("chat:2")),
        item(QStringLiteral("ai_agents"), QString(), QStringLiteral("fa-robot"), QStringLiteral("dm:900")),
        item(QStringLiteral("clients"), QString(), QStringLiteral("fa-globe"), QStringLiteral("tab:4")),
        item(QStringLiteral("suppliers"), QString(), QStringLiteral("fa-truck"), QStringLiteral("tab:5")),
    };
    const QJsonArray work{
        item(QStringLiteral("tasks"), QString(), QStringLiteral("fa-tasks"), QStringLiteral("tab:1"), badge),
        item(QStringLiteral("calendar"), QString(), QStringLiteral("fa-calendar"), QStringLiteral("tab:2")),
        item(QStringLiteral("announcements"), QStringLiteral("Announcements"), QStringLiteral("fa-bullhorn"),
             QStringLiteral("screen:announcements"), announcements),
        item(QStringLiteral("mail"), QStringLiteral("Mail"), QStringLiteral("fa-envelope"),
             QStringLiteral("screen:lettra")),
        item(QStringLiteral("office"), QStringLiteral("Office"), QStringLiteral("fa-building"),
             QStringLiteral("screen:office")),
        item(QStringLiteral("team_location"), QStringLiteral("Team location"), QStringLiteral("fa-map-marker-alt"),
             QStringLiteral("screen:team_location")),
        item(QStringLiteral("location_settings"), QStringLiteral("Location settings"), QStringLiteral("fa-map-marked-alt"),
             QStringLiteral("screen:location_settings")),
        item(QStringLiteral("purchases"), QStringLiteral("My purchases"), QStringLiteral("fa-shopping-cart"),
             QStringLiteral("screen:my_purchases")),
        item(QStringLiteral("partners"), QStringLiteral("Partners"), QStringLiteral("fa-handshake"),
             QStringLiteral("screen:partners")),
    };
    const QJsonArray platformItems{
        item(QStringLiteral("quotes"), QStringLiteral("Quotes"), QStringLiteral("fa-file-invoice"),
             QStringLiteral("screen:quotes"), [&] {
                 QJsonObject o = platform;
                 o.insert(QStringLiteral("badge_key"), QStringLiteral("quotes_new"));
                 return o;
             }()),
        item(QStringLiteral("tickets"), QStringLiteral("Cases"), QStringLiteral("fa-clipboard-list"),
             QStringLiteral("screen:tickets"), platform),
        item(QStringLiteral("reports"), QStringLiteral("Reports"), QStringLiteral("fa-chart-bar"),
             QStringLiteral("screen:reports"), platform),
        // The generic record lists (any module key the dedicated pages do not take).
        item(QStringLiteral("operations"), QStringLiteral("Operations"), QStringLiteral("fa-wrench"),
             QStringLiteral("screen:screen:tickets"), platform),
        item(QStringLiteral("budgets"), QStringLiteral("Budgets"), QStringLiteral("fa-file-invoice-dollar"),
             QStringLiteral("screen:screen:quotes"), platform),
        item(QStringLiteral("my_reports"), QStringLiteral("My reports"), QStringLiteral("fa-bug"),
             QStringLiteral("screen:screen:reports"), platform),
        item(QStringLiteral("help"), QStringLiteral("Help centre"), QStringLiteral("fa-question-circle"),
             QStringLiteral("web:https://example.com/help"), [&] {
                 QJsonObject o = platform;
                 o.insert(QStringLiteral("external"), true);
                 return o;
             }()),
    };
    const QJsonArray account{
        item(QStringLiteral("workspace"), QString(), QStringLiteral("fa-briefcase"), QStringLiteral("screen:workspace"),
             bottom),
        item(QStringLiteral("settings"), QString(), QStringLiteral("fa-cog"), QStringLiteral("screen:settings")),
        item(QStringLiteral("profile"), QString(), QStringLiteral("fa-user"), QStringLiteral("screen:profile"),
             profileKeyed),
    };
    return QJsonObject{
        {QStringLiteral("sections"),
         QJsonArray{section(QStringLiteral("quilta"), QString(), quilta),
                    section(QStringLiteral("work"), QStringLiteral("Work"), work),
                    section(QStringLiteral("platform"), QStringLiteral("Platform"), platformItems),
                    section(QStringLiteral("account"), QString(), account)}},
        {QStringLiteral("footer"), QJsonArray{}},
    };
}

QJsonObject demoMenuBadges() {
    return QJsonObject{{QStringLiteral("counters"),
                        QJsonObject{{QStringLiteral("tasks_open"), 3},
                                    {QStringLiteral("announcements_unread"), 150},
                                    {QStringLiteral("quotes_new"), 1}}}};
}

void installDemoMenu(quilta::test::FakeHttpServer& dorvex,
                     std::function<bool(const quilta::test::RecordedRequest&)> authorized) {
    const auto menu = [authorized](const quilta::test::RecordedRequest& r) {
        if (authorized && !authorized(r)) return Reply::error(401, QStringLiteral("unauthorized"));
        return Reply::json(demoMenu());
    };
    dorvex.on(Route::get(QStringLiteral("api/mobile/quilta_rail.php")), menu);
    dorvex.on(Route::get(QStringLiteral("api/mobile/menu.php")), menu);
    dorvex.on(Route::get(QStringLiteral("api/mobile/menu_badges.php")),
              [authorized](const quilta::test::RecordedRequest& r) {
                  if (authorized && !authorized(r)) return Reply::error(401, QStringLiteral("unauthorized"));
                  return Reply::json(demoMenuBadges());
              });
}

}  // namespace quilta::devserver
