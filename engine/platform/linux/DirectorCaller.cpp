#include "engine/platform/linux/DirectorCaller.h"

#include "engine/core/NotificationCenter.h"
#include "engine/platform/linux/ApplicationState.h"
#include "engine/platform/linux/DisplayLink.h"
#include "engine/platform/linux/RunLoop.h"

namespace engine {
namespace {

constexpr double kRefreshesPerSecond = RunLoop::kRefreshRate;

DirectorCaller* g_shared = nullptr;
RunLoop* g_runLoop = nullptr;

}  // namespace

DirectorCaller* DirectorCaller::sharedDirectorCaller() {
    if (!g_shared) {
        g_shared = new DirectorCaller();
    }
    return g_shared;
}

void DirectorCaller::destroy() {
    if (g_shared) {
        g_shared->stopMainLoop();
        delete g_shared;
        g_shared = nullptr;
    }
}

void DirectorCaller::setRunLoop(RunLoop* loop) { g_runLoop = loop; }

RunLoop& DirectorCaller::runLoop() { return g_runLoop ? *g_runLoop : RunLoop::getMain(); }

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
    _interval = static_cast<int>(seconds * kRefreshesPerSecond);
    addDisplayLink();
}

void DirectorCaller::addDisplayLink() {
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
