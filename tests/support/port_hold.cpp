#include "support/port_hold.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quilta::test {

PortHold::~PortHold() { release(); }

bool PortHold::hold(quint16 port) {
    release();
    if (port == 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bound without SO_REUSEADDR, no listener can share the port. The server's own connections
    // may still linger in TIME_WAIT on it, which only a reusing bind gets past; such a hold still
    // refuses connections, and the kernel does not pick a bound port for port 0.
    int fd = -1;
    for (const int reuse : {0, 1}) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) break;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) return false;
    fd_ = fd;
    port_ = port;
    return true;
}

void PortHold::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

}  // namespace quilta::test
