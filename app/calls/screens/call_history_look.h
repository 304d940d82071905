#pragma once
// How the calls page words and draws one call: the disposition label, the date, the duration
// line and the direction icon.
#include "app_export.h"
#include "calls/call_history.h"

#include <QtGui/QColor>
#include <QtCore/QString>

namespace quilta {

// The disposition through the text table; a value the table does not know comes back unchanged.
QUILTA_APP_EXPORT QString callDispositionLabel(const CallRecord& record);
// "Video" for a video call, else "Voice".
QUILTA_APP_EXPORT QString callModeLabel(const CallRecord& record);
// Disposition · mode, and " · Phone" for a call of the phone system when `withPhone`.
QUILTA_APP_EXPORT QString callSubtitle(const CallRecord& record, bool withPhone);
// "started_at" in local time as "dd/MM/yyyy HH:mm" (the UI language's date locale); a text that
// does not parse comes back unchanged.
QUILTA_APP_EXPORT QString callDateText(const QString& started);
// "Duration: m:ss" with the whole minutes (never carried into hours).
QUILTA_APP_EXPORT QString callDurationLine(qint64 seconds);
// The arrow of "direction" (else of the disposition): "call_made" or "call_received", and
// "call_missed_outgoing" / "call_missed" when missed.
QUILTA_APP_EXPORT QString callDirectionIcon(const CallRecord& record);
// Red for a missed call, else the theme's primary colour.
QUILTA_APP_EXPORT QColor callAccent(const CallRecord& record);
// The picture address made absolute against the chat server.
QUILTA_APP_EXPORT QString callAvatarUrl(const CallRecord& record);

}  // namespace quilta
