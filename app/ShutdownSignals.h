#pragma once
// SIGINT and SIGTERM end the program in order, as the window's close button does: the signal
// handler only writes a byte into a pipe (the self-pipe), and the main run loop reads the
// pipe once per refresh and asks the application to end there, on the main thread, where
// the settings are flushed and the cookie file written.
//
// Main thread only, apart from the handler.

namespace engine {
class DisplayLink;
}

class ShutdownSignals {
  public:
    // Installs the handlers and the pipe; false (with one log line) when they cannot be made.
    static bool install();
    // Whether a signal arrived since the last call; drains the pipe.
    static bool takeRequest();
    // Watches the pipe on the main run loop: a signal ends the director (and with it the view
    // and the run loop).
    static void watchOnMainRunLoop();
};
