#pragma once

#include <QtCore/QString>

namespace quilta::devserver {

// Demo texts are written inline as UTF-8 literals.
inline QString S(const char* text) { return QString::fromUtf8(text); }

}  // namespace quilta::devserver
