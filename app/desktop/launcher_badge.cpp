/*
 * Broadcasts the unread count as a D-Bus signal that names this program by its desktop file. No
 * answer is awaited.
 */
#include "desktop/launcher_badge.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtGui/QGuiApplication>

#include <algorithm>

namespace quilta {

QVariantMap launcherCountProperties(int count) {
    // Negative counts become 0: -3 gives count 0 and hides the badge, 5 gives 5 and shows it. The
    // 64-bit type also fixes the D-Bus type of the value.
    const qint64 n = std::max(count, 0);
    return {{QStringLiteral("count"), n}, {QStringLiteral("count-visible"), n > 0}};
}

QString launcherAppUri() {
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty()) name = QStringLiteral("quilta");
    // The name may come with or without the suffix; either way it ends up there once.
    if (!name.endsWith(QLatin1String(".desktop"))) name += QLatin1String(".desktop");
    return QStringLiteral("application://") + name;
}

void sendLauncherCount(int count) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/quilta"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << launcherAppUri() << launcherCountProperties(count);
    bus.send(signal);
}

}  // namespace quilta
