/*
 * Tests the Linux Device calls for the accelerometer and screen density. The fixture installs a
 * scripted motion source into the shared AccelerometerDispatcher and registers an acceleration
 * listener on the Director's event dispatcher. Each Device call can then be checked both by what
 * reached the source and by which events arrived. The density tests vary the profile and the
 * DDZ_DPI environment variable.
 */
#include "engine/platform/linux/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/EventListenerAcceleration.h"
#include "engine/core/PoolManager.h"
#include "engine/platform/linux/AccelerometerDispatcher.h"
#include "engine/platform/linux/PlatformProfile.h"
#include "engine/scene/EventDispatcher.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::AccelerometerDispatcher;
using engine::InterfaceOrientation;
using engine::MotionSample;

// A motion sensor the test holds in its hand: it remembers what the dispatcher asked of it
// and passes samples on only while started, as a sensor would.
class ScriptedMotionSource : public engine::MotionSource {
  public:
    // Held behind a shared_ptr so the test can still read and drive it after the dispatcher owns
    // the source, or after a replacement has destroyed it.
    struct State {
        bool running = false;
        int starts = 0;
        double interval = 0.0;
        SampleHandler handler;
    };

    explicit ScriptedMotionSource(std::shared_ptr<State> state) : _state(std::move(state)) {}

    void start(SampleHandler handler) override {
        _state->running = true;
        ++_state->starts;
        _state->handler = std::move(handler);
    }
    void stop() override { _state->running = false; }
    void setUpdateInterval(double seconds) override { _state->interval = seconds; }

    // Static and taking the State, so a sample can still be pushed after the source object is
    // gone. The sample is dropped unless the source is running and has a handler.
    static void deliver(State& state, const MotionSample& sample) {
        if (state.running && state.handler) {
            state.handler(sample);
        }
    }

  private:
    std::shared_ptr<State> _state;
};

struct Received {
    double x, y, z, timestamp;
};

class AccelerometerTest : public ::testing::Test {
  protected:
    // The event dispatcher is enabled first so acceleration events reach the listener. The source
    // is installed last and picks up the dispatcher's current interval, which the first test
    // expects to be 0.02.
    void SetUp() override {
        dispatcher()->setEnabled(true);
        listener = engine::EventListenerAcceleration::create(
            [this](engine::Acceleration* a, engine::Event*) {
                received.push_back({a->x, a->y, a->z, a->timestamp});
            });
        dispatcher()->addEventListenerWithFixedPriority(listener, 1);
        AccelerometerDispatcher::getInstance()->setMotionSource(
            std::make_unique<ScriptedMotionSource>(sensor));
    }
    // The accelerometer dispatcher is a singleton shared by every test. Its switch, source,
    // interval and orientation are reset to fixed values before the listener is removed, the
    // current autorelease pool is cleared and the Director is destroyed.
    void TearDown() override {
        AccelerometerDispatcher* shared = AccelerometerDispatcher::getInstance();
        shared->setAccelerometerEnabled(false);
        shared->setMotionSource(nullptr);
        shared->setAccelerometerInterval(AccelerometerDispatcher::kDefaultInterval);
        shared->setInterfaceOrientation(InterfaceOrientation::LANDSCAPE_RIGHT);
        dispatcher()->removeEventListener(listener);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        engine::Director::destroyInstance();
    }

    static engine::EventDispatcher* dispatcher() {
        return engine::Director::getInstance()->getEventDispatcher();
    }

    std::shared_ptr<ScriptedMotionSource::State> sensor =
        std::make_shared<ScriptedMotionSource::State>();
    engine::EventListenerAcceleration* listener = nullptr;
    std::vector<Received> received;
};

TEST_F(AccelerometerTest, TheSwitchStartsAndStopsTheSourceAndSamplesBecomeEvents) {
    EXPECT_DOUBLE_EQ(sensor->interval, 0.02) << "50 samples per second until told otherwise";
    EXPECT_FALSE(sensor->running);

    engine::Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(sensor->running);
    ScriptedMotionSource::deliver(*sensor, {0.5, 0.0, -1.0, 12.5});
    ASSERT_EQ(received.size(), 1u);

    engine::Device::setAccelerometerInterval(0.1f);
    // 0.1f has no exact binary form, so its conversion to double is compared within a tolerance;
    // 0.25f later is exact and is compared exactly.
    EXPECT_NEAR(sensor->interval, 0.1, 1e-6);

    engine::Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(sensor->running);
    ScriptedMotionSource::deliver(*sensor, {0.5, 0.0, -1.0, 13.0});
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(AccelerometerTest, ASourceGivenWhileRunningStartsAtOnceWithTheInterval) {
    engine::Device::setAccelerometerInterval(0.25f);
    engine::Device::setAccelerometerEnabled(true);
    auto second = std::make_shared<ScriptedMotionSource::State>();
    // Replacing the source while running must stop the old one and start the new one with the
    // interval already set, 0.25.
    AccelerometerDispatcher::getInstance()->setMotionSource(
        std::make_unique<ScriptedMotionSource>(second));
    EXPECT_FALSE(sensor->running) << "the old source is stopped";
    EXPECT_TRUE(second->running);
    EXPECT_DOUBLE_EQ(second->interval, 0.25);
    ScriptedMotionSource::deliver(*second, {0.0, 1.0, 0.0, 1.0});
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(AccelerometerTest, AxesFollowTheInterfaceOrientation) {
    struct Case {
        InterfaceOrientation orientation;
        double sampleX, sampleY;
        double x, y;
    };
    // LANDSCAPE_RIGHT maps (x, y) to (-y, x), so the sample (0, 0.5) becomes (-0.5, 0).
    // LANDSCAPE_LEFT maps (x, y) to (y, -x). z and the timestamp pass through unchanged in every
    // case.
    const Case cases[] = {
        {InterfaceOrientation::PORTRAIT, 0.5, 0.25, 0.5, 0.25},
        {InterfaceOrientation::LANDSCAPE_RIGHT, 0.5, 0.0, 0.0, 0.5},
        {InterfaceOrientation::LANDSCAPE_RIGHT, 0.0, 0.5, -0.5, 0.0},
        {InterfaceOrientation::LANDSCAPE_LEFT, 0.5, 0.0, 0.0, -0.5},
        {InterfaceOrientation::LANDSCAPE_LEFT, 0.0, 0.5, 0.5, 0.0},
        // Upside down is half a turn: both axes reverse and stay where they are.
        {InterfaceOrientation::PORTRAIT_UPSIDE_DOWN, 0.5, 0.25, -0.5, -0.25},
    };
    engine::Device::setAccelerometerEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        received.clear();
        AccelerometerDispatcher::getInstance()->setInterfaceOrientation(c.orientation);
        ScriptedMotionSource::deliver(*sensor, {c.sampleX, c.sampleY, -0.75, 42.0});
        ASSERT_EQ(received.size(), 1u);
        EXPECT_DOUBLE_EQ(received[0].x, c.x);
        EXPECT_DOUBLE_EQ(received[0].y, c.y);
        EXPECT_DOUBLE_EQ(received[0].z, -0.75);
        EXPECT_DOUBLE_EQ(received[0].timestamp, 42.0);
    }
}

TEST_F(AccelerometerTest, AnUnknownOrientationDropsTheSampleWithOneLine) {
    engine::Device::setAccelerometerEnabled(true);
    // The cast gives an orientation value the dispatcher is expected not to know.
    AccelerometerDispatcher::getInstance()->setInterfaceOrientation(
        static_cast<InterfaceOrientation>(7));
    test_support::StandardOutputCapture capture;
    ScriptedMotionSource::deliver(*sensor, {0.5, 0.0, 0.0, 1.0});
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(capture.text(), "unknow orientation\n");
}

// The profile's screen decides the density; $DDZ_DPI answers instead when it is a density,
// and a damaged one is logged (escaped) and ignored.
TEST(DeviceDensity, FollowsTheProfilesScaleAndIdiomUnlessTheEnvironmentSaysOtherwise) {
    // Density is a per-idiom base times the scale: 163 for a phone and 132 for a tablet. A tablet
    // at 1.5 gives 132 × 1.5 = 198.
    struct Case {
        const char* idiom;
        const char* scale;
        int dpi;
    } cases[] = {
        {"phone", "1", 163},  {"phone", "2", 326},  {"phone", "3", 489},
        {"tablet", "1", 132}, {"tablet", "2", 264}, {"tablet", "1.5", 198},
    };
    // The variable is saved here and put back at the end, so the environment is left as it was
    // found.
    const char* saved = std::getenv("DDZ_DPI");
    const std::string savedValue = saved ? saved : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.idiom) + " at " + c.scale);
        engine::PlatformProfile profile;
        ASSERT_TRUE(profile.apply("idiom", c.idiom));
        ASSERT_TRUE(profile.apply("scale", c.scale));
        ::unsetenv("DDZ_DPI");
        EXPECT_EQ(engine::Device::densityOf(profile), c.dpi);
        ::setenv("DDZ_DPI", "300", 1);
        EXPECT_EQ(engine::Device::densityOf(profile), 300);
        ::setenv("DDZ_DPI", "0", 1);
        // A DDZ_DPI of 0 is rejected: the profile's density is used and a message naming the value
        // is printed.
        test_support::StandardOutputCapture capture;
        EXPECT_EQ(engine::Device::densityOf(profile), c.dpi);
        EXPECT_NE(capture.text().find("DDZ_DPI \"0\" is not a density"), std::string::npos);
    }
    ::setenv("DDZ_DPI", "1\x1b[2J", 1);
    // A value carrying a control character is rejected and printed with that byte escaped as \x1B.
    // A default profile is expected to give 163, the same as a phone at scale 1.
    test_support::StandardOutputCapture capture;
    EXPECT_EQ(engine::Device::densityOf(engine::PlatformProfile()), 163);
    EXPECT_EQ(capture.text(), "Device: DDZ_DPI \"1\\x1B[2J\" is not a density; using 163\n");
    if (saved) {
        ::setenv("DDZ_DPI", savedValue.c_str(), 1);
    } else {
        ::unsetenv("DDZ_DPI");
    }
}

TEST(DeviceDensity, IsWorkedOutOnceAndKept) {
    // The only density asked in this program, so the first answer is made here.
    ::setenv("DDZ_DPI", "326", 1);
    // getDPI keeps its first answer, so later changes to DDZ_DPI, or its removal, go unseen.
    EXPECT_EQ(engine::Device::getDPI(), 326);
    ::setenv("DDZ_DPI", "132", 1);
    EXPECT_EQ(engine::Device::getDPI(), 326);
    ::unsetenv("DDZ_DPI");
    EXPECT_EQ(engine::Device::getDPI(), 326);
}

}  // namespace
