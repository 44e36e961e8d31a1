#include "tests/support/gl/GLTestContext.h"

#include <cstdlib>

#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "tests/support/EngineContext.h"

namespace testsupport {
namespace {

engine::ES2Renderer* sharedRenderer() {
    static std::unique_ptr<engine::ES2Renderer> renderer = [] {
        // Tests run without a display; keep EGL off any window system it might find.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        return engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                           engine::ES2Renderer::kColorRGBA8);
    }();
    return renderer.get();
}

}  // namespace

engine::ES2Renderer* useGLTestSurface(int width, int height) {
    engine::ES2Renderer* renderer = sharedRenderer();
    if (!renderer || !renderer->context().makeCurrent()) {
        return nullptr;
    }
    if (renderer->backingWidth() != width || renderer->backingHeight() != height) {
        if (!renderer->resizeTo(width, height)) {
            return nullptr;
        }
    }
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
    engine::gles::viewport(0, 0, width, height);
    return renderer;
}

void GLTest::SetUp() {
    _surface = useGLTestSurface();
    ASSERT_NE(_surface, nullptr) << "no headless OpenGL ES context could be made";
    engine::gles::clearColor(0, 0, 0, 0);
    engine::gles::clearDepthf(1);
    engine::gles::clearStencil(0);
    engine::gles::clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLDrawTest::SetUp() {
    GLTest::SetUp();
    engine::Configuration::getInstance()->gatherGPUInfo();
    engine::GL::invalidateStateCache();
    engine::GL::blendFunc(GL_ONE, GL_ZERO);
}

void GLDrawTest::TearDown() { EngineContext::tearDown(true); }

}  // namespace testsupport
