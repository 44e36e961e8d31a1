// The page view: pages fill the view, slow drags settle on the nearest page, a swipe turns one
// page, a swipe with no current page settles instead, and the indicator's dots.

#include "engine/ui/LayoutComponent.h"
#include "engine/ui/PageView.h"
#include "tests/engine/ui/UITestFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::PageIndicator;
using engine::ui::PageView;
using engine::ui::Widget;

class PageViewTest : public uitest::ScrollClockTest {
  protected:
    // Three 320 × 200 pages at (100, 100), laid out, showing page 0.
    PageView* makePages(int pages = 3) {
        PageView* pv = PageView::create();
        pv->setContentSize(Size(320, 200));
        pv->setPosition(Vec2(100, 100));
        scene->addChild(pv);
        for (int i = 0; i < pages; ++i) {
            Widget* page = Widget::create();
            page->ignoreContentAdaptWithSize(false);
            pv->addChild(page);
        }
        pv->doLayout();
        return pv;
    }

    // Drags horizontally by dx in steps of msBetween, then releases.
    void swipe(float dx, int steps, int64_t msBetween) {
        float x = dx < 0 ? 400 : 120;
        touch("began", x, 200);
        for (int i = 0; i < steps; ++i) {
            now += msBetween;
            x += dx / static_cast<float>(steps);
            touch("moved", x, 200);
        }
        touch("ended", x, 200);
    }

    void settle(PageView* pv) {
        for (int i = 0; i < 200 && pv->isAutoScrolling(); ++i) pv->update(1.0f / 60.0f);
    }
};

TEST_F(PageViewTest, PagesFillTheViewInARow) {
    PageView* pv = makePages();
    EXPECT_EQ(pv->getInnerContainerSize(), Size(960, 200));
    EXPECT_EQ(pv->getItem(1)->getContentSize(), Size(320, 200));
}

TEST_F(PageViewTest, ALayoutRefreshSizesThePagesAndThenTheirChildren) {
    using engine::ui::LayoutComponent;
    engine::Node* parent = engine::Node::create();
    parent->setContentSize(Size(200, 100));
    scene->addChild(parent);
    PageView* pv = PageView::create();
    pv->setContentSize(Size(50, 50));
    parent->addChild(pv);
    Widget* page = Widget::create();
    page->ignoreContentAdaptWithSize(false);
    page->setContentSize(Size(50, 50));
    pv->addChild(page);
    // Half the page's width, whatever the page becomes.
    engine::Node* half = engine::Node::create();
    page->addChild(half);
    LayoutComponent* onHalf = LayoutComponent::bindLayoutComponent(half);
    onHalf->setPercentWidth(0.5f);
    onHalf->setPercentWidthEnabled(true);
    // The page view fills its parent.
    LayoutComponent* onView = LayoutComponent::bindLayoutComponent(pv);
    onView->setPercentWidth(1.0f);
    onView->setPercentHeight(1.0f);
    onView->setUsingPercentContentSize(true);

    onView->refreshLayout();
    EXPECT_EQ(pv->getContentSize(), Size(200, 100));
    EXPECT_EQ(page->getContentSize(), Size(200, 100));
    EXPECT_EQ(half->getContentSize().width, 100);
}

TEST_F(PageViewTest, SlowDragsSettleOnTheNearestPage) {
    struct Case {
        float dx;
        std::ptrdiff_t page;
    };
    for (const Case& c : {Case{-320.0f / 3, 0}, Case{-640.0f / 3, 1}}) {
        PageView* pv = makePages();
        swipe(c.dx, 4, 200);  // far below a swipe's speed
        settle(pv);
        EXPECT_EQ(pv->getCurrentPageIndex(), c.page);
        EXPECT_NEAR(pv->getInnerContainerPosition().x, -320.0f * static_cast<float>(c.page), 0.5);
        pv->removeFromParent();
    }
}

TEST_F(PageViewTest, SwipeTurnsOnePageAndStopsAtTheLast) {
    PageView* pv = makePages();
    swipe(-80, 5, 20);  // 800 points per second to the left
    settle(pv);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    EXPECT_NEAR(pv->getInnerContainerPosition().x, -320, 0.5);
    swipe(-80, 5, 20);
    settle(pv);
    swipe(-80, 5, 20);
    settle(pv);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);
    EXPECT_NEAR(pv->getInnerContainerPosition().x, -640, 0.5);
}

TEST_F(PageViewTest, SwipeWithoutACurrentPageSettlesInstead) {
    PageView* pv = makePages();
    ASSERT_EQ(pv->getCurrentPageIndex(), -1);
    // The finger leaves the view (its move is ignored) and comes back fast for the release:
    // a swipe's speed, yet the container never moved, so there is no page to turn from.
    touch("began", 300, 200);
    now += 16;
    touch("moved", 500, 200);
    now += 16;
    touch("ended", 410, 200);
    settle(pv);
    EXPECT_NEAR(pv->getInnerContainerPosition().x, 0, 0.5);
}

TEST_F(PageViewTest, IndicatorDots) {
    PageView* pv = makePages();
    pv->setIndicatorEnabled(true);
    PageIndicator* indicator = pv->getIndicator();
    ASSERT_NE(indicator, nullptr);
    ASSERT_EQ(indicator->getIndexNodes().size(), 3);
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(0)->getPositionX(), -42);
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(1)->getPositionX(), 0);
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(2)->getPositionX(), 42);
    EXPECT_EQ(indicator->getPosition(), Vec2(160, 20));
    // Turned on before any move, the marker sits on the centred first page.
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(),
              indicator->getIndexNodes().at(0)->getPosition());

    indicator->indicate(2);
    indicator->indicate(-1);
    indicator->indicate(3);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(),
              indicator->getIndexNodes().at(2)->getPosition());
    indicator->reset(0);
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    indicator->reset(5);
    indicator->reset(3);
    EXPECT_EQ(indicator->getIndexNodes().size(), 3);
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
}

}  // namespace
