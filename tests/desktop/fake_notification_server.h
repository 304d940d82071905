#pragma once
// A stand-in freedesktop notification server on a private D-Bus of one test: the test starts its
// own `dbus-daemon --session` (CTest runs suites in parallel, and two stand-ins on the shared
// session bus would fight over the name), registers the stand-in on one connection and hands the
// client a second connection by name. The stand-in records every call and can send the server's
// signals (a click, an action, a typed reply, a closed notification).
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtTest/QtTest>

#include "support/wait_until.h"

#include <memory>

namespace quilta::test {

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;  // the id answered
    };

    QStringList caps{QStringLiteral("actions"), QStringLiteral("body")};
    QList<Shown> shown;
    QList<uint> closed;
    uint nextId = 100;

    void click(uint id) { emit ActionInvoked(id, QStringLiteral("default")); }
    void invoke(uint id, const QString& action) { emit ActionInvoked(id, action); }
    void reply(uint id, const QString& text) { emit NotificationReplied(id, text); }
    void dismiss(uint id) { emit NotificationClosed(id, 2); }

public slots:
    QStringList GetCapabilities() { return caps; }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout) {
        Shown s{appName, replacesId, appIcon, summary, body, actions, hints, timeout, 0};
        bool known = false;
        for (const Shown& earlier : shown) known = known || earlier.id == replacesId;
        s.id = replacesId != 0 && known && !closed.contains(replacesId) ? replacesId : nextId++;
        shown << s;
        return s.id;
    }
    void CloseNotification(uint id) {
        closed << id;
        emit NotificationClosed(id, 3);
    }

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
    void NotificationReplied(uint id, const QString& text);
};

// A private bus with the stand-in registered; `clientName` names the client's connection.
class PrivateNotificationBus {
public:
    FakeNotificationServer server;
    QString clientName;

    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

    // Starts the daemon and connects; false (with the reason in `error`) when it could not.
    bool start(bool withServer = true) {
        static int counter = 0;
        const int n = ++counter;
        serviceName_ = QStringLiteral("notify-service-%1").arg(n);
        clientName = QStringLiteral("notify-client-%1").arg(n);
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000)) return fail("dbus-daemon did not start");
        QElapsedTimer t;
        t.start();
        while (!daemon_.canReadLine() && t.elapsed() < scaledWaitMs(5000)) daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) return fail("dbus-daemon gave no address");
        if (withServer) {
            QDBusConnection service = QDBusConnection::connectToBus(address_, serviceName_);
            if (!service.isConnected()) return fail("no service connection");
            if (!service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
                return fail("could not register the stand-in");
            if (!service.registerService(QStringLiteral("org.freedesktop.Notifications"))) return fail("name taken");
        }
        if (!QDBusConnection::connectToBus(address_, clientName).isConnected()) return fail("no client connection");
        return true;
    }

    ~PrivateNotificationBus() {
        if (!serviceName_.isEmpty()) {
            QDBusConnection(serviceName_).unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            QDBusConnection::disconnectFromBus(serviceName_);
        }
        if (!clientName.isEmpty()) QDBusConnection::disconnectFromBus(clientName);
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }

    // Waits until every call the client sent before now has reached the stand-in: a call on the
    // client's connection is answered after the ones before it.
    bool settle(int ms = 5000) {
        QDBusConnection client(clientName);
        QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                           QStringLiteral("/org/freedesktop/Notifications"),
                                                           QStringLiteral("org.freedesktop.Notifications"),
                                                           QStringLiteral("GetCapabilities"));
        QDBusPendingCallWatcher watcher(client.asyncCall(ping, scaledWaitMs(ms)));
        bool done = watcher.isFinished();
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&done] { done = true; });
        QElapsedTimer t;
        t.start();
        while (!done && t.elapsed() < scaledWaitMs(ms)) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done;
    }

    const QString& error() const { return error_; }

private:
    bool fail(const char* why) {
        error_ = QString::fromLatin1(why);
        return false;
    }
    QProcess daemon_;
    QString address_;
    QString serviceName_;
    QString error_;
};

}  // namespace quilta::test
