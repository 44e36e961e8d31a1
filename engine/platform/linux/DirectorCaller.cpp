/*
 * Keeps one shared frame driver whose display link fires on the chosen run loop and calls doCaller
 * every interval-th refresh. doCaller runs the installed target only while `_isAppActive` is true,
 * and the application-state notifications registered in the constructor flip that flag. Each
 * change of rate or loop tears the old link down before a new one is made, so at most one link
 * drives frames.
 */
#include "engine/platform/linux/DirectorCaller.h"

#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DisplayLink.h"
#include "engine/platform/linux/RunLoop.h"

namespace engine {
namespace {

// Refreshes per second that setAnimationInterval multiplies by.
constexpr double kRefreshesPerSecond = RunLoop::kRefreshRate;

}  // namespace

DirectorCaller* DirectorCaller::s_shared = nullptr;

DirectorCaller* DirectorCaller::sharedDirectorCaller() {
    if (!s_shared) {
        s_shared = new DirectorCaller();
    }
    return s_shared;
}

void DirectorCaller::destroy() {
    if (s_shared) {
        // Forgets the driver before stopping it, so existing() answers null during teardown.
        DirectorCaller* caller = s_shared;
        s_shared = nullptr;
        caller->stopMainLoop();
        delete caller;
    }
}

void DirectorCaller::setRunLoop(RunLoop* loop) {
    if (loop == _runLoop) {
        return;
    }
    _runLoop = loop;
    // Only a running link is moved; a stopped driver just keeps the loop for its next start.
    if (_displayLink) {
        startMainLoop();
    }
}

RunLoop& DirectorCaller::runLoop() const { return _runLoop ? *_runLoop : RunLoop::getMain(); }

std::chrono::steady_clock::time_point DirectorCaller::now() const { return runLoop().now(); }

DirectorCaller::DirectorCaller() : _isAppActive(ApplicationState::isActive()) {
    auto& centre = NotificationCenter::getInstance();
    centre.addObserver(ApplicationState::kDidBecomeActive, this,
                       [this](const Notification&) { appDidBecomeActive(); });
    centre.addObserver(ApplicationState::kWillResignActive, this,
                       [this](const Notification&) { appDidBecomeInactive(); });
}

DirectorCaller::~DirectorCaller() {
    NotificationCenter::getInstance().removeObserversOf(this);
    stopMainLoop();
}

void DirectorCaller::startMainLoop() {
    // The old link leaves its loop before the new one is added, so the two never both fire.
    stopMainLoop();
    addDisplayLink();
}

void DirectorCaller::stopMainLoop() {
    if (_displayLink) {
        _displayLink->invalidate();
        _displayLink.reset();
    }
}

void DirectorCaller::setAnimationInterval(double seconds) {
    stopMainLoop();
    // 0.05 s gives 3: one frame every third refresh.
    _interval = static_cast<int>(seconds * kRefreshesPerSecond);
    addDisplayLink();
}

void DirectorCaller::addDisplayLink() {
    // The callback holds a raw `this`; the destructor invalidates the link before the driver is
    // freed.
    _displayLink = DisplayLink::create([this] { doCaller(); });
    _displayLink->setFrameInterval(_interval);
    _displayLink->addToRunLoop(runLoop());
}

void DirectorCaller::doCaller() {
    if (!_isAppActive || !_target) {
        return;
    }
    // The target may destroy this driver (the director ending the view); keep the function
    // alive for the length of the call.
    const FrameTarget target = _target;
    target();
}

}  // namespace engine
