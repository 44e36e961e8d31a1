// The platform-neutral GL view: the design-resolution policies, the visible area and the
// touch slots; and the layers that receive its touches.

#include "engine/app/Director.h"
#include "engine/core/EventListenerTouchAllAtOnce.h"
#include "engine/core/EventTouch.h"
#include "engine/core/Touch.h"
#include "engine/renderer/RenderView.h"
#include "engine/scene/Camera.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"

#include <vector>

namespace engine {
namespace {

// The fake view's frame is 1136×640 pixels. An ASSERT in SetUp stops the test if installing the
// view fails.
class GLViewTest : public test_support::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        view = test_support::FakeGLView::install(1136.0f, 640.0f);
        ASSERT_NE(view, nullptr);
    }
    test_support::FakeGLView* view = nullptr;
};

// Worked numbers for a 960×640 design: 1136/960 ≈ 1.1833. NO_BORDER takes the larger scale, so the
// viewport is 640 × 1.1833 ≈ 757.33 high and sits 58.67 below the frame, and the visible height is
// 640/1.1833 ≈ 540.85 at origin y (640 − 540.85)/2 ≈ 49.58. SHOW_ALL takes scale 1 and centres 960
// pixels at x = (1136 − 960)/2 = 88.
TEST_F(GLViewTest, DesignResolutionPoliciesOnA1136By640Frame) {
    struct Case {
        ResolutionPolicy policy;
        float scaleX, scaleY;
        Rect viewport;
        Size design;
        Size visible;
        Vec2 origin;
    };
    // FIXED_HEIGHT widens the design to 1136 at scale 1. FIXED_WIDTH turns the height into a whole
    // 541 (640/1.1833 ≈ 540.85). The viewport is then 541 × 1.1833 ≈ 640.18 high, starting 0.09
    // below the frame.
    const Case cases[] = {
        {ResolutionPolicy::EXACT_FIT, 1.1833333f, 1.0f, Rect(0, 0, 1136, 640), Size(960, 640),
         Size(960, 640), Vec2(0, 0)},
        {ResolutionPolicy::NO_BORDER, 1.1833333f, 1.1833333f, Rect(0, -58.666656f, 1136, 757.3333f),
         Size(960, 640), Size(960, 540.8451f), Vec2(0, 49.57746f)},
        {ResolutionPolicy::SHOW_ALL, 1.0f, 1.0f, Rect(88, 0, 960, 640), Size(960, 640),
         Size(960, 640), Vec2(0, 0)},
        {ResolutionPolicy::FIXED_HEIGHT, 1.0f, 1.0f, Rect(0, 0, 1136, 640), Size(1136, 640),
         Size(1136, 640), Vec2(0, 0)},
        {ResolutionPolicy::FIXED_WIDTH, 1.1833333f, 1.1833333f, Rect(0, -0.0916f, 1136, 640.1833f),
         Size(960, 541), Size(960, 541), Vec2(0, 0)},
    };
    // This looser tolerance covers the derived viewport and visible values. The scales themselves
    // are checked at 1e-5.
    constexpr float kTolerance = 2e-3f;
    for (const Case& c : cases) {
        // The policy is printed as its integer value, so a failure names the case.
        SCOPED_TRACE(static_cast<int>(c.policy));
        view->setDesignResolutionSize(960, 640, c.policy);
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-5f);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-5f);
        const Rect& vp = view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.viewport.origin.x, kTolerance);
        EXPECT_NEAR(vp.origin.y, c.viewport.origin.y, kTolerance);
        EXPECT_NEAR(vp.size.width, c.viewport.size.width, kTolerance);
        EXPECT_NEAR(vp.size.height, c.viewport.size.height, kTolerance);
        EXPECT_EQ(view->getDesignResolutionSize(), c.design);
        // The director's window follows the design size.
        EXPECT_EQ(Director::getInstance()->getWinSize(), c.design);
        EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, kTolerance);
        EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, kTolerance);
        EXPECT_NEAR(view->getVisibleOrigin().x, c.origin.x, kTolerance);
        EXPECT_NEAR(view->getVisibleOrigin().y, c.origin.y, kTolerance);
        view->setFrameSize(1136, 640);
    }
}

// With a zero width the whole call is dropped. The earlier SHOW_ALL policy, size and centred
// viewport all stay in force.
TEST_F(GLViewTest, ZeroDesignWidthChangesNothingNotEvenThePolicy) {
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    view->setDesignResolutionSize(0, 640, ResolutionPolicy::EXACT_FIT);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(960, 640));
    EXPECT_EQ(view->getViewPortRect(), Rect(88, 0, 960, 640));
}

// Touches as the listeners see them.
class GLViewTouches : public GLViewTest {
  protected:
    // Each callback produces one record holding the phase, the ids, and the current and start
    // points in view coordinates.
    struct Seen {
        EventTouch::EventCode code;
        std::vector<int> ids;
        std::vector<Vec2> points;
        std::vector<Vec2> starts;
    };
    // The listener sits on the director's dispatcher because the view's handle* methods dispatch
    // there, not to any test-local dispatcher.
    void SetUp() override {
        GLViewTest::SetUp();
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto note = [this](EventTouch::EventCode code, const std::vector<Touch*>& touches) {
            Seen s{code, {}, {}, {}};
            for (Touch* t : touches) {
                s.ids.push_back(t->getID());
                s.points.push_back(t->getLocationInView());
                s.starts.push_back(t->getStartLocationInView());
            }
            seen.push_back(s);
        };
        listener->onTouchesBegan = [note](const std::vector<Touch*>& t, Event*) {
            note(EventTouch::EventCode::BEGAN, t);
        };
        listener->onTouchesMoved = [note](const std::vector<Touch*>& t, Event*) {
            note(EventTouch::EventCode::MOVED, t);
        };
        listener->onTouchesEnded = [note](const std::vector<Touch*>& t, Event*) {
            note(EventTouch::EventCode::ENDED, t);
        };
        listener->onTouchesCancelled = [note](const std::vector<Touch*>& t, Event*) {
            note(EventTouch::EventCode::CANCELLED, t);
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                         1);
    }
    // It cancels through touch() rather than end(), so down is not modified while it is being
    // iterated.
    void TearDown() override {
        // The slots are process-wide: lift every finger still down.
        for (intptr_t id : down) touch(&GLView::handleTouchesCancel, id, 0, 0);
        GLViewTest::TearDown();
    }
    using Phase = void (GLView::*)(int, intptr_t[], float[], float[]);
    // The member pointer lets one helper drive any of the four handlers with one-element arrays.
    void touch(Phase phase, intptr_t id, float x, float y) {
        intptr_t ids[] = {id};
        float xs[] = {x};
        float ys[] = {y};
        (view->*phase)(1, ids, xs, ys);
    }
    void begin(intptr_t id, float x = 0, float y = 0) {
        touch(&GLView::handleTouchesBegin, id, x, y);
        down.push_back(id);
    }
    // id must have begun through begin, so that find locates it in down.
    void end(intptr_t id, float x = 0, float y = 0) {
        touch(&GLView::handleTouchesEnd, id, x, y);
        down.erase(std::find(down.begin(), down.end(), id));
    }
    std::vector<Seen> seen;
    std::vector<intptr_t> down;
};

// EXACT_FIT divides x by 1.1833, so 568 → 480 and 1136 → 960. SHOW_ALL subtracts the 88-pixel
// margin at scale 1, so 88 → 0, and 40 → −48, which shows points outside the viewport are not
// clamped.
TEST_F(GLViewTouches, PixelsBecomeDesignPointsThroughTheViewport) {
    struct Case {
        ResolutionPolicy policy;
        Vec2 pixel;
        Vec2 design;
    };
    const Case cases[] = {
        {ResolutionPolicy::EXACT_FIT, Vec2(568, 320), Vec2(480, 320)},
        {ResolutionPolicy::EXACT_FIT, Vec2(1136, 0), Vec2(960, 0)},
        {ResolutionPolicy::SHOW_ALL, Vec2(88, 0), Vec2(0, 0)},
        {ResolutionPolicy::SHOW_ALL, Vec2(40, 0), Vec2(-48, 0)},
    };
    for (const Case& c : cases) {
        view->setDesignResolutionSize(960, 640, c.policy);
        seen.clear();
        // Ending the finger frees its slot for the next case. Only the began record is checked.
        begin(7, c.pixel.x, c.pixel.y);
        end(7, c.pixel.x, c.pixel.y);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NEAR(seen[0].points[0].x, c.design.x, 1e-3f);
        EXPECT_NEAR(seen[0].points[0].y, c.design.y, 1e-3f);
        view->setFrameSize(1136, 640);
    }
}

// Fifteen platform ids fill slots 0 to 14, and the events carry slot indices rather than platform
// ids, so the last one reports 14. Id 200 finds no slot, and a move for it is ignored. Ending 104
// frees slot 4, and the next new finger reuses it.
TEST_F(GLViewTouches, SixteenthFingerIsIgnoredAndAFreedSlotIsReused) {
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::EXACT_FIT);
    for (intptr_t id = 100; id < 115; ++id) begin(id);
    ASSERT_EQ(seen.size(), 15u);
    EXPECT_EQ(seen.back().ids, std::vector<int>{14});

    // This goes through touch() rather than begin(), so 200 never enters down and TearDown does
    // not try to cancel it.
    touch(&GLView::handleTouchesBegin, 200, 0, 0);  // no slot: no event
    EXPECT_EQ(seen.size(), 15u);
    touch(&GLView::handleTouchesMove, 200, 5, 5);  // never began: ignored
    EXPECT_EQ(seen.size(), 15u);

    end(104);
    EXPECT_EQ(seen.back().code, EventTouch::EventCode::ENDED);
    EXPECT_EQ(seen.back().ids, std::vector<int>{4});
    begin(300);
    EXPECT_EQ(seen.back().ids, std::vector<int>{4});
}

// A design equal to the frame gives scale 1, so view points equal pixels. The second begin for id
// 1 produces no event, and both the move and the end keep the first start point, (10, 20).
TEST_F(GLViewTouches, AFingerAlreadyDownBeginsNothingAndKeepsItsStartPoint) {
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::EXACT_FIT);
    begin(1, 10, 20);
    touch(&GLView::handleTouchesBegin, 1, 50, 50);
    ASSERT_EQ(seen.size(), 1u);
    touch(&GLView::handleTouchesMove, 1, 30, 40);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].code, EventTouch::EventCode::MOVED);
    EXPECT_EQ(seen[1].points[0], Vec2(30, 40));
    EXPECT_EQ(seen[1].starts[0], Vec2(10, 20));
    end(1, 35, 45);
    EXPECT_EQ(seen[2].points[0], Vec2(35, 45));
    EXPECT_EQ(seen[2].starts[0], Vec2(10, 20));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A layer that counts the touches its handlers see.
class CountingLayer : public Layer {
  public:
    // This mirrors an engine factory: construct, init, then autorelease, so the scene holds the
    // layer's lasting reference once it is added.
    static CountingLayer* create() {
        auto* layer = new CountingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // The count is taken before delegating. The base class's return value decides the claim, and
    // the test shows that it claims.
    bool onTouchBegan(Touch* touch, Event* event) override {
        ++oneByOne;
        return Layer::onTouchBegan(touch, event);
    }
    // This adds the size of each began batch, so one tap with one finger adds 1.
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        allAtOnce += static_cast<int>(touches.size());
    }
    int oneByOne = 0;
    int allAtOnce = 0;
};

// The layer added later is in front. In ONE_BY_ONE mode it claims first and swallows. With
// swallowing off, both layers count the tap. Once its touch is disabled, only the layer behind
// counts.
TEST_F(GLViewTest, LayersAreFullWindowAndTakeTouchesInTheirMode) {
    view->setDesignResolutionSize(1136, 640, ResolutionPolicy::EXACT_FIT);
    Scene* scene = Scene::create();
    CountingLayer* below = CountingLayer::create();
    CountingLayer* above = CountingLayer::create();
    scene->addChild(below);
    scene->addChild(above);
    test_support::runSceneNow(scene);
    EXPECT_EQ(above->getContentSize(), Size(1136, 640));
    EXPECT_TRUE(above->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(above->getAnchorPoint(), Vec2(0.5f, 0.5f));

    below->setTouchEnabled(true);
    above->setTouchEnabled(true);
    intptr_t ids[] = {1};
    float xs[] = {10};
    float ys[] = {10};
    // Beginning and ending the same id frees its slot again, so every tap starts fresh.
    auto tap = [&] {
        view->handleTouchesBegin(1, ids, xs, ys);
        view->handleTouchesEnd(1, ids, xs, ys);
    };
    tap();
    EXPECT_EQ(above->allAtOnce, 1);
    EXPECT_EQ(below->allAtOnce, 1);

    // One by one, the front layer claims and swallows the touch.
    above->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    below->setTouchMode(Layer::TouchMode::ONE_BY_ONE);
    tap();
    EXPECT_EQ(above->oneByOne, 1);
    EXPECT_EQ(below->oneByOne, 0);

    above->setSwallowsTouches(false);
    tap();
    EXPECT_EQ(above->oneByOne, 2);
    EXPECT_EQ(below->oneByOne, 1);

    above->setTouchEnabled(false);
    tap();
    EXPECT_EQ(above->oneByOne, 2);
    EXPECT_EQ(below->oneByOne, 2);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// What is cropped off the screen is not drawn: the default camera culls against the view's
// visible rectangle, not the whole design area.
TEST_F(GLViewTest, DefaultCameraCullsAgainstTheVisibleRectangle) {
    // NO_BORDER crops the 640-point design height to about 540.85 visible points, so culling
    // against the visible rectangle gives a height below 640. The visiting camera is set through a
    // static call, so it is cleared before the test ends.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    Scene* scene = Scene::create();
    test_support::runSceneNow(scene);
    Camera::setVisitingCamera(scene->getDefaultCamera());
    const RenderView* visiting = RenderView::getVisiting();
    ASSERT_NE(visiting, nullptr);
    EXPECT_TRUE(visiting->culls);
    EXPECT_EQ(visiting->visibleRect, view->getVisibleRect());
    EXPECT_LT(visiting->visibleRect.size.height, 640.0f);
    Camera::setVisitingCamera(nullptr);
}

}  // namespace
}  // namespace engine
