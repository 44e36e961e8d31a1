#pragma once
// What the tables' benchmarks share: the director on a 960 × 640 headless surface with the
// generated art and no sound device, a scene running the table's layer, the panels' floating
// score changes, the measured loops (a frame, or a play handled and drawn) and the teardown.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeadlessView.h"
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/FileUtils.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/Table/TableSound.h"

namespace bench_support {

constexpr int kTableWidth = 960;
constexpr int kTableHeight = 640;
// The panels' score changes start again every three seconds of frames.
constexpr int kScoreRestartFrames = 180;

// `count` card ids from `first` on, wrapping after the 54th.
inline std::vector<int> cardRun(int first, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) ids.push_back((first + i) % 54);
    return ids;
}

// The headless surface, made once for the process.
inline std::unique_ptr<engine::ES2Renderer>& tableSurface() {
    static std::unique_ptr<engine::ES2Renderer> made;
    return made;
}

// The director on the headless surface, the resources (DDZ_RESOURCES, or the build's) searched
// with the sheets loaded, and the table's sounds silenced; then a scene running a new Layer,
// after its first frame. Null when there is no headless OpenGL ES context.
template <typename Layer>
Layer* startTableLayer(std::initializer_list<const char*> sheets) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    std::unique_ptr<engine::ES2Renderer>& surface = tableSurface();
    if (!surface) {
        surface = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                              engine::ES2Renderer::kColorRGBA8);
        if (!surface || !surface->resizeTo(kTableWidth, kTableHeight)) return nullptr;
    }
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, surface->defaultFrameBuffer());
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(HeadlessView::create(kTableWidth, kTableHeight));
    director->setProjection(engine::Director::Projection::_2D);
    const char* fromEnvironment = std::getenv("DDZ_RESOURCES");
    const std::string resources = fromEnvironment ? fromEnvironment : DDZ_BENCH_RESOURCES;
    engine::FileUtils::getInstance()->setSearchPaths({resources, resources + "/ui"});
    for (const char* sheet : sheets)
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    setTableEffectSink([](const TableEffect&) { return 0u; });  // no sound device here

    engine::Scene* scene = engine::Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    director->mainLoop();
    return layer;
}

inline void stopTable() {
    setTableEffectSink(nullptr);
    engine::Director::destroyInstance();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Every seat's panel floats a score change (-1200 for the own seat, 600 more for each seat
// after it), started again every kScoreRestartFrames frames.
template <typename Layer, typename Seats>
void floatScores(Layer* layer, const Seats& seats, int frame) {
    if (frame % kScoreRestartFrames != 0) return;
    for (auto seat : seats)
        layer->getFace(seat)->showScoreChange(-1200 + 600 * static_cast<int>(seat));
}

// Runs `iteration(frame)` for every iteration of the benchmark on a busy table (`layer`, as
// its start made it), frames counted from 0, then tears the table down. Skipped with an error
// when the start found no headless OpenGL ES context.
template <typename Layer, typename Iteration>
void onTable(benchmark::State& state, Layer* layer, Iteration iteration) {
    if (!layer) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    int frame = 0;
    for (auto _ : state) iteration(frame++);
    stopTable();
}

// The iteration's manual time: `handle()` and the director frame that draws what it did, from
// the handling's start to the frame presented.
template <typename Handle>
void timeHandledAndDrawn(benchmark::State& state, Handle handle) {
    const auto start = std::chrono::steady_clock::now();
    handle();
    engine::Director::getInstance()->mainLoop();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
}

}  // namespace bench_support
