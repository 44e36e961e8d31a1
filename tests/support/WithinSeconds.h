#pragma once
// A watchdog for code that could wait for ever (an open of a named pipe waits for a writer):
// the checks run in a child process that an alarm ends, so a read that blocks fails the test
// instead of hanging it. The checks return whether they held; the child's own output is all
// that tells more.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

// Generous: a blocked read never ends, and a loaded sanitized build still answers in time.
constexpr unsigned kWatchdogSeconds = 20;

template <typename Checks>
void expectWithinSeconds(unsigned seconds, Checks checks) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(seconds);
        _exit(checks() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "a read blocked for " << seconds << " s";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a check failed";
}

}  // namespace test_support
