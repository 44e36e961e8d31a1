/*
 * Opens a listening TCP socket on the loopback address at a port the system picks, and turns each
 * accepted descriptor into a PeerConnection that carries the stored cipher settings;
 * bindLoopback() serves both the constructor and unusedPort().
 */
#include "servers/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace servers {

int bindLoopback(std::uint16_t* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() then reads back the one it chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

LoopbackServer::LoopbackServer(const PacketCipherSettings& settings, int receiveBufferBytes)
    : _settings(settings) {
    // On any failure _fd ends as -1, so isListening() is false and accept() returns null at once.
    _fd = bindLoopback(&_port);
    // A size that is not positive keeps the kernel's default; a failed setsockopt abandons the
    // socket just as a failed listen() does.
    const bool sized =
        receiveBufferBytes <= 0 ||
        setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes) == 0;
    if (_fd >= 0 && (!sized || listen(_fd, SOMAXCONN) != 0)) {
        ::close(_fd);
        _fd = -1;
    }
}

LoopbackServer::~LoopbackServer() {
    if (_fd >= 0) ::close(_fd);
}

std::unique_ptr<PeerConnection> LoopbackServer::accept(std::chrono::milliseconds timeout) {
    if (_fd < 0) return nullptr;
    // One deadline covers every retry, so an EINTR restart does not lengthen the wait; a timeout
    // of zero or less polls once without blocking.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting{_fd, POLLIN, 0};
        const int ready = poll(&waiting, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return nullptr;
        const int fd = accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0 && errno == EINTR) continue;
        // An accept failure other than EINTR gives null, the same as a time-out.
        if (fd < 0) return nullptr;
        return std::make_unique<PeerConnection>(fd, _settings);
    }
}

// The port is free only at the moment of release; nothing reserves it afterwards.
std::uint16_t LoopbackServer::unusedPort() {
    std::uint16_t port = 0;
    const int fd = bindLoopback(&port);
    if (fd < 0) return 0;
    ::close(fd);
    return port;
}

}  // namespace servers
