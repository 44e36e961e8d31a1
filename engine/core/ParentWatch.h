#pragma once
// A program that a run script starts ends with the script, even when the script is killed with
// SIGKILL and has no chance to stop what it started. The script names itself in the program's
// environment (DDZ_END_WITH_PARENT=<the script's PID>); the program asks the kernel for SIGTERM
// when its parent goes, which its own handler turns into an orderly end, and then checks that
// the parent is still the one named: a parent that died before the request sends nothing.
//
// Header-only and engine-free (POSIX and Linux's prctl), so that the local servers use the same
// rule as the game. Call it once from the main thread, after the SIGTERM handler is installed and
// before other threads start: the variable is removed from the environment, so that nothing the
// program starts in turn takes it for its own.

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "engine/log/Log.h"

namespace engine {

constexpr const char* kEndWithParentVariable = "DDZ_END_WITH_PARENT";

enum class ParentWatch {
    NotAsked,    // no variable (or one that names no process): the program runs on its own
    Watching,    // SIGTERM comes when the parent goes
    ParentGone,  // the parent named is gone already: the caller ends at once
};

inline ParentWatch endWithParentIfAsked() {
    const char* value = std::getenv(kEndWithParentVariable);
    if (value == nullptr) return ParentWatch::NotAsked;
    const std::string text = value;
    unsetenv(kEndWithParentVariable);
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos || std::stol(text) <= 1) {
        log("%s names no process; the program runs on its own", kEndWithParentVariable);
        return ParentWatch::NotAsked;
    }
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        log("%s: the kernel will not tell the parent's end; the program runs on its own",
            kEndWithParentVariable);
        return ParentWatch::NotAsked;
    }
    // Asked first and checked after, so that a parent that goes in between is still seen.
    if (static_cast<long>(getppid()) != std::stol(text)) return ParentWatch::ParentGone;
    return ParentWatch::Watching;
}

}  // namespace engine
