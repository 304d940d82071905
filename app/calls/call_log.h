#pragma once
// The call controller's console lines ("quilta-call: …", category "quilta-call") and the texts of
// failures. Lines never carry session descriptions, candidates or credentials: failures are
// written by their message only.
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <exception>

namespace quilta {

// Writes a line under the category "quilta-call" (shown as "quilta-call: " + text).
void callLog(const QString& text);
// A failure's text for the console: an ApiException's status and message, an engine's or any
// other exception's message.
QString callErrorLogText(std::exception_ptr error);
// The user text of a failed request (apiErrorText).
QString callApiErrorText(std::exception_ptr error);
// A map as compact JSON text.
QString callJsonText(const QVariantMap& map);

}  // namespace quilta
