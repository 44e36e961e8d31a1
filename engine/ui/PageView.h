#pragma once
// A list view whose items are pages as large as the view, in a row (or column), snapped so
// exactly one page is centred: a slow release settles on the nearest page, a swipe turns one
// page in its direction. An optional indicator shows a dot per page and marks the current one.
//
// Main thread only.

#include "engine/scene/ProtectedNode.h"
#include "engine/ui/ListView.h"

namespace engine {

class Sprite;

namespace ui {

class PageIndicator : public ProtectedNode {
  public:
    static PageIndicator* create();

    void setDirection(ScrollView::Direction direction);
    // Makes or drops dots (the first ones go first) until there are pages of them.
    void reset(std::ptrdiff_t pages);
    // Moves the marker onto dot index; an index without a dot changes nothing.
    void indicate(std::ptrdiff_t index);
    void setSpaceBetweenIndexNodes(float space);
    float getSpaceBetweenIndexNodes() const { return _spaceBetweenIndexNodes; }
    const Vector<Node*>& getIndexNodes() const { return _indexNodes; }
    Node* getCurrentIndexNode() const { return _currentIndexNode; }

    bool init() override;

  private:
    PageIndicator() = default;
    void rearrange();

    ScrollView::Direction _direction = ScrollView::Direction::HORIZONTAL;
    Vector<Node*> _indexNodes;          // protected children, retained
    Node* _currentIndexNode = nullptr;  // protected child
    float _spaceBetweenIndexNodes = 10;
};

class PageView : public ListView {
  public:
    static PageView* create();

    std::string getDescription() const override { return "PageView"; }

    // Attaches (or drops) the page indicator.
    void setIndicatorEnabled(bool enabled);
    PageIndicator* getIndicator() const { return _indicator; }
    std::ptrdiff_t getCurrentPageIndex() const { return _currentPageIndex; }

    bool init() override;
    void setDirection(Direction direction) override;
    void doLayout() override;

  protected:
    PageView() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) override;
    void handleReleaseLogic(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override { return 0.001f; }
    void onItemListChanged() override;
    void remedyLayoutParameter(Widget* item) override;

  private:
    void refreshIndicatorPosition();

    PageIndicator* _indicator = nullptr;  // protected child
    Vec2 _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    std::ptrdiff_t _currentPageIndex = -1;
};

}  // namespace ui
}  // namespace engine
