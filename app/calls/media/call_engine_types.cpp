/*
 * Turns loosely typed input, environment variables and QVariant lists, into the options and server
 * entries of a call. Neither parser reports an error: what it cannot use is skipped or leaves the
 * default in place.
 */
#include "calls/media/call_engine_types.h"

#include <QtCore/QVariantMap>

namespace quilta {

CallEngineOptions CallEngineOptions::fromEnvironment() {
    CallEngineOptions o;
    const QByteArray sources = qgetenv("QUILTA_CALL_TEST_SOURCES").trimmed().toLower();
    // Compared after trimming and lowering, so " Yes " also selects the test sources. Any other
    // text keeps the default.
    if (sources == "1" || sources == "true" || sources == "yes") o.sources = Sources::Test;
    else if (sources == "auto") o.sources = Sources::DevicesElseTest;
    const QString addresses = QString::fromLocal8Bit(qgetenv("QUILTA_CALL_LOCAL_ADDRESSES"));
    for (const QString& part : addresses.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString a = part.trimmed();
        // SkipEmptyParts does not catch parts made of blanks, so "a, ,b" needs this test to give
        // just a and b.
        if (!a.isEmpty()) o.localAddresses << a;
    }
    if (qgetenv("QUILTA_CALL_AUDIO_OUTPUT").trimmed() == "0") o.audioOutput = false;
    return o;
}

QList<CallIceServer> CallIceServer::listFrom(const QVariantList& list) {
    QList<CallIceServer> out;
    for (const QVariant& item : list) {
        if (item.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap m = item.toMap();
        CallIceServer s;
        const QVariant urls = m.value(QStringLiteral("urls"));
        // `urls` may be one string or a list of them.
        if (urls.typeId() == QMetaType::QVariantList || urls.typeId() == QMetaType::QStringList) {
            for (const QVariant& u : urls.toList()) {
                const QString t = u.toString().trimmed();
                if (!t.isEmpty()) s.urls << t;
            }
        } else if (!urls.toString().trimmed().isEmpty()) {
            s.urls << urls.toString().trimmed();
        }
        s.username = m.value(QStringLiteral("username")).toString();
        s.credential = m.value(QStringLiteral("credential")).toString();
        // An entry without a usable URL is dropped, credentials included.
        if (!s.urls.isEmpty()) out << s;
    }
    return out;
}

CallEngineError::CallEngineError(const QString& message) : std::runtime_error(message.toStdString()) {}

}  // namespace quilta
