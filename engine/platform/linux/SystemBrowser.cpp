/*
 * Builds an xdg-open command only for http or https URLs with "://" after the scheme and no
 * control bytes, runs it straight from the PATH with posix_spawnp, with no shell and every
 * descriptor from 3 up closed, and waits for it to exit. The web view uses that command with its
 * launcher; the default launcher also needs a desktop display and logs each failure.
 */
#include "engine/platform/linux/SystemBrowser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <utility>

#include "engine/log/Log.h"

// The process environment, handed to the child unchanged.
extern char** environ;

namespace engine {

std::vector<std::string> systemBrowserCommand(const std::string& url) {
    const std::string scheme = ui::urlScheme(url);
    if (scheme != "http" && scheme != "https") return {};
    // The scheme must be followed by "://": "https:example" is refused.
    if (url.compare(scheme.size(), 3, "://") != 0) return {};
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20 and DEL are refused; bytes from 0x80 up, as in UTF-8 text, pass.
        if (byte < 0x20 || byte == 0x7F) return {};
    }
    return {"xdg-open", url};
}

bool hasDesktopDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int spawnAndWait(const std::vector<std::string>& argv) {
    if (argv.empty()) return -1;
    // A copy, because posix_spawnp takes mutable char pointers, which the copy's own buffers
    // provide.
    std::vector<std::string> owned = argv;
    std::vector<char*> pointers;
    pointers.reserve(owned.size() + 1);
    for (std::string& arg : owned) pointers.push_back(arg.data());
    // The argument list must end with a null pointer.
    pointers.push_back(nullptr);
    // The browser gets the standard streams and nothing else: none of the game's sockets, and
    // no descriptor the game was started with (such as the lock a run holds on its directory),
    // which a browser that stays open would otherwise keep after the game has ended.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    pid_t child = 0;
    // The spawn only runs when the close-from-3 action was added, so the child never starts with
    // the game's descriptors open.
    const bool started =
        posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
        posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ) == 0;
    // Destroyed on both paths, after the spawn has used it.
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return -1;
    int status = 0;
    // Blocks the main thread until xdg-open returns; a child ended by a signal, or a failed wait,
    // gives -1.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

SystemBrowserWebView::SystemBrowserWebView(Launcher launcher) : _launcher(std::move(launcher)) {
    if (!_launcher) {
        // The default launcher reports success only for a display and an exit status of 0.
        _launcher = [](const std::vector<std::string>& argv) {
            if (!hasDesktopDisplay()) {
                log("SystemBrowserWebView: no display to show the page on");
                return false;
            }
            if (spawnAndWait(argv) != 0) {
                log("SystemBrowserWebView: the browser did not open the page");
                return false;
            }
            return true;
        };
    }
}

void SystemBrowserWebView::loadUrl(const std::string& url) {
    const std::vector<std::string> command = systemBrowserCommand(url);
    if (command.empty()) {
        log("SystemBrowserWebView: only http and https pages open in the browser");
        return;
    }
    // The launcher's result is not used here; its own logging is all the caller gets.
    _launcher(command);
}

void SystemBrowserWebView::loadHTMLString(const std::string&, const std::string&) {
    log("SystemBrowserWebView: no view to show an HTML page in");
}

// Scripts have no page to run in and are dropped without a log line.
void SystemBrowserWebView::evaluateJS(const std::string&) {}

}  // namespace engine
