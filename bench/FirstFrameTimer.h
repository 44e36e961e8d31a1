#pragma once
// The start-up benchmarks' clock: a program started as a child process, its standard output
// read until it prints "first-frame" (its --signal-first-frame line).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench_support {

// What becomes of the child once it has shown its first frame.
enum class AfterFirstFrame { end, runToItsEnd };

// Seconds from spawning args[0] (with args as its arguments and envp as its environment) to
// its "first-frame" line; negative when it cannot be started or never prints the line. The
// child is ended with SIGTERM or left to finish, as `after` says; either way its output is
// drained (so it never blocks on a full pipe) and it is waited for.
inline double secondsToFirstFrame(std::vector<std::string> args, char* const* envp,
                                  AfterFirstFrame after) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1.0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1.0;
    }
    std::string output;
    char buffer[256];
    double seconds = -1.0;
    ssize_t got = 0;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(got));
        if (output.find("first-frame\n") != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    if (after == AfterFirstFrame::end) kill(child, SIGTERM);
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return seconds;
}

}  // namespace bench_support
