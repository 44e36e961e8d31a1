#pragma once
// LoopbackServer: a listening socket on 127.0.0.1 (a free port chosen by the system) that
// hands out PeerConnections speaking the server side of the game protocol with the given
// scrambler settings. The local servers are built on it, and tests use it alone as a server
// they drive by hand. Used from one thread.
//
// Hostile servers are scripted on the PeerConnection (a spoofed close, a half frame then a
// reset), with the tests' PeerFlood (a flood), or by never reading: with a small receive
// buffer a server that never reads stops taking the client's bytes after a few kilobytes.

#include <chrono>
#include <cstdint>
#include <memory>

#include "servers/PeerConnection.h"

namespace servers {

// A TCP socket bound to 127.0.0.1 on a port of the system's choice, not yet listening; the
// descriptor (the caller closes it), or -1 on failure.
int bindLoopback(std::uint16_t* port);

class LoopbackServer {
  public:
    // receiveBufferBytes, when positive, is the kernel receive buffer of every accepted
    // connection (set before listening, so the advertised window is small from the start).
    explicit LoopbackServer(const PacketCipherSettings& settings, int receiveBufferBytes = 0);
    ~LoopbackServer();

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool isListening() const { return _fd >= 0; }
    std::uint16_t port() const { return _port; }
    // The listening descriptor (-1 when not listening), for a server that waits on it
    // together with descriptors of its own before it accepts.
    int descriptor() const { return _fd; }

    // The next client connection; null on time-out. A client's connect completes in the
    // system's backlog before this call, so a test may connect first and accept after.
    std::unique_ptr<PeerConnection> accept(std::chrono::milliseconds timeout = kPeerTimeout);

    // A loopback port on which nothing listens (taken from the system, then released).
    static std::uint16_t unusedPort();

  private:
    int _fd = -1;  // owned
    std::uint16_t _port = 0;
    PacketCipherSettings _settings;
};

}  // namespace servers
