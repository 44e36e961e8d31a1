// N textured quads per frame through the renderer into the headless GL context, as N sprites
// would submit them: one quad command each, re-initialised every frame, then one render.
// Arguments: quads per frame, textures (1, or 4 interleaved so neighbours never share one).
//
// Counters: fps (frames per second, each frame finished with glFinish), draw_calls (per frame)
// and cpu_ns_per_quad (main-thread CPU time of submitting and rendering, per quad; the
// driver's rasteriser threads are not counted, but Mesa's software vertex stage runs on the
// calling thread and is). RendererQuadsWithoutDriver repeats the runs with the draw and upload
// calls dispatched to nothing, which leaves the renderer's own CPU time per quad.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/core/Configuration.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLStateCache.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"

namespace {

namespace gles = engine::gles;

// The game's design surface.
constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 640;
// Sprite side in clip units (16 pixels across the 960-pixel width).
constexpr float kQuadSide = 2.0f * 16 / kSurfaceWidth;

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The headless context and what every run shares: made once, kept for the process.
struct Scene {
    std::unique_ptr<engine::ES2Renderer> surface;
    std::unique_ptr<engine::Renderer> renderer;
    engine::GLProgramState* state = nullptr;
    GLuint textures[4] = {};

    bool init() {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        surface = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                              engine::ES2Renderer::kColorRGBA8);
        if (!surface || !surface->resizeTo(kSurfaceWidth, kSurfaceHeight)) {
            return false;
        }
        gles::viewport(0, 0, kSurfaceWidth, kSurfaceHeight);
        engine::Configuration::getInstance()->gatherGPUInfo();
        engine::RenderState::initialize();
        engine::GLProgramCache::getInstance();
        state = engine::GLProgramState::getOrCreateWithGLProgramName(
            engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        renderer = std::make_unique<engine::Renderer>();
        renderer->initGLView();

        // 8 × 8 textures of four colours.
        gles::genTextures(4, textures);
        for (int t = 0; t < 4; ++t) {
            std::vector<uint8_t> pixels(8 * 8 * 4, 255);
            for (size_t p = 0; p < pixels.size(); p += 4) {
                pixels[p + static_cast<size_t>(t % 3)] = 64;
            }
            gles::bindTexture(GL_TEXTURE_2D, textures[t]);
            gles::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             pixels.data());
            gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        gles::bindTexture(GL_TEXTURE_2D, 0);
        engine::GL::invalidateStateCache();
        return state != nullptr;
    }

    static Scene* get() {
        static Scene* scene = [] {
            auto* s = new Scene();
            return s->init() ? s : nullptr;
        }();
        return scene;
    }
};

void GL_APIENTRY skipDrawElements(GLenum, GLsizei, GLenum, const void*) {}
void GL_APIENTRY skipBufferData(GLenum, GLsizeiptr, const void*, GLenum) {}
void GL_APIENTRY skipBufferSubData(GLenum, GLintptr, GLsizeiptr, const void*) {}
void* GL_APIENTRY skipMapBuffer(GLenum, GLenum) { return nullptr; }

// The native table with the draws and buffer uploads turned into nothing.
const engine::GLDispatch& withoutDriverWork() {
    static const engine::GLDispatch table = [] {
        engine::GLDispatch t = engine::GLDispatch::native();
        t.drawElements = skipDrawElements;
        t.bufferData = skipBufferData;
        t.bufferSubData = skipBufferSubData;
        t.mapBufferOES = skipMapBuffer;
        return t;
    }();
    return table;
}

void runFrames(benchmark::State& state, bool withDriver) {
    Scene* scene = Scene::get();
    if (scene == nullptr) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    const auto quadCount = static_cast<size_t>(state.range(0));
    const auto textureCount = static_cast<size_t>(state.range(1));

    // One sprite per quad, spread over the surface, each with its own model-view.
    std::vector<engine::V3F_C4B_T2F_Quad> quads(quadCount);
    std::vector<engine::Mat4> transforms(quadCount);
    std::vector<engine::QuadCommand> commands(quadCount);
    const engine::Color4B white(255, 255, 255, 255);
    for (size_t i = 0; i < quadCount; ++i) {
        quads[i].tl = {engine::Vec3(0, kQuadSide, 0), white, {0, 1}};
        quads[i].bl = {engine::Vec3(0, 0, 0), white, {0, 0}};
        quads[i].tr = {engine::Vec3(kQuadSide, kQuadSide, 0), white, {1, 1}};
        quads[i].br = {engine::Vec3(kQuadSide, 0, 0), white, {1, 0}};
        const float x = -1.0f + static_cast<float>(i % 97) * (2.0f / 97);
        const float y = -1.0f + static_cast<float>((i / 97) % 61) * (2.0f / 61);
        engine::Mat4::createTranslation(x, y, 0, &transforms[i]);
    }

    engine::Renderer& renderer = *scene->renderer;
    renderer.clearDrawStats();
    const engine::GLDispatch* previous =
        withDriver ? nullptr : engine::GLDispatch::install(&withoutDriverWork());
    double cpuSeconds = 0;
    const auto wallStart = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        for (size_t i = 0; i < quadCount; ++i) {
            commands[i].init(0, scene->textures[i % textureCount], scene->state,
                             engine::BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1, transforms[i],
                             0);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();
        cpuSeconds += threadCpuSeconds() - cpuStart;
        gles::finish();
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!withDriver) {
        engine::GLDispatch::install(previous);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["fps"] = frames / wallSeconds;
    state.counters["draw_calls"] = static_cast<double>(renderer.getDrawnBatches()) / frames;
    state.counters["cpu_ns_per_quad"] =
        cpuSeconds * 1e9 / (frames * static_cast<double>(quadCount));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(quadCount));
}
void RendererQuads(benchmark::State& state) { runFrames(state, true); }
void RendererQuadsWithoutDriver(benchmark::State& state) { runFrames(state, false); }

BENCHMARK(RendererQuads)
    ->ArgNames({"quads", "textures"})
    ->ArgsProduct({{1000, 10000, 50000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RendererQuadsWithoutDriver)
    ->ArgNames({"quads", "textures"})
    ->ArgsProduct({{1000, 10000, 50000}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
