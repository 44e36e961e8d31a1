#pragma once
// What the native facade shows, drawn over every scene as the director's notification node:
// the large activity indicator (a ring of spokes turning once a second, centred on the window),
// the alert (the window dimmed, a box with the title, the message and a row of buttons), and
// beneath both the in-app web views (a framed page with its address, and a small turning ring
// while it loads).
//
// While an alert is up the overlay's touch listener, of a fixed priority ahead of every scene
// listener, claims and swallows every touch: a touch that begins and ends on one button
// presses it, and nothing behind the alert is touched. Without an alert it claims and
// swallows the touches that begin on a web view, as a native view above the game would.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
class EventListenerTouchOneByOne;
}

class NativeOverlay : public engine::Node {
  public:
    // Ahead of scene-graph listeners (0) and of any fixed priority the game uses.
    static constexpr int kTouchPriority = -1000000;

    struct AlertLook {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };
    struct WebViewLook {
        engine::Rect frame;   // design points, origin bottom left
        std::string caption;  // the page's address
        bool loading = false;
    };

    // A new autoreleased overlay the window's size, or null.
    static NativeOverlay* create();

    bool init() override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

    // Shows exactly what is given: the indicator or not, an alert or none.
    void show(bool indicator, const AlertLook* alert);
    // Shows exactly these web views, beneath the indicator and the alert.
    void showWebViews(const std::vector<WebViewLook>& webViews);
    std::size_t webViewCount() const { return _webViewRects.size(); }
    // Called with a button's index when it is pressed.
    void setButtonHandler(std::function<void(int)> handler) { _buttonHandler = std::move(handler); }

    bool isIndicatorShown() const { return _indicator != nullptr; }
    bool isAlertShown() const { return _alertShown; }
    // The button's rectangle in design points (origin bottom left); empty for no such button.
    engine::Rect buttonRect(int index) const;

  protected:
    NativeOverlay() = default;
    ~NativeOverlay() override;

  private:
    void buildIndicator();
    void buildWebView(const WebViewLook& look);
    void updateListener();
    void buildAlert(const AlertLook& alert);
    // The button under a point in design points, or -1.
    int buttonAt(const engine::Vec2& point) const;

    engine::Node* _indicator = nullptr;  // a child while shown
    engine::Node* _alertBox = nullptr;   // a child while shown
    engine::Node* _webViews = nullptr;   // a child while any web view is shown
    std::vector<engine::Rect> _webViewRects;
    std::vector<engine::Node*> _webViewRings;  // children of _webViews
    bool _alertShown = false;
    std::vector<engine::Rect> _buttonRects;
    int _pressedButton = -1;
    std::function<void(int)> _buttonHandler;
    // Registered with the dispatcher of the director the overlay was made under.
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
};
