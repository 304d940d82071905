#pragma once
// Filter groups of the compact filter bar and the website-chat stage filter built on them and on
// the per-user memory of filter choices.
#include "app_export.h"
#include "widgets/remembered_filter.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace quilta {

// One option of a filter group.
struct QUILTA_APP_EXPORT FilterOpt {
    QString value;
    QString label;
    std::optional<qint64> count;  // none: no number shown
    bool highlight = false;       // deserves attention while its count is above 0
    bool operator==(const FilterOpt&) const = default;
};

// One single-choice filter group, rebuilt by its owner on every change.
struct QUILTA_APP_EXPORT FilterGroupSpec {
    QString id;
    QString label;
    QList<FilterOpt> options;
    QString value;
    QString defaultValue;
    std::function<void(const QString&)> onChanged;

    // The value in force differs from the unfiltered one.
    bool active() const { return value != defaultValue; }
    // Active while a highlighted option with a count above 0, other than the chosen one, waits.
    bool needsAttention() const;
    // The label of the chosen option, else the raw value.
    QString valueLabel() const;
    // The chosen option, none when the value matches no option.
    std::optional<FilterOpt> chosen() const;
};

// Short labels of common filter groups in the UI language.
QUILTA_APP_EXPORT QString fbFilters();
QUILTA_APP_EXPORT QString fbStatus();
QUILTA_APP_EXPORT QString fbState();
QUILTA_APP_EXPORT QString fbClosed();
QUILTA_APP_EXPORT QString fbOrigin();
QUILTA_APP_EXPORT QString fbScope();
QUILTA_APP_EXPORT QString fbCategory();
QUILTA_APP_EXPORT QString fbShow();

// Remembered filters (rememberedFilter, rememberFilter) come from widgets/remembered_filter.h.

// ---- Website-chat stage filter ------------------------------------------------------------
using BucketCounts = QHash<QString, qint64>;

// "pending", "active", "resolved", "archived", "all": the buckets in their fixed order.
QUILTA_APP_EXPORT const QStringList& siteBuckets();
// Starts every bucket at 0, then counts each text (unknown texts get their own entry) and "all".
QUILTA_APP_EXPORT BucketCounts countSiteBuckets(const QStringList& buckets);
// The label of a bucket; anything that is not one of the first four gives the "all" label.
QUILTA_APP_EXPORT QString siteFilterLabel(const QString& bucket);
// The preference name of a list's stored stage: key + "_filter_" + user id (0 when signed out).
QUILTA_APP_EXPORT QString siteFilterPrefKey(const QString& key);
// The stage in force for a stored choice: the choice when it is a bucket, else "pending" while
// anything is pending, else "active".
QUILTA_APP_EXPORT QString siteStageFor(const QString& stored, const BucketCounts& counts);
// The stored choice of a list as stored ("" when none).
QUILTA_APP_EXPORT QString siteFilterStored(const QString& key);
QUILTA_APP_EXPORT QString siteFilterEffective(const QString& key, const BucketCounts& counts);
QUILTA_APP_EXPORT void siteFilterSave(const QString& key, const QString& value);
// The "status" group of the filter bar: one option per bucket with its count, "pending"
// highlighted, default "all".
QUILTA_APP_EXPORT FilterGroupSpec siteStatusGroupSpec(const BucketCounts& counts, const QString& value,
                                                      std::function<void(const QString&)> onChanged);

}  // namespace quilta
