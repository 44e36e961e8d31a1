/*
 * Turns a list view into a pager of view-sized pages and adds an optional dot indicator. PageView
 * sets every page to the view size during layout and snaps the centre page to the view centre. It
 * records the current page on every container move and, on release, either snaps to the nearest
 * page or turns one page when the swipe is fast enough and goes away from the current page's
 * centre. PageIndicator owns a row or column of dots plus a marker sprite. The page view resets
 * the dots whenever the item list changes and moves the marker after each move or layout.
 */
#include "engine/ui/PageView.h"

#include <algorithm>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFromBase64.h"
#include "engine/ui/ScrollViewBarImages.h"

namespace engine {
namespace ui {
namespace {

// A swipe faster than this (points per second) turns a page; slower releases snap.
constexpr float kSwipeSpeed = 500.0f;

}  // namespace

// ---- Indicator -----------------------------------------------------------------------------

PageIndicator* PageIndicator::create() {
    auto* indicator = new PageIndicator();
    if (indicator->init()) {
        indicator->autorelease();
        return indicator;
    }
    delete indicator;
    return nullptr;
}

bool PageIndicator::init() {
    if (!ProtectedNode::init()) return false;
    // The marker is drawn above the dots (Z order 1) and stays hidden until reset finds at least
    // one dot.
    Sprite* marker = utils::createSpriteFromBase64(kPageIndicatorDotImage);
    if (marker == nullptr) return false;
    marker->setColor(Color3B(80, 80, 80));
    marker->setVisible(false);
    _currentIndexNode = marker;
    addProtectedChild(marker, 1);
    return true;
}

void PageIndicator::setDirection(ScrollView::Direction direction) {
    _direction = direction;
    rearrange();
}

void PageIndicator::setSpaceBetweenIndexNodes(float space) {
    _spaceBetweenIndexNodes = space;
    rearrange();
}

void PageIndicator::reset(std::ptrdiff_t pages) {
    // Dot creation failing stops growth early, leaving fewer dots than pages; indicate then
    // ignores indices without a dot.
    while (_indexNodes.size() < pages) {
        Sprite* dot = utils::createSpriteFromBase64(kPageIndicatorDotImage);
        if (dot == nullptr) break;
        addProtectedChild(dot);
        _indexNodes.pushBack(dot);
    }
    while (_indexNodes.size() > pages) {
        Node* first = _indexNodes.front();
        removeProtectedChild(first, true);
        _indexNodes.erase(_indexNodes.begin());
    }
    rearrange();
    _currentIndexNode->setVisible(!_indexNodes.empty());
}

void PageIndicator::indicate(std::ptrdiff_t index) {
    if (index < 0 || index >= _indexNodes.size()) return;
    // The marker is moved onto the dot's position instead of recolouring a dot.
    _currentIndexNode->setPosition(_indexNodes.at(index)->getPosition());
}

void PageIndicator::rearrange() {
    if (_indexNodes.empty()) return;
    const Size first = _indexNodes.front()->getContentSize();
    const bool row = _direction == ScrollView::Direction::HORIZONTAL;
    // Dots are centred on the indicator's origin along the axis, spaced by the first dot's size
    // plus the gap. Example: three dots 20 wide with gap 10 give total 80, x0 = 10 - 40 = -30,
    // positions -30, 0 and 30. A column runs downward through the negated offset.
    const float s = row ? first.width : first.height;
    const float n = static_cast<float>(_indexNodes.size());
    const float total = s * n + _spaceBetweenIndexNodes * (n - 1);
    const float x0 = s / 2 - total / 2;
    for (std::ptrdiff_t k = 0; k < _indexNodes.size(); ++k) {
        const float along = x0 + static_cast<float>(k) * (s + _spaceBetweenIndexNodes);
        _indexNodes.at(k)->setPosition(row ? Vec2(along, first.height / 2)
                                           : Vec2(first.width / 2, -along));
    }
}

// ---- Page view -----------------------------------------------------------------------------

PageView* PageView::create() {
    auto* view = new PageView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool PageView::init() {
    if (!ListView::init()) return false;
    // Pages run horizontally, snap to the centre and show no scroll bar by default.
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

void PageView::setIndicatorEnabled(bool enabled) {
    // Asking for the current state does nothing; turning it off removes the indicator child with
    // cleanup.
    if (enabled == (_indicator != nullptr)) return;
    if (!enabled) {
        removeProtectedChild(_indicator, true);
        _indicator = nullptr;
        return;
    }
    _indicator = PageIndicator::create();
    if (_indicator == nullptr) return;
    _indicator->setDirection(_direction);
    // Z order 10000 keeps the indicator above the pages.
    addProtectedChild(_indicator, 10000);
    _indicator->reset(getItems().size());
    // Before the container's first move there is no current page yet; the marker still
    // belongs on the page in the centre.
    _indicator->indicate(_currentPageIndex >= 0 ? _currentPageIndex
                                                : getIndex(getCenterItemInCurrentView()));
    refreshIndicatorPosition();
}

void PageView::setDirection(Direction direction) {
    ListView::setDirection(direction);
    // The indicator sits near the left edge of a vertical pager and near the bottom of a
    // horizontal one, as fractions of the view size; NONE and BOTH keep the previous spot.
    if (direction == Direction::VERTICAL) _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    if (direction == Direction::HORIZONTAL) _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    if (_indicator) {
        _indicator->setDirection(direction);
        refreshIndicatorPosition();
    }
}

void PageView::refreshIndicatorPosition() {
    if (_indicator == nullptr) return;
    _indicator->setPosition(Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                 _contentSize.height * _indicatorPositionAsAnchorPoint.y));
}

void PageView::onSizeChanged() {
    ListView::onSizeChanged();
    refreshIndicatorPosition();
}

void PageView::remedyLayoutParameter(Widget* item) {
    // Every page is forced to the view's size before its parameter is set, so exactly one page
    // fills the view.
    item->setContentSize(_contentSize);
    ListView::remedyLayoutParameter(item);
}

void PageView::onItemListChanged() {
    ListView::onItemListChanged();
    if (_indicator) _indicator->reset(getItems().size());
}

void PageView::doLayout() {
    if (!_innerContainerDoLayoutDirty) return;
    ListView::doLayout();
    // After a relayout the marker follows the page nearest the view centre, which may have changed
    // with the new sizes.
    if (_indicator) _indicator->indicate(getIndex(getCenterItemInCurrentView()));
    _innerContainerDoLayoutDirty = false;
}

void PageView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    ScrollView::moveInnerContainer(deltaMove, canStartBounceBack);
    // Every container move, whether dragged or auto-scrolled, updates the current page to the one
    // nearest the view centre.
    _currentPageIndex = getIndex(getCenterItemInCurrentView());
    if (_indicator) _indicator->indicate(_currentPageIndex);
}

void PageView::handleReleaseLogic(Touch* touch) {
    ScrollView::handleReleaseLogic(touch);
    if (getItems().empty()) return;
    // Velocity is reduced to the scroll axis. A slow release, or one with no current page, snaps
    // to the nearest page.
    const Vec2 v = flattenVectorByDirection(calculateTouchMoveVelocity());
    Widget* current = getItem(_currentPageIndex);
    // Without a current page (no container move since the pages came) there is nothing to
    // turn from: settle on the nearest page instead.
    if (v.length() < kSwipeSpeed || current == nullptr) {
        startMagneticScroll();
        return;
    }
    // toCentre is the move that would centre the current page. A swipe with the same sign as that
    // move heads back to this page, so it snaps instead of turning.
    const Vec2 toCentre = flattenVectorByDirection(
        calculateItemDestination(Vec2(0.5f, 0.5f), current, Vec2(0.5f, 0.5f)) -
        getInnerContainerPosition());
    if (v.x * toCentre.x > 0 || v.y * toCentre.y > 0) {
        startMagneticScroll();
        return;
    }
    // A container moving left or up reveals the next page, so the index goes up; otherwise it goes
    // down. Clamping keeps it in range: a left swipe on the last of five pages gives 5, clamped to
    // 4.
    std::ptrdiff_t index = (v.y > 0 || v.x < 0) ? _currentPageIndex + 1 : _currentPageIndex - 1;
    index = std::min(index, getItems().size() - 1);
    index = std::max<std::ptrdiff_t>(index, 0);
    _currentPageIndex = index;
    scrollToItem(index, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

Widget* PageView::createCloneInstance() { return create(); }

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (model == nullptr) return;
    ListView::copySpecialProperties(widget);
    // The integer event callback is copied here as well, besides the list callback the base
    // already copied.
    _ccEventCallback = model->_ccEventCallback;
}

}  // namespace ui
}  // namespace engine
