/*
 * Answers lookups that need no changes to the world: which machine family a process key belongs
 * to, which level a column is on, and which tile lies under a position.
 */
#include "office/world/office_world.h"

#include <algorithm>
#include <cmath>

namespace quilta::office {
namespace {

struct FabPattern {
    const char16_t* pattern;
    const char16_t* family;
};

// Tested in this order; the first pattern the key contains gives the family.
const FabPattern kFabPatterns[] = {
    {u"kagomori", u"kago"}, {u"corte", u"saw"},         {u"serra", u"saw"},      {u"furo", u"drill"},
    {u"dobra", u"brake"},   {u"solda", u"weld"},        {u"straight", u"press"}, {u"acabamento", u"grind"},
    {u"pintura", u"paint"}, {u"montagem", u"assy"},     {u"inspec", u"inspect"}, {u"check", u"inspect"},
    {u"expedi", u"ship"},   {u"entrega", u"ship"},      {u"usinag", u"generic"}, {u"torno", u"generic"},
};

}  // namespace

// The order of the table decides when several patterns fit: a key with both "corte" and "check"
// gives "saw".
QString fabFamily(QStringView processKey) {
    for (const FabPattern& p : kFabPatterns)
        if (processKey.contains(QStringView(p.pattern))) return QString::fromUtf16(p.family);
    return QStringLiteral("generic");
}

const QStringList& fabFamilies() {
    static const QStringList families = {
        QStringLiteral("generic"), QStringLiteral("kago"),  QStringLiteral("saw"),   QStringLiteral("drill"),
        QStringLiteral("brake"),   QStringLiteral("weld"),  QStringLiteral("press"), QStringLiteral("grind"),
        QStringLiteral("paint"),   QStringLiteral("assy"),  QStringLiteral("inspect"), QStringLiteral("ship"),
    };
    return families;
}

int OWorld::levelOfColumn(int x) const {
    int level = 0;
    for (const OUpper& u : uppers)
        if (x >= u.x - 2) level = u.level;
    if (level) return level;
    return x >= 78 && x <= 127 ? 2 : 1;
}

QPoint OWorld::tileUnder(double px, double py) const {
    const auto clampTo = [](double v, int hi) {
        // Only NaN differs from itself; it gives 0 instead of reaching the cast. The inner max
        // keeps the range valid for a map with no columns.
        if (!(v == v)) return 0;
        return int(std::clamp(std::floor(v), 0.0, double(std::max(hi - 1, 0))));
    };
    // Feet at y = 35 are in row 1, as 31 / 16 floors to 1; y = 36 is the first of row 2.
    return QPoint(clampTo(px / 16, W), clampTo((py - 4) / 16, H));
}

}  // namespace quilta::office
