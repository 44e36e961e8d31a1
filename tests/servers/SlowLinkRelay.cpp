#include "tests/servers/SlowLinkRelay.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "servers/SlowLink.h"

namespace servers_test {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Each write is a piece of its own on the wire, as the servers' are.
void noDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A watchdog, never a verdict: a write that cannot go on for this long means the reader has
// stopped, and the relay gives up (the test then fails on what it waited for, by name).
constexpr std::chrono::minutes kWriteLimit{2};

}  // namespace

std::unique_ptr<SlowLinkRelay> SlowLinkRelay::open(std::uint16_t port) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0) return nullptr;
    sockaddr_in address = loopback(port);
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(server);
        return nullptr;
    }
    noDelay(server);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in own = loopback(0);
    socklen_t length = sizeof own;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&own), &length) != 0) {
        if (listener >= 0) ::close(listener);
        ::close(server);
        return nullptr;
    }
    return std::unique_ptr<SlowLinkRelay>(new SlowLinkRelay(server, listener, ntohs(own.sin_port)));
}

SlowLinkRelay::SlowLinkRelay(int server, int listener, std::uint16_t port)
    : _server(server), _listener(listener), _port(port) {
    if (::pipe2(_wake, O_CLOEXEC) != 0) _wake[0] = _wake[1] = -1;
    _thread = std::thread([this] { run(); });
}

SlowLinkRelay::~SlowLinkRelay() {
    // Ends a write to the server that waits for room, and wakes the thread's poll.
    ::shutdown(_server, SHUT_RDWR);
    const char wake = 1;
    if (_wake[1] >= 0) (void)!::write(_wake[1], &wake, 1);
    _thread.join();
    ::close(_server);
    ::close(_listener);
    if (_wake[0] >= 0) ::close(_wake[0]);
    if (_wake[1] >= 0) ::close(_wake[1]);
}

void SlowLinkRelay::run() {
    pollfd accepting[2] = {{_listener, POLLIN, 0}, {_wake[0], POLLIN, 0}};
    while (::poll(accepting, 2, -1) < 0 && errno == EINTR) {
    }
    if (!(accepting[0].revents & POLLIN)) return;
    const int client = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    noDelay(client);

    char buffer[8192];
    for (;;) {
        pollfd ends[3] = {{client, POLLIN, 0}, {_server, POLLIN, 0}, {_wake[0], POLLIN, 0}};
        if (::poll(ends, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ends[2].revents) break;
        // The client's bytes go on slow and ragged; the server's as they came.
        const bool fromClient = ends[0].revents != 0;
        const int from = fromClient ? client : _server;
        const int to = fromClient ? _server : client;
        const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (!servers::SlowLink::writeAll(to, buffer, static_cast<std::size_t>(got),
                                         std::chrono::steady_clock::now() + kWriteLimit,
                                         fromClient))
            break;
    }
    // Either end gone: the other sees the end of the stream.
    ::shutdown(_server, SHUT_RDWR);
    ::close(client);
}

}  // namespace servers_test
