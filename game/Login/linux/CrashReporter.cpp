/*
 * Records in static members the first start of the reporter, with its identifier and debug flag,
 * and lets tests forget it.
 */
#include "game/Login/linux/CrashReporter.h"

#include "engine/log/Log.h"

int CrashReporter::s_starts = 0;
std::string CrashReporter::s_reporterId;
bool CrashReporter::s_debugMode = false;

void CrashReporter::start(const std::string& reporterId, bool debugMode) {
    // A repeated start only writes a log line; the first identifier and flag stay.
    if (s_starts > 0) {
        engine::log("CrashReporter: already started");
        return;
    }
    s_starts = 1;
    s_reporterId = reporterId;
    s_debugMode = debugMode;
}

void CrashReporter::reset() {
    s_starts = 0;
    s_reporterId.clear();
    s_debugMode = false;
}
