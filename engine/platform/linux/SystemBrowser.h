#pragma once
// Web pages in the desktop's own browser. Where a device would show a page inside the game,
// this platform hands http and https pages to xdg-open, started directly (posix_spawnp, no
// shell, the URL one argument), and refuses every other scheme: a file, a script or a custom
// scheme never reaches a program that would act on it.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/WebViewWrapper.h"

namespace engine {

// {"xdg-open", url} for an http or https URL (scheme in any case); empty for any other
// scheme, or a URL holding control characters.
std::vector<std::string> systemBrowserCommand(const std::string& url);

// Whether a desktop display exists ($DISPLAY or $WAYLAND_DISPLAY).
bool hasDesktopDisplay();

// Starts argv[0] from the PATH with argv, no shell, and only the standard streams open, and
// waits for it: its exit status, or -1 when it cannot start (or did not exit normally).
int spawnAndWait(const std::vector<std::string>& argv);

// The web view of this platform: pages it is told to load open in the system browser when a
// display exists; everything else a page would do in a view (HTML strings, scripts, history)
// has no view to happen in and is dropped.
class SystemBrowserWebView : public ui::WebViewBackend {
  public:
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    // launcher starts the browser; by default spawnAndWait, and only with a display.
    explicit SystemBrowserWebView(Launcher launcher = {});

    void loadUrl(const std::string& url) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void stopLoading() override {}
    void reload() override {}
    void goBack() override {}
    void goForward() override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void evaluateJS(const std::string& script) override;
    void setVisible(bool) override {}
    void setFrame(const Rect&) override {}

  private:
    Launcher _launcher;
};

}  // namespace engine
