/*
 * Binds a loopback listener with a backlog of 0 and connects one socket to it that is never
 * accepted, so its queue is full. The destructor closes both sockets.
 */
#include "tests/support/UnansweringListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "servers/LoopbackServer.h"

namespace test_support {

UnansweringListener::UnansweringListener() {
    std::uint16_t port = 0;
    _listener = servers::bindLoopback(&port);
    if (_listener < 0 || listen(_listener, 0) != 0) return;
    // A backlog of 0 still queues one connection; this one fills the queue.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    _filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A failed socket or connect call leaves _port at 0, which port() reports as no listener.
    if (::connect(_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        _port = port;
}

UnansweringListener::~UnansweringListener() {
    if (_filler >= 0) ::close(_filler);
    if (_listener >= 0) ::close(_listener);
}

}  // namespace test_support
