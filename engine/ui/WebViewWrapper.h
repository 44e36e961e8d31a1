#pragma once
// The engine half of an embedded web page: it keeps the page's callbacks and decides every
// navigation, while a platform WebViewBackend shows the page. The hall's in-app web view
// holds one.
//
// Page scripts talk to the engine by navigating to a URL of the script scheme
// ("ddz://..."). Such a call is honoured only from an https page on one of the operator's
// hosts: any other page (http, a file, a foreign host) could otherwise drive the game. The
// call's URL is still untrusted input for whoever receives it. A script-scheme navigation
// never loads.
//
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
namespace ui {

// What a platform's web view does when told. The wrapper calls these; the platform reports
// back through WebViewWrapper::shouldStartLoad, didFinishLoad and didFailLoad.
class WebViewBackend {
  public:
    virtual ~WebViewBackend() = default;
    virtual void loadUrl(const std::string& url) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseUrl) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void evaluateJS(const std::string& script) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setFrame(const Rect& frame) = 0;
};

class WebViewWrapper {
  public:
    using UrlCallback = std::function<void(const std::string& url)>;
    using UrlQuestion = std::function<bool(const std::string& url)>;

    explicit WebViewWrapper(std::unique_ptr<WebViewBackend> backend);

    void setJavascriptInterfaceScheme(const std::string& scheme) { _jsScheme = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return _jsScheme; }
    // The hosts whose https pages may call into the engine (compared without case).
    void setOperatorHosts(std::vector<std::string> hosts) { _operatorHosts = std::move(hosts); }

    UrlQuestion shouldStartLoading;
    UrlCallback didFinishLoading;
    UrlCallback didFailLoading;
    UrlCallback onJsCallback;

    void loadUrl(const std::string& url);
    // A relative base path is taken from resourceRoot; spaces are escaped and a trailing "/"
    // added, so relative links in the page resolve inside that directory.
    void loadHTMLString(const std::string& html, const std::string& basePath);
    void stopLoading() { _backend->stopLoading(); }
    void reload() { _backend->reload(); }
    void goBack() { _backend->goBack(); }
    void goForward() { _backend->goForward(); }
    bool canGoBack() const { return _backend->canGoBack(); }
    bool canGoForward() const { return _backend->canGoForward(); }
    void evaluateJS(const std::string& script) { _backend->evaluateJS(script); }
    void setVisible(bool visible) { _backend->setVisible(visible); }
    // Passed on only when it changes.
    void setFrame(const Rect& frame);
    void setResourceRoot(const std::string& root) { _resourceRoot = root; }

    // ---- Reported by the platform ---------------------------------------------------------
    // Whether a navigation to url, asked for by the page currently at pageUrl, may load.
    bool shouldStartLoad(const std::string& url, const std::string& pageUrl);
    void didFinishLoad(const std::string& url);
    void didFailLoad(const std::string& failingUrl);

    const std::string& getCurrentPageUrl() const { return _pageUrl; }
    // The base URL loadHTMLString hands the backend.
    static std::string fixBaseUrl(const std::string& basePath, const std::string& resourceRoot);

  private:
    bool mayCallEngine(const std::string& pageUrl) const;

    std::unique_ptr<WebViewBackend> _backend;
    std::string _jsScheme;
    std::vector<std::string> _operatorHosts;
    std::string _pageUrl;
    std::string _resourceRoot;
    Rect _frame;
    bool _frameSet = false;
};

// The lower-case scheme of url ("" when it has none).
std::string urlScheme(const std::string& url);
// The lower-case host of an absolute hierarchical URL, without user info or port ("" when
// there is none).
std::string urlHost(const std::string& url);

}  // namespace ui
}  // namespace engine
