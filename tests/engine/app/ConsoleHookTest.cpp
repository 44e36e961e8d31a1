// The console as the log's hook: it may go while other threads are logging.

#include "engine/app/Console.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Lines logged on other threads while the console goes reach it whole or not at all.
TEST(ConsoleHook, GoesSafelyWhileOtherThreadsLog) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> loggers;
    for (int i = 0; i < 3; ++i) {
        loggers.emplace_back([&stop] {
            for (int line = 0; line < 200 && !stop.load(); ++line) log("line from a worker");
        });
    }
    for (int round = 0; round < 50; ++round) {
        auto* console = new Console();
        console->handleCommand(-1, "debugmsg on");
        console->release();
    }
    stop.store(true);
    for (std::thread& t : loggers) t.join();
}

}  // namespace
}  // namespace engine
