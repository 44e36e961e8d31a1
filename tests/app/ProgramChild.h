#pragma once
// `ddz` run as a child process for the program's tests: its per-user directories in a scratch
// directory, headless unless asked otherwise, without sound, with a settings file of the
// test's own (or one that does not exist); standard output and error read through pipes.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ScratchDirectory.h"

namespace program_test {

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
    int err = -1;  // its standard error
};

struct Finished {
    // As a shell's $? tells it: the exit status, or 128 + the signal that killed it (130 for
    // SIGINT, 143 for SIGTERM); -1 when it could not be waited for.
    int status = -1;
    int signal = 0;               // the signal that killed it; 0 when it exited
    bool watchdogRanOut = false;  // it had not ended within the watchdog and was killed
    std::string out;
    std::string err;
};

// Starts ddz with the arguments; `environment` adds variables ("NAME=value") or replaces the
// test process's own of the same name ("NAME=" drops it). `launcher` (a program and its
// arguments) is started instead, with ddz's path and the arguments after its own: a parent
// between the test and ddz.
Child start(const test_support::ScratchDirectory& scratch, const std::vector<std::string>& args,
            const std::string& settingsFile = "", const std::vector<std::string>& environment = {},
            const std::vector<std::string>& launcher = {});

// Reads standard output until it holds `text` or ends; what was read is appended to `out`.
bool readUntil(const Child& child, const std::string& text, std::string& out);

// Reads both streams to their ends and waits for the child. When it has not ended within the
// watchdog it is killed (SIGKILL) and the result says so.
Finished finish(Child child, std::chrono::milliseconds watchdog = std::chrono::milliseconds::max());

Finished run(const test_support::ScratchDirectory& scratch, const std::vector<std::string>& args,
             const std::string& settingsFile = "",
             const std::vector<std::string>& environment = {});

}  // namespace program_test
