#pragma once
// SIGINT, SIGTERM and SIGHUP (the terminal that started the program closed) end the program in
// order, as the window's close button does: the signal handler only writes the signal's number
// into a pipe (the self-pipe), and the main run loop reads the pipe once per refresh and asks
// the application to end there, on the main thread, where the settings are flushed and the
// cookie file written.
//
// Once that orderly end is done the program still ends as the signal would have ended it
// (endAsSignalled): the process that started it sees it killed by that signal (a shell's $?
// 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP), so a script that runs it knows the run was
// interrupted and its own trap runs, as with any program in a shell.
//
// Main thread only, apart from the handler.

namespace engine {
class DisplayLink;
}

class ShutdownSignals {
  public:
    // Installs the handlers and the pipe; false (with one log line) when they cannot be made.
    // From then on a signal no longer kills the program at once: it waits in the pipe for the
    // run loop (watchOnMainRunLoop) or for received().
    static bool install();
    // The signal that arrived since the last call (the first of several), or 0; drains the pipe.
    static int takeRequest();
    // Watches the pipe on the main run loop: a signal ends the director (and with it the view
    // and the run loop).
    static void watchOnMainRunLoop();
    // The first signal that asked the program to end since install(), or 0: those the run loop
    // took and those still in the pipe.
    static int received();
    // Ends the process by `signal` (SIGINT, SIGTERM or SIGHUP), after flushing the standard
    // streams: its default action restored, unblocked and raised. Should the signal not end it, the
    // process exits with 128 + the signal, as a shell reports it.
    [[noreturn]] static void endAsSignalled(int signal);
};
