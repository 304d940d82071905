#pragma once
// Errors that escape the application's own handling are reported to the business server
// ("api/mobile/client_error.php"), at most once per error per minute and only while someone is
// signed in. ErrorReport::install() switches the reporting on; the start-up calls it first.
//
// Escaped errors reach the reporter through reportEscaped(): fireAndForget() (fire_and_forget.h)
// hands it whatever an un-awaited task throws, and the error boundary of the views hands it
// failed view builds (ErrorReport::reportFramework).
#include "app_export.h"

#include <QtCore/QString>

#include <exception>
#include <functional>

namespace quilta {

// An error as the report shows it: the name of its type and its full text form.
struct QUILTA_APP_EXPORT ErrorInfo {
    QString type;
    QString text;

    // The type name and text of a thrown value (ApiException: its text form; std::exception:
    // what(); anything else: the thrown type's name and "unknown error").
    static ErrorInfo fromException(std::exception_ptr error);
    bool operator==(const ErrorInfo&) const = default;
};

class QUILTA_APP_EXPORT ErrorReport {
public:
    static constexpr int kStackLines = 25;
    static constexpr qint64 kRepeatMs = 60'000;
    static constexpr int kShortTextLength = 160;

    // Switches reporting on (once; later calls change nothing).
    static void install();
    static bool isInstalled();

    // Sends one report unless signed out or the same error was sent less than 60 s ago. Returns
    // at once and never fails; the reply and any failure are ignored.
    static void send(const ErrorInfo& error, const QString& stack, const QString& screen);
    // A view that failed to build (the error boundary), with the view's name as the screen.
    static void reportFramework(const ErrorInfo& error, const QString& stack, const QString& screen);

    // The first line of the text, trimmed; cut to 160 characters followed by "…".
    static QString shortText(const QString& text);
    // The report key: type, ":" and the short text.
    static QString keyOf(const ErrorInfo& error);
    // The first 25 lines of a stack trace text, joined with line feeds.
    static QString stackHead(const QString& stack);

    // Tests: a fresh state (not installed, no keys). Time comes from Clock::I().
    static void resetForTest();
};

// Hands an error that nobody caught to the reporter (screen "async"). Without a stack the current
// call stack is taken. Logs one line in every case.
QUILTA_APP_EXPORT void reportEscaped(std::exception_ptr error, const QString& stack = {});
QUILTA_APP_EXPORT void reportEscaped(const QString& message, const QString& stack = {});

// The current call stack as text, one frame a line ("#0 function (module)"), innermost first,
// without the frames of this function and `skip` more.
QUILTA_APP_EXPORT QString captureStack(int skip = 0);

}  // namespace quilta
