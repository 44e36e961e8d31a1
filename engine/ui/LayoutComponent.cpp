/*
 * Sizes and places a node against its parent through a component stored under kName, and holds the
 * widget helpers. The setters only store settings, except the percentage-size setters, which
 * resize the owner at once and measure its margins again from its current position. refreshLayout
 * reads the parent's content size and runs one shared axis routine for width and for height. It
 * then writes the owner's position and size and refreshes the components of the owner's children,
 * so one call walks the subtree below it depth first.
 */
#include "engine/ui/LayoutComponent.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "engine/scene/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneServices.h"
#include "engine/ui/PageView.h"

namespace engine {
namespace ui {

LayoutComponent::LayoutComponent() { _name = kName; }

LayoutComponent* LayoutComponent::create() {
    // nothrow new yields null instead of throwing, and a failed init deletes the half-made object,
    // so callers only test for null.
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (node == nullptr) return nullptr;
    // If the node holds something else under kName, the cast yields null and a new component is
    // created and handed to addComponent.
    if (auto* existing = dynamic_cast<LayoutComponent*>(node->getComponent(kName))) {
        return existing;
    }
    LayoutComponent* component = create();
    if (component) node->addComponent(component);
    return component;
}

void LayoutComponent::setUsingPercentContentSize(bool enable) {
    _usingPercentWidth = enable;
    _usingPercentHeight = enable;
}

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::setPercentWidth(float percent) {
    _percentWidth = percent;
    // Without an owner or parent, only the value is stored, for a later refreshLayout. Example:
    // parent width 200 and percent 0.25 give a width of 50, and the margins are then measured from
    // the unchanged position.
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_usingPercentWidth || parent == nullptr) return;
    Size size = _owner->getContentSize();
    size.width = parent->getContentSize().width * _percentWidth;
    _owner->setContentSize(size);
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percent) {
    _percentHeight = percent;
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (!_usingPercentHeight || parent == nullptr) return;
    Size size = _owner->getContentSize();
    size.height = parent->getContentSize().height * _percentHeight;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

void LayoutComponent::refreshHorizontalMargin() {
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (parent == nullptr) return;
    const Vec2& p = _owner->getPosition();
    const Vec2& a = _owner->getAnchorPoint();
    const Size& s = _owner->getContentSize();
    // Example: parent width 100, x 30, anchor 0.5, width 20 give a left margin of 30 - 10 = 20 and
    // a right margin of 100 - (30 + 10) = 60.
    _leftMargin = p.x - a.x * s.width;
    _rightMargin = parent->getContentSize().width - (p.x + (1 - a.x) * s.width);
}

void LayoutComponent::refreshVerticalMargin() {
    Node* parent = _owner ? _owner->getParent() : nullptr;
    if (parent == nullptr) return;
    const Vec2& p = _owner->getPosition();
    const Vec2& a = _owner->getAnchorPoint();
    const Size& s = _owner->getContentSize();
    _bottomMargin = p.y - a.y * s.height;
    _topMargin = parent->getContentSize().height - (p.y + (1 - a.y) * s.height);
}

namespace {

// One axis of refreshLayout, written once for both: "low" is left / bottom, "high" is right /
// top.
struct Axis {
    int edge;  // 0 none, 1 low, 2 high, 3 centre
    float parent, anchor, lowMargin, highMargin;
    bool usingPercentPosition;
    float percentPosition;
    bool usingStretch, usingPercent;
    float percent;
};

// Writes size and position in place and leaves each unchanged when no rule applies; with
// percentOnly, only the edge 0 percentage branch acts. Examples on a parent of 300, owner 40 at
// anchor 0.5: low edge, margin 10 gives 10 + 20 = 30; high edge, margin 10 gives 300 - (10 + 20) =
// 270; centre stretch, margins 10 and 20 gives size 270 at 10 + 135 = 145.
void layoutAxis(const Axis& axis, bool percentOnly, float& size, float& position) {
    switch (axis.edge) {
        case 0:
            if (axis.usingStretch && !percentOnly) {
                size = axis.parent * axis.percent;
                position = axis.lowMargin + axis.anchor * size;
            } else {
                if (axis.usingPercentPosition) position = axis.parent * axis.percentPosition;
                if (axis.usingPercent) size = axis.parent * axis.percent;
            }
            break;
        case 1:
            if (percentOnly) break;
            if (axis.usingPercent || axis.usingStretch) size = axis.parent * axis.percent;
            position = axis.lowMargin + axis.anchor * size;
            break;
        case 2:
            if (percentOnly) break;
            if (axis.usingPercent || axis.usingStretch) size = axis.parent * axis.percent;
            position = axis.parent - (axis.highMargin + (1 - axis.anchor) * size);
            break;
        case 3:
            if (percentOnly) break;
            if (axis.usingStretch) {
                // Margins wider than the parent leave nothing, never a negative size.
                size = std::max(axis.parent - axis.lowMargin - axis.highMargin, 0.0f);
                position = axis.lowMargin + axis.anchor * size;
            } else {
                if (axis.usingPercent) size = axis.parent * axis.percent;
                // The centre edge places by the position percentage whether or not its flag is
                // set.
                position = axis.parent * axis.percentPosition;
            }
            break;
        default:
            break;
    }
}

}  // namespace

void LayoutComponent::refreshLayout() {
    // Nothing moves in these cases, and the children are not refreshed either.
    if (!_actived || _owner == nullptr) return;
    Node* parent = _owner->getParent();
    if (parent == nullptr) return;
    const Size parentSize = parent->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    layoutAxis({static_cast<int>(_horizontalEdge), parentSize.width, anchor.x, _leftMargin,
                _rightMargin, _usingPositionPercentX, _positionPercentX, _usingStretchWidth,
                _usingPercentWidth, _percentWidth},
               _isPercentOnly, size.width, position.x);
    layoutAxis({static_cast<int>(_verticalEdge), parentSize.height, anchor.y, _bottomMargin,
                _topMargin, _usingPositionPercentY, _positionPercentY, _usingStretchHeight,
                _usingPercentHeight, _percentHeight},
               _isPercentOnly, size.height, position.y);

    _owner->setPosition(position);
    // The owner's new size is set before its children are refreshed, so their layouts work from
    // it.
    _owner->setContentSize(size);
    refreshChildren();
}

void LayoutComponent::refreshChildren() {
    // A page view sizes its pages only when it lays them out, so it does that now, and the
    // pages' own children then follow the pages' new size. Only a page view itself: a class
    // derived from it may lay out in its own way.
    if (typeid(*_owner) == typeid(PageView)) {
        auto* pageView = static_cast<PageView*>(_owner);
        pageView->forceDoLayout();
        // A copy: a refresh may add or remove pages.
        const Vector<Widget*> pages = pageView->getItems();
        for (Widget* page : pages) helper::doLayout(page);
        return;
    }
    helper::doLayout(_owner);
}

namespace helper {

Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    Rect result = capInsets;
    // Example: a texture 10 wide with insets 30 wide gives origin x 5 and width 1; a texture 0
    // wide gives 0 and 0.
    if (textureSize.width < capInsets.size.width) {
        result.origin.x = textureSize.width / 2;
        result.size.width = textureSize.width > 0 ? 1.0f : 0.0f;
    }
    if (textureSize.height < capInsets.size.height) {
        result.origin.y = textureSize.height / 2;
        result.size.height = textureSize.height > 0 ? 1.0f : 0.0f;
    }
    return result;
}

void doLayout(Node* rootNode) {
    if (rootNode == nullptr) return;
    for (Node* child : rootNode->getChildren()) {
        auto* component =
            dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kName));
        // refreshLayout ends by calling back here for that child, so the subtree is refreshed;
        // below a child without the component nothing is visited.
        if (component && child->getParent()) component->refreshLayout();
    }
}

Rect convertBoundingBoxToScreen(Node* node) {
    SceneServices* services = SceneServices::get();
    GLView* view = services ? services->getOpenGLView() : nullptr;
    if (node == nullptr || view == nullptr) return Rect::ZERO;
    const Size& winSize = services->getWinSize();
    const Size& frame = view->getFrameSize();
    const float kx = view->getScaleX();
    const float ky = view->getScaleY();
    const Size& size = node->getContentSize();
    const AffineTransform toWorld = node->getNodeToWorldAffineTransform();
    const Vec2 low = PointApplyAffineTransform(Vec2::ZERO, toWorld);
    const Vec2 high = PointApplyAffineTransform(Vec2(size.width, size.height), toWorld);
    // Corners are moved from window coordinates to frame coordinates about each one's centre, with
    // y flipped at the upper corner. Example: window 960x640, frame 1920x1280, scale 2, corners
    // (0,0) and (100,50): left 0, top 640 - (50 - 320) * 2 = 1180, size 200x100.
    const float left = frame.width / 2 + (low.x - winSize.width / 2) * kx;
    const float top = frame.height / 2 - (high.y - winSize.height / 2) * ky;
    return Rect(left, top, (high.x - low.x) * kx, (high.y - low.y) * ky);
}

}  // namespace helper

}  // namespace ui
}  // namespace engine
