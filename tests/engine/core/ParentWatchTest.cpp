#include "engine/core/ParentWatch.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

// The signal the kernel sends this process when its parent goes (0: none).
int deathSignal() {
    int signal = -1;
    prctl(PR_GET_PDEATHSIG, &signal);
    return signal;
}

class ParentWatchTest : public ::testing::Test {
  protected:
    void TearDown() override {
        unsetenv(engine::kEndWithParentVariable);
        prctl(PR_SET_PDEATHSIG, 0);
    }
};

TEST_F(ParentWatchTest, WithoutTheVariableOrWithOneNamingNoProcessTheProgramRunsOnItsOwn) {
    EXPECT_EQ(engine::endWithParentIfAsked(), engine::ParentWatch::NotAsked);
    for (const char* value : {"", "abc", "0", "1", "12x", "-5", "99999999999"}) {
        setenv(engine::kEndWithParentVariable, value, 1);
        EXPECT_EQ(engine::endWithParentIfAsked(), engine::ParentWatch::NotAsked) << value;
        EXPECT_EQ(std::getenv(engine::kEndWithParentVariable), nullptr) << value;
        EXPECT_EQ(deathSignal(), 0) << value;
    }
}

TEST_F(ParentWatchTest, NamingTheParentAsksForSigtermAndRemovesTheVariable) {
    setenv(engine::kEndWithParentVariable, std::to_string(getppid()).c_str(), 1);
    EXPECT_EQ(engine::endWithParentIfAsked(), engine::ParentWatch::Watching);
    EXPECT_EQ(deathSignal(), SIGTERM);
    EXPECT_EQ(std::getenv(engine::kEndWithParentVariable), nullptr);
}

TEST_F(ParentWatchTest, AParentThatIsNotTheOneNamedIsGoneAlready) {
    setenv(engine::kEndWithParentVariable, std::to_string(getpid()).c_str(), 1);
    EXPECT_EQ(engine::endWithParentIfAsked(), engine::ParentWatch::ParentGone);
}

// A process that watches its parent (started between the test and it), as a run script's
// program does, receives SIGTERM once that parent is killed with SIGKILL.
TEST_F(ParentWatchTest, AParentKilledWithSigkillEndsTheProgramWithSigterm) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        const pid_t program = fork();
        if (program != 0) {
            // The parent waits to be killed.
            for (;;) pause();
        }
        static int reportTo = -1;
        reportTo = report[1];
        struct sigaction action = {};
        action.sa_handler = [](int) {
            const char byte = 'T';
            if (write(reportTo, &byte, 1) < 0) _exit(3);
            _exit(0);
        };
        sigaction(SIGTERM, &action, nullptr);
        // Ends by itself if the signal never comes, so that no test leaves it behind.
        alarm(120);
        setenv(engine::kEndWithParentVariable, std::to_string(getppid()).c_str(), 1);
        const char byte =
            engine::endWithParentIfAsked() == engine::ParentWatch::Watching ? 'W' : 'N';
        if (write(report[1], &byte, 1) < 0) _exit(3);
        for (;;) pause();
    }
    close(report[1]);
    // Waits (with a watchdog) for one byte from the program.
    const auto next = [&]() {
        pollfd waiting{report[0], POLLIN, 0};
        char byte = 0;
        if (poll(&waiting, 1, 120000) != 1 || read(report[0], &byte, 1) != 1) return '?';
        return byte;
    };
    EXPECT_EQ(next(), 'W') << "the program did not watch its parent";
    ASSERT_EQ(kill(parent, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(parent, &status, 0), parent);
    EXPECT_EQ(next(), 'T') << "the program heard nothing of its parent's end";
    close(report[0]);
}

}  // namespace
