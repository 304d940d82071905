#pragma once

#include <QtCore/QtGlobal>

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

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

}  // namespace quilta::test
