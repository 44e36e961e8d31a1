#include "tests/support/StateWait.h"

#include <thread>

namespace test_support {

namespace {

constexpr std::chrono::milliseconds kPollPause{1};

}  // namespace

::testing::AssertionResult waitFor(const std::string& what, const std::function<bool()>& done,
                                   const std::function<void()>& step,
                                   std::chrono::milliseconds watchdog) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > watchdog) {
            return ::testing::AssertionFailure()
                   << "waited " << std::chrono::duration_cast<std::chrono::seconds>(waited).count()
                   << " s (the watchdog) for " << what;
        }
        if (step) step();
        // Pacing, never a verdict: the threads the test waits for get the processor between
        // polls (on two cores a spinning poll would starve them), however long the pause lasts.
        std::this_thread::sleep_for(kPollPause);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test_support
