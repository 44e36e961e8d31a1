#pragma once
// A web view backend for tests: it keeps a navigation history (load, back, forward) and a
// record of every call, and a test scripts what the "page" does by calling the wrapper's
// platform reports (shouldStartLoad, didFinishLoad, didFailLoad) itself.

#include <string>
#include <vector>

#include "engine/ui/WebViewWrapper.h"

namespace test_support {

class FakeWebViewBackend : public engine::ui::WebViewBackend {
  public:
    // Every call as text, e.g. "load https://a/", "html <p> file:///res/", "js f()".
    std::vector<std::string>* calls;

    explicit FakeWebViewBackend(std::vector<std::string>* callLog) : calls(callLog) {}

    void loadUrl(const std::string& url) override {
        calls->push_back("load " + url);
        _history.resize(static_cast<size_t>(_index + 1));
        _history.push_back(url);
        ++_index;
    }
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override {
        calls->push_back("html " + html + " " + baseUrl);
    }
    void stopLoading() override { calls->push_back("stop"); }
    void reload() override { calls->push_back("reload"); }
    void goBack() override {
        if (canGoBack()) --_index;
        calls->push_back("back");
    }
    void goForward() override {
        if (canGoForward()) ++_index;
        calls->push_back("forward");
    }
    bool canGoBack() const override { return _index > 0; }
    bool canGoForward() const override { return _index + 1 < static_cast<int>(_history.size()); }
    void evaluateJS(const std::string& script) override { calls->push_back("js " + script); }
    void setVisible(bool visible) override { calls->push_back(visible ? "visible" : "hidden"); }
    void setFrame(const engine::Rect& frame) override {
        calls->push_back("frame " + std::to_string(static_cast<int>(frame.size.width)));
    }

  private:
    std::vector<std::string> _history;
    int _index = -1;
};

}  // namespace test_support
