#pragma once
// The environment of the real program started by a test: a scratch home and runtime folder,
// every server address pointing nowhere, no autostart id, no instance socket or profile of the
// caller's, and the person's own keyring kept away (the private one of scripts/test is fine).
#include "host_profile.h"

#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>

namespace hosttest {

inline QProcessEnvironment scratchProgramEnvironment(const QString& home, const QString& runtime) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    for (const char* name : {"QUILTA_CHAT_URL", "QUILTA_DORVEX_URL", "QUILTA_VESTO_URL", "QUILTA_MAIL_URL", "QUILTA_UPDATE_FEED_URL"})
        env.insert(QString::fromLatin1(name), QStringLiteral("http://127.0.0.1:9/"));
    for (const char* name : {"DESKTOP_AUTOSTART_ID", "QUILTA_INSTANCE_SOCKET", host::kProfileEnv})
        env.remove(QString::fromLatin1(name));
    if (qEnvironmentVariable("QUILTA_SECRET_SERVICE") != QLatin1String("1")) env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

}  // namespace hosttest
