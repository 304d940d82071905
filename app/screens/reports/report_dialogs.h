#pragma once
// The two questions of a report page:
// - the minutes dialog of a status that needs the minutes spent: one number field, "Cancel" and
//   "Save" (keys "report-minutes-dialog", "report-minutes-field", "report-minutes-cancel",
//   "report-minutes-save"); gives the trimmed text (possibly empty) or nothing when cancelled;
// - the reopen dialog, 460 px wide: a hint, a reason field of 3 to 6 lines, the red note while
//   the reason is blank and a red "reopen" button that only a reason enables (keys
//   "report-reopen-dialog", "report-reopen-field", "report-reopen-required",
//   "report-reopen-cancel", "report-reopen-ok"); gives the trimmed reason or nothing.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <optional>

namespace quilta {

QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> askReportMinutes(QWidget* context, QString title, QString fieldLabel,
                                                                      QString prefill);

struct QUILTA_APP_EXPORT ReportReopenTexts {
    QString title;
    QString hint;
    QString fieldLabel;
    QString placeholder;
    QString required;
    QString button;
};
QUILTA_APP_EXPORT QCoro::Task<std::optional<QString>> askReportReopen(QWidget* context, ReportReopenTexts texts);

}  // namespace quilta
