/*
 * Writes printf-style log text to standard output and flushes it immediately.
 */
#include "game/Net/NetLog.h"

#include <cstdarg>
#include <cstdio>

void netLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}
