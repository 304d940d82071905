#pragma once
// The calendar kit's label tables, one column per label language: pt, en, tl, ja.
namespace quilta::kcal_tables {

enum Fixed { Today, Prev, Next, Day, Week, Month, List, Year, Weekdays, Workday, EmptyMonth,
             HolidayLegend, ItemsLegend, AllDay, FixedCount };

extern const char* const kFixed[FixedCount][4];
extern const char* const kMonths[3][12];    // pt (lower case), en, tl
extern const char* const kWeekdays[4][7];   // Sunday first

}  // namespace quilta::kcal_tables
