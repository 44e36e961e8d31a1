// The scroll view: container geometry, dragging with and without bounce, taking over a drag
// begun on a child, the fling measured from the last moves in virtual time, braking and
// bounce-back, and the scroll bar's measures and fading.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Base64.h"
#include "engine/core/ObjectFactory.h"
#include "engine/renderer/Image.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFromBase64.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/ScrollViewBar.h"
#include "engine/ui/ScrollViewBarImages.h"
#include "engine/ui/WidgetTypes.h"
#include "tests/engine/ui/UITestFixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using engine::ui::ScrollView;
using engine::ui::ScrollViewBar;
using Event = ScrollView::EventType;

// The takeover distance is measured against the screen's density; the cases below are worked
// out for 160 dpi. Set before anything asks the platform.
const bool kDpiSet = [] { return setenv("DDZ_DPI", "160", 1) == 0; }();

class ScrollViewTest : public uitest::ScrollClockTest {
  protected:
    void SetUp() override {
        ScrollClockTest::SetUp();
        ASSERT_TRUE(kDpiSet);
    }

    // A vertical view of w × h at (100, 100) over a container of cw × ch, shown from its top,
    // in the scene, logging every event.
    ScrollView* makeView(float w, float h, float cw, float ch) {
        ScrollView* sv = ScrollView::create();
        sv->setContentSize(Size(w, h));
        sv->setInnerContainerSize(Size(cw, ch));
        sv->setPosition(Vec2(100, 100));
        scene->addChild(sv);
        sv->addEventListener([this](engine::Ref*, Event e) { events.push_back(e); });
        return sv;
    }

    // One finger: down at from, then moves by step each 16 ms.
    void drag(Vec2 from, Vec2 step, int moves, int64_t msBetween = 16) {
        touch("began", from.x, from.y);
        Vec2 at = from;
        for (int i = 0; i < moves; ++i) {
            now += msBetween;
            at = at + step;
            touch("moved", at.x, at.y);
        }
        touch("ended", at.x, at.y);
    }

    // Frames of 1/60 s until the auto scroll stops (or limit frames); the frames run.
    int runAutoScroll(ScrollView* sv, int limit = 1000) {
        int frames = 0;
        while (sv->isAutoScrolling() && frames < limit) {
            sv->update(1.0f / 60.0f);
            ++frames;
        }
        return frames;
    }

    int count(Event e) const {
        int n = 0;
        for (Event got : events) n += got == e ? 1 : 0;
        return n;
    }

    std::vector<Event> events;
};

TEST_F(ScrollViewTest, ContainerIsNeverSmallerThanTheViewAndShowsItsTop) {
    ScrollView* sv = ScrollView::create();
    sv->setContentSize(Size(100, 200));
    sv->setInnerContainerSize(Size(10, 10));
    EXPECT_EQ(sv->getInnerContainerSize(), Size(100, 200));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));

    sv->setContentSize(Size(300, 400));
    sv->setInnerContainerSize(Size(300, 1000));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -600));

    std::vector<Event> got;
    sv->addEventListener([&](engine::Ref*, Event e) { got.push_back(e); });
    sv->setInnerContainerPosition(Vec2(0, -600));
    EXPECT_TRUE(got.empty());
    sv->setInnerContainerPosition(Vec2(0, -500));
    EXPECT_EQ(got, std::vector<Event>{Event::CONTAINER_MOVED});
}

TEST_F(ScrollViewTest, ChildOperationsGoToTheInnerContainer) {
    ScrollView* sv = makeView(100, 200, 100, 400);
    auto* item = engine::ui::Widget::create();
    sv->addChild(item, 3, 42);
    EXPECT_EQ(item->getParent(), sv->getInnerContainer());
    EXPECT_EQ(sv->getChildByTag(42), item);
    EXPECT_EQ(sv->getChildrenCount(), 1);
    sv->removeAllChildren();
    EXPECT_EQ(sv->getInnerContainer()->getChildrenCount(), 0);
}

TEST_F(ScrollViewTest, DragWithoutBounceStopsAtTheEdge) {
    ScrollView* sv = makeView(100, 200, 100, 300);  // container at (0, -100)
    sv->setInertiaScrollEnabled(false);
    drag(Vec2(150, 110), Vec2(0, 60), 2);  // wants +120, only 100 is there
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(count(Event::SCROLL_TO_BOTTOM), 1);
    EXPECT_EQ(count(Event::SCROLLING), 2);

    events.clear();
    drag(Vec2(150, 150), Vec2(0, 20), 2);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(count(Event::SCROLLING), 0);
    EXPECT_EQ(count(Event::SCROLL_TO_BOTTOM), 0);
}

TEST_F(ScrollViewTest, DragWithBounceFollowsAtHalfSpeedPastTheEdge) {
    ScrollView* sv = makeView(100, 200, 100, 400);
    sv->setBounceEnabled(true);
    sv->setInertiaScrollEnabled(false);
    touch("began", 150, 250);
    touch("moved", 150, 220);  // pulls the top 30 down: a gap opens
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -230));
    EXPECT_EQ(count(Event::BOUNCE_TOP), 1);
    touch("moved", 150, 200);  // half of 20 from now on
    EXPECT_NEAR(sv->getInnerContainerPosition().y, -240, 0.001);
    EXPECT_EQ(count(Event::BOUNCE_TOP), 2);
    EXPECT_FALSE(sv->isAutoScrolling());

    events.clear();
    touch("ended", 150, 200);
    ASSERT_TRUE(sv->isAutoScrolling());  // the bounce-back, whatever the velocity
    const int frames = runAutoScroll(sv);
    // One second, ending once the eased curve is within a float's epsilon of its end.
    EXPECT_GE(frames, 57);
    EXPECT_LE(frames, 60);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewTest, DragBegunOnAChildIsTakenOverPastTheThreshold) {
    // 0.04375 inch at 160 dpi is 7 points.
    ScrollView* sv = makeView(100, 200, 100, 400);
    sv->setInertiaScrollEnabled(false);
    auto* child = engine::ui::Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setContentSize(Size(100, 400));
    child->setAnchorPoint(Vec2::ZERO);
    child->setTouchEnabled(true);
    std::vector<engine::ui::Widget::TouchEventType> childEvents;
    child->addTouchEventListener(
        [&](engine::Ref*, engine::ui::Widget::TouchEventType e) { childEvents.push_back(e); });
    sv->addChild(child);

    touch("began", 150, 150);
    EXPECT_TRUE(child->isHighlighted());
    touch("moved", 150, 156);  // 6 points
    EXPECT_TRUE(child->isHighlighted());
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));
    touch("moved", 150, 158);  // 8 points from where the finger went down
    EXPECT_FALSE(child->isHighlighted());
    EXPECT_NEAR(sv->getInnerContainerPosition().y, -198, 0.001);
    touch("moved", 150, 168);
    EXPECT_NEAR(sv->getInnerContainerPosition().y, -188, 0.001);
    touch("ended", 150, 168);
    ASSERT_FALSE(childEvents.empty());
    EXPECT_EQ(childEvents.back(), engine::ui::Widget::TouchEventType::CANCELED);
}

TEST_F(ScrollViewTest, FlingUsesTheVelocityOfTheLastMoves) {
    ScrollView* sv = makeView(100, 200, 100, 4000);  // container at (0, -3800)
    drag(Vec2(150, 150), Vec2(0, 10), 5);            // 625 points per second
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -3750));
    ASSERT_TRUE(sv->isAutoScrolling());
    events.clear();
    const int frames = runAutoScroll(sv);
    // 0.7 × 625 = 437.5 points over the fourth root of 125 seconds (3.34 s).
    // The curve is within a float's epsilon of its end 4 % before the nominal time.
    EXPECT_GT(frames / 60.0, 0.95 * std::sqrt(std::sqrt(125.0)));
    EXPECT_LE(frames / 60.0, std::sqrt(std::sqrt(125.0)));
    EXPECT_NEAR(sv->getInnerContainerPosition().y, -3750 + 437.5, 0.01);
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewTest, SlowOrRestingFingerGivesNoFling) {
    ScrollView* sv = makeView(100, 200, 100, 4000);
    // Five moves 130 ms apart; the release's own sample pushes out the first, leaving 0.52 s.
    drag(Vec2(150, 110), Vec2(0, 10), 5, 130);
    EXPECT_FALSE(sv->isAutoScrolling());
}

TEST_F(ScrollViewTest, FlingWithoutBounceStopsExactlyAtTheEdge) {
    ScrollView* sv = makeView(100, 200, 100, 400);  // 200 points of room
    drag(Vec2(150, 110), Vec2(0, 20), 5);           // 100 dragged, then 875 flung
    events.clear();
    runAutoScroll(sv);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 1);
}

TEST_F(ScrollViewTest, FlingPastTheEdgeBrakesThenBouncesBack) {
    ScrollView* sv = makeView(100, 200, 100, 400);
    sv->setBounceEnabled(true);
    drag(Vec2(150, 110), Vec2(0, 20), 5);
    events.clear();
    // Braked: the overshoot is cut to 5 % of the curve's and its time runs 20 times faster.
    int frames = 0;
    float furthest = 0;
    while (count(Event::AUTOSCROLL_ENDED) == 0 && frames < 1000) {
        sv->update(1.0f / 60.0f);
        furthest = std::max(furthest, sv->getInnerContainerPosition().y);
        ++frames;
    }
    EXPECT_GT(furthest, 0);
    EXPECT_LT(furthest, 0.05f * 875);
    EXPECT_LT(frames, 60);
    ASSERT_TRUE(sv->isAutoScrolling());  // the spring back
    const int back = runAutoScroll(sv);
    EXPECT_GE(back, 57);
    EXPECT_LE(back, 60);
    EXPECT_NEAR(sv->getInnerContainerPosition().y, 0,
                0.001);  // not snapped: within the curve's epsilon
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 2);
}

TEST_F(ScrollViewTest, BrakingFromTheFirstFrameStartsWhereTheContainerIs) {
    // Out past the top and aimed further out: braking is on from the start. Its 5 % cut is
    // measured from the container, which must not jump toward the origin.
    ScrollView* sv = makeView(100, 200, 100, 400);
    sv->setBounceEnabled(true);
    sv->setInnerContainerPosition(Vec2(0, -250));
    sv->scrollToPercentVertical(-50, 1.0f, false);  // 100 further down
    sv->update(0.01f);
    const float y = sv->getInnerContainerPosition().y;
    EXPECT_LT(y, -250.0f);
    EXPECT_GT(y, -251.0f);  // 5 % of 20 % of the way
}

TEST_F(ScrollViewTest, PressStopsTheAutoScrollWithoutAnEndEvent) {
    ScrollView* sv = makeView(100, 200, 100, 400);
    sv->scrollToTop(1.0f, true);
    sv->scrollToBottom(1.0f, true);
    sv->update(0.1f);
    const Vec2 where = sv->getInnerContainerPosition();
    events.clear();
    touch("began", 150, 150);
    sv->update(0.1f);
    EXPECT_EQ(sv->getInnerContainerPosition(), where);
    EXPECT_EQ(count(Event::AUTOSCROLL_ENDED), 0);
    touch("ended", 150, 150);
}

TEST_F(ScrollViewTest, ScrollAndJumpDestinations) {
    ScrollView* sv = makeView(100, 200, 300, 400);
    sv->setDirection(ScrollView::Direction::VERTICAL);
    sv->scrollToTopLeft(1.0f, true);
    EXPECT_FALSE(sv->isAutoScrolling());  // corner forms need both directions
    sv->scrollToTop(0, true);
    sv->jumpToBottom();
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, 0));
    sv->scrollToTop(0, true);
    sv->update(1.0f / 60.0f);
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));

    sv->setDirection(ScrollView::Direction::BOTH);
    sv->jumpToPercentBothDirection(Vec2(100, 100));
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(-200, 0));
    sv->jumpToTopLeft();
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -200));
}

TEST_F(ScrollViewTest, DirectionDecidesWhichBarsExist) {
    ScrollView* sv = makeView(100, 200, 100, 400);
    EXPECT_NE(sv->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(sv->getHorizontalScrollBar(), nullptr);
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(sv->getVerticalScrollBar(), nullptr);
    EXPECT_NE(sv->getHorizontalScrollBar(), nullptr);
    sv->setDirection(ScrollView::Direction::NONE);
    EXPECT_NE(sv->getVerticalScrollBar(), nullptr);
    EXPECT_NE(sv->getHorizontalScrollBar(), nullptr);
    sv->setScrollBarEnabled(false);
    EXPECT_EQ(sv->getVerticalScrollBar(), nullptr);
}

TEST_F(ScrollViewTest, FactoryMakesScrollViewsAndClonesKeepTheirContent) {
    engine::ui::registerWidgetTypes();
    engine::Ref* made = engine::ObjectFactory::getInstance()->createObject("ScrollView");
    ASSERT_NE(dynamic_cast<ScrollView*>(made), nullptr);

    ScrollView* sv = makeView(100, 200, 300, 400);
    sv->setDirection(ScrollView::Direction::BOTH);
    sv->setBounceEnabled(true);
    sv->addChild(engine::ui::Widget::create());
    sv->jumpToPercentBothDirection(Vec2(50, 50));
    auto* copy = dynamic_cast<ScrollView*>(sv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_EQ(copy->getInnerContainerSize(), Size(300, 400));
    EXPECT_EQ(copy->getChildrenCount(), 1);
    EXPECT_NE(copy->getHorizontalScrollBar(), nullptr);
}

TEST_F(ScrollViewTest, FingerOutsideTheViewMovesNothingButReleaseStillFlings) {
    ScrollView* sv = makeView(100, 200, 100, 4000);
    touch("began", 150, 110);
    for (int y = 130; y <= 190; y += 20) {
        now += 16;
        touch("moved", 150, static_cast<float>(y));
    }
    const Vec2 inside = sv->getInnerContainerPosition();
    now += 16;
    touch("moved", 150, 400);  // above the view
    EXPECT_EQ(sv->getInnerContainerPosition(), inside);
    touch("ended", 150, 400);
    EXPECT_TRUE(sv->isAutoScrolling());
}

TEST_F(ScrollViewTest, AFingerComingBackInFromOutsideDoesNotCarryTheContentByItsJump) {
    ScrollView* sv = makeView(100, 200, 100, 4000);  // container at (0, -3800)
    sv->setInertiaScrollEnabled(false);
    touch("began", 150, 110);
    now += 16;
    touch("moved", 150, 150);  // inside: +40
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -3760));
    now += 16;
    touch("moved", 150, 400);  // out above the view
    now += 16;
    touch("moved", 150, 120);  // back in: the step started outside, so it moves nothing
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -3760));
    now += 16;
    touch("moved", 150, 130);  // a step wholly inside moves again
    EXPECT_EQ(sv->getInnerContainerPosition(), Vec2(0, -3750));
    touch("ended", 150, 130);
}

// ---- The bar -------------------------------------------------------------------------------

TEST_F(ScrollViewTest, BarLengthAndPlaceFollowTheContent) {
    ScrollView* sv = makeView(100, 400, 100, 1000);
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->getLength(), 144);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 236);  // top of its track
    EXPECT_FLOAT_EQ(bar->getPositionX(), 80);
    sv->jumpToBottom();
    EXPECT_FLOAT_EQ(bar->getPositionY(), 20);

    sv->setBounceEnabled(true);
    sv->jumpToTop();
    sv->stopAutoScroll();
    sv->setInnerContainerPosition(Vec2(0, -610));
    bar->onScrolled(sv->getHowMuchOutOfBoundary());
    EXPECT_FLOAT_EQ(bar->getLength(), 120);  // 10 points past the top
    EXPECT_FLOAT_EQ(bar->getPositionY(), 400 - 120 - 20);
}

TEST_F(ScrollViewTest, ZeroSizeViewHasZeroLengthBar) {
    ScrollView* sv = ScrollView::create();
    ASSERT_NE(sv->getVerticalScrollBar(), nullptr);
    EXPECT_EQ(sv->getVerticalScrollBar()->getLength(), 0.0f);
    sv->getVerticalScrollBar()->onScrolled(Vec2(0, 5));
    EXPECT_EQ(sv->getVerticalScrollBar()->getLength(), 0.0f);
    EXPECT_FALSE(std::isnan(sv->getVerticalScrollBar()->getPositionY()));
}

TEST_F(ScrollViewTest, BarShowsWhileMovingAndFadesAfterwards) {
    ScrollView* sv = makeView(100, 400, 100, 1000);
    ScrollViewBar* bar = sv->getVerticalScrollBar();
    bar->update(1.0f);
    EXPECT_EQ(bar->getShownOpacity(), 0);
    sv->jumpToBottom();
    EXPECT_EQ(bar->getShownOpacity(), 102);
    bar->update(0.1f);
    EXPECT_EQ(bar->getShownOpacity(), 51);
    bar->update(0.1f);
    EXPECT_EQ(bar->getShownOpacity(), 0);

    bar->setWidth(6);
    EXPECT_FLOAT_EQ(bar->getWidth(), 6);
    bar->setPositionFromCorner(Vec2(30, 50));
    bar->onScrolled(Vec2::ZERO);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 70);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 50);
}

TEST_F(ScrollViewTest, CapImageHasTheDomeAlpha) {
    engine::Sprite* cap = engine::utils::createSpriteFromBase64(engine::ui::kScrollBarCapImage);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->getContentSize(), Size(12, 6));
    engine::Sprite* body = engine::utils::createSpriteFromBase64(engine::ui::kScrollBarBodyImage);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getContentSize(), Size(12, 1));

    // The dome's alpha, read back from the decoded picture (top row first).
    const std::string text = engine::ui::kScrollBarCapImage;
    unsigned char* png = nullptr;
    const int length = engine::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<unsigned int>(text.size()), &png);
    ASSERT_GT(length, 0);
    engine::Image image;
    ASSERT_TRUE(image.initWithImageData(png, length));
    free(png);
    ASSERT_EQ(image.getDataLen(), 12 * 6 * 4);
    const auto alpha = [&](int x, int y) { return image.getData()[(y * 12 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(3, 0), 110);
    EXPECT_EQ(alpha(1, 1), 27);
    EXPECT_EQ(alpha(10, 2), 208);
    EXPECT_EQ(alpha(0, 3), 109);
    EXPECT_EQ(alpha(11, 5), 248);
    EXPECT_EQ(alpha(5, 4), 255);
}

}  // namespace
