/*
 * Sets up the demo's GL view and the director when the application launches, then hands control to
 * the subclass's start(). The view holds one extra reference, so it outlives the director until
 * releaseView() drops it.
 */
#include "tools/DemoApplication.h"

#include <utility>

#include "engine/app/Director.h"
#include "engine/platform/linux/GLViewImpl.h"

namespace tools {

namespace {
constexpr float kFrameInterval = 1.0f / 60.0f;
}

DemoApplication::DemoApplication(std::string name, bool window, float designWidth,
                                 float designHeight)
    : _name(std::move(name)),
      _window(window),
      _designWidth(designWidth),
      _designHeight(designHeight) {}

bool DemoApplication::applicationDidFinishLaunching() {
    engine::GLView::setGLContextAttrs({8, 8, 8, 8, 24, 8});
    const auto kind =
        _window ? engine::EAGLView::SurfaceKind::Window : engine::EAGLView::SurfaceKind::Headless;
    _view = engine::GLViewImpl::create(_name, kind);
    if (!_view) {
        return false;
    }
    _view->retain();  // kept past the director's end to read the last frame
    auto* director = engine::Director::getInstance();
    director->setOpenGLView(_view);
    _view->setDesignResolutionSize(_designWidth, _designHeight,
                                   engine::ResolutionPolicy::EXACT_FIT);
    // kFrameInterval is 1/60, so the director is asked for one frame each sixtieth of a second.
    director->setAnimationInterval(kFrameInterval);
    return start(director);
}

// Drops the reference taken at launch. Nulling the pointer makes a second call, or a call after a
// failed launch, do nothing.
void DemoApplication::releaseView() {
    if (_view) {
        _view->release();
        _view = nullptr;
    }
}

}  // namespace tools
