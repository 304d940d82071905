#pragma once

#include <QtCore/QtGlobal>
#include <QtNetwork/QHostAddress>

namespace quilta::test {

// Keeps a closed fake server's loopback port taken, so the address keeps refusing connections.
// Tests run in parallel: a port given back at close() can be handed to another test's server
// (every fake server listens on port 0), and a test that expects "no server" would reach it.
// A bound socket that never listens refuses every connection, and the kernel does not pick a
// bound port for a new listener.
class PortHold {
public:
    PortHold() = default;
    ~PortHold();
    PortHold(const PortHold&) = delete;
    PortHold& operator=(const PortHold&) = delete;

    // Takes 127.0.0.1:port; false when it could not (the port stays free then).
    bool hold(quint16 port);
    void release();
    quint16 port() const { return port_; }  // 0 when nothing is held

    // A fake server's listen() and close() (QTcpServer, QWebSocketServer): listening gives the
    // held port back first (the server may want it again), and a failed listen keeps it held.
    template <class Server>
    bool listen(Server& server, quint16 port) {
        const quint16 held = port_;
        release();
        if (server.listen(QHostAddress::LocalHost, port)) return true;
        hold(held);  // still closed: the old address keeps refusing
        return false;
    }
    template <class Server>
    void close(Server& server) {
        const quint16 was = server.serverPort();
        server.close();
        hold(was);
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

}  // namespace quilta::test
