/*
 * Converts a menu entry between JSON and a value object that has no setters. Reading gathers a
 * Fields and passes it through the constructor, which fills in the placement.
 */
#include "api/menu/menu_records.h"

#include "core/base/json.h"

namespace quilta {

MenuItemData::MenuItemData(Fields f) : f_(std::move(f)) {
    // fromJson overwrites the default of Fields with whatever text it read, so an empty placement
    // is turned back into "main" here.
    if (f_.placement.isEmpty()) f_.placement = QStringLiteral("main");
}

MenuItemData MenuItemData::fromJson(const QJsonValue& v) {
    const QJsonObject o = asMap(v);
    Fields f;
    f.key = asStr(o.value(QLatin1String("key")));
    f.label = asStr(o.value(QLatin1String("label")));
    f.labelKey = asStr(o.value(QLatin1String("label_key")));
    f.icon = asStr(o.value(QLatin1String("icon")));
    f.target = asStr(o.value(QLatin1String("target")));
    f.badgeKey = asStr(o.value(QLatin1String("badge_key")));
    f.scope = asStr(o.value(QLatin1String("scope")));
    f.placement = asStr(o.value(QLatin1String("placement")));
    f.external = asBool(o.value(QLatin1String("external")));
    return MenuItemData(std::move(f));
}

// Uses the same keys as fromJson, so a stored entry reads back equal; a new field has to be added
// to both.
QJsonObject MenuItemData::toJson() const {
    return QJsonObject{{QStringLiteral("key"), f_.key},         {QStringLiteral("label"), f_.label},
                       {QStringLiteral("label_key"), f_.labelKey}, {QStringLiteral("icon"), f_.icon},
                       {QStringLiteral("target"), f_.target},   {QStringLiteral("badge_key"), f_.badgeKey},
                       {QStringLiteral("scope"), f_.scope},     {QStringLiteral("placement"), f_.placement},
                       {QStringLiteral("external"), f_.external}};
}

// The target can outweigh the placement: "screen:settings" with placement "main" still sits at the
// bottom.
bool MenuItemData::atBottom() const {
    return f_.placement == QLatin1String("bottom") || f_.target == QLatin1String("screen:profile")
           || f_.target == QLatin1String("screen:settings");
}

}  // namespace quilta
