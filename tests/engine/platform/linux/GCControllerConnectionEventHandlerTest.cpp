/*
 * Checks that the GCControllerConnectionEventHandler singleton relays kDidConnect and
 * kDidDisconnect notifications from NotificationCenter to the two callbacks given to
 * observerConnection. The fixture records each call as a string, so tests compare the exact order
 * and count. TearDown destroys the instance, so every test starts with a fresh handler and no
 * registration left pointing at a finished fixture.
 */
#include "engine/platform/linux/GCControllerConnectionEventHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GameController;
using engine::GCControllerConnectionEventHandler;
using engine::NotificationCenter;

class ControllerHandler : public ::testing::Test {
  protected:
    void TearDown() override { GCControllerConnectionEventHandler::destroyInstance(); }

    // Returns the result of observerConnection, which is false when a callback is missing.
    bool observe() {
        return GCControllerConnectionEventHandler::getInstance()->observerConnection(
            [this](const GameController& c) { calls.push_back("connect " + c.name); },
            [this](const GameController& c) { calls.push_back("disconnect " + c.name); });
    }
    static void post(const char* name, const GameController& controller) {
        NotificationCenter::getInstance().post(name, controller);
    }

    // Filled in call order, so equality checks both the count and the order of calls.
    std::vector<std::string> calls;
};

TEST_F(ControllerHandler, RelaysEachControllerOnceToItsCallback) {
    ASSERT_TRUE(observe());
    post(GCControllerConnectionEventHandler::kDidConnect, {1, "pad"});
    post(GCControllerConnectionEventHandler::kDidDisconnect, {1, "pad"});
    EXPECT_EQ(calls, (std::vector<std::string>{"connect pad", "disconnect pad"}));
}

// Observing a second time replaces the registration: one notification, one call.
TEST_F(ControllerHandler, ObservingAgainDoesNotDoubleTheCalls) {
    ASSERT_TRUE(observe());
    ASSERT_TRUE(observe());
    post(GCControllerConnectionEventHandler::kDidConnect, {2, "stick"});
    EXPECT_EQ(calls, (std::vector<std::string>{"connect stick"}));
}

// Once the handler is destroyed, a post reaches no callback; the handler returned by getInstance
// afterwards is not observing, and the observer count of 0 shows destroying it unregistered it.
TEST_F(ControllerHandler, ADestroyedHandlerIsReplacedByAFreshOneThatDoesNotObserve) {
    ASSERT_TRUE(observe());
    GCControllerConnectionEventHandler::destroyInstance();
    post(GCControllerConnectionEventHandler::kDidConnect, {3, "gone"});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(GCControllerConnectionEventHandler::getInstance()->isObserving());
    EXPECT_EQ(NotificationCenter::getInstance().observerCount(
                  GCControllerConnectionEventHandler::kDidConnect),
              0u);
}

TEST_F(ControllerHandler, BothCallbacksAreRequiredAndANotificationWithoutControllerIsDropped) {
    auto* handler = GCControllerConnectionEventHandler::getInstance();
    // A null connect callback is refused and leaves the handler not observing.
    EXPECT_FALSE(handler->observerConnection(nullptr, [](const GameController&) {}));
    EXPECT_FALSE(handler->isObserving());
    ASSERT_TRUE(observe());
    // The payload is a string, not a GameController, so the handler drops it instead of calling
    // connect.
    NotificationCenter::getInstance().post(GCControllerConnectionEventHandler::kDidConnect,
                                           std::string("not a controller"));
    EXPECT_TRUE(calls.empty());
}

}  // namespace
