// The director's frame: its order, the scene switch, pause and resume, the animation interval
// and the purge, driven through a fake GL view on the shared headless context.

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventCustom.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Scheduler.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLRecorder.h"
#include "engine/platform/linux/RunLoop.h"
#include "engine/renderer/FrameBuffer.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/GLEngineTest.h"
#include "tests/support/VirtualFrameLoop.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Notes what happens to it, and its visits.
class RecordingScene : public Scene {
  public:
    static RecordingScene* create(Log* log, const std::string& name) {
        auto* scene = new RecordingScene(log, name);
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        _log->push_back(_name + " enter");
        Scene::onEnter();
    }
    void onExit() override {
        _log->push_back(_name + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        _log->push_back(_name + " cleanup");
        Scene::cleanup();
    }
    void draw(Renderer*, const Mat4&, uint32_t) override {
        if (_logDraws) _log->push_back("visit");
    }
    bool _logDraws = false;

  private:
    RecordingScene(Log* log, std::string name) : _log(log), _name(std::move(name)) {}
    Log* _log;
    std::string _name;
};

// Notes its own end, to show when the pool let go of it.
class Tracer : public Ref {
  public:
    explicit Tracer(Log* log) : _log(log) {}
    ~Tracer() override { _log->push_back("drained"); }

  private:
    Log* _log;
};

class DirectorFrame : public test_support::DirectorViewTest {
  protected:
    void listen(const char* event, const std::string& name) {
        director->getEventDispatcher()->addCustomEventListener(
            event, [this, name](EventCustom*) { log.push_back(name); });
    }
    void frame() { director->mainLoop(); }

    Log log;
};

TEST_F(DirectorFrame, RunsEventsUpdateVisitDrawSwapThenDrainsThePool) {
    RecordingScene* scene = RecordingScene::create(&log, "A");
    director->runWithScene(scene);
    frame();  // the scene enters
    scene->_logDraws = true;
    log.clear();

    view->onPoll = [this] { log.push_back("events"); };
    view->onSwap = [this] { log.push_back("swap"); };
    listen(Director::EVENT_BEFORE_UPDATE, "before update");
    listen(Director::EVENT_AFTER_UPDATE, "after update");
    listen(Director::EVENT_AFTER_VISIT, "after visit");
    listen(Director::EVENT_AFTER_DRAW, "after draw");
    int key = 0;
    director->getScheduler()->schedulePerFrame(
        [this](float) {
            log.push_back("update");
            (new Tracer(&log))->autorelease();
        },
        &key, 0, false);

    const unsigned int framesBefore = director->getTotalFrames();
    frame();
    EXPECT_EQ(log, (Log{"events", "before update", "update", "after update", "visit", "after visit",
                        "after draw", "swap", "drained"}));
    EXPECT_EQ(director->getTotalFrames(), framesBefore + 1);
    director->getScheduler()->unscheduleUpdate(&key);
}

// An empty frame after an empty frame clears nothing: colour, depth and stencil still hold
// their cleared values from the frame before (nothing wrote them), so neither the frame's clear
// nor the default camera's depth brush clears them again; nothing is drawn.
TEST_F(DirectorFrame, AnEmptyFrameAfterAnEmptyFrameClearsAndDrawsNothing) {
    director->getRenderer()->setClearColor(Color4F(1.0f, 0.0f, 0.0f, 1.0f));
    director->runWithScene(Scene::create());
    frame();  // the scene enters

    GLRecorder recorder;
    frame();
    EXPECT_EQ(recorder.count("glClear"), 0);
    EXPECT_EQ(recorder.count("glDrawElements") + recorder.count("glDrawArrays"), 0);

    // The default frame buffer's colour is what the frame shows, as it always was.
    const test_support::Rgba pixel = test_support::readPixels(0, 0, 4, 4).at(1, 1);
    EXPECT_EQ(pixel.r, 0);
    EXPECT_EQ(pixel.a, 255);
    GLboolean depthWrites = GL_TRUE;
    gles::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_FALSE);
}

// What an empty frame shows is the clear colour whatever came before: the drawing of the frame
// before is cleared away, and a new clear colour shows at once.
TEST_F(DirectorFrame, AnEmptyFrameShowsTheClearColourWhateverCameBefore) {
    auto* frameBuffer = experimental::FrameBuffer::getOrCreateDefaultFBO(view);
    ASSERT_NE(frameBuffer, nullptr);
    frameBuffer->setClearColor(Color4F(0.0f, 0.0f, 1.0f, 1.0f));
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    frame();  // the scene enters
    const auto centre = [] {
        const int middle = test_support::kGLTestSurfaceSize / 2;
        return test_support::readPixels(middle, middle, 1, 1).at(0, 0);
    };
    const auto isColour = [](test_support::Rgba pixel, int r, int g, int b) {
        return pixel.r == r && pixel.g == g && pixel.b == b && pixel.a == 255;
    };
    EXPECT_TRUE(isColour(centre(), 0, 0, 255));

    auto* layer = LayerColor::create(Color4B(0, 255, 0, 255));
    scene->addChild(layer);
    frame();
    EXPECT_TRUE(isColour(centre(), 0, 255, 0));

    layer->removeFromParent();
    GLRecorder recorder;
    frame();
    EXPECT_EQ(recorder.count("glClear", std::to_string(GL_COLOR_BUFFER_BIT)), 1);
    EXPECT_TRUE(isColour(centre(), 0, 0, 255));
    frame();
    EXPECT_EQ(recorder.count("glClear"), 1);
    EXPECT_TRUE(isColour(centre(), 0, 0, 255));

    frameBuffer->setClearColor(Color4F(1.0f, 1.0f, 0.0f, 1.0f));
    frame();
    EXPECT_EQ(recorder.count("glClear"), 2);
    EXPECT_TRUE(isColour(centre(), 255, 255, 0));
    frameBuffer->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(DirectorFrame, SceneRequestedDuringAFrameRunsFromTheNextFrameOn) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    EXPECT_EQ(director->getRunningScene(), nullptr);
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(log, (Log{"A enter"}));
}

TEST_F(DirectorFrame, ReplacingTwiceInOneFrameCleansTheFirstWithoutRunningIt) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    frame();
    log.clear();
    // Made after the frame that drained the pool: they live until the next one.
    RecordingScene* b = RecordingScene::create(&log, "B");
    RecordingScene* c = RecordingScene::create(&log, "C");
    b->retain();  // watched after the switch

    director->replaceScene(b);
    director->replaceScene(b);  // already pending: nothing
    director->replaceScene(c);
    EXPECT_EQ(log, (Log{"B cleanup"}));
    frame();
    EXPECT_EQ(director->getRunningScene(), c);
    EXPECT_EQ(log, (Log{"B cleanup", "A exit", "A cleanup", "C enter"}));
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(director->getSceneStack().size(), 1);
    b->release();
}

TEST_F(DirectorFrame, ReplacingTheRunningSceneByItselfKeepsItAliveAndReentersIt) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    frame();
    log.clear();
    const unsigned int references = a->getReferenceCount();

    director->replaceScene(a);
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(a->getReferenceCount(), references);
    EXPECT_EQ(log, (Log{"A exit", "A cleanup", "A enter"}));
}

TEST_F(DirectorFrame, PushAndPopSuspendAndResumeTheSceneBelow) {
    RecordingScene* a = RecordingScene::create(&log, "A");
    director->runWithScene(a);
    frame();
    RecordingScene* b = RecordingScene::create(&log, "B");
    director->pushScene(b);
    frame();
    EXPECT_EQ(director->getRunningScene(), b);
    director->popScene();
    frame();
    EXPECT_EQ(director->getRunningScene(), a);
    EXPECT_EQ(log, (Log{"A enter", "A exit", "B enter", "B exit", "B cleanup", "A enter"}));
}

TEST_F(DirectorFrame, PausedFramesStillDrawButTheClockStandsStill) {
    RecordingScene* scene = RecordingScene::create(&log, "A");
    director->runWithScene(scene);
    frame();
    log.clear();
    listen(Director::EVENT_BEFORE_UPDATE, "before update");
    listen(Director::EVENT_AFTER_UPDATE, "after update");
    listen(Director::EVENT_AFTER_VISIT, "after visit");
    listen(Director::EVENT_AFTER_DRAW, "after draw");
    int key = 0;
    director->getScheduler()->schedulePerFrame([this](float) { log.push_back("update"); }, &key, 0,
                                               false);

    const float interval = director->getAnimationInterval();
    director->pause();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), Director::kPausedAnimationInterval);
    frame();
    EXPECT_EQ(log, (Log{"after visit", "after draw"}));

    director->resume();
    EXPECT_FLOAT_EQ(director->getAnimationInterval(), interval);
    log.clear();
    frame();
    // The time spent paused is not counted.
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(log, (Log{"before update", "update", "after update", "after visit", "after draw"}));
    director->getScheduler()->unscheduleUpdate(&key);
}

TEST_F(DirectorFrame, FirstFrameAfterStartingHasNoDeltaTimeAndStoppedFramesDrawNothing) {
    director->runWithScene(RecordingScene::create(&log, "A"));
    frame();
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    director->stopAnimation();
    const unsigned int frames = director->getTotalFrames();
    frame();
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_EQ(view->swaps, static_cast<int>(frames));
}

// Driven by a run loop in virtual time, a frame's delta is the loop's refreshes since the
// previous frame, whatever the wall clock did meanwhile: one refresh at 60 Hz, two at 30 Hz,
// and 0 for the first frame after the animation (re)starts.
TEST_F(DirectorFrame, DeltaTimeIsTheRunLoopsRefreshesNotTheWallClock) {
    test_support::VirtualFrameLoop frames;
    std::vector<float> deltas;
    int key = 0;
    director->getScheduler()->schedulePerFrame([&deltas](float dt) { deltas.push_back(dt); }, &key,
                                               0, false);
    director->runWithScene(RecordingScene::create(&log, "A"));
    frames.advanceFrames(2);
    // Real wall time passes between two frames, which the delta must not see; however long the
    // sleep really takes, the expected delta stays one refresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    frames.advanceFrames(1);
    director->setAnimationInterval(1.0f / 30.0f);
    frames.advanceFrames(4);
    director->getScheduler()->unscheduleUpdate(&key);

    const float one = test_support::VirtualFrameLoop::refreshSeconds();
    const float two = std::chrono::duration<float>(2 * RunLoop::kRefreshPeriod).count();
    EXPECT_EQ(deltas, (std::vector<float>{0.0f, one, one, 0.0f, two}));
    EXPECT_EQ(director->getTotalFrames(), 5u);
}

// Counts the calls of a scheduled selector.
class Counter : public Ref {
  public:
    void count(float) { ++calls; }
    int calls = 0;
};

// Through the real frame loop, a 2 s timer fires in the frame that completes 2 s of virtual
// time after the frame that started it, not one frame later.
TEST_F(DirectorFrame, ATimerFiresInTheFrameThatReachesItsTimeOfVirtualTime) {
    test_support::VirtualFrameLoop frames;
    director->runWithScene(RecordingScene::create(&log, "A"));
    Counter tip;
    director->getScheduler()->schedule(scheduleSelector(&Counter::count), &tip, 2.0f, 0, 0.0f,
                                       false);
    frames.advanceFrames(1);  // the timer's clock starts
    frames.advanceFrames(119);
    EXPECT_EQ(tip.calls, 0);
    frames.advanceSeconds(1.0 / 60.0);
    EXPECT_EQ(tip.calls, 1);
    frames.advanceSeconds(2.0);
    EXPECT_EQ(tip.calls, 1);  // once only
    EXPECT_EQ(frames.refreshes(), 241u);
    director->getScheduler()->unscheduleAllForTarget(&tip);
}

// A zero interval would make the display link fire without waiting: it is one refresh.
TEST_F(DirectorFrame, AnimationIntervalBelowOneRefreshReachesTheLinkAsOneRefresh) {
    std::vector<float> told;
    director->setAnimationIntervalListener([&told](float seconds) { told.push_back(seconds); });
    director->startAnimation();
    director->setAnimationInterval(0.0f);
    director->setAnimationInterval(0.5f);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_FLOAT_EQ(told[1], 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(told[2], 0.5f);
    director->setAnimationIntervalListener(nullptr);
}

TEST_F(DirectorFrame, EndPurgesTheDirectorAtTheNextFrameAndEndsTheView) {
    director->runWithScene(RecordingScene::create(&log, "A"));
    frame();
    view->retain();  // to see it ended
    const unsigned int before = view->getReferenceCount();
    // Only the destroyed director and what goes with it let go of its scheduler. Held here, the
    // old scheduler also keeps its address, so a new director's scheduler cannot take it.
    RefPtr<Scheduler> oldScheduler(director->getScheduler());
    director->end();
    frame();
    EXPECT_EQ(log, (Log{"A enter", "A exit", "A cleanup"}));
    // The director's reference went with end.
    EXPECT_EQ(view->getReferenceCount(), before - 1);
    EXPECT_EQ(oldScheduler->getReferenceCount(), 1u) << "the old director was destroyed";
    EXPECT_NE(Director::getInstance()->getScheduler(), oldScheduler.get()) << "a new director";
    view->release();
}

}  // namespace
}  // namespace engine
