#pragma once
// UnansweringListener: a loopback listener whose accept queue is already full. The system
// drops every further connection request to it without an answer, as a server that has gone
// silent would: a client's connect waits for its own time-out. Nothing leaves the machine.

#include <cstdint>

namespace test_support {

class UnansweringListener {
  public:
    UnansweringListener();
    ~UnansweringListener();
    UnansweringListener(const UnansweringListener&) = delete;
    UnansweringListener& operator=(const UnansweringListener&) = delete;

    // The port on 127.0.0.1; 0 when the listener could not be set up.
    std::uint16_t port() const { return _port; }

  private:
    int _listener = -1;  // owned
    int _filler = -1;    // owned; the connection that fills the queue
    std::uint16_t _port = 0;
};

}  // namespace test_support
