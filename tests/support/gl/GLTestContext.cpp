#include "tests/support/gl/GLTestContext.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "tests/support/EngineContext.h"

namespace test_support {
namespace {

// GL_INVALID_ENUM, _VALUE, _OPERATION, _FRAMEBUFFER_OPERATION and GL_OUT_OF_MEMORY.
constexpr int kMaxPendingGLErrors = 5;
constexpr GLuint kAllStencilBits = ~0u;

constexpr const char* kCacheVariable = "XDG_CACHE_HOME";

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void setVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// The cache directory the program started with, read before any test points the variable at
// a scratch directory of its own.
const std::optional<std::string> startingCacheHome = variable(kCacheVariable);

engine::ES2Renderer* sharedRenderer() {
    static std::unique_ptr<engine::ES2Renderer> renderer = [] {
        // Tests run without a display; keep EGL off any window system it might find.
        setenv("EGL_PLATFORM", "surfaceless", 0);
        // Mesa takes the directory of its shader cache when the context is made and keeps it
        // for the context's life, which is the program's: the scratch directory of the test
        // that happens to make the context is gone when that test ends, and every shader
        // compiled afterwards would fail to be cached, with a line each. The context takes the
        // cache directory the program started with.
        const std::optional<std::string> testsCacheHome = variable(kCacheVariable);
        setVariable(kCacheVariable, startingCacheHome);
        std::unique_ptr<engine::ES2Renderer> made = engine::ES2Renderer::create(
            engine::ES2Renderer::kDepth24Stencil8, engine::ES2Renderer::kColorRGBA8);
        setVariable(kCacheVariable, testsCacheHome);
        return made;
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
    // The context outlives each test: an error flag an earlier test raised on purpose must not
    // be read by the next test's glGetError. GL keeps at most one flag per kind of error.
    for (int flag = 0; flag < kMaxPendingGLErrors; ++flag) {
        if (engine::gles::getError() == GL_NO_ERROR) break;
    }
    return renderer;
}

void GLTest::SetUp() {
    _surface = useGLTestSurface();
    ASSERT_NE(_surface, nullptr) << "no headless OpenGL ES context could be made";
    // The context outlives each test, and an earlier test may leave a write mask, a test or
    // the scissor on: back to GL's defaults, so that the clear below reaches every buffer and
    // drawing starts as it would in a fresh context. (Blending, programs and textures go
    // through the state cache; the fixtures that use it invalidate it.)
    engine::gles::colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    engine::gles::depthMask(GL_TRUE);
    engine::gles::stencilMask(kAllStencilBits);
    engine::gles::disable(GL_SCISSOR_TEST);
    engine::gles::disable(GL_STENCIL_TEST);
    engine::gles::disable(GL_DEPTH_TEST);
    engine::gles::disable(GL_CULL_FACE);
    engine::gles::stencilFunc(GL_ALWAYS, 0, kAllStencilBits);
    engine::gles::stencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    engine::gles::depthFunc(GL_LESS);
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

}  // namespace test_support
