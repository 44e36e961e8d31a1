/*
 * Builds a scroll-view bar from three sprites, two caps and a stretched body, decoded from the
 * built-in base64 pictures. onScrolled re-measures it each time it is given the container's
 * overshoot. init assembles and tints the sprites, lays the bar out once and leaves it hidden;
 * onEnter schedules update, which only runs the fade. The strength drawn is the ProtectedNode
 * opacity, kept apart from _opacity, the strength to show at. showAtFullStrength raises the drawn
 * strength to _opacity and restarts the hide timer, and processAutoHide lowers it in proportion to
 * the time left.
 */
#include "engine/ui/ScrollViewBar.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFromBase64.h"
#include "engine/ui/ScrollViewBarImages.h"

namespace engine {
namespace ui {
namespace {

// Points of content the bar counts per point of overshoot, so it shrinks visibly while the
// content is pulled past an edge.
constexpr float kOvershootWeight = 20.0f;

}  // namespace

const Color3B ScrollViewBar::kDefaultColor(52, 65, 87);

// Returns an autoreleased bar. If init fails, for instance when a picture does not decode, it
// deletes the bar and returns nullptr.
ScrollViewBar* ScrollViewBar::create(ScrollView* parent, ScrollView::Direction direction) {
    auto* bar = new ScrollViewBar(parent, direction);
    if (bar->init()) {
        bar->autorelease();
        return bar;
    }
    delete bar;
    return nullptr;
}

ScrollViewBar::ScrollViewBar(ScrollView* parent, ScrollView::Direction direction)
    : _parentScrollView(parent), _direction(direction) {
    // Cascading makes setColor and opacity changes on the bar reach the three sprites.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

bool ScrollViewBar::init() {
    if (!ProtectedNode::init()) return false;
    _upperHalfCircle = utils::createSpriteFromBase64(kScrollBarCapImage);
    _body = utils::createSpriteFromBase64(kScrollBarBodyImage);
    if (_upperHalfCircle == nullptr || _body == nullptr) return false;
    _upperHalfCircle->setAnchorPoint(Vec2(0.5f, 0));
    addProtectedChild(_upperHalfCircle);
    // The lower cap reuses the upper cap's texture and rect and is flipped by setScaleY(-1) below,
    // so one picture serves both ends.
    _lowerHalfCircle = Sprite::createWithTexture(_upperHalfCircle->getTexture(),
                                                 _upperHalfCircle->getTextureRect(),
                                                 _upperHalfCircle->isTextureRectRotated());
    if (_lowerHalfCircle == nullptr) return false;
    _lowerHalfCircle->setScaleY(-1);
    _lowerHalfCircle->setAnchorPoint(Vec2(0.5f, 0));
    addProtectedChild(_lowerHalfCircle);
    _body->setAnchorPoint(Vec2(0.5f, 0));
    addProtectedChild(_body);
    setColor(kDefaultColor);
    // With auto-hide on, this call runs showAtFullStrength. The next two lines undo its opacity
    // and timer so the bar starts hidden.
    onScrolled(Vec2::ZERO);
    ProtectedNode::setOpacity(0);
    _autoHideRemainingTime = 0;
    // The rotation lets the horizontal bar reuse the vertical cap-body-cap layout along x.
    if (_direction == ScrollView::Direction::HORIZONTAL) setRotation(90);
    return true;
}

void ScrollViewBar::onEnter() {
    ProtectedNode::onEnter();
    scheduleUpdate();
}

void ScrollViewBar::update(float dt) { processAutoHide(dt); }

void ScrollViewBar::setPositionFromCorner(const Vec2& position) {
    // For the vertical bar, x is the margin from the right edge and y is the margin kept at each
    // end of the track. The horizontal bar swaps the two.
    if (_direction == ScrollView::Direction::VERTICAL) {
        _marginFromBoundary = position.x;
        _marginForLength = position.y;
    } else {
        _marginForLength = position.x;
        _marginFromBoundary = position.y;
    }
}

Vec2 ScrollViewBar::getPositionFromCorner() const {
    if (_direction == ScrollView::Direction::VERTICAL) {
        return Vec2(_marginFromBoundary, _marginForLength);
    }
    return Vec2(_marginForLength, _marginFromBoundary);
}

void ScrollViewBar::setWidth(float width) {
    const float scale = width / _body->getContentSize().width;
    _body->setScaleX(scale);
    _upperHalfCircle->setScale(scale);
    // The negative scale keeps the lower cap flipped, because setScale overwrites the earlier
    // setScaleY(-1).
    _lowerHalfCircle->setScale(-scale);
}

float ScrollViewBar::getWidth() const { return _body->getBoundingBox().size.width; }

void ScrollViewBar::setAutoHideEnabled(bool enabled) {
    _autoHideEnabled = enabled;
    // The bar is drawn at _opacity only when auto-hide is off, no touch is held and no fade is
    // still running. Otherwise it is drawn at 0.
    const bool hidden = _autoHideEnabled || _touching || _autoHideRemainingTime > 0;
    ProtectedNode::setOpacity(hidden ? 0 : _opacity);
}

void ScrollViewBar::onTouchBegan() {
    // Touches are tracked only while auto-hide is on. While one is held, processAutoHide skips the
    // fade and the bar keeps its strength.
    if (_autoHideEnabled) _touching = true;
}

void ScrollViewBar::onTouchEnded() {
    if (!_autoHideEnabled) return;
    _touching = false;
    // The full hide time restarts only if the bar is still visible, so a bar that has already
    // faded stays hidden.
    if (_autoHideRemainingTime > 0) _autoHideRemainingTime = _autoHideTime;
}

void ScrollViewBar::showAtFullStrength() {
    _autoHideRemainingTime = _autoHideTime;
    ProtectedNode::setOpacity(_opacity);
}

// Worked example for a vertical bar: view 100, inner 400, margins 20, no overshoot and container y
// -150. The track is 60 and the length is 100 / 400 × 60 = 15. The range is 300, so the ratio is
// 150 / 300 = 0.5, and along = (100 − 15 − 40) × 0.5 + 20 = 42.5.
void ScrollViewBar::onScrolled(const Vec2& outOfBoundary) {
    if (_autoHideEnabled) showAtFullStrength();
    Layout* container = _parentScrollView->getInnerContainer();
    if (container == nullptr) return;
    const bool vertical = _direction == ScrollView::Direction::VERTICAL;
    const Size& innerSize = container->getContentSize();
    const Size& viewSize = _parentScrollView->getContentSize();
    const float inner = vertical ? innerSize.height : innerSize.width;
    const float view = vertical ? viewSize.height : viewSize.width;
    const float out = vertical ? outOfBoundary.y : outOfBoundary.x;
    const float scroll = -(vertical ? container->getPosition().y : container->getPosition().x);

    const float track = std::fabs(view - 2 * _marginForLength);
    // Any overshoot enlarges the denominator by 20 per point. With out = 2 in the example, it
    // becomes 440 and the length drops to about 13.6.
    const float denominator = out == 0 ? inner : inner + std::fabs(out) * kOvershootWeight;
    // A view that has no size yet (and so a container of none) shows no bar rather than
    // dividing by zero.
    _length = denominator > 0 ? view / denominator * track : 0.0f;

    float range = inner - view;
    if (out != 0) range += std::fabs(out);
    // Content that exactly fits the view with no overshoot gives range 0, so the ratio is 0
    // instead of a division by zero. Otherwise the ratio is clamped into 0 to 1.
    const float ratio = range == 0 ? 0.0f : std::min(1.0f, std::max(0.0f, scroll / range));
    const float along = (view - _length - 2 * _marginForLength) * ratio + _marginForLength;

    const Vec2 position = vertical ? Vec2(viewSize.width - _marginFromBoundary, along)
                                   : Vec2(along, _marginFromBoundary);
    // The body is stretched so its texture height becomes _length, and the upper cap sits on its
    // top. The lower cap stays at the bar's origin, flipped downward.
    _body->setScaleY(_length / _body->getTextureRect().size.height);
    _upperHalfCircle->setPositionY(_body->getPositionY() + _length);
    setPosition(position);
}

void ScrollViewBar::processAutoHide(float dt) {
    if (!_autoHideEnabled || _autoHideRemainingTime <= 0 || _touching) return;
    _autoHideRemainingTime -= dt;
    // The opacity fades in proportion to the time left. For example, with time 0.2 and opacity
    // 102, a dt of 0.05 leaves 0.15 and draws 102 × 0.75, truncated to 76.
    if (_autoHideRemainingTime <= _autoHideTime) {
        _autoHideRemainingTime = std::max(0.0f, _autoHideRemainingTime);
        ProtectedNode::setOpacity(
            static_cast<uint8_t>(_opacity * (_autoHideRemainingTime / _autoHideTime)));
    }
}

}  // namespace ui
}  // namespace engine
