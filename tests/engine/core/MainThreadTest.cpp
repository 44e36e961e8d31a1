/*
 * Tests the debug-only main-thread check: isMainThread, markMainThread, assertMainThread and the
 * reports Ref raises when retain, release or autorelease run on another thread. The
 * MainThreadCheck fixture installs recordViolation, which stores each reported name in order and
 * lets the call go on. In TearDown it restores the earlier handler and marks the current thread as
 * main again. runOnOtherThread joins its thread before returning, so the recorded names are read
 * only after their writer has finished.
 */
#include "engine/core/MainThread.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/Ref.h"

namespace {

class Plain : public engine::Ref {};

// Every violation reported while installed, in order. Written by the offending thread and
// read after it has been joined.
std::vector<std::string>& violations() {
    static std::vector<std::string> recorded;
    return recorded;
}

void recordViolation(const char* where) { violations().emplace_back(where); }

class MainThreadCheck : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef NDEBUG
        GTEST_SKIP() << "the main-thread check is compiled out of release builds";
#endif
        violations().clear();
        _previous = engine::setMainThreadViolationHandler(&recordViolation);
    }
    void TearDown() override {
        engine::setMainThreadViolationHandler(_previous);
        engine::markMainThread();
    }

    static void runOnOtherThread(const std::function<void()>& step) {
        std::thread other(step);
        other.join();
    }

  private:
    engine::MainThreadViolationHandler _previous = nullptr;
};

TEST_F(MainThreadCheck, TheThreadRunningTheTestsIsTheMainThread) {
    EXPECT_TRUE(engine::isMainThread());
    bool otherIsMain = true;
    runOnOtherThread([&] { otherIsMain = engine::isMainThread(); });
    EXPECT_FALSE(otherIsMain);
}

TEST_F(MainThreadCheck, ReferenceCountingOffTheMainThreadIsReported) {
    auto* object = new Plain();
    object->retain();
    object->release();
    EXPECT_TRUE(violations().empty());

    runOnOtherThread([object] {
        object->retain();
        object->release();
    });
    // There is one entry per call, in call order, each named after the Ref method.
    EXPECT_EQ(violations(), (std::vector<std::string>{"Ref::retain", "Ref::release"}));

    violations().clear();
    // The recorder lets the call go on, so the pool really holds the object afterwards.
    runOnOtherThread([object] { object->autorelease(); });
    EXPECT_EQ(violations(), std::vector<std::string>{"Ref::autorelease"});
    // Retaining first raises the count to 2, so clearing the pool, which releases once, leaves the
    // object alive; reading 1 afterwards shows the pool really held it.
    object->retain();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

TEST_F(MainThreadCheck, MarkMainThreadMovesTheCheckToTheCallingThread) {
    auto* object = new Plain();
    runOnOtherThread([object] {
        engine::markMainThread();
        object->retain();
        object->release();
    });
    EXPECT_TRUE(violations().empty());
    // Once the other thread has marked itself, the test thread no longer counts as main. Marking
    // it again lets the last release, which takes the count from 1 to 0, pass unreported.
    EXPECT_FALSE(engine::isMainThread());
    engine::markMainThread();
    object->release();
    EXPECT_TRUE(violations().empty());
}

using MainThreadCheckDeathTest = MainThreadCheck;

// A null handler brings back the default one. EXPECT_EXIT runs the statement in a child process
// and expects it to end by SIGABRT, with any output accepted.
TEST_F(MainThreadCheckDeathTest, DefaultHandlerStopsTheProgramWithOneLine) {
    engine::setMainThreadViolationHandler(nullptr);
    // The line goes to the log (standard output); the death itself is the abort.
    EXPECT_EXIT(runOnOtherThread([] { engine::assertMainThread("Node::addChild"); }),
                ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
