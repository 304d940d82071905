#pragma once
// The dialogs of location sharing: the company's connection-location notice, the questions of the
// location permission flow, and the prompts that the location services of core reach through
// LocationPrompts (installed at start-up).
#include "app_export.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

namespace quilta {

// The company notice: when, what, who sees it and for how long; completes once acknowledged.
QUILTA_APP_EXPORT QCoro::Task<void> showConnectionLocationNotice(QWidget* context, int intervalMin, int retentionDays);

// A question with an icon, title and message, a "Not now" text button (false) and a filled
// confirming button (true); a dialog on windows 600 px wide or more, a bottom sheet below.
// Escape or a click outside count as "Not now". The layer is named "loc-ask", its buttons
// "loc-ask-later" and "loc-ask-ok".
QUILTA_APP_EXPORT QCoro::Task<bool> askLocation(QWidget* context, QString title, QString message, QString confirmLabel,
                                                QString icon = QStringLiteral("location_off"));

// Installs the widget prompts for the location services (once, at start-up).
QUILTA_APP_EXPORT void installLocationPrompts();

}  // namespace quilta
