#pragma once
// The crash and usage reporter, a stand-in of our own: it records that it was started (once per
// process, with the reporter's identifier from the settings and debug mode off) and reports
// nothing anywhere. The identifier is never logged.
//
// Main thread only.

#include <string>

class CrashReporter {
  public:
    // The first start of the process is recorded; later ones are ignored.
    static void start(const std::string& reporterId, bool debugMode);

    static int startCount() { return s_starts; }
    static bool isStarted() { return s_starts > 0; }
    static const std::string& reporterId() { return s_reporterId; }
    static bool debugMode() { return s_debugMode; }
    // Forgets the start (tests).
    static void reset();

  private:
    static int s_starts;
    static std::string s_reporterId;
    static bool s_debugMode;
};
