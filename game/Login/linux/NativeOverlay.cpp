/*
 * Draws the overlay above the game: a turning activity indicator, a modal alert with buttons, and
 * rectangles marking web views. Each of these is rebuilt from scratch on every call to show or
 * showWebViews. One touch listener at fixed priority is enabled only while an alert or a web view
 * is present, and it swallows the touches it takes. With an alert up, every touch is taken, and a
 * button is reported to the button handler only when the touch ends on the button it began on.
 * Without one, only touches inside web view rectangles are taken. visit turns the indicator and
 * the page rings by frame count before drawing.
 */
#include "game/Login/linux/NativeOverlay.h"

#include <cmath>
#include <new>

#include "engine/app/Director.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Touch.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"

namespace {

// The indicator: twelve spokes on a dark rounded square, one turn a second at 60 frames.
constexpr int kSpokes = 12;
constexpr float kIndicatorSide = 100.0f;
constexpr float kSpokeInner = 18.0f;
constexpr float kSpokeOuter = 36.0f;
constexpr float kSpokeHalfWidth = 3.5f;
constexpr float kDegreesPerFrame = 6.0f;
const engine::Color4F kIndicatorBack(0.0f, 0.0f, 0.0f, 0.55f);

// The alert: the window dimmed behind a box with the title, the message and the buttons.
constexpr unsigned char kDimOpacity = 110;
constexpr float kBoxWidth = 540.0f;
constexpr float kBoxPadding = 24.0f;
constexpr float kTitleFontSize = 30.0f;
constexpr float kMessageFontSize = 24.0f;
constexpr float kGap = 16.0f;
constexpr float kButtonHeight = 58.0f;
constexpr float kButtonGap = 14.0f;
constexpr float kButtonFontSize = 26.0f;
const engine::Color4F kBoxFill(0.97f, 0.93f, 0.84f, 1.0f);
const engine::Color4F kBoxBorder(0.55f, 0.33f, 0.12f, 1.0f);
const engine::Color4F kButtonFill(0.85f, 0.42f, 0.10f, 1.0f);
const engine::Color4F kButtonBorder(0.55f, 0.22f, 0.04f, 1.0f);
const engine::Color3B kTextColour(79, 21, 6);

// A web view: a light page with a border, its address at the top and, while it loads, a small
// ring of spokes in its middle. Beneath the indicator and the alert.
constexpr int kWebViewZOrder = -1;
const engine::Color4F kPageFill(1.0f, 0.99f, 0.96f, 1.0f);
const engine::Color4F kPageBorder(0.55f, 0.33f, 0.12f, 1.0f);
constexpr float kPageBorderWidth = 2.0f;
constexpr float kPageFontSize = 20.0f;
constexpr float kPageMinCaptionSide = 60.0f;
constexpr float kPageSpokeInner = 9.0f;
constexpr float kPageSpokeOuter = 18.0f;

// Draws the rectangle as a polygon of its four corners, counter-clockwise from the bottom left,
// filled and bordered.
void drawRect(engine::DrawNode* node, const engine::Rect& r, const engine::Color4F& fill,
              float border, const engine::Color4F& borderColour) {
    const engine::Vec2 corners[] = {
        engine::Vec2(r.getMinX(), r.getMinY()), engine::Vec2(r.getMaxX(), r.getMinY()),
        engine::Vec2(r.getMaxX(), r.getMaxY()), engine::Vec2(r.getMinX(), r.getMaxY())};
    node->drawPolygon(corners, 4, fill, border, borderColour);
}

// A centred label with a fixed width and no fixed height, in the system font; it may be null, and
// every caller checks before use.
engine::Label* makeText(const std::string& text, float size, float width,
                        const engine::Color3B& colour) {
    engine::Label* label = engine::Label::createWithSystemFont(
        text, "", size, engine::Size(width, 0.0f), engine::TextHAlignment::CENTER,
        engine::TextVAlignment::CENTER);
    if (label) label->setTextColor(engine::Color4B(colour));
    return label;
}

}  // namespace

// A failed allocation or init gives null and frees the object; a success is returned autoreleased.
NativeOverlay* NativeOverlay::create() {
    auto* overlay = new (std::nothrow) NativeOverlay();
    if (overlay && overlay->init()) {
        overlay->autorelease();
        return overlay;
    }
    delete overlay;
    return nullptr;
}

// The listener was added to the dispatcher in init, not to the node tree, so it must be removed
// here; otherwise the dispatcher would keep handlers that capture this.
NativeOverlay::~NativeOverlay() {
    if (_listener) getEventDispatcher()->removeEventListener(_listener.get());
}

bool NativeOverlay::init() {
    if (!engine::Node::init()) return false;
    // The window size is what the indicator and the alert are centred in.
    setContentSize(engine::Director::getInstance()->getWinSize());

    _listener = engine::EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    // Returning true claims the touch, and false lets it pass beneath. With an alert shown, every
    // touch is claimed, even one outside the buttons, which makes the alert modal; a miss leaves
    // _pressedButton at -1.
    _listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        if (!_alertShown) {
            // A web view takes the touches in its rectangle; they do nothing in a page that
            // is not there.
            for (const engine::Rect& rect : _webViewRects) {
                if (rect.containsPoint(touch->getLocation())) return true;
            }
            return false;
        }
        _pressedButton = buttonAt(touch->getLocation());
        return true;
    };
    // Begin on button 1 and slide off to button 0, and nothing is reported. The press is cleared
    // before the handler runs, so the next touch starts clean.
    _listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        const int pressed = _pressedButton;
        _pressedButton = -1;
        if (pressed >= 0 && buttonAt(touch->getLocation()) == pressed && _buttonHandler) {
            _buttonHandler(pressed);
        }
    };
    _listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { _pressedButton = -1; };
    // Off until something is shown; updateListener turns it on.
    _listener->setEnabled(false);
    getEventDispatcher()->addEventListenerWithFixedPriority(_listener.get(), kTouchPriority);
    return true;
}

// The angle comes from the frame count, not from elapsed time: at frame 70 it is 420 mod 360,
// which is 60 degrees. The indicator and every page ring share it, so they turn together.
void NativeOverlay::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                          uint32_t parentFlags) {
    const unsigned int frames = engine::Director::getInstance()->getTotalFrames();
    const float turn = std::fmod(static_cast<float>(frames) * kDegreesPerFrame, 360.0f);
    if (_indicator) _indicator->setRotation(turn);
    for (engine::Node* ring : _webViewRings) ring->setRotation(turn);
    engine::Node::visit(renderer, parentTransform, parentFlags);
}

// The indicator is built once and kept while it is asked for. Any alert box is torn down and
// rebuilt from `alert`, or left out when that is null. The button rects and any half-done press
// are cleared, so an old box's buttons can't be hit.
void NativeOverlay::show(bool indicator, const AlertLook* alert) {
    if (indicator && !_indicator) buildIndicator();
    if (!indicator && _indicator) {
        removeChild(_indicator, true);
        _indicator = nullptr;
    }
    if (_alertBox) {
        removeChild(_alertBox, true);
        _alertBox = nullptr;
    }
    _buttonRects.clear();
    _pressedButton = -1;
    _alertShown = alert != nullptr;
    if (alert) buildAlert(*alert);
    updateListener();
}

// All pages live under one container at z-order -1, so each call drops the container and rebuilds
// every page. An empty list leaves none and, without an alert, disables the listener.
void NativeOverlay::showWebViews(const std::vector<WebViewLook>& webViews) {
    if (_webViews) {
        removeChild(_webViews, true);
        _webViews = nullptr;
    }
    _webViewRects.clear();
    _webViewRings.clear();
    if (!webViews.empty()) {
        _webViews = engine::Node::create();
        if (_webViews) {
            addChild(_webViews, kWebViewZOrder);
            for (const WebViewLook& look : webViews) buildWebView(look);
        }
    }
    updateListener();
}

// The listener is on only while something can take a touch.
void NativeOverlay::updateListener() {
    _listener->setEnabled(_alertShown || !_webViewRects.empty());
}

// An index outside the drawn buttons gives an empty rectangle rather than failing.
engine::Rect NativeOverlay::buttonRect(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _buttonRects.size()) return engine::Rect();
    return _buttonRects[static_cast<size_t>(index)];
}

// Gives the first button containing the point, or -1; the gaps keep the buttons from overlapping.
int NativeOverlay::buttonAt(const engine::Vec2& point) const {
    for (size_t i = 0; i < _buttonRects.size(); ++i) {
        if (_buttonRects[i].containsPoint(point)) return static_cast<int>(i);
    }
    return -1;
}

void NativeOverlay::buildIndicator() {
    engine::DrawNode* ring = engine::DrawNode::create();
    if (!ring) return;
    const float half = kIndicatorSide / 2;
    drawRect(ring, engine::Rect(-half, -half, kIndicatorSide, kIndicatorSide), kIndicatorBack, 0,
             kIndicatorBack);
    for (int i = 0; i < kSpokes; ++i) {
        // Spoke i lies at i times 30 degrees. `across` is the perpendicular at the half width, so
        // each spoke is a quad 7 wide running from radius 18 to 36. Its alpha runs from 0.25 at
        // spoke 0 to 1.0 at spoke 11.
        const float angle = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / kSpokes;
        const engine::Vec2 along(std::cos(angle), std::sin(angle));
        const engine::Vec2 across(-along.y * kSpokeHalfWidth, along.x * kSpokeHalfWidth);
        const engine::Vec2 spoke[] = {along * kSpokeInner - across, along * kSpokeOuter - across,
                                      along * kSpokeOuter + across, along * kSpokeInner + across};
        // The spokes fade round the ring, so its turning shows.
        const float alpha = 0.25f + 0.75f * static_cast<float>(i) / (kSpokes - 1);
        ring->drawPolygon(spoke, 4, engine::Color4F(1, 1, 1, alpha), 0,
                          engine::Color4F(1, 1, 1, 0));
    }
    const engine::Size window = getContentSize();
    ring->setPosition(engine::Vec2(window.width / 2, window.height / 2));
    addChild(ring);
    _indicator = ring;
}

void NativeOverlay::buildWebView(const WebViewLook& look) {
    // The rectangle is recorded before anything is drawn, so the page takes touches even when its
    // drawing node cannot be made.
    _webViewRects.push_back(look.frame);
    engine::DrawNode* shapes = engine::DrawNode::create();
    if (!shapes) return;
    drawRect(shapes, look.frame, kPageFill, kPageBorderWidth, kPageBorder);
    _webViews->addChild(shapes);
    const engine::Rect& r = look.frame;
    // A page under 60 on either side gets no caption and no loading ring.
    if (r.size.width < kPageMinCaptionSide || r.size.height < kPageMinCaptionSide) return;
    if (engine::Label* caption =
            makeText(look.caption, kPageFontSize, r.size.width - 2 * kBoxPadding, kTextColour)) {
        caption->setPosition(engine::Vec2(
            r.getMidX(), r.getMaxY() - kBoxPadding - caption->getContentSize().height / 2));
        _webViews->addChild(caption);
    }
    if (!look.loading) return;
    engine::DrawNode* ring = engine::DrawNode::create();
    if (!ring) return;
    for (int i = 0; i < kSpokes; ++i) {
        const float angle = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / kSpokes;
        const engine::Vec2 along(std::cos(angle), std::sin(angle));
        // The same ring at half the width and radius (spokes 3.5 wide, from radius 9 to 18), kept
        // in _webViewRings so that visit turns it.
        const engine::Vec2 across(-along.y * kSpokeHalfWidth / 2, along.x * kSpokeHalfWidth / 2);
        const engine::Vec2 spoke[] = {
            along * kPageSpokeInner - across, along * kPageSpokeOuter - across,
            along * kPageSpokeOuter + across, along * kPageSpokeInner + across};
        const float alpha = 0.25f + 0.75f * static_cast<float>(i) / (kSpokes - 1);
        ring->drawPolygon(spoke, 4, engine::Color4F(0.55f, 0.33f, 0.12f, alpha), 0,
                          engine::Color4F(0, 0, 0, 0));
    }
    ring->setPosition(engine::Vec2(r.getMidX(), r.getMidY()));
    _webViews->addChild(ring);
    _webViewRings.push_back(ring);
}

void NativeOverlay::buildAlert(const AlertLook& alert) {
    const engine::Size window = getContentSize();
    // The dimming layer is the parent of everything in the alert, so removing it in show removes
    // the whole box.
    auto* box = engine::LayerColor::create(engine::Color4B(0, 0, 0, kDimOpacity));
    if (!box) return;
    addChild(box);
    _alertBox = box;

    const float textWidth = kBoxWidth - 2 * kBoxPadding;
    engine::Label* title = makeText(alert.title, kTitleFontSize, textWidth, kTextColour);
    engine::Label* message = makeText(alert.message, kMessageFontSize, textWidth, kTextColour);
    const float titleHeight = title ? title->getContentSize().height : 0.0f;
    const float messageHeight = message ? message->getContentSize().height : 0.0f;
    const bool hasButtons = !alert.buttons.empty();
    // With a title 40 high, a message 60 high and buttons, the height is 48 + 40 + 16 + 60 + 16 +
    // 58 = 238, centred vertically in the window.
    const float boxHeight = 2 * kBoxPadding + titleHeight + kGap + messageHeight +
                            (hasButtons ? kGap + kButtonHeight : 0.0f);
    const engine::Rect frame((window.width - kBoxWidth) / 2, (window.height - boxHeight) / 2,
                             kBoxWidth, boxHeight);

    engine::DrawNode* shapes = engine::DrawNode::create();
    if (shapes) {
        drawRect(shapes, frame, kBoxFill, 2.0f, kBoxBorder);
        box->addChild(shapes);
    }
    // Laid out from the top down: the title below the top padding, then the message one gap lower.
    float top = frame.getMaxY() - kBoxPadding;
    if (title) {
        title->setPosition(engine::Vec2(frame.getMidX(), top - titleHeight / 2));
        box->addChild(title);
    }
    top -= titleHeight + kGap;
    if (message) {
        message->setPosition(engine::Vec2(frame.getMidX(), top - messageHeight / 2));
        box->addChild(message);
    }

    const size_t count = alert.buttons.size();
    if (count == 0) return;
    // The text width is 492: two buttons are (492 - 14) / 2 = 239 wide each, and three are (492 -
    // 28) / 3, about 154.7.
    const float buttonWidth =
        (textWidth - kButtonGap * static_cast<float>(count - 1)) / static_cast<float>(count);
    for (size_t i = 0; i < count; ++i) {
        // One row along the bottom padding, left to right in the order of alert.buttons; that
        // index is what the handler receives.
        const engine::Rect r(
            frame.getMinX() + kBoxPadding + static_cast<float>(i) * (buttonWidth + kButtonGap),
            frame.getMinY() + kBoxPadding, buttonWidth, kButtonHeight);
        _buttonRects.push_back(r);
        // Drawn into the box's node after the box, so the buttons lie on top. Without that node
        // the rects are still recorded, and the buttons still answer touches.
        if (shapes) drawRect(shapes, r, kButtonFill, 2.0f, kButtonBorder);
        if (engine::Label* label =
                makeText(alert.buttons[i], kButtonFontSize, buttonWidth, engine::Color3B::WHITE)) {
            label->setPosition(engine::Vec2(r.getMidX(), r.getMidY()));
            box->addChild(label);
        }
    }
}
