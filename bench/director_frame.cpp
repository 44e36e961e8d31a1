// The director's frame on the headless context: the time from nothing to the first frame
// presented (context, director, view, scene, one frame), and the frame time of an empty scene.
// Presenting waits for the GL work the frame queued; an empty scene's frame buffer still holds
// the clear colour from the frame before, so its frames queue none and the figure is the
// director's own cost.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "bench/HeadlessView.h"
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 640;

std::unique_ptr<engine::ES2Renderer>& surface() {
    static std::unique_ptr<engine::ES2Renderer> made;
    return made;
}

bool startEngine() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    if (!surface()) {
        surface() = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                                engine::ES2Renderer::kColorRGBA8);
        if (!surface() || !surface()->resizeTo(kSurfaceWidth, kSurfaceHeight)) return false;
    }
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, surface()->defaultFrameBuffer());
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(bench_support::HeadlessView::create(kSurfaceWidth, kSurfaceHeight));
    director->runWithScene(engine::Scene::create());
    director->mainLoop();
    return true;
}

void BM_FirstFramePresented(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool started = startEngine();
        const auto end = std::chrono::steady_clock::now();
        if (!started) {
            state.SkipWithError("no headless OpenGL ES context");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.PauseTiming();
        engine::Director::destroyInstance();
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFramePresented)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EmptySceneFrame(benchmark::State& state) {
    if (!startEngine()) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    for (auto _ : state) director->mainLoop();
    engine::Director::destroyInstance();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
