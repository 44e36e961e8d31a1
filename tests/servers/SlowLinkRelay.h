#pragma once
// SlowLinkRelay: the client's half of the slow-link switch (servers/SlowLink.h) for the servers'
// test clients. Their sockets are the game's own NetSocket, which writes as it always does; with
// the switch on, RoomClient and LoginClient connect through a relay on a loopback port of its
// own, which passes the client's bytes on to the server slow and ragged and the server's back
// as they come (the server's writes are ragged already). Either end closing closes the other.
//
// Threads: the relay runs one thread of its own; the test's thread makes and destroys it.

#include <cstdint>
#include <memory>
#include <thread>

namespace servers_test {

class SlowLinkRelay {
  public:
    // Connects to the server at 127.0.0.1:`port` first, so that a server that is not there
    // fails as a direct connect would: null then. Otherwise the relay waits for its one client.
    static std::unique_ptr<SlowLinkRelay> open(std::uint16_t port);
    ~SlowLinkRelay();  // ends both connections and the thread

    SlowLinkRelay(const SlowLinkRelay&) = delete;
    SlowLinkRelay& operator=(const SlowLinkRelay&) = delete;

    // The port the client connects to.
    std::uint16_t port() const { return _port; }

  private:
    SlowLinkRelay(int server, int listener, std::uint16_t port);
    void run();

    const int _server;    // owned; the connection to the server
    const int _listener;  // owned
    const std::uint16_t _port;
    int _wake[2] = {-1, -1};  // owned; a byte written ends the thread
    std::thread _thread;
};

}  // namespace servers_test
