#pragma once
// The chat engine's log category ("quilta-engine"), shared by its source files.
#include <QtCore/QLoggingCategory>

namespace quilta {
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
}  // namespace quilta
