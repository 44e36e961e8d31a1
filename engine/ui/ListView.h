#pragma once
// A scroll view whose widget children are items kept in one column (vertical list) or one row
// (horizontal list), one after another with a margin between them. The items sit in a vector
// beside the child list, in the order they were added; each gets a linear layout parameter
// with the list's gravity and margin, and the inner container is sized to their sum. A release
// or fling can end with an item snapped to a point of the view (magnetic scrolling), and the
// item a finger went down on is reported as the selected one.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

class ListView : public ScrollView {
  public:
    enum class Gravity {
        LEFT = 0,
        RIGHT = 1,
        CENTER_HORIZONTAL = 2,
        TOP = 3,
        BOTTOM = 4,
        CENTER_VERTICAL = 5
    };
    enum class MagneticType {
        NONE = 0,
        CENTER = 1,
        BOTH_END = 2,
        LEFT = 3,
        RIGHT = 4,
        TOP = 5,
        BOTTOM = 6
    };
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();

    std::string getDescription() const override { return "ListView"; }

    // ---- Items ----------------------------------------------------------------------------
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return _model.get(); }
    const Vector<Widget*>& getItems() const { return _items; }
    Widget* getItem(std::ptrdiff_t index) const;
    std::ptrdiff_t getIndex(Widget* item) const;
    void setItemsMargin(float margin);
    float getItemsMargin() const { return _itemsMargin; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return _gravity; }
    std::ptrdiff_t getCurSelectedIndex() const { return _curSelectedIndex; }
    void addEventListener(const ccListViewCallback& callback) { _listViewEventCallback = callback; }
    using ScrollView::addEventListener;

    // ---- Finding and snapping -------------------------------------------------------------
    Widget* getClosestItemToPosition(const Vec2& position, const Vec2& anchor) const;
    Widget* getClosestItemToPositionInCurrentView(const Vec2& ratioInView,
                                                  const Vec2& anchor) const;
    Widget* getCenterItemInCurrentView() const;
    void scrollToItem(std::ptrdiff_t index, const Vec2& ratioInView, const Vec2& anchor,
                      float timeInSec = 1.0f);
    void setMagneticType(MagneticType type);
    MagneticType getMagneticType() const { return _magneticType; }
    void setMagneticAllowedOutOfBoundary(bool allowed) { _magneticAllowedOutOfBoundary = allowed; }
    bool getMagneticAllowedOutOfBoundary() const { return _magneticAllowedOutOfBoundary; }
    static Vec2 getAnchorPointByMagneticType(MagneticType type);

    // ---- Scroll view ----------------------------------------------------------------------
    void setDirection(Direction direction) override;
    Vec2 getHowMuchOutOfBoundary(const Vec2& addition = Vec2::ZERO) override;
    void requestDoLayout() override;
    void doLayout() override;
    void jumpToBottom() override;
    void jumpToTop() override;
    void jumpToLeft() override;
    void jumpToRight() override;
    void jumpToTopLeft() override;
    void jumpToTopRight() override;
    void jumpToBottomLeft() override;
    void jumpToBottomRight() override;
    void jumpToPercentVertical(float percent) override;
    void jumpToPercentHorizontal(float percent) override;
    void jumpToPercentBothDirection(const Vec2& percent) override;

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    bool init() override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

  protected:
    ListView();
    ~ListView() override;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;
    void handleReleaseLogic(Touch* touch) override;
    void startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) override;

    virtual void onItemListChanged();
    virtual void remedyLayoutParameter(Widget* item);

    void appendItem(Node* child);
    void updateInnerContainerSize();
    void selectedItemEvent(TouchEventType event);
    void startMagneticScroll();
    Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& anchor) const;
    Vec2 calculateItemDestination(const Vec2& ratioInView, Widget* item, const Vec2& anchor) const;
    Widget* findClosestItem(const Vec2& position, const Vec2& anchor, std::ptrdiff_t first,
                            float firstDistance, std::ptrdiff_t last, float lastDistance) const;

  private:
    RefPtr<Widget> _model;
    Vector<Widget*> _items;  // entries retained
    Gravity _gravity = Gravity::CENTER_VERTICAL;
    MagneticType _magneticType = MagneticType::NONE;
    bool _magneticAllowedOutOfBoundary = true;
    float _itemsMargin = 0;
    std::ptrdiff_t _curSelectedIndex = -1;

  protected:
    bool _innerContainerDoLayoutDirty = true;

  private:
    ccListViewCallback _listViewEventCallback;
};

}  // namespace ui
}  // namespace engine
