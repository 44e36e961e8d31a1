#pragma once
// Waiting on state where a test crosses real sockets and threads: a condition is polled until
// it holds, and the wall clock bounds the wait only as a watchdog. The watchdog is generous (a
// sanitized build on a machine loaded by parallel builds runs many times slower than an idle
// one), so a verdict never depends on the machine's speed; it only ends a test that would
// otherwise hang, and the failure names what the test waited for.
//
//     ASSERT_TRUE(waitFor("the deal to reach the scene", [&] { return queued() >= 1; }));
//     ASSERT_TRUE(waitFor("the code picture", [&] { return shown(); }, [&] { pump(); }));
//
// A check that something does NOT happen cannot wait on state; it keeps its own short wait
// where the thing, had it happened, would already be there (a connection made in a frame
// that has run is in the listener's backlog).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace test_support {

// The watchdog of every wait on state.
constexpr std::chrono::minutes kWatchdog{3};

// Polls `done` until it holds, running `step` (when given) between polls and pausing a
// millisecond after it. Fails, naming `what`, only when the watchdog ran out first.
::testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& done,
                                   const std::function<void()>& step = nullptr,
                                   std::chrono::milliseconds watchdog = kWatchdog);

}  // namespace test_support
