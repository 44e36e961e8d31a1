#include "app/ShutdownSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/DisplayLink.h"
#include "engine/platform/linux/RunLoop.h"

namespace {

int g_pipe[2] = {-1, -1};
std::shared_ptr<engine::DisplayLink> g_watch;

void onSignal(int /*number*/) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request; the write may fail without harm.
    if (write(g_pipe[1], &byte, 1) < 0) {
    }
    errno = saved;
}

}  // namespace

bool ShutdownSignals::install() {
    if (g_pipe[0] >= 0) return true;
    if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        engine::log("ddz: no pipe for the end signals");
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0) {
        engine::log("ddz: the end signals cannot be handled");
        return false;
    }
    return true;
}

bool ShutdownSignals::takeRequest() {
    if (g_pipe[0] < 0) return false;
    bool requested = false;
    char buffer[64];
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) requested = true;
    return requested;
}

void ShutdownSignals::watchOnMainRunLoop() {
    if (g_watch) return;
    g_watch = engine::DisplayLink::create([] {
        if (!takeRequest()) return;
        engine::log("ddz: ending on a signal");
        engine::Director::getInstance()->end();
        g_watch->invalidate();
    });
    g_watch->addToRunLoop(engine::RunLoop::getMain());
}
