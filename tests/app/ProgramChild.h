#pragma once
// `ddz` run as a child process for the program's tests: its per-user directories in a scratch
// directory, headless unless asked otherwise, without sound, with a settings file of the
// test's own (or one that does not exist); standard output and error read through pipes.

#include <sys/types.h>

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
    int status = -1;  // the exit status, or -1 when it did not exit normally
    int signal = 0;   // the signal that ended it, when one did
    std::string out;
    std::string err;
};

// Starts ddz with the arguments; `environment` adds variables ("NAME=value") or replaces the
// test process's own of the same name ("NAME=" drops it).
Child start(const test_support::ScratchDirectory& scratch, const std::vector<std::string>& args,
            const std::string& settingsFile = "", const std::vector<std::string>& environment = {});

// Reads standard output until it holds `text` or ends; what was read is appended to `out`.
bool readUntil(const Child& child, const std::string& text, std::string& out);

// Reads both streams to their ends and waits for the child.
Finished finish(Child child);

Finished run(const test_support::ScratchDirectory& scratch, const std::vector<std::string>& args,
             const std::string& settingsFile = "",
             const std::vector<std::string>& environment = {});

}  // namespace program_test
