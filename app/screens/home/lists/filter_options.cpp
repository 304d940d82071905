// Filter groups, remembered filter choices and the website-chat stage filter.
#include "screens/home/lists/filter_options.h"

#include "core/net/session.h"
#include "l10n/list_strings.h"
#include "platform/prefs.h"

namespace quilta {

// Answers questions about a filter group's current value and supplies the stage filter for website
// chats. For that filter, bucket names are counted, the stored choice is read under a key for the
// signed-in user, siteStageFor turns both into a valid stage, and siteStatusGroupSpec packs the
// result into a group. The list from siteBuckets is shared by counting, validation and the option
// order.
bool FilterGroupSpec::needsAttention() const {
    if (!active()) return false;
    // The option already chosen does not count, as its items are in view. With 3 highlighted
    // pending items, the value "active" gives true and "pending" gives false. A missing count is
    // taken as 0.
    for (const FilterOpt& o : options)
        if (o.highlight && o.count.value_or(0) > 0 && o.value != value) return true;
    return false;
}

std::optional<FilterOpt> FilterGroupSpec::chosen() const {
    for (const FilterOpt& o : options)
        if (o.value == value) return o;
    return std::nullopt;
}

// Falls back to the raw value when no option matches it.
QString FilterGroupSpec::valueLabel() const {
    const std::optional<FilterOpt> o = chosen();
    return o ? o->label : value;
}

QString fbFilters() { return listText(QStringLiteral("fb_filters")); }
QString fbStatus() { return listText(QStringLiteral("fb_status")); }
QString fbState() { return listText(QStringLiteral("fb_state")); }
QString fbClosed() { return listText(QStringLiteral("fb_closed")); }
QString fbOrigin() { return listText(QStringLiteral("fb_origin")); }
QString fbScope() { return listText(QStringLiteral("fb_scope")); }
QString fbCategory() { return listText(QStringLiteral("fb_category")); }
QString fbShow() { return listText(QStringLiteral("fb_show")); }

namespace {
qint64 signedInId() { return Session::I().userId(); }
}  // namespace

// The order here is the order of the option chips. The list is built once and returned by
// reference.
const QStringList& siteBuckets() {
    static const QStringList kBuckets{QStringLiteral("pending"), QStringLiteral("active"), QStringLiteral("resolved"),
                                      QStringLiteral("archived"), QStringLiteral("all")};
    return kBuckets;
}

BucketCounts countSiteBuckets(const QStringList& buckets) {
    BucketCounts counts;
    // Every known bucket starts at 0, so it has an entry even without chats. The input pending,
    // active, pending gives pending 2, active 1, all 3 and 0 for the rest.
    for (const QString& b : siteBuckets()) counts.insert(b, 0);
    const QString all = QStringLiteral("all");
    for (const QString& b : buckets) {
        counts[b] += 1;
        // An entry named "all" was already counted on the line above and must not be added twice.
        // An unknown name gets its own entry and still adds to the total.
        if (b != all) counts[all] += 1;
    }
    return counts;
}

QString siteFilterLabel(const QString& bucket) {
    if (bucket == QLatin1String("pending")) return listText(QStringLiteral("site_pending"));
    if (bucket == QLatin1String("active")) return listText(QStringLiteral("site_active"));
    if (bucket == QLatin1String("resolved")) return listText(QStringLiteral("site_resolved"));
    if (bucket == QLatin1String("archived")) return listText(QStringLiteral("site_archived"));
    return listText(QStringLiteral("site_all"));
}

// The user id is part of the key, so accounts on one device keep separate choices: "site" for user
// 42 gives "site_filter_42".
QString siteFilterPrefKey(const QString& key) {
    return key + QStringLiteral("_filter_") + QString::number(signedInId());
}

// A stored stage wins even if its count is 0. Anything else, including no stored value, gives
// "pending" if at least one chat is pending and "active" otherwise.
QString siteStageFor(const QString& stored, const BucketCounts& counts) {
    if (siteBuckets().contains(stored)) return stored;
    return counts.value(QStringLiteral("pending")) >= 1 ? QStringLiteral("pending") : QStringLiteral("active");
}

QString siteFilterStored(const QString& key) {
    const QString name = siteFilterPrefKey(key);
    return Prefs::I().contains(name) ? Prefs::I().getString(name) : QString();
}

QString siteFilterEffective(const QString& key, const BucketCounts& counts) {
    return siteStageFor(siteFilterStored(key), counts);
}

// Stores the value unchecked; siteStageFor sorts out unknown stages on reading.
void siteFilterSave(const QString& key, const QString& value) { Prefs::I().setString(siteFilterPrefKey(key), value); }

FilterGroupSpec siteStatusGroupSpec(const BucketCounts& counts, const QString& value,
                                    std::function<void(const QString&)> onChanged) {
    FilterGroupSpec g;
    g.id = QStringLiteral("status");
    g.label = fbStatus();
    g.value = value;
    // The default is "all", while siteStageFor falls back to "pending" or "active", so the group
    // can differ from its default before the user has picked anything.
    g.defaultValue = QStringLiteral("all");
    g.onChanged = std::move(onChanged);
    for (const QString& b : siteBuckets())
        g.options.append(FilterOpt{b, siteFilterLabel(b), counts.value(b, 0), b == QLatin1String("pending")});
    return g;
}

}  // namespace quilta
