#pragma once
// Small client-side helpers for the tests of the fake servers: a real QNetworkAccessManager or
// a raw socket talks to the server under test.
//
// The waits run a real event loop (not QTest::qWaitFor, which sleeps 10 ms between rounds and
// makes a bulk transfer crawl).
#include "support/wait_until.h"

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QtTest>

#include <functional>

namespace quilta::test {

// Runs the event loop until `done` holds (checked on every event batch and every 2 ms).
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) { return waitUntil(done, timeoutMs); }

// Waits for `reply` to finish (at most `timeoutMs`); true when it did.
inline bool waitFinished(QNetworkReply* reply, int timeoutMs = 5000) {
    if (reply->isFinished()) return true;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return reply->isFinished();
}

inline int statusOf(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Writes `data` on a fresh connection to 127.0.0.1:`port` and reads until the server closes
// the connection or `until` is found in what came back (or the time is up).
inline QByteArray rawExchange(quint16 port, const QByteArray& data, const QByteArray& until = {},
                              int timeoutMs = 5000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(data);
    QByteArray got;
    spinUntil([&] {
        got += socket.readAll();
        if (!until.isEmpty() && got.contains(until)) return true;
        return socket.state() != QAbstractSocket::ConnectedState;
    }, timeoutMs);
    got += socket.readAll();
    return got;
}

}  // namespace quilta::test
