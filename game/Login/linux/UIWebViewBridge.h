#pragma once
// UIWebViewBridge: the native side of a LayerWebView on this platform. It owns the page's
// view (an InAppWebView behind an engine::ui::WebViewWrapper), shows it through the native
// overlay (Native_natv) as a framed placeholder over the game's view, with a turning
// indicator while a page loads, and decides every navigation:
//   - an address holding "target=openbrowser" goes to the system browser (http and https
//     only; anything else is refused with one log line) and is never loaded in the view; a
//     "password" parameter of its query stays behind;
//   - any other http or https address loads;
//   - every other scheme (a file, a script, a custom scheme) is refused with one log line.
// The view takes touches only once a page has loaded.
//
// One bridge per LayerWebView, made by the layer and destroyed with it; the hall keeps at
// most one. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Geometry.h"

namespace engine {
namespace ui {
class WebViewWrapper;
}
}  // namespace engine
class InAppWebView;
class LayerWebView;

class UIWebViewBridge {
  public:
    // The mark that sends an address to the system browser.
    static constexpr const char* kOpenBrowserMark = "target=openbrowser";

    UIWebViewBridge();
    ~UIWebViewBridge();
    UIWebViewBridge(const UIWebViewBridge&) = delete;
    UIWebViewBridge& operator=(const UIWebViewBridge&) = delete;

    // Keeps the holder (not owned: it owns the bridge), makes the view in the rectangle (view
    // points, origin top left) and loads `url` when it is not empty.
    void setLayerWebView(LayerWebView* layer, int x, int y, int width, int height,
                         const std::string& url);
    void changeLocation(const std::string& url);
    // Stops the load; the view tells the bridge nothing more.
    void stopLoading();
    void backClicked() {}

    // ---- The view's delegate ----------------------------------------------------------------
    bool shouldStartLoad(const std::string& url);
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad() {}

    // ---- What tests read ----------------------------------------------------------------------
    InAppWebView* webView() const { return _page; }
    // The rectangle in view points, and where the placeholder is drawn (design points, origin
    // bottom left).
    const engine::Rect& viewFrame() const { return _viewFrame; }
    const engine::Rect& designFrame() const { return _designFrame; }
    bool isIndicatorShown() const { return _indicatorShown; }
    bool isUserInteractionEnabled() const { return _userInteraction; }
    // How many bridges exist, and the newest one (null when none).
    static int liveCount();
    static UIWebViewBridge* newest();

  private:
    void showOnOverlay();

    LayerWebView* _layer = nullptr;  // not owned
    std::unique_ptr<engine::ui::WebViewWrapper> _wrapper;
    InAppWebView* _page = nullptr;  // owned by _wrapper
    engine::Rect _viewFrame;
    engine::Rect _designFrame;
    bool _indicatorShown = false;
    bool _userInteraction = false;
    int _overlayId = 0;
};
