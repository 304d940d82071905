#pragma once
// Building blocks of the menu tests: menu entries and sections in the server's JSON form, and a
// fresh world (fake servers, session, empty menu stores).
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "screens/home/menu/menu_badges.h"
#include "screens/home/menu/menu_store.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::test {

// The business server's routes of the rail menu and of its badges.
inline const Route kRail = Route::get(QStringLiteral("api/mobile/quilta_rail.php"));
inline const Route kBadges = Route::get(QStringLiteral("api/mobile/menu_badges.php"));

inline QJsonObject jItem(const QString& key, const QString& target, const QJsonObject& extra = {}) {
    QJsonObject o{{QStringLiteral("key"), key}, {QStringLiteral("target"), target}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

inline QJsonObject jSection(const QString& id, const QJsonArray& items, const QJsonObject& extra = {}) {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("items"), items}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

inline QJsonObject jMenu(const QJsonArray& sections, const QJsonArray& footer = {}) {
    return QJsonObject{{QStringLiteral("sections"), sections}, {QStringLiteral("footer"), footer}};
}

// The targets of a list of entries, in order.
inline QStringList targetsOf(const QList<MenuItemData>& items) {
    QStringList out;
    for (const MenuItemData& i : items) out.append(i.target());
    return out;
}

inline QStringList keysOf(const QList<MenuItemData>& items) {
    QStringList out;
    for (const MenuItemData& i : items) out.append(i.key());
    return out;
}

// Fake servers, a signed-in user 7 with English texts, empty menu and badge stores.
struct MenuWorld {
    ApiTestEnv env;
    MenuWorld() {
        AppLang::code().set(QStringLiteral("en"));
        MenuBadges::resetForTest();
        MenuStore::resetForTest();
        env.signIn(QStringLiteral("tok-a"), 7);
    }
    ~MenuWorld() {
        MenuStore::resetForTest();
        MenuBadges::resetForTest();
        AppLang::code().set(QStringLiteral("en"));
    }
    FakeHttpServer& dorvex() { return env.servers.dorvex(); }
};

}  // namespace quilta::test
