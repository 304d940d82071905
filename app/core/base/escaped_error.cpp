/*
 * Passes an escaped exception to one global function pointer or, while none is installed, logs it
 * as a warning under its own category.
 */
#include "core/base/escaped_error.h"

#include <QtCore/QLoggingCategory>

#include <typeinfo>

namespace quilta {

Q_LOGGING_CATEGORY(lcEscapedErrors, "quilta-error")

namespace {

// Constant-initialised, so a handler installed while other files start up is never overwritten.
constinit EscapedErrorHandler g_escapedErrorHandler = nullptr;

}  // namespace

void passEscaped(std::exception_ptr error) {
    if (EscapedErrorHandler handler = g_escapedErrorHandler) {
        handler(error);
        return;
    }
    try {
        // A null error skips the rethrow, which would be undefined, and is logged as "(none)" by
        // the next line.
        if (error) std::rethrow_exception(error);
        qCWarning(lcEscapedErrors) << "uncaught error: (none)";
    } catch (const std::exception& e) {
        // The catch by reference lets typeid name the actual class thrown, not just
        // std::exception.
        qCWarning(lcEscapedErrors).noquote() << "uncaught error:" << typeid(e).name() << QString::fromUtf8(e.what());
    } catch (...) {
        qCWarning(lcEscapedErrors) << "uncaught error: unknown error";
    }
}

void setEscapedErrorHandler(EscapedErrorHandler handler) { g_escapedErrorHandler = handler; }

}  // namespace quilta
