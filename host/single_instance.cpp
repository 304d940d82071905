/*
 * Decides at start-up whether this process becomes the listening instance or passes its arguments
 * to one that already listens. start() probes the socket with blocking waits, so it needs no
 * running event loop, and calls listen() only when nobody is there. The receiving side is driven
 * by signals: it collects a length-prefixed message, decodes it, answers with one byte and emits
 * messageReceived(). A primary therefore acknowledges later launches only once its event loop
 * runs.
 */
#include "single_instance.h"

#include "autostart_entry.h"
#include "host_profile.h"

#include <QtCore/QDataStream>
#include <QtCore/QDir>
#include <QtCore/QLockFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "quilta-instance")

namespace host {

namespace {

constexpr quint32 kMagic = 0x514c5441;  // "QLTA"
constexpr char kAck = 'K';
// A client that never finishes its message is dropped after this long.
constexpr int kClientTimeoutMs = 5000;

// The frame is a 4-byte big-endian length followed by the payload. No arguments and the folder "/"
// give 4 bytes of magic, 4 of list count and 4 + 2 of string: a length of 14 and 18 bytes in all.
QByteArray encode(const QStringList& arguments, const QString& workingDirectory) {
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kMagic << arguments << workingDirectory;
    }
    QByteArray framed(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), framed.data());
    return framed + payload;
}

bool decode(const QByteArray& payload, QStringList* arguments, QString* workingDirectory) {
    QDataStream in(payload);
    // Must equal the version set in encode(), because the stream layout depends on it and the two
    // processes may run different Qt releases.
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    in >> magic;
    // A payload too short for the magic leaves 0 here and is refused as well.
    if (magic != kMagic) return false;
    in >> *arguments >> *workingDirectory;
    return in.status() == QDataStream::Ok;
}

// A relative name is resolved against the temporary folder, where QLocalServer puts such sockets
// too, so the lock lies beside the socket.
QString lockPathFor(const QString& serverName) {
    const QString base = QDir::isAbsolutePath(serverName) ? serverName : QDir::tempPath() + QLatin1Char('/') + serverName;
    return base + QStringLiteral(".lock");
}

// Keeps "nobody listens" apart from "somebody is there but did not confirm", since only the first
// lets start() take over the name.
enum class HandOff { Delivered, NoServer, NoAnswer };

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(serverName.isEmpty() ? defaultServerName() : std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName() {
    const QString fromEnv = qEnvironmentVariable("QUILTA_INSTANCE_SOCKET");
    if (!fromEnv.isEmpty()) return fromEnv;
    // A profile's socket lies beside the installed client's (a socket path must stay short), under
    // a name of its own.
    const QString tag = profileTag();
    const QString name = tag.isEmpty() ? QStringLiteral("%1-%2.socket").arg(QLatin1String(kAppId)).arg(::getuid())
                                       : QStringLiteral("%1-%2-profile-%3.socket").arg(QLatin1String(kAppId)).arg(::getuid()).arg(tag);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) return name;  // QLocalServer puts it in the temporary folder
    return runtime + QLatin1Char('/') + name;
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

SingleInstance::Role SingleInstance::start(const QStringList& arguments, int timeoutMs) {
    // Two launches at the same moment must not both decide to be the first.
    QLockFile lock(lockPathFor(serverName_));
    // The lock is held until start() returns, so it covers both the probe and listen(): a launch
    // that waited for it finds the first one's socket.
    if (!lock.tryLock(timeoutMs)) qCWarning(lcInstance) << "could not take the start-up lock; going on without it";

    QLocalSocket socket;
    socket.connectToServer(serverName_);
    HandOff outcome = HandOff::NoServer;
    // Each wait gets the whole timeoutMs. With the default 3000, lock, connection, write and
    // answer can block for about 12 seconds together.
    if (socket.waitForConnected(timeoutMs)) {
        outcome = HandOff::NoAnswer;
        socket.write(encode(arguments, QDir::currentPath()));
        if (socket.waitForBytesWritten(timeoutMs)) {
            // Looks at the bytes already received before waiting, and stops on a timeout or a
            // disconnect.
            while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(timeoutMs)) {}
            char ack = 0;
            if (socket.getChar(&ack) && ack == kAck) outcome = HandOff::Delivered;
        }
        socket.abort();
    } else if (socket.error() == QLocalSocket::SocketTimeoutError) {
        // A timeout does not prove the name is free. Counting it as NoServer would let listen()
        // remove the socket file of a busy but living instance.
        outcome = HandOff::NoAnswer;
    }

    switch (outcome) {
    case HandOff::Delivered:
        return Role::Secondary;
    case HandOff::NoAnswer:
        qCWarning(lcInstance) << "another instance holds the socket but did not take the arguments";
        return Role::Failed;
    case HandOff::NoServer:
        listen();
        return Role::Primary;
    }
    return Role::Primary;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    // Limits the socket to the current user; it has to be set before listen() to take effect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    if (server_->listen(serverName_)) return;
    // Nobody answered a moment ago, so a socket file there is left over from a program that died.
    QLocalServer::removeServer(serverName_);
    if (!server_->listen(serverName_))
        qCWarning(lcInstance) << "cannot listen for later launches:" << server_->errorString();
}

void SingleInstance::onNewConnection() {
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // A message may arrive in pieces. The readyRead handler shares this buffer between its
        // calls and frees it when the socket's connection goes.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kClientTimeoutMs, socket, [guard] { if (guard) guard->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() < 4) return;
            const quint32 length = qFromBigEndian<quint32>(buffer->constData());
            // Checked before the message is complete, so a huge announced length is refused at
            // once instead of being collected.
            if (length > kMaxMessage || buffer->size() > kMaxMessage + 4) {
                qCWarning(lcInstance) << "dropped an oversized hand-off";
                socket->abort();
                return;
            }
            if (buffer->size() < qsizetype(length) + 4) return;
            QStringList arguments;
            QString workingDirectory;
            const bool ok = decode(buffer->mid(4, length), &arguments, &workingDirectory);
            buffer->clear();
            if (!ok) {
                socket->abort();
                return;
            }
            // The answer leaves before the signal is emitted, so slow slots do not use up the
            // sender's timeout.
            socket->putChar(kAck);
            socket->flush();
            socket->disconnectFromServer();
            emit messageReceived(arguments, workingDirectory);
        });
    }
}

}  // namespace host
