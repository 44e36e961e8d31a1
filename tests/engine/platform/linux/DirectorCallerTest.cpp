#include "engine/platform/linux/DirectorCaller.h"

#include <gtest/gtest.h>

#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/RunLoop.h"

namespace {

using engine::ApplicationState;
using engine::DirectorCaller;
using engine::RunLoop;

// Each test gets a fresh driver on its own virtual-time loop.
class DirectorCallerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ApplicationState::setActive(true);
        makeCaller();
    }
    void TearDown() override {
        DirectorCaller::destroy();
        ApplicationState::setActive(false);
    }

    void makeCaller() {
        _caller = DirectorCaller::sharedDirectorCaller();
        _caller->setRunLoop(&_loop);
        _caller->setFrameTarget([this] { ++_frames; });
    }

    RunLoop _loop{RunLoop::TimeMode::Virtual};
    DirectorCaller* _caller = nullptr;
    int _frames = 0;
};

TEST_F(DirectorCallerTest, AnimationIntervalBecomesRefreshesPerFrame) {
    struct Case {
        double seconds;
        int interval;
        int framesIn12Refreshes;
    } cases[] = {
        {1.0 / 60, 1, 12}, {1.0 / 30, 2, 6},   {0.02, 1, 12},
        {0.05, 3, 4},      {1.0 / 100, 0, 12},  // below one refresh: stored as 0, drawn every
                                                // refresh
    };
    for (const auto& c : cases) {
        _frames = 0;
        _caller->setAnimationInterval(c.seconds);
        EXPECT_EQ(_caller->interval(), c.interval) << c.seconds;
        _loop.step(12);
        EXPECT_EQ(_frames, c.framesIn12Refreshes) << c.seconds;
    }
}

TEST_F(DirectorCallerTest, StartingTwiceKeepsOneDisplayLink) {
    _caller->startMainLoop();
    _caller->startMainLoop();
    EXPECT_EQ(_loop.getDisplayLinkCount(), 1u);
    _loop.step(3);
    EXPECT_EQ(_frames, 3);
    _caller->stopMainLoop();
    EXPECT_EQ(_loop.getDisplayLinkCount(), 0u);
    _loop.step(3);
    EXPECT_EQ(_frames, 3);
}

// Resigning active stops the frames at once while the link keeps running; becoming active
// again resumes them with no call from the shell.
TEST_F(DirectorCallerTest, FramesWaitWhileTheApplicationIsInactive) {
    _caller->startMainLoop();
    _loop.step(2);
    ApplicationState::setActive(false);
    _loop.step(5);
    EXPECT_EQ(_frames, 2);
    EXPECT_TRUE(_caller->hasDisplayLink());
    ApplicationState::setActive(true);
    _loop.step(1);
    EXPECT_EQ(_frames, 3);
}

TEST_F(DirectorCallerTest, ADriverMadeDuringLaunchWaitsToBecomeActive) {
    DirectorCaller::destroy();
    ApplicationState::setActive(false);
    makeCaller();
    _caller->startMainLoop();
    _loop.step(3);
    EXPECT_EQ(_frames, 0);
    ApplicationState::setActive(true);
    _loop.step(3);
    EXPECT_EQ(_frames, 3);
}

// The run loop belongs to the driver: a running link moves with it, the driver's clock is
// that loop's, and a driver made afterwards starts on the main loop again.
TEST_F(DirectorCallerTest, EachDriverKeepsItsOwnRunLoop) {
    _caller->startMainLoop();
    _loop.step(2);
    RunLoop other(RunLoop::TimeMode::Virtual);
    other.step(5);
    _caller->setRunLoop(&other);
    EXPECT_EQ(_loop.getDisplayLinkCount(), 0u);
    EXPECT_EQ(other.getDisplayLinkCount(), 1u);
    other.step(3);
    _loop.step(3);
    EXPECT_EQ(_frames, 5);
    EXPECT_EQ(_caller->now(), other.now());

    DirectorCaller::destroy();
    EXPECT_EQ(DirectorCaller::existing(), nullptr);
    EXPECT_EQ(&DirectorCaller::sharedDirectorCaller()->runLoop(), &RunLoop::getMain());
}

// The director ending the view destroys the driver from inside its own frame.
TEST_F(DirectorCallerTest, TheFrameMayDestroyTheDriver) {
    _caller->setFrameTarget([this] {
        ++_frames;
        DirectorCaller::destroy();
    });
    _caller->startMainLoop();
    _loop.step(3);
    EXPECT_EQ(_frames, 1);
    EXPECT_EQ(_loop.getDisplayLinkCount(), 0u);
}

}  // namespace
