#include "core/base/loopback_host.h"

#include <QtCore/QList>
#include <QtCore/QUrl>

namespace quilta {
namespace {

// Whether `text` is a dotted IPv4 address in canonical form (as QUrl writes one) within
// 127.0.0.0/8.
bool isLoopbackIpv4(QStringView text) {
    const QList<QStringView> parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    int first = -1;
    for (const QStringView part : parts) {
        if (part.isEmpty() || part.size() > 3) return false;
        bool ok = false;
        const int n = part.toInt(&ok, 10);
        if (!ok || n < 0 || n > 255) return false;
        if (first < 0) first = n;
    }
    return first == 127;
}

}  // namespace

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    // QUrl reads every form an IP address may be written in and writes it back in one form:
    // dotted decimal for IPv4, compressed lower case for IPv6. Any other name stays a name.
    // Only the characters of a written address go on to QUrl, which would also take a name in
    // brackets, percent-encoded or in other scripts and turn it into an address.
    const QString written = host.trimmed();
    for (const QChar c : written) {
        const bool addressChar = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                                 || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (!addressChar && !(c == QLatin1Char('%') && written.contains(QLatin1Char(':')))) return false;
    }
    QUrl url;
    url.setHost(written);
    if (!url.isValid()) return false;
    const QString normal = url.host();
    if (normal.isEmpty()) return false;
    // A name that is not an address stays as it was written and is not loopback ("127.0.0.1.").
    if (!normal.contains(QLatin1Char(':'))) return isLoopbackIpv4(normal);
    const qsizetype scope = normal.indexOf(QLatin1Char('%'));
    const QString address = scope < 0 ? normal : normal.left(scope);
    if (address == QLatin1String("::1")) return true;
    static const QLatin1String mapped("::ffff:");
    return address.startsWith(mapped) && isLoopbackIpv4(QStringView(address).mid(mapped.size()));
}

}  // namespace quilta
