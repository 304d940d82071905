#pragma once
// One entry of the business server's workspace menu (MenuApi::menu), as the menu store and the
// rail and drawer hold it.
#include "app_export.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

namespace quilta {

// One entry of the menu. Every text defaults to the empty text; `placement` is "main" when the
// server sends none.
class QUILTA_APP_EXPORT MenuItemData {
public:
    struct Fields {
        QString key;
        QString label;
        QString labelKey;
        QString icon;
        QString target;
        QString scope;
        QString placement = QStringLiteral("main");
        QString badgeKey;
        bool external = false;
        bool operator==(const Fields&) const = default;
    };
    MenuItemData() = default;
    explicit MenuItemData(Fields f);
    static MenuItemData fromJson(const QJsonValue& v);
    QJsonObject toJson() const;

    const QString& key() const { return f_.key; }
    const QString& label() const { return f_.label; }
    const QString& labelKey() const { return f_.labelKey; }
    const QString& icon() const { return f_.icon; }
    const QString& target() const { return f_.target; }
    const QString& scope() const { return f_.scope; }
    const QString& placement() const { return f_.placement; }
    const QString& badgeKey() const { return f_.badgeKey; }
    bool external() const { return f_.external; }
    const Fields& fields() const { return f_; }
    // Placed at the foot: placement "bottom", or the profile or settings target.
    bool atBottom() const;

    bool operator==(const MenuItemData& o) const { return f_ == o.f_; }

private:
    Fields f_;
};

}  // namespace quilta
