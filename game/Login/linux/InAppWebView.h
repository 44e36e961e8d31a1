#pragma once
// InAppWebView: the in-app web view of this platform, a stand-in that shows no page. It
// keeps what a native web view would do: every navigation (the ones the program asks for and
// the links a page follows) is put to the view's delegate first and loads only when allowed;
// a load starts and, by default, finishes at once. It records the addresses it was asked
// for, the delegate's decisions, the loads, its frame and whether it is shown, for the
// bridge that draws it (UIWebViewBridge) and for tests, which can also follow a page's link,
// hold a load and finish or fail it.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/WebViewWrapper.h"

class InAppWebView : public engine::ui::WebViewBackend {
  public:
    // What the view tells its delegate (UIWebViewBridge, through its WebViewWrapper).
    struct Delegate {
        std::function<bool(const std::string& url)> shouldStartLoad;
        std::function<void(const std::string& url)> didStartLoad;
        std::function<void(const std::string& url)> didFinishLoad;
        std::function<void(const std::string& url)> didFailLoad;
    };
    struct Decision {
        std::string url;
        bool allowed = false;
    };

    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    // Loads end at once (the default), or wait for finishLoad() or failLoad().
    void setFinishesAtOnce(bool atOnce) { _finishesAtOnce = atOnce; }

    // ---- WebViewBackend ---------------------------------------------------------------------
    void loadUrl(const std::string& url) override { navigate(url); }
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override {}
    void goForward() override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void evaluateJS(const std::string& script) override;
    void setVisible(bool visible) override { _visible = visible; }
    void setFrame(const engine::Rect& frame) override { _frame = frame; }

    // ---- What the page does (tests) ---------------------------------------------------------
    // A link of the page followed: asked of the delegate like any navigation.
    void followLink(const std::string& url) { navigate(url); }
    void finishLoad();
    void failLoad();

    // ---- What it did --------------------------------------------------------------------------
    const std::vector<Decision>& decisions() const { return _decisions; }
    const std::vector<std::string>& loads() const { return _loads; }
    // The page shown (the last load started), and whether it is still loading.
    const std::string& currentUrl() const { return _current; }
    bool isLoading() const { return _loading; }
    const engine::Rect& frame() const { return _frame; }
    bool isVisible() const { return _visible; }

  private:
    void navigate(const std::string& url);

    Delegate _delegate;
    bool _finishesAtOnce = true;
    std::vector<Decision> _decisions;
    std::vector<std::string> _loads;
    std::string _current;
    bool _loading = false;
    engine::Rect _frame;
    bool _visible = true;
};
