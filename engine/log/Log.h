#pragma once
// The one diagnostic output of the engine and the game.
//
// engine::log formats printf-style, appends a newline and writes the line to standard output
// with no prefix, level or time stamp, then offers the same text (newline included) to the
// debug console when one has registered itself. Safe to call from any thread.

#include <cstdarg>

namespace engine {

// Longest line written: the buffer is 16 KiB and three bytes stay free for the newline.
constexpr int kMaxLogLength = 16 * 1024;

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWithArgs(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Receives every logged line, newline included. The debug console installs one while it
// exists and clears it (nullptr) before it goes away; the log itself never creates it.
using LogConsoleHook = void (*)(const char* text);
void setLogConsoleHook(LogConsoleHook hook);

}  // namespace engine
