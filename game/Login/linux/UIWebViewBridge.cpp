/*
 * Hosts the native side of an in-game web view: setLayerWebView converts the requested rectangle
 * into design points, builds an InAppWebView inside a WebViewWrapper, and wires the page's
 * callbacks through the wrapper back to this bridge. Every navigation is decided in
 * shouldStartLoad. Each start or finish of a load refreshes one placeholder on the native overlay
 * through showOnOverlay. A process-wide list tracks the bridges currently alive, for liveCount and
 * newest.
 */
#include "game/Login/linux/UIWebViewBridge.h"

#include <vector>

#include "engine/app/Director.h"
#include "engine/log/Log.h"
#include "engine/scene/GLView.h"
#include "engine/ui/WebViewWrapper.h"
#include "game/Login/LayerWebView.h"
#include "game/Login/linux/InAppWebView.h"
#include "game/Login/linux/Native_natv.h"

namespace {

// Built on first use. Bridges are appended in construction order and removed on destruction, so
// back() is the most recently made bridge that still exists.
std::vector<UIWebViewBridge*>& liveBridges() {
    static std::vector<UIWebViewBridge*> bridges;
    return bridges;
}

// The address without its query, for the placeholder's caption.
std::string caption(const std::string& url) { return url.substr(0, url.find('?')); }

// The address without any "password" parameter of its query: the player's password is for
// the operator's pages in the game, never for the system browser.
std::string withoutPassword(const std::string& url) {
    // Worked example: "u?password=p&y=2#f" gives "u?y=2#f", and "u?x=1&password=p" gives "u?x=1".
    // If every parameter is dropped, "u?password=p" becomes "u" with no '?'.
    static const std::string kName = "password=";
    const std::size_t query = url.find('?');
    if (query == std::string::npos) return url;
    const std::size_t fragment = url.find('#', query);
    const std::size_t stop = fragment == std::string::npos ? url.size() : fragment;
    std::string out = url.substr(0, query);
    // A dropped parameter after a '?' leaves its '?' to the next one kept.
    bool questionOwed = false;
    for (std::size_t at = query; at < stop;) {
        std::size_t next = url.find_first_of("?&", at + 1);
        // Delimiters inside the fragment are ignored: a match past the fragment's '#' is clamped
        // to it, so the fragment is copied whole at the end.
        if (next == std::string::npos || next > stop) next = stop;
        const char delimiter = url[at];
        // Only a parameter whose name is exactly "password" followed by '=' is dropped. Names such
        // as "mypassword=" are kept.
        if (url.compare(at + 1, kName.size(), kName) == 0) {
            questionOwed = questionOwed || delimiter == '?';
        } else {
            out += questionOwed ? '?' : delimiter;
            out.append(url, at + 1, next - at - 1);
            questionOwed = false;
        }
        at = next;
    }
    out.append(url, stop, std::string::npos);
    return out;
}

}  // namespace

UIWebViewBridge::UIWebViewBridge() { liveBridges().push_back(this); }

// Hides the placeholder only if one was shown (_overlayId set). The page is owned by _wrapper,
// which is destroyed after this body, so stopping through _page is still valid here.
UIWebViewBridge::~UIWebViewBridge() {
    auto& bridges = liveBridges();
    for (auto it = bridges.begin(); it != bridges.end(); ++it) {
        if (*it == this) {
            bridges.erase(it);
            break;
        }
    }
    if (_page) _page->stopLoading();
    // The native facade may be gone already at the program's (or a test's) end.
    Native_natv* native = Native_natv::instanceIfAny();
    if (_overlayId != 0 && native != nullptr) native->hideWebView(_overlayId);
}

int UIWebViewBridge::liveCount() { return static_cast<int>(liveBridges().size()); }

UIWebViewBridge* UIWebViewBridge::newest() {
    return liveBridges().empty() ? nullptr : liveBridges().back();
}

void UIWebViewBridge::setLayerWebView(LayerWebView* layer, int x, int y, int width, int height,
                                      const std::string& url) {
    _layer = layer;
    _viewFrame = engine::Rect(static_cast<float>(x), static_cast<float>(y),
                              static_cast<float>(width), static_cast<float>(height));
    // View points back to design points: times the content scale, over the design-to-frame
    // scale; the origin moves to the bottom left.
    engine::Director* director = engine::Director::getInstance();
    const engine::GLView* view = director->getOpenGLView();
    float toDesignX = 1.0f;
    float toDesignY = 1.0f;
    if (view != nullptr && view->getScaleX() > 0.0f && view->getScaleY() > 0.0f) {
        toDesignX = view->getContentScaleFactor() / view->getScaleX();
        toDesignY = view->getContentScaleFactor() / view->getScaleY();
    }
    const float designHeight = director->getWinSize().height;
    const float w = static_cast<float>(width) * toDesignX;
    const float h = static_cast<float>(height) * toDesignY;
    _designFrame = engine::Rect(static_cast<float>(x) * toDesignX,
                                designHeight - static_cast<float>(y) * toDesignY - h, w, h);

    // The callbacks capture this bridge and the wrapper, and the bridge owns the wrapper and,
    // through it, the page. The lambdas therefore cannot outlive what they point to.
    auto page = std::make_unique<InAppWebView>();
    _page = page.get();
    _wrapper = std::make_unique<engine::ui::WebViewWrapper>(std::move(page));
    _wrapper->shouldStartLoading = [this](const std::string& address) {
        return shouldStartLoad(address);
    };
    _wrapper->didFinishLoading = [this](const std::string&) { webViewDidFinishLoad(); };
    _wrapper->didFailLoading = [this](const std::string&) { webViewDidFailLoad(); };
    engine::ui::WebViewWrapper* wrapper = _wrapper.get();
    InAppWebView::Delegate delegate;
    // The page's navigation question goes to the wrapper together with its current page; the
    // bridge's answer is reached through the wrapper's shouldStartLoading.
    delegate.shouldStartLoad = [wrapper](const std::string& address) {
        return wrapper->shouldStartLoad(address, wrapper->getCurrentPageUrl());
    };
    delegate.didStartLoad = [this](const std::string&) { webViewDidStartLoad(); };
    delegate.didFinishLoad = [wrapper](const std::string& address) {
        wrapper->didFinishLoad(address);
    };
    delegate.didFailLoad = [wrapper](const std::string& address) { wrapper->didFailLoad(address); };
    _page->setDelegate(std::move(delegate));
    _wrapper->setFrame(engine::Rect(0, 0, w, h));
    // Touches stay off until the first load finishes (webViewDidFinishLoad).
    _userInteraction = false;
    showOnOverlay();
    if (!url.empty()) _wrapper->loadUrl(url);
}

void UIWebViewBridge::changeLocation(const std::string& url) {
    if (_wrapper) _wrapper->loadUrl(url);
}

void UIWebViewBridge::stopLoading() {
    if (_wrapper) _wrapper->stopLoading();
}

bool UIWebViewBridge::shouldStartLoad(const std::string& url) {
    // The mark is checked before the scheme, so a marked address is always handed off and never
    // loaded, whatever its scheme.
    if (url.find(kOpenBrowserMark) != std::string::npos) {
        // Native_natv::openURL refuses anything but http and https, with its own log line.
        Native_natv::sharedInstance()->openURL(withoutPassword(url));
        return false;
    }
    const std::string scheme = engine::ui::urlScheme(url);
    if (scheme != "http" && scheme != "https") {
        engine::log("UIWebViewBridge: not loading an address that is not http or https");
        return false;
    }
    return true;
}

void UIWebViewBridge::webViewDidStartLoad() {
    _indicatorShown = true;
    showOnOverlay();
}

void UIWebViewBridge::webViewDidFinishLoad() {
    _userInteraction = true;
    _indicatorShown = false;
    showOnOverlay();
    if (_layer) _layer->webViewDidFinishLoad();
}

void UIWebViewBridge::showOnOverlay() {
    NativeOverlay::WebViewLook look;
    look.frame = _designFrame;
    look.caption = _page ? caption(_page->currentUrl()) : std::string();
    look.loading = _indicatorShown;
    Native_natv* native = Native_natv::sharedInstance();
    // Zero means no placeholder exists yet. The first call creates it, and later calls update it
    // in place.
    if (_overlayId == 0) {
        _overlayId = native->showWebView(look);
    } else {
        native->updateWebView(_overlayId, look);
    }
}
