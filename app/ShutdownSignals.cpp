#include "app/ShutdownSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/DisplayLink.h"
#include "engine/platform/linux/RunLoop.h"

namespace {

int g_pipe[2] = {-1, -1};
std::shared_ptr<engine::DisplayLink> g_watch;
// The first signal taken from the pipe; main thread only.
int g_received = 0;

void onSignal(int number) {
    const int saved = errno;
    // The signal's number is small enough for one byte (SIGHUP 1, SIGINT 2, SIGTERM 15).
    const auto byte = static_cast<char>(number);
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
    // SIGHUP is the terminal that started the program closing: what the player changed is kept
    // then too.
    if (sigaction(SIGINT, &action, nullptr) != 0 || sigaction(SIGTERM, &action, nullptr) != 0 ||
        sigaction(SIGHUP, &action, nullptr) != 0) {
        engine::log("ddz: the end signals cannot be handled");
        return false;
    }
    return true;
}

int ShutdownSignals::takeRequest() {
    if (g_pipe[0] < 0) return 0;
    int signal = 0;
    char buffer[64];
    while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
        if (signal == 0) signal = buffer[0];
    }
    if (g_received == 0) g_received = signal;
    return signal;
}

void ShutdownSignals::watchOnMainRunLoop() {
    if (g_watch) return;
    g_watch = engine::DisplayLink::create([] {
        if (takeRequest() == 0) return;
        engine::log("ddz: ending on a signal");
        engine::Director::getInstance()->end();
        g_watch->invalidate();
    });
    g_watch->addToRunLoop(engine::RunLoop::getMain());
}

int ShutdownSignals::received() {
    takeRequest();
    return g_received;
}

void ShutdownSignals::endAsSignalled(int signal) {
    // What the program wrote must not die with it in a buffer.
    std::fflush(nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}
