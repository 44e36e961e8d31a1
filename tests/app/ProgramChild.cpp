/*
 * Launches the program under test with a controlled environment and command line, and collects
 * what it prints and how it ended. start builds the environment from the test's own variables,
 * with the given entries replacing or dropping those of the same name, and spawns the program with
 * its standard output and error redirected into pipes. readUntil can then read standard output up
 * to a marker while the child runs. finish drains both pipes until they close, kills the child
 * once the watchdog runs out, and reaps it. A Child should go through finish once, since finish
 * closes its descriptors and waits for its process.
 */
#include "tests/app/ProgramChild.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

// environ is the test process's own environment, copied as the base for the child's.
extern char** environ;

namespace program_test {

namespace {

// The variable's name with its '=' ("NAME=").
std::string nameOf(const std::string& variable) {
    const std::size_t equals = variable.find('=');
    // "A=b" gives "A=", and a bare "A" also gives "A=". Keeping the '=' stops a prefix check for
    // NAME from also matching a variable called NAMEX.
    return equals == std::string::npos ? variable + "=" : variable.substr(0, equals + 1);
}

}  // namespace

Child start(const test_support::ScratchDirectory& scratch, const std::vector<std::string>& args,
            const std::string& settingsFile, const std::vector<std::string>& added,
            const std::vector<std::string>& launcher) {
    std::vector<std::string> given = {
        "XDG_DATA_HOME=" + scratch.path("data"), "XDG_CONFIG_HOME=" + scratch.path("config"),
        "XDG_CACHE_HOME=" + scratch.path("cache"), "DDZ_WINDOW=0", "ALSOFT_DRIVERS=null",
        // A settings file of the test's own, or one that does not exist.
        "DDZ_SETTINGS=" + (settingsFile.empty() ? scratch.path("no-settings.json") : settingsFile),
        // A name without a value: the variable is dropped.
        "DDZ_RESOURCES="};
    given.insert(given.end(), added.begin(), added.end());
    std::vector<std::string> environment;
    // An inherited variable is dropped when one of the given entries has the same name, so
    // "DISPLAY=:65000" takes the place of the test's own DISPLAY.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        bool replaced = false;
        for (const std::string& own : given)
            replaced = replaced || variable.rfind(nameOf(own), 0) == 0;
        if (!replaced) environment.push_back(variable);
    }
    for (const std::string& own : given)
        if (own != nameOf(own)) environment.push_back(own);
    std::vector<char*> envp;
    // envp and argv point into the strings of environment and owned, which must stay unchanged
    // until posix_spawn has returned.
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::vector<std::string> owned = launcher;
    // posix_spawn does not search PATH, so the first word, the launcher's program or DDZ_PROGRAM,
    // must be a path.
    owned.push_back(DDZ_PROGRAM);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : owned) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    Child child;
    // O_CLOEXEC closes every pipe end in the child when it execs, except the copies dup2 makes
    // onto its standard output and error, which do not keep the flag. If a pipe cannot be made,
    // the result keeps its pid and descriptors at -1.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // A failed spawn leaves pid -1 but still hands back the read ends, which reach end-of-file
    // once the write ends below are closed.
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write ends here. While it holds them open, reading the pipes would
    // never see end-of-file.
    close(out[1]);
    close(err[1]);
    child.out = out[0];
    child.err = err[0];
    return child;
}

// Reads block until the marker appears in out, counting what was there before the call, or until
// read returns 0 at end-of-file or -1 on an error. Only standard output is read here.
bool readUntil(const Child& child, const std::string& text, std::string& out) {
    char buffer[256];
    ssize_t got = 0;
    while (out.find(text) == std::string::npos &&
           (got = read(child.out, buffer, sizeof buffer)) > 0) {
        out.append(buffer, static_cast<size_t>(got));
    }
    return out.find(text) != std::string::npos;
}

Finished finish(Child child, std::chrono::milliseconds watchdog) {
    Finished finished;
    using Clock = std::chrono::steady_clock;
    // A watchdog of milliseconds::max() means there is no deadline, and poll then waits with no
    // timeout.
    const bool watched = watchdog != std::chrono::milliseconds::max();
    const Clock::time_point deadline = watched ? Clock::now() + watchdog : Clock::time_point::max();
    // Both pipes at once: a child that fills one while the other is read would stall.
    pollfd streams[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    std::string* texts[2] = {&finished.out, &finished.err};
    int open = 2;
    while (open > 0) {
        int timeout = -1;
        // Once the child has been killed, poll waits without a timeout for its pipes to close.
        if (watched && !finished.watchdogRanOut) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // A deadline already past gives a timeout of 0 rather than a negative value, which
            // poll would take to mean waiting forever.
            timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        const int ready = poll(streams, 2, timeout);
        if (ready < 0) break;
        if (ready == 0) {
            // Its pipes close as it dies.
            finished.watchdogRanOut = true;
            if (child.pid > 0) kill(child.pid, SIGKILL);
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed stream has fd -1, which poll skips; it is checked here so that it is not
            // read again.
            if (streams[i].fd < 0 || streams[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                close(streams[i].fd);
                streams[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    // The status stays -1 when there is no process or waitpid fails.
    if (child.pid > 0 && waitpid(child.pid, &status, 0) == child.pid) {
        if (WIFEXITED(status)) finished.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) {
            finished.signal = WTERMSIG(status);
            // A signal is encoded the way a shell reports it: SIGTERM, signal 15, gives a status
            // of 143.
            finished.status = 128 + finished.signal;
        }
    }
    return finished;
}

Finished run(const test_support::ScratchDirectory& scratch, const std::vector<std::string>& args,
             const std::string& settingsFile, const std::vector<std::string>& environment) {
    return finish(start(scratch, args, settingsFile, environment));
}

}  // namespace program_test
