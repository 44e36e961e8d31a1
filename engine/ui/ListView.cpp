/*
 * Keeps a scrolling list whose widget children are also held, in insertion order, in an item
 * vector. The list lays them out in one column or row through linear layout parameters. Adding or
 * removing children changes that vector and marks the cached out-of-boundary amount dirty, while
 * margin, gravity and size changes only set the layout-dirty flag. doLayout, run directly or
 * before any jump, rebuilds each item's parameter and Z order, then sizes and lays out the inner
 * container. Touch interception tracks the selected item and fires the selection callbacks.
 * Release and fling handling use a closest-item search to snap an item's anchor point to the
 * matching point of the view.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

#include "engine/ui/LayoutParameter.h"

namespace engine {
namespace ui {

// If init fails, the half-built object is deleted and nullptr returned; on success the caller gets
// an autoreleased object.
ListView* ListView::create() {
    auto* list = new ListView();
    if (list->init()) {
        list->autorelease();
        return list;
    }
    delete list;
    return nullptr;
}

ListView::ListView() { setTouchEnabled(true); }

// The header marks the item entries as retained, so clearing the vector releases the list's hold
// on each item.
ListView::~ListView() { _items.clear(); }

bool ListView::init() {
    // New lists start vertical, which also sets the vertical linear layout type.
    if (!ScrollView::init()) return false;
    setDirection(Direction::VERTICAL);
    return true;
}

// ---- Items ---------------------------------------------------------------------------------

void ListView::appendItem(Node* child) {
    // Only Widget children become items; other nodes are still added as plain children but never
    // laid out, counted or selectable as items.
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

// Both shorter overloads forward to the name-based one, so every addChild path appends exactly
// once; the new item always goes to the end of the vector whatever its Z order.
void ListView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }
void ListView::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child->getName());
}
void ListView::addChild(Node* child, int localZOrder, int tag) {
    ScrollView::addChild(child, localZOrder, tag);
    appendItem(child);
}
void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    ScrollView::addChild(child, localZOrder, name);
    appendItem(child);
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // Keeps the selected index pointing at the same item: removing an earlier item shifts it
        // down by one, removing the selected item clears it to -1, and later items leave it alone.
        const std::ptrdiff_t index = getIndex(widget);
        if (index >= 0 && _curSelectedIndex != -1) {
            if (index < _curSelectedIndex) {
                --_curSelectedIndex;
            } else if (index == _curSelectedIndex) {
                _curSelectedIndex = -1;
            }
        }
        if (index >= 0) _items.erase(_items.begin() + index);
        onItemListChanged();
    }
    // Removal from the inner container happens for every child, item or not.
    _innerContainer->removeChild(child, cleanup);
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    // Selection is reset because no items remain to point at.
    _curSelectedIndex = -1;
    _items.clear();
    onItemListChanged();
}

Widget* ListView::getItem(std::ptrdiff_t index) const {
    // Out-of-range indices, negative ones included, give nullptr instead of reaching at().
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.at(index);
}

std::ptrdiff_t ListView::getIndex(Widget* item) const {
    // Linear scan, so the cost grows with the item count; nullptr and unknown widgets both give
    // -1.
    if (item == nullptr) return -1;
    for (std::ptrdiff_t i = 0; i < _items.size(); ++i) {
        if (_items.at(i) == item) return i;
    }
    return -1;
}

void ListView::setItemModel(Widget* model) {
    // A null model is ignored and the previous model is kept.
    if (model == nullptr) return;
    _model = model;
}

void ListView::setItemsMargin(float margin) {
    // An unchanged value returns early so no relayout is requested.
    if (_itemsMargin == margin) return;
    _itemsMargin = margin;
    requestDoLayout();
}

void ListView::setGravity(Gravity gravity) {
    if (_gravity == gravity) return;
    _gravity = gravity;
    requestDoLayout();
}

// The cached out-of-boundary amount depends on the items, notably the first and last item sizes
// used by getHowMuchOutOfBoundary, so any change to the item list invalidates it.
void ListView::onItemListChanged() { _outOfBoundaryAmountDirty = true; }

void ListView::setDirection(Direction direction) {
    // VERTICAL and HORIZONTAL pick the matching linear layout type. NONE and BOTH go to the base
    // without changing the layout type. Any other value returns before the base sees it.
    switch (direction) {
        case Direction::VERTICAL:
            setLayoutType(Type::VERTICAL);
            break;
        case Direction::HORIZONTAL:
            setLayoutType(Type::HORIZONTAL);
            break;
        case Direction::NONE:
        case Direction::BOTH:
            break;
        default:
            return;
    }
    ScrollView::setDirection(direction);
}

// An existing LinearLayoutParameter is edited in place; a new one is made and attached only when
// the item has none or has another kind. Gravity is set only for the values that fit the list's
// axis, so a horizontal gravity on a horizontal list leaves the parameter's gravity as it was. The
// first item gets no margin and every later one gets the items margin on its leading side (top
// when vertical, left when horizontal), so the margin appears only between items.
void ListView::remedyLayoutParameter(Widget* item) {
    LayoutParameter* existing = item->getLayoutParameter();
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(existing);
    const bool made = parameter == nullptr;
    if (made) parameter = LinearLayoutParameter::create();
    const std::ptrdiff_t index = getIndex(item);
    using LG = LinearLayoutParameter::LinearGravity;
    if (_direction == Direction::VERTICAL) {
        if (_gravity == Gravity::LEFT) parameter->setGravity(LG::LEFT);
        if (_gravity == Gravity::RIGHT) parameter->setGravity(LG::RIGHT);
        if (_gravity == Gravity::CENTER_HORIZONTAL) parameter->setGravity(LG::CENTER_HORIZONTAL);
        parameter->setMargin(index == 0 ? Margin() : Margin(0, _itemsMargin, 0, 0));
    } else if (_direction == Direction::HORIZONTAL) {
        if (_gravity == Gravity::TOP) parameter->setGravity(LG::TOP);
        if (_gravity == Gravity::BOTTOM) parameter->setGravity(LG::BOTTOM);
        if (_gravity == Gravity::CENTER_VERTICAL) parameter->setGravity(LG::CENTER_VERTICAL);
        parameter->setMargin(index == 0 ? Margin() : Margin(_itemsMargin, 0, 0, 0));
    }
    if (made) item->setLayoutParameter(parameter);
}

// ---- Layout --------------------------------------------------------------------------------

void ListView::requestDoLayout() { _innerContainerDoLayoutDirty = true; }

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

void ListView::updateInnerContainerSize() {
    // Length is the margins between items plus the item sizes along the axis, and the cross size
    // is the view's own. Example: three vertical items 40, 50 and 60 high with margin 5 give 5*2 +
    // 150 = 160.
    const std::ptrdiff_t count = _items.size();
    float length = count > 0 ? _itemsMargin * static_cast<float>(count - 1) : 0.0f;
    if (_direction == Direction::VERTICAL) {
        for (Widget* item : _items) length += item->getContentSize().height;
        setInnerContainerSize(Size(_contentSize.width, length));
    } else if (_direction == Direction::HORIZONTAL) {
        for (Widget* item : _items) length += item->getContentSize().width;
        setInnerContainerSize(Size(length, _contentSize.height));
    }
}

void ListView::doLayout() {
    // Work is skipped unless something requested a layout, so repeated calls are cheap.
    if (!_innerContainerDoLayoutDirty) return;
    for (std::ptrdiff_t i = 0; i < _items.size(); ++i) {
        // Each item's Z order is set to its vector index, and its parameter is refreshed before
        // the container is sized and forced to lay out, so margins and gravity are current for
        // that pass.
        _items.at(i)->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(_items.at(i));
    }
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    _innerContainerDoLayoutDirty = false;
}

void ListView::jumpToBottom() {
    // Laying out first means the base computes the jump target from the current inner container
    // size, not from one that is out of date after items were added or resized; every jump
    // override below follows the same pattern.
    doLayout();
    ScrollView::jumpToBottom();
}
void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}
void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}
void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}
void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}
void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}
void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}
void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}
void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}
void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}
void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---- Touch and selection -------------------------------------------------------------------

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    // MOVED events and a list with touch disabled stop after the base handling, so dragging never
    // changes the selection.
    if (event == TouchEventType::MOVED || !_touchEnabled) return;
    Widget* current = sender;
    // Walks up from the touched widget to the ancestor that is a direct child of the inner
    // container, which is the item. A touch on a nested sub-widget therefore selects the item that
    // holds it. The walk stops at the first ancestor that is not a Widget.
    while (current) {
        if (current->getParent() == _innerContainer) {
            _curSelectedIndex = getIndex(current);
            break;
        }
        current = dynamic_cast<Widget*>(current->getParent());
    }
    // The selection callbacks fire only while the sender is highlighted.
    if (sender->isHighlighted()) selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event) {
    // BEGAN maps to the start event; every other event type that gets here maps to the end event.
    const EventType type = event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                          : EventType::ON_SELECTED_ITEM_END;
    // Holds a reference for the duration of the callbacks so a callback that removes or releases
    // the list does not destroy it mid-call.
    RefPtr<ListView> keep(this);
    if (_listViewEventCallback) _listViewEventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
}

// ---- Finding items -------------------------------------------------------------------------

Vec2 ListView::getAnchorPointByMagneticType(MagneticType type) {
    // Anchors are fractions of an item's size, and of the view's size when used for the view's
    // snap point. BOTH_END returns the top-left corner here, but startAttenuatingAutoScroll
    // replaces it with a single edge.
    switch (type) {
        case MagneticType::NONE:
            return Vec2(0, 0);
        case MagneticType::CENTER:
            return Vec2(0.5f, 0.5f);
        case MagneticType::BOTH_END:
            return Vec2(0, 1);
        case MagneticType::LEFT:
            return Vec2(0, 0.5f);
        case MagneticType::RIGHT:
            return Vec2(1, 0.5f);
        case MagneticType::TOP:
            return Vec2(0.5f, 1);
        case MagneticType::BOTTOM:
            return Vec2(0.5f, 0);
    }
    return Vec2::ZERO;
}

// Returns the anchor point in inner-container coordinates. Example: an item with left 100, bottom
// 0 and size 200x50 at anchor (0.5, 0.5) gives (200, 25).
Vec2 ListView::calculateItemPositionWithAnchor(Widget* item, const Vec2& anchor) const {
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * anchor.x,
                item->getBottomBoundary() + size.height * anchor.y);
}

// Bisects between two indices whose distances are already known. Each step measures the middle
// item and replaces whichever end is farther, keeping first on a tie, until one or two candidates
// remain. This finds the nearest item only when distances fall and then rise along the list, as
// items laid out in one row or column do.
Widget* ListView::findClosestItem(const Vec2& position, const Vec2& anchor, std::ptrdiff_t first,
                                  float firstDistance, std::ptrdiff_t last,
                                  float lastDistance) const {
    while (true) {
        if (first == last) return _items.at(first);
        if (last - first == 1)
            return firstDistance <= lastDistance ? _items.at(first) : _items.at(last);
        const std::ptrdiff_t mid = (first + last) / 2;
        const float midDistance =
            (position - calculateItemPositionWithAnchor(_items.at(mid), anchor)).length();
        if (firstDistance > lastDistance) {
            first = mid;
            firstDistance = midDistance;
        } else {
            last = mid;
            lastDistance = midDistance;
        }
    }
}

Widget* ListView::getClosestItemToPosition(const Vec2& position, const Vec2& anchor) const {
    // An empty list gives nullptr; with one item, first and last are both 0 and that item is
    // returned at once.
    if (_items.empty()) return nullptr;
    const std::ptrdiff_t last = _items.size() - 1;
    const float firstDistance =
        (position - calculateItemPositionWithAnchor(_items.at(0), anchor)).length();
    const float lastDistance =
        (position - calculateItemPositionWithAnchor(_items.at(last), anchor)).length();
    return findClosestItem(position, anchor, 0, firstDistance, last, lastDistance);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& ratioInView,
                                                        const Vec2& anchor) const {
    // Negating the container position turns the view's origin into container coordinates, then the
    // ratio picks a point inside the view. Example: container at (-400, 0), view 300 wide, ratio x
    // 0.5 gives x = 400 + 150 = 550.
    const Vec2 position = -getInnerContainerPosition() + Vec2(_contentSize.width * ratioInView.x,
                                                              _contentSize.height * ratioInView.y);
    return getClosestItemToPosition(position, anchor);
}

Widget* ListView::getCenterItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Vec2 ListView::calculateItemDestination(const Vec2& ratioInView, Widget* item,
                                        const Vec2& anchor) const {
    // Returns the container position that puts the item's anchor at the given ratio of the view.
    // Example: view 300 wide, ratio 0.5 and item anchor x 550 give x = 150 - 550 = -400.
    return Vec2(_contentSize.width * ratioInView.x, _contentSize.height * ratioInView.y) -
           calculateItemPositionWithAnchor(item, anchor);
}

void ListView::scrollToItem(std::ptrdiff_t index, const Vec2& ratioInView, const Vec2& anchor,
                            float timeInSec) {
    Widget* item = getItem(index);
    // An index with no item does nothing.
    if (item == nullptr) return;
    startAutoScrollToDestination(calculateItemDestination(ratioInView, item, anchor), timeInSec,
                                 true);
}

// ---- Magnetic scrolling --------------------------------------------------------------------

void ListView::setMagneticType(MagneticType type) {
    _magneticType = type;
    // The out-of-boundary amount depends on the magnetic type, so the cache is invalidated, and
    // the view snaps at once to the new type.
    _outOfBoundaryAmountDirty = true;
    startMagneticScroll();
}

void ListView::startMagneticScroll() {
    if (_items.empty() || _magneticType == MagneticType::NONE) return;
    const Vec2 anchor = getAnchorPointByMagneticType(_magneticType);
    // The snap point is the magnetic anchor applied to the view, in container coordinates. The
    // item nearest to it is then scrolled so its own same anchor lands there, over one second.
    const Vec2 position = -getInnerContainerPosition() +
                          Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    Widget* item = getClosestItemToPosition(position, anchor);
    scrollToItem(getIndex(item), anchor, anchor, 1.0f);
}

void ListView::handleReleaseLogic(Touch* touch) {
    ScrollView::handleReleaseLogic(touch);
    // Snaps only when the base release started no auto-scroll of its own; otherwise that scroll
    // ends in startAttenuatingAutoScroll, which aims it at an item.
    if (!_autoScrolling) startMagneticScroll();
}

void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    Vec2 d = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        d = flattenVectorByDirection(d);
        // A fling is redirected only when its planned end stays inside the bounds; otherwise the
        // base handles it unchanged.
        if (getHowMuchOutOfBoundary(d) == Vec2::ZERO) {
            MagneticType type = _magneticType;
            if (type == MagneticType::BOTH_END) {
                if (_direction == Direction::HORIZONTAL) {
                    // BOTH_END picks the edge the content is moving toward. A container moving
                    // right (d.x > 0) snaps items to the left edge, and one moving up (d.y > 0)
                    // snaps them to the bottom.
                    type = d.x > 0 ? MagneticType::LEFT : MagneticType::RIGHT;
                } else if (_direction == Direction::VERTICAL) {
                    type = d.y > 0 ? MagneticType::BOTTOM : MagneticType::TOP;
                }
            }
            const Vec2 anchor = getAnchorPointByMagneticType(type);
            const Vec2 p = -getInnerContainerPosition() +
                           Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
            // p - d is where the snap point would sit in container coordinates after the planned
            // move. The item nearest that spot is chosen, and d is recomputed so this item's
            // anchor lands exactly on p.
            Widget* item = getClosestItemToPosition(p - d, anchor);
            d = p - calculateItemPositionWithAnchor(item, anchor);
        }
    }
    ScrollView::startAttenuatingAutoScroll(d, initialVelocity);
}

Vec2 ListView::getHowMuchOutOfBoundary(const Vec2& addition) {
    // The special bounds apply only when snapping may pass the bounds and the type names one
    // point, CENTER or a single edge; all other cases use the base rule unchanged.
    if (!_magneticAllowedOutOfBoundary || _items.empty() || _magneticType == MagneticType::NONE ||
        _magneticType == MagneticType::BOTH_END) {
        return ScrollView::getHowMuchOutOfBoundary(addition);
    }
    const Size& firstSize = _items.front()->getContentSize();
    const Size& lastSize = _items.back()->getContentSize();
    // f and l are the slack between the view and the first and last item. Example with CENTER:
    // view 300 wide and first item 100 wide give f.x = 200, so the left bound moves in by 100,
    // just enough for the first item to reach the centre.
    const Vec2 f(_contentSize.width - firstSize.width, _contentSize.height - firstSize.height);
    const Vec2 l(_contentSize.width - lastSize.width, _contentSize.height - lastSize.height);
    Vec2 first;
    Vec2 last;
    switch (_magneticType) {
        case MagneticType::CENTER:
            first = f / 2;
            last = l / 2;
            break;
        case MagneticType::LEFT:
        case MagneticType::TOP:
            last = l;
            break;
        case MagneticType::RIGHT:
        case MagneticType::BOTTOM:
            first = f;
            break;
        default:
            break;
    }
    // The same rule and cache with the bounds moved so the end items may reach the snap point.
    const float left = _leftBoundary;
    // The real bounds are saved and restored around the base call because the base reads these
    // fields and the widened values must not outlast this query.
    const float right = _rightBoundary;
    const float top = _topBoundary;
    const float bottom = _bottomBoundary;
    _leftBoundary += first.x;
    _rightBoundary -= last.x;
    _topBoundary -= first.y;
    _bottomBoundary += last.y;
    const Vec2 result = ScrollView::getHowMuchOutOfBoundary(addition);
    _leftBoundary = left;
    _rightBoundary = right;
    _topBoundary = top;
    _bottomBoundary = bottom;
    return result;
}

// ---- Cloning -------------------------------------------------------------------------------

Widget* ListView::createCloneInstance() { return create(); }

// A model that is not a ListView copies no children. Each item of the model is cloned, given a
// fresh parameter and appended through addChild, so it also becomes an item of this list.
void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* list = dynamic_cast<ListView*>(model);
    if (list == nullptr) return;
    for (Widget* item : list->getItems()) {
        Widget* copy = item->clone();
        remedyLayoutParameter(copy);
        addChild(copy);
        requestDoLayout();
    }
}

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    // Nothing is copied unless the model is a ListView, not even the base scroll view properties.
    // The setters are used so any change requests a relayout.
    if (model == nullptr) return;
    ScrollView::copySpecialProperties(widget);
    setItemModel(model->_model.get());
    setItemsMargin(model->_itemsMargin);
    setGravity(model->_gravity);
    _listViewEventCallback = model->_listViewEventCallback;
}

}  // namespace ui
}  // namespace engine
