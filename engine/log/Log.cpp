#include "engine/log/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>

namespace engine {

namespace {
std::atomic<LogConsoleHook> g_consoleHook{nullptr};
}

void setLogConsoleHook(LogConsoleHook hook) {
    g_consoleHook.store(hook, std::memory_order_release);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logWithArgs(format, args);
    va_end(args);
}

void logWithArgs(const char* format, va_list args) {
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kMaxLogLength]);
    if (!buffer) return;

    // A negative result is an encoding error: a bigger buffer would not help, so the line is
    // dropped rather than retried.
    int written = vsnprintf(buffer.get(), kMaxLogLength - 3, format, args);
    if (written < 0) return;

    int length = written < kMaxLogLength - 4 ? written : kMaxLogLength - 4;
    buffer[length] = '\n';
    buffer[length + 1] = '\0';

    fputs(buffer.get(), stdout);
    fflush(stdout);

    if (LogConsoleHook hook = g_consoleHook.load(std::memory_order_acquire)) hook(buffer.get());
}

}  // namespace engine
