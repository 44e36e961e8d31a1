// The extension scroll view: its defaults, the drag threshold and edge resistance, the fling
// that slows frame by frame and the short move back into range, the pinch that a second finger
// starts, the scissor box nested inside the one around it (read back from GL while drawing),
// and a container that leaves the view while something is still moving it.

#include "engine/ui/extension/ScrollView.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Scheduler.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraBackgroundBrush.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Layer.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace engine {
namespace extension {
namespace {

// The threshold cases are worked out for 160 dpi (7 points make 0.04375 inch). Set before
// anything asks the platform.
const bool kDpiSet = [] { return setenv("DDZ_DPI", "160", 1) == 0; }();

constexpr float kFrame = 1.0f / 60.0f;

// Touches reach the view through float transforms: a point may be off in its last bits.
bool near(const Vec2& a, const Vec2& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f;
}

class Recorder : public ScrollViewDelegate {
  public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

class ExtensionScrollViewTest : public uitest::UITest {
  protected:
    void SetUp() override {
        UITest::SetUp();
        ASSERT_TRUE(kDpiSet);
    }

    // A 200 × 200 view at (100, 100) over a container of 1000 × 1000 at offset, in the scene.
    ScrollView* makeView(Vec2 offset = Vec2(-400, -400)) {
        ScrollView* sv = ScrollView::create();
        sv->setPosition(Vec2(100, 100));
        sv->setContentSize(Size(1000, 1000));
        sv->setContentOffset(offset);
        sv->setDelegate(&recorder);
        scene->addChild(sv);
        return sv;
    }

    // One scheduler tick of a 60 Hz frame: timers and actions advance.
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) director->getScheduler()->update(kFrame);
    }

    // Down at from, then one move to each of the points, then up at the last.
    void drag(Vec2 from, const std::vector<Vec2>& points) {
        touch("began", from.x, from.y);
        for (const Vec2& p : points) touch("moved", p.x, p.y);
        const Vec2 last = points.empty() ? from : points.back();
        touch("ended", last.x, last.y);
    }

    Recorder recorder;
};

TEST_F(ExtensionScrollViewTest, ANewViewIsA200SquareOverAnEmptyLayerThatClipsAndBounces) {
    ScrollView* sv = ScrollView::create();
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->getViewSize(), Size(200, 200));
    EXPECT_EQ(sv->Node::getContentSize(), Size(200, 200));
    EXPECT_TRUE(sv->isClippingToBounds());
    EXPECT_TRUE(sv->isBounceable());
    EXPECT_TRUE(sv->isTouchEnabled());
    EXPECT_EQ(sv->getDirection(), ScrollView::Direction::BOTH);
    EXPECT_EQ(sv->getDelegate(), nullptr);
    ASSERT_NE(dynamic_cast<Layer*>(sv->getContainer()), nullptr);
    EXPECT_EQ(sv->getContainer()->getPosition(), Vec2::ZERO);
    EXPECT_EQ(sv->getContainer()->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(sv->getContainer()->getChildrenCount(), 0);
    EXPECT_EQ(sv->getZoomScale(), 1.0f);

    // Children go into the container; its size is the view's content size.
    Node* child = Node::create();
    sv->addChild(child, 2, 7);
    EXPECT_EQ(child->getParent(), sv->getContainer());
    sv->setContentSize(Size(300, 500));
    EXPECT_EQ(sv->getContentSize(), Size(300, 500));
    EXPECT_EQ(sv->getMaxInset(), Vec2(40, 40));
    EXPECT_EQ(sv->getMinInset(), Vec2(200 - 300 - 40, 200 - 500 - 40));
    sv->removeChild(child);
    EXPECT_EQ(sv->getContainer()->getChildrenCount(), 0);
    EXPECT_EQ(sv->getChildrenCount(), 1);
}

TEST_F(ExtensionScrollViewTest, ANodeThatBelongsToAnotherIsRefusedAsContainer) {
    ScrollView* sv = makeView();
    Node* kept = sv->getContainer();
    Node* owner = Node::create();
    Node* owned = Node::create();
    owner->addChild(owned);
    test_support::StandardOutputCapture capture;
    sv->setContainer(owned);
    EXPECT_EQ(ScrollView::create(Size(50, 50), owned), nullptr);
    sv->setContainer(sv);
    EXPECT_NE(capture.text().find("it already has a parent"), std::string::npos);
    EXPECT_NE(capture.text().find("refused to be its own container"), std::string::npos);
    EXPECT_EQ(sv->getContainer(), kept);
    EXPECT_EQ(owned->getParent(), owner);
    Node* child = Node::create();
    sv->addChild(child);
    EXPECT_EQ(child->getParent(), kept);
}

TEST_F(ExtensionScrollViewTest, OffsetsClampWithoutBounceAndRelocationPicksTheNearEdges) {
    ScrollView* sv = makeView();
    sv->setBounceable(false);
    sv->setContentOffset(Vec2(50, -900));
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -800));

    // A container smaller than the view goes to its left and top edges.
    sv->setBounceable(true);
    sv->setContentSize(Size(100, 100));
    sv->setContentOffset(Vec2(30, 30));
    sv->relocateContainer(false);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, 100));

    // Horizontal: y is left alone.
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    sv->setContentOffset(Vec2(30, 30));
    sv->relocateContainer(false);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, 30));
}

TEST_F(ExtensionScrollViewTest, AFingerMustMoveSevenPointsAndTheFirstAcceptedMoveIsNotApplied) {
    ScrollView* sv = makeView();
    // 6 points (0.0375 inch) then up: nothing moves, nothing decelerates.
    drag(Vec2(200, 200), {Vec2(206, 200)});
    EXPECT_EQ(sv->getContentOffset(), Vec2(-400, -400));
    EXPECT_FALSE(sv->isDecelerating());
    EXPECT_FALSE(sv->isDragging());

    // 8 points passes but is applied as nothing; the next move is applied whole.
    touch("began", 200, 200);
    touch("moved", 208, 200);
    EXPECT_TRUE(sv->isTouchMoved());
    EXPECT_EQ(sv->getContentOffset(), Vec2(-400, -400));
    touch("moved", 213, 197);
    EXPECT_PRED2(near, sv->getContentOffset(), Vec2(-395, -403));
    touch("cancelled", 213, 197);
    EXPECT_FALSE(sv->isDecelerating()) << "a cancelled drag does not fling";

    // Horizontal only: vertical movement never moves the container.
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    touch("began", 200, 200);
    touch("moved", 200, 230);
    touch("moved", 200, 260);
    EXPECT_PRED2(near, sv->getContentOffset(), Vec2(-395, -403));
    touch("ended", 200, 260);
}

TEST_F(ExtensionScrollViewTest, PastAnEdgeTheContainerFollowsAFractionOfTheFinger) {
    ScrollView* sv = makeView(Vec2(10, -400));  // 10 points past the left edge
    touch("began", 200, 200);
    touch("moved", 220, 200);
    touch("moved", 240, 220);
    EXPECT_FLOAT_EQ(sv->getContentOffset().x, 10 + 20 * ScrollView::kResistance);
    EXPECT_FLOAT_EQ(sv->getContentOffset().y, -380) << "y is inside its range: no resistance";
    touch("cancelled", 240, 220);
}

TEST_F(ExtensionScrollViewTest,
       AFlingKeepsNineteenTwentiethsOfItsStepEachFrameThenMovesBackInRange) {
    ScrollView* sv = makeView();
    // A last step of 20 points to the right.
    drag(Vec2(200, 200), {Vec2(210, 200), Vec2(230, 200)});
    EXPECT_PRED2(near, sv->getContentOffset(), Vec2(-380, -400));
    ASSERT_TRUE(sv->isDecelerating());

    std::vector<float> steps;
    float last = sv->getContentOffset().x;
    for (int frame = 0; frame < 200 && sv->isDecelerating(); ++frame) {
        tick();
        const float x = sv->getContentOffset().x;
        if (x != last) steps.push_back(x - last);
        last = x;
    }
    ASSERT_FALSE(sv->isDecelerating());
    // 20, 19, 18.05 ... until the next step would be at most one point: 59 steps.
    ASSERT_EQ(steps.size(), 59u);
    float expected = 20.0f;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_NEAR(steps[i], expected, 1e-3f) << "step " << i;
        expected *= ScrollView::kDecelerationFactor;
    }
    EXPECT_LE(expected, ScrollView::kDecelerationStop);
    EXPECT_EQ(sv->getContentOffset().y, -400);

    // It stopped 0.6 points past the left edge: a 0.15 s move brings it back.
    const float overshoot = sv->getContentOffset().x;
    EXPECT_NEAR(overshoot, 400.0f * (1.0f - std::pow(0.95f, 59.0f)) - 380.0f, 1e-2f);
    ASSERT_GT(overshoot, 0.0f);
    ASSERT_TRUE(sv->isAnimatingScroll());
    tick(5);
    EXPECT_GT(sv->getContentOffset().x, 0.0f);
    EXPECT_LT(sv->getContentOffset().x, overshoot);
    int frames = 5;
    while (sv->isAnimatingScroll() && frames < 60) {
        tick();
        ++frames;
    }
    EXPECT_FALSE(sv->isAnimatingScroll());
    EXPECT_GE(frames * kFrame, ScrollView::kBounceDuration - 1e-4f);
    EXPECT_LE(frames, 11);
    EXPECT_NEAR(sv->getContentOffset().x, 0.0f, 1e-4f);
    EXPECT_GT(recorder.scrolls, 59);
}

TEST_F(ExtensionScrollViewTest, AFingerThatLandsDuringAFlingStopsItAtTheNextFrame) {
    ScrollView* sv = makeView();
    drag(Vec2(200, 200), {Vec2(210, 200), Vec2(230, 200)});
    tick(4);
    ASSERT_TRUE(sv->isDecelerating());
    const Vec2 caught = sv->getContentOffset();
    touch("began", 250, 250);
    tick();
    EXPECT_FALSE(sv->isDecelerating());
    EXPECT_EQ(sv->getContentOffset(), caught);
    tick(10);
    EXPECT_EQ(sv->getContentOffset(), caught);
    touch("ended", 250, 250);
    EXPECT_FALSE(sv->isDecelerating()) << "a finger that never moved does not fling";
}

TEST_F(ExtensionScrollViewTest, AFlingThatCrossesTheBounceLimitStopsThereAndComesBack) {
    ScrollView* sv = makeView(Vec2(-30, -400));
    drag(Vec2(200, 200), {Vec2(210, 200), Vec2(235, 200)});  // 25 points a frame
    for (int frame = 0; frame < 10 && sv->isDecelerating(); ++frame) tick();
    EXPECT_FALSE(sv->isDecelerating());
    // -5, then 20, then 43.75: stopped on the step that crossed 40 (0.2 of the view).
    EXPECT_NEAR(sv->getContentOffset().x, -5 + 25 + 23.75f, 1e-3f);
    EXPECT_TRUE(sv->isAnimatingScroll());
    tick(15);
    EXPECT_FALSE(sv->isAnimatingScroll());
    EXPECT_NEAR(sv->getContentOffset().x, 0.0f, 1e-4f);
}

TEST_F(ExtensionScrollViewTest, ASecondFingerBeforeTheFirstMovesStartsAPinch) {
    ScrollView* sv = makeView();
    finger("began", 1, 150, 200);
    finger("began", 2, 250, 200);
    EXPECT_FALSE(sv->isDragging());
    // The limits of 1 keep the scale.
    finger("moved", 2, 290, 200);
    EXPECT_EQ(sv->getZoomScale(), 1.0f);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-400, -400)) << "a pinch does not drag";
    finger("ended", 2, 290, 200);
    finger("ended", 1, 150, 200);
    EXPECT_FALSE(sv->isDecelerating());

    // With room to zoom, spreading from 100 to 150 points apart zooms by half, about the
    // point midway between where the fingers landed.
    sv->setMaxScale(2.0f);
    recorder.zooms = 0;
    const Vec2 middle(200, 200);
    const Vec2 underMiddle = sv->getContainer()->convertToNodeSpace(middle);
    finger("began", 1, 150, 200);
    finger("began", 2, 250, 200);
    finger("moved", 2, 300, 200);
    EXPECT_FLOAT_EQ(sv->getZoomScale(), 1.5f);
    EXPECT_EQ(recorder.zooms, 1);
    const Vec2 nowAt = sv->getContainer()->convertToWorldSpace(underMiddle);
    EXPECT_NEAR(nowAt.x, middle.x, 1e-3f);
    EXPECT_NEAR(nowAt.y, middle.y, 1e-3f);
    finger("ended", 1, 150, 200);
    finger("ended", 2, 300, 200);
}

TEST_F(ExtensionScrollViewTest, ASecondFingerAfterTheFirstHasDraggedIsNotClaimed) {
    ScrollView* sv = makeView();
    // A layer below the view counts the fingers the view lets through.
    int below = 0;
    auto* under = Layer::create();
    scene->addChild(under, -1);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);

    finger("began", 1, 150, 200);
    finger("moved", 1, 170, 200);
    finger("began", 2, 250, 200);
    EXPECT_EQ(below, 1);
    EXPECT_TRUE(sv->isDragging());
    finger("moved", 1, 180, 200);
    EXPECT_PRED2(near, sv->getContentOffset(), Vec2(-390, -400));
    finger("ended", 2, 250, 200);
    finger("ended", 1, 180, 200);
}

// Takes the container away when told of a zoom.
class ContainerTaker : public ScrollViewDelegate {
  public:
    void scrollViewDidScroll(ScrollView*) override {}
    void scrollViewDidZoom(ScrollView* view) override { view->removeChild(view->getContainer()); }
};

TEST_F(ExtensionScrollViewTest, ADelegateMayTakeTheContainerAwayWhileAPinchZooms) {
    ScrollView* sv = makeView();
    ContainerTaker taker;
    sv->setDelegate(&taker);
    sv->setMaxScale(2.0f);
    finger("began", 1, 150, 200);
    finger("began", 2, 250, 200);
    finger("moved", 2, 300, 200);
    EXPECT_EQ(sv->getContainer(), nullptr);
    finger("moved", 2, 320, 200);
    finger("ended", 1, 150, 200);
    finger("ended", 2, 320, 200);
}

TEST_F(ExtensionScrollViewTest, APinchWhoseFingersLandOnOnePointIsIgnored) {
    ScrollView* sv = makeView();
    sv->setMaxScale(2.0f);
    finger("began", 1, 200, 200);
    finger("began", 2, 200, 200);
    finger("moved", 2, 260, 200);
    finger("moved", 1, 140, 200);
    EXPECT_EQ(sv->getZoomScale(), 1.0f);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-400, -400));
    EXPECT_EQ(recorder.zooms, 0);
    finger("ended", 1, 140, 200);
    finger("ended", 2, 260, 200);
}

// Reads the GL scissor state at its place in the drawing order.
class ScissorProbe : public Node {
  public:
    struct Seen {
        bool enabled;
        Rect box;
    };
    static ScissorProbe* create(std::vector<Seen>* log) {
        auto* probe = new ScissorProbe();
        probe->_log = log;
        probe->autorelease();
        return probe;
    }
    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        _command.func = [this] {
            GLint box[4] = {};
            gles::getIntegerv(GL_SCISSOR_BOX, box);
            _log->push_back({gles::isEnabled(GL_SCISSOR_TEST) != GL_FALSE,
                             Rect(static_cast<float>(box[0]), static_cast<float>(box[1]),
                                  static_cast<float>(box[2]), static_cast<float>(box[3]))});
        };
        renderer->addCommand(&_command);
    }

  private:
    std::vector<Seen>* _log = nullptr;
    CustomCommand _command;
};

TEST_F(ExtensionScrollViewTest, NestedViewsClipToTheIntersectionAndRestoreTheOuterBox) {
    struct Case {
        const char* name;
        Vec2 innerAt;  // in the outer container, which sits at the outer view's origin
        Rect expected;
    };
    // The outer view is (100, 100, 200, 200) on the screen.
    const std::vector<Case> cases = {
        {"across the right edge", Vec2(150, 50), Rect(250, 150, 50, 100)},
        {"inside", Vec2(20, 30), Rect(120, 130, 100, 100)},
        {"wholly outside", Vec2(400, 0), Rect(500, 100, 0, 0)},
    };
    scene->getDefaultCamera()->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScissorProbe::Seen> seen;
        ScrollView* outer = ScrollView::create();
        outer->setPosition(Vec2(100, 100));
        outer->setContentSize(Size(600, 600));
        scene->addChild(outer);
        ScrollView* inner = ScrollView::create(Size(100, 100));
        inner->setPosition(c.innerAt);
        outer->addChild(inner);
        inner->addChild(ScissorProbe::create(&seen));
        outer->addChild(ScissorProbe::create(&seen), 1);

        director->mainLoop();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[0].enabled);
        EXPECT_EQ(seen[0].box, c.expected);
        EXPECT_TRUE(seen[1].enabled);
        EXPECT_EQ(seen[1].box, Rect(100, 100, 200, 200));
        EXPECT_EQ(gles::isEnabled(GL_SCISSOR_TEST), GL_FALSE);
        scene->removeChild(outer);
    }
}

TEST_F(ExtensionScrollViewTest, WithoutClippingTheScissorStateIsLeftAlone) {
    scene->getDefaultCamera()->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    std::vector<ScissorProbe::Seen> seen;
    ScrollView* sv = makeView();
    sv->setClippingToBounds(false);
    sv->addChild(ScissorProbe::create(&seen));
    gles::enable(GL_SCISSOR_TEST);
    gles::scissor(1, 2, 3, 4);
    director->mainLoop();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].enabled);
    EXPECT_EQ(seen[0].box, Rect(1, 2, 3, 4));
    gles::disable(GL_SCISSOR_TEST);
}

// Notes its name when visited.
class VisitRecorder : public Node {
  public:
    static VisitRecorder* create(const char* name, std::vector<std::string>* log) {
        auto* node = new VisitRecorder();
        node->_name = name;
        node->_log = log;
        node->autorelease();
        return node;
    }
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override {
        _log->push_back(_name);
        Node::visit(renderer, parentTransform, parentFlags);
    }

  private:
    std::string _name;
    std::vector<std::string>* _log = nullptr;
};

TEST_F(ExtensionScrollViewTest, ItsOwnChildrenAreVisitedInTheOrderTheyAreStored) {
    std::vector<std::string> visited;
    ScrollView* sv = makeView();
    // Without a container, children stay with the view itself.
    sv->removeAllChildren();
    sv->addChild(VisitRecorder::create("front", &visited), 0);
    sv->addChild(VisitRecorder::create("behind", &visited), -1);
    director->mainLoop();
    EXPECT_EQ(visited, (std::vector<std::string>{"front", "behind"}));
    EXPECT_EQ(sv->getChildren().at(0)->getLocalZOrder(), 0);
}

// Each way the container can leave the view while an animated move and a fling are running
// on it. Run under the address sanitizer, a stale pointer to the container or to the move's
// sequence shows here.
TEST_F(ExtensionScrollViewTest, AContainerLeavingMidMoveStopsEverythingThatMovedIt) {
    struct Case {
        const char* name;
        void (*leave)(ScrollView*);
    };
    const std::vector<Case> cases = {
        {"removed", [](ScrollView* sv) { sv->removeChild(sv->getContainer()); }},
        {"removed without cleanup",
         [](ScrollView* sv) { sv->removeChild(sv->getContainer(), false); }},
        {"removed from its parent", [](ScrollView* sv) { sv->getContainer()->removeFromParent(); }},
        {"all children removed", [](ScrollView* sv) { sv->removeAllChildren(); }},
        {"replaced", [](ScrollView* sv) { sv->setContainer(Layer::create()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollView* sv = makeView();
        RefPtr<Node> old = sv->getContainer();
        sv->setContentOffset(Vec2(-100, -100), true);
        tick(2);
        ASSERT_TRUE(sv->isAnimatingScroll());

        c.leave(sv);
        EXPECT_FALSE(sv->isAnimatingScroll());
        EXPECT_NE(sv->getContainer(), old.get());
        old = nullptr;
        PoolManager::getInstance()->getCurrentPool()->clear();
        tick(20);

        if (sv->getContainer() == nullptr) {
            // Nothing to scroll or draw until a new container comes.
            sv->setContentOffset(Vec2(5, 5), true);
            sv->relocateContainer(true);
            drag(Vec2(200, 200), {Vec2(220, 200), Vec2(240, 200)});
            tick(5);
            director->mainLoop();
            EXPECT_FALSE(sv->isAnimatingScroll());
            EXPECT_FALSE(sv->isDecelerating());
        } else {
            EXPECT_EQ(sv->getContentOffset(), Vec2::ZERO) << "the new container stays put";
        }
        scene->removeChild(sv);
    }
}

TEST_F(ExtensionScrollViewTest, AViewThatGoesWhileItsContainerLivesOnLeavesNothingBehind) {
    ScrollView* sv = makeView();
    RefPtr<Node> container = sv->getContainer();
    sv->setContentOffset(Vec2(-100, -100), true);
    tick(2);
    const Vec2 at = container->getPosition();
    // The view leaves without cleanup and goes; somebody else keeps its container and gives
    // it a new home, where its actions run again.
    scene->removeChild(sv, false);
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(container->getParent(), nullptr);
    scene->addChild(container.get());
    tick(20);
    EXPECT_EQ(container->getPosition(), at);
}

TEST_F(ExtensionScrollViewTest, AFlingWhoseContainerIsRemovedStopsQuietly) {
    ScrollView* sv = makeView();
    drag(Vec2(200, 200), {Vec2(210, 200), Vec2(230, 200)});
    ASSERT_TRUE(sv->isDecelerating());
    tick(3);
    sv->removeAllChildren();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_FALSE(sv->isDecelerating());
    tick(10);
    EXPECT_EQ(sv->getContainer(), nullptr);
    // A new container scrolls again from rest.
    sv->setContainer(Layer::create());
    sv->setContentSize(Size(1000, 1000));
    EXPECT_EQ(sv->getContentOffset(), Vec2::ZERO);
    drag(Vec2(200, 200), {Vec2(190, 200), Vec2(170, 200)});
    EXPECT_PRED2(near, sv->getContentOffset(), Vec2(-20, 0));
}

}  // namespace
}  // namespace extension
}  // namespace engine
