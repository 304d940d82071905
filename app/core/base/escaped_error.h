#pragma once
// Where an error goes that escaped every handler (an un-awaited task threw, say). The error
// reporter of the network layer takes such errors over as soon as it is part of the program;
// without it they are only logged.
#include "app_export.h"

#include <QtCore/QString>

#include <exception>

namespace quilta {

using EscapedErrorHandler = void (*)(std::exception_ptr error);

// Hands an error that nobody caught to the installed handler, or logs one line without one.
QUILTA_APP_EXPORT void passEscaped(std::exception_ptr error);

// Installs the handler (nullptr: log only).
QUILTA_APP_EXPORT void setEscapedErrorHandler(EscapedErrorHandler handler);

}  // namespace quilta
