#pragma once
// LayerWebView: the node that stands for an in-app web page in the scene graph. The page
// itself is a native view over the game's view, owned by the layer's UIWebViewBridge (made
// by initWithSizeAndURL, released with the layer), so it covers the game's nodes in its
// rectangle until the layer goes. The hall holds at most one (LoginLayer::openWebView).
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/scene/Layer.h"

class UIWebViewBridge;

class LayerWebView : public engine::Layer {
  public:
    // A new autoreleased layer (not initialised yet), or null.
    static LayerWebView* create();

    // The page's rectangle in view points (origin top left of the game's view) and its first
    // address; false only when the layer's own initialisation fails.
    bool initWithSizeAndURL(int x, int y, int width, int height, const std::string& url);
    void changeLocation(const std::string& url);
    void stopLoading();
    // Takes the page off the screen now (the bridge goes), before the layer itself goes.
    void close();
    // Told by the bridge when a page has loaded.
    void webViewDidFinishLoad() {}

    UIWebViewBridge* bridge() const { return _bridge.get(); }

    // A panel's page rectangle (design terms of the original layout) in view points: x and
    // width times the view's horizontal design-to-frame scale, y and height times the
    // vertical one, each divided by half the content scale factor, truncated.
    struct ViewRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };
    static ViewRect toViewPoints(float x, float y, float width, float height, float scaleX,
                                 float scaleY, float contentScaleFactor);

  protected:
    LayerWebView();
    ~LayerWebView() override;

  private:
    std::unique_ptr<UIWebViewBridge> _bridge;
};
