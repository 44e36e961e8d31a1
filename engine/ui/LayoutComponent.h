#pragma once
// A component that places and sizes its owner relative to the owner's parent: pinned to an
// edge with a margin, centred at a percentage, stretched between margins, or sized as a
// percentage of the parent. It lives under the name "__ui_layout"; a widget that delegates its
// layout (Widget::setLayoutComponentEnabled) forwards percentage sizes to it.
//
// Beside it, three free operations of the widget set: the cap-inset clamp of the image
// widgets, the refresh of the components of a node's children, and a node's bounding box in
// the platform view's points.
//
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Component.h"

namespace engine {

class Node;

namespace ui {

class LayoutComponent : public Component {
  public:
    enum class HorizontalEdge { None = 0, Left = 1, Right = 2, Center = 3 };
    enum class VerticalEdge { None = 0, Bottom = 1, Top = 2, Center = 3 };

    static constexpr const char* kName = "__ui_layout";

    static LayoutComponent* create();
    // The component of node, made and added when it has none; null for a null node.
    static LayoutComponent* bindLayoutComponent(Node* node);

    void setHorizontalEdge(HorizontalEdge edge) { _horizontalEdge = edge; }
    HorizontalEdge getHorizontalEdge() const { return _horizontalEdge; }
    void setVerticalEdge(VerticalEdge edge) { _verticalEdge = edge; }
    VerticalEdge getVerticalEdge() const { return _verticalEdge; }

    void setLeftMargin(float margin) { _leftMargin = margin; }
    float getLeftMargin() const { return _leftMargin; }
    void setRightMargin(float margin) { _rightMargin = margin; }
    float getRightMargin() const { return _rightMargin; }
    void setTopMargin(float margin) { _topMargin = margin; }
    float getTopMargin() const { return _topMargin; }
    void setBottomMargin(float margin) { _bottomMargin = margin; }
    float getBottomMargin() const { return _bottomMargin; }

    void setPositionPercentXEnabled(bool enable) { _usingPositionPercentX = enable; }
    void setPositionPercentX(float percent) { _positionPercentX = percent; }
    float getPositionPercentX() const { return _positionPercentX; }
    void setPositionPercentYEnabled(bool enable) { _usingPositionPercentY = enable; }
    void setPositionPercentY(float percent) { _positionPercentY = percent; }
    float getPositionPercentY() const { return _positionPercentY; }

    void setStretchWidthEnabled(bool enable) { _usingStretchWidth = enable; }
    void setStretchHeightEnabled(bool enable) { _usingStretchHeight = enable; }

    // Sets both the width and the height switch.
    void setUsingPercentContentSize(bool enable);
    void setPercentContentSize(const Vec2& percent);
    void setPercentWidthEnabled(bool enable) { _usingPercentWidth = enable; }
    void setPercentHeightEnabled(bool enable) { _usingPercentHeight = enable; }
    // Stores the value; when in use and the owner has a parent, resizes the owner on that
    // axis and measures the margins again.
    void setPercentWidth(float percent);
    float getPercentWidth() const { return _percentWidth; }
    void setPercentHeight(float percent);
    float getPercentHeight() const { return _percentHeight; }

    void setActiveEnabled(bool enable) { _actived = enable; }
    void setPercentOnlyEnabled(bool enable) { _isPercentOnly = enable; }

    // Places and sizes the owner from the parent's content size, then refreshes the
    // components below it.
    void refreshLayout();

  protected:
    LayoutComponent();

  private:
    void refreshHorizontalMargin();
    void refreshVerticalMargin();
    // The last step of refreshLayout: the components of the owner's children (of a page
    // view's pages' children, once the pages have taken the view's size).
    void refreshChildren();

    HorizontalEdge _horizontalEdge = HorizontalEdge::None;
    VerticalEdge _verticalEdge = VerticalEdge::None;
    float _leftMargin = 0;
    float _rightMargin = 0;
    float _bottomMargin = 0;
    float _topMargin = 0;
    bool _usingPositionPercentX = false;
    float _positionPercentX = 0;
    bool _usingPositionPercentY = false;
    float _positionPercentY = 0;
    bool _usingStretchWidth = false;
    bool _usingStretchHeight = false;
    float _percentWidth = 0;
    bool _usingPercentWidth = false;
    float _percentHeight = 0;
    bool _usingPercentHeight = false;
    bool _actived = true;
    bool _isPercentOnly = false;
};

namespace helper {

// Per axis: an inset rectangle larger than the picture collapses to the picture's middle
// (extent 1, or 0 for a picture without extent).
Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
// refreshLayout of every child's "__ui_layout" component, in child order.
void doLayout(Node* rootNode);
// The node's bounding box in the platform view's points, origin top left.
Rect convertBoundingBoxToScreen(Node* node);

}  // namespace helper

}  // namespace ui
}  // namespace engine
