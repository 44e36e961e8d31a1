#include "tests/support/EngineContext.h"

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Configuration.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLStateCache.h"
#include "engine/platform/linux/Device.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/RenderState.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/Camera.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/gl/GLTestContext.h"

namespace test_support {

EngineContext::EngineContext(Options options) : _options(options) {
    if (_options.director) {
        engine::Director::getInstance();
    }
    if (_options.gl) {
        useGLTestSurface();
        engine::gles::clearColor(0, 0, 0, 0);
        engine::gles::clearDepthf(1);
        engine::gles::clearStencil(0);
        engine::gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
}

EngineContext::~EngineContext() { tearDown(_options.gl); }

void EngineContext::tearDown(bool glCurrent) {
    if (glCurrent) {
        engine::GL::enableVertexAttribs(0);
    }
    engine::Camera::setVisitingCamera(nullptr);
    // What the test's factories autoreleased goes first, as at the end of a frame, while the
    // services those objects point at still exist.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    // The director's reset ends the two frame caches; tests end them here.
    engine::AnimationCache::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::Director::destroyInstance();
    engine::GLProgramStateCache::destroyInstance();
    engine::GLProgramCache::destroyInstance();
    engine::RenderState::finalize();
    engine::Device::setTextDrawer(nullptr);
    engine::Configuration::destroyInstance();
    engine::FileUtils::destroyInstance();
    engine::GL::invalidateStateCache();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace test_support
