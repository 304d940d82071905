#pragma once
// The per-user memory of a list's filter choice, shared by every screen with a remembered filter.
// Stored per signed-in user (id 0 when nobody is signed in) under key + "_" + id.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

QUILTA_APP_EXPORT QString rememberedFilterPrefKey(const QString& key);
// The stored choice when it is one of `allowed`, else `fallback`. Writes nothing.
QUILTA_APP_EXPORT QString rememberedFilter(const QString& key, const QString& fallback, const QStringList& allowed);
// Stores the choice; a failure leaves the previous value and is not reported.
QUILTA_APP_EXPORT void rememberFilter(const QString& key, const QString& value);

}  // namespace quilta
