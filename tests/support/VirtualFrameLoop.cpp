/*
 * Points the shared frame driver at a virtual-time run loop and turns counts of refreshes or
 * seconds into steps of that loop; the destructor undoes the driver and the active flag.
 */
#include "tests/support/VirtualFrameLoop.h"

#include <chrono>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DirectorCaller.h"

namespace test_support {
namespace {

// Slack for a seconds value that is a whole number of refreshes written in decimal.
constexpr double kRefreshSlack = 1e-6;

}  // namespace

float VirtualFrameLoop::refreshSeconds() {
    return std::chrono::duration<float>(engine::RunLoop::kRefreshPeriod).count();
}

VirtualFrameLoop::VirtualFrameLoop() {
    engine::DirectorCaller* driver = engine::DirectorCaller::sharedDirectorCaller();
    // The driver is given this loop before its main loop starts.
    driver->setRunLoop(&_loop);
    engine::Application::connectFrameDriver();
    engine::ApplicationState::setActive(true);
    driver->startMainLoop();
}

VirtualFrameLoop::~VirtualFrameLoop() {
    engine::DirectorCaller::destroy();
    engine::ApplicationState::setActive(false);
}

void VirtualFrameLoop::advanceFrames(int refreshes) { _loop.step(refreshes); }

void VirtualFrameLoop::advanceSeconds(double seconds) {
    // The slack keeps a whole number of refreshes written in decimal from rounding up one too
    // many: 2.0 s at 60 a second gives 120, and 0.01 s gives ceil(0.6 − 1e-6) = 1.
    const double refreshes = std::ceil(seconds * engine::RunLoop::kRefreshRate - kRefreshSlack);
    // Zero or negative seconds step nothing.
    if (refreshes > 0) {
        _loop.step(static_cast<int>(refreshes));
    }
}

}  // namespace test_support
