#pragma once
// Japanese public holidays for 2000–2099, computed on the device by the fixed rules (including
// the special dates of 2019–2021, the citizens' holiday between two holidays and the substitute
// holiday after a Sunday holiday), each year once per process. Names in ja, pt, en and fil; any
// other language gets the Portuguese name. No widgets.
#include "app_export.h"

#include <QtCore/QMap>
#include <QtCore/QString>

namespace lettra::cal {

// Day key → holiday id ("ganjitsu", "seijin", …, "kokumin", "furikae"); empty outside 2000–2099.
QUILTA_APP_EXPORT const QMap<QString, QString>& jpHolidays(int year);
// The holiday's name for a day key in a language code, empty when the day is no holiday.
QUILTA_APP_EXPORT QString holName(const QString& key, const QString& code);
// The name of a holiday id in a language code ("pt" for codes without names).
QUILTA_APP_EXPORT QString holidayName(const QString& id, const QString& code);

}  // namespace lettra::cal
