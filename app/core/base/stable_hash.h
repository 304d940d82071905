#pragma once
// Hashes that stay the same across runs, builds and machines (unlike qHash, which is seeded per
// process): for colours and figures picked from a name, and for file names derived from an
// address. All are 32-bit FNV-1a.
#include "app_export.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringView>

namespace quilta {

// Over bytes.
QUILTA_APP_EXPORT quint32 fnv1a32(QByteArrayView bytes);
// Over UTF-16 code units. A Latin-1 text hashes as the same text held in UTF-16.
QUILTA_APP_EXPORT quint32 fnv1a32(QStringView text);
QUILTA_APP_EXPORT quint32 fnv1a32(QLatin1StringView text);
// Over the UTF-8 bytes of a text.
QUILTA_APP_EXPORT quint32 fnv1a32Utf8(QStringView text);

}  // namespace quilta
