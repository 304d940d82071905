#pragma once
// The calendar kit's own texts and date formats in four label languages (pt, en, tl, ja); any
// other language code gets the Japanese set.
#include "app_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT KCalLabels {
public:
    // The set of a language code: "pt…" Portuguese, "en…" English, "tl…"/"fil…" Tagalog, else Japanese.
    static const KCalLabels& of(const QString& code);
    static const KCalLabels& pt();
    static const KCalLabels& en();
    static const KCalLabels& tl();
    static const KCalLabels& jaSet();

    // "pt", "en", "tl" or "ja".
    QString language() const;
    bool ja() const { return lang_ == 3; }

    QString today() const;
    QString prev() const;
    QString next() const;
    QString day() const;
    QString week() const;
    QString month() const;
    QString list() const;
    QString year() const;
    QString weekdays() const;
    QString workday() const;
    QString emptyMonth() const;
    QString holidayLegend() const;
    QString itemsLegend() const;
    QString allDay() const;

    // Short weekday name, 0 = Sunday … 6 = Saturday.
    QString weekdayShort(int n) const;
    // Month name, 1 … 12 (Portuguese capitalised, Japanese "3月").
    QString monthName(int m) const;
    // The period title of the toolbar for "year", "week", "day"; any other kind gives the month.
    QString title(const QString& kind, const QDate& date, std::optional<QDate> weekStart = std::nullopt) const;
    // Clock time of an item (24-hour, or 午前/午後 with the 12-hour value in Japanese).
    QString time(const QTime& t) const;
    QString time(const QDateTime& t) const { return time(t.time()); }
    // Label of hour 0 … 23 on the hour axis.
    QString hour(int h) const;
    // A count of items.
    QString items(int n) const;
    // The label the month grid shows on the 1st of a month.
    QString firstOfMonth(const QDate& date) const;
    // First character upper-cased, the rest unchanged.
    static QString cap(const QString& text);

private:
    explicit KCalLabels(int lang) : lang_(lang) {}
    int lang_;  // 0 pt, 1 en, 2 tl, 3 ja
};

// English month and year ("March 2025") whatever label set is in use.
struct QUILTA_APP_EXPORT KCalLabelsEn {
    static QString month(const QDate& date);
};

}  // namespace quilta
