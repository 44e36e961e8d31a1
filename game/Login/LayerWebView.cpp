/*
 * Makes the web page's layer and its bridge. The layer forwards address changes and stops to the
 * bridge, and does nothing once close() has released it; toViewPoints converts a design rectangle
 * to view points.
 */
#include "game/Login/LayerWebView.h"

#include <new>

#include "game/Login/linux/UIWebViewBridge.h"

LayerWebView* LayerWebView::create() {
    auto* layer = new (std::nothrow) LayerWebView();
    if (layer) layer->autorelease();
    return layer;
}

LayerWebView::LayerWebView() = default;

// The bridge goes first: its views leave the screen before the layer is destroyed.
LayerWebView::~LayerWebView() { _bridge.reset(); }

bool LayerWebView::initWithSizeAndURL(int x, int y, int width, int height, const std::string& url) {
    if (!engine::Layer::init()) return false;
    _bridge = std::make_unique<UIWebViewBridge>();
    _bridge->setLayerWebView(this, x, y, width, height, url);
    return true;
}

void LayerWebView::changeLocation(const std::string& url) {
    if (_bridge) _bridge->changeLocation(url);
}

void LayerWebView::stopLoading() {
    if (_bridge) _bridge->stopLoading();
}

void LayerWebView::close() {
    // The page is stopped before the bridge, and its view with it, is released.
    stopLoading();
    _bridge.reset();
}

LayerWebView::ViewRect LayerWebView::toViewPoints(float x, float y, float width, float height,
                                                  float scaleX, float scaleY,
                                                  float contentScaleFactor) {
    // Worked: with content scale factor 2 and scales 1.5, x = 100 gives 100 × 1.5 / 1 = 150. A
    // non-positive factor returns the all-zero rectangle instead of dividing by zero.
    const float half = contentScaleFactor * 0.5f;
    ViewRect rect;
    if (half <= 0.0f) return rect;
    rect.x = static_cast<int>(x * scaleX / half);
    rect.y = static_cast<int>(y * scaleY / half);
    rect.width = static_cast<int>(width * scaleX / half);
    rect.height = static_cast<int>(height * scaleY / half);
    return rect;
}
