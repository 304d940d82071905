/*
 * Runs 32-bit FNV-1a over bytes or over whole UTF-16 units; the Latin-1 and UTF-8 variants hand
 * their bytes to the byte loop.
 */
#include "core/base/stable_hash.h"

#include <QtCore/QByteArray>

namespace quilta {
namespace {

constexpr quint32 kFnvOffset = 0x811C9DC5u;
constexpr quint32 kFnvPrime = 16777619u;

}  // namespace

quint32 fnv1a32(QByteArrayView bytes) {
    quint32 h = kFnvOffset;
    for (const char c : bytes) {
        // Without quint8, a signed char holding 0xE9 would widen to 0xFFFFFFE9 and change the
        // hash.
        h ^= quint32(quint8(c));
        h *= kFnvPrime;
    }
    return h;
}

quint32 fnv1a32(QStringView text) {
    quint32 h = kFnvOffset;
    for (const QChar c : text) {
        h ^= quint32(c.unicode());
        h *= kFnvPrime;
    }
    return h;
}

quint32 fnv1a32(QLatin1StringView text) { return fnv1a32(QByteArrayView(text.data(), text.size())); }

quint32 fnv1a32Utf8(QStringView text) {
    const QByteArray bytes = text.toUtf8();
    return fnv1a32(QByteArrayView(bytes));
}

}  // namespace quilta
