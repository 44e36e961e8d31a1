// The frame loop's two costs that the player notices: how long from starting the program to
// the first frame on screen, and how long one frame of an empty scene takes the director.
//
// Start-up runs tools/frame_demo headless as a child process (so the time includes loading
// the program and its libraries, making the GL context and the director) and stops the clock
// when the child reports its first presented frame. The empty-scene frame is the director's
// mainLoop over a headless GL view: events, scheduler, clear, visit, render, swap, pool drain.
// Its frame buffer still holds the clear colour from the frame before, so the clear writes no
// pixel: the figure is the director's own cost. The one-layer frame draws a small colour layer
// each frame, so each frame clears the whole frame buffer and draws: the cost of a frame that
// shows anything at all, with the rasteriser's work waited for by the next frame's clear.

#include <benchmark/benchmark.h>

#include "bench/FirstFrameTimer.h"
#include "engine/app/Director.h"
#include "engine/platform/linux/GLViewImpl.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"

extern char** environ;

namespace {

// Seconds from spawning frame_demo to its "first-frame" line; negative on failure.
double startToFirstFrame() {
    return bench_support::secondsToFirstFrame(
        {DDZ_FRAME_DEMO, "--frames", "1", "--out", "/dev/null", "--signal-first-frame"}, environ,
        bench_support::AfterFirstFrame::runToItsEnd);
}

void BM_StartToFirstFrameHeadless(benchmark::State& state) {
    for (auto _ : state) {
        const double seconds = startToFirstFrame();
        if (seconds < 0) {
            state.SkipWithError("frame_demo did not present a frame");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToFirstFrameHeadless)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Times whole director frames of the scene made by makeScene over a 960 × 640 headless view.
template <typename MakeScene>
void timeSceneFrames(benchmark::State& state, MakeScene makeScene) {
    auto* director = engine::Director::getInstance();
    auto* view = engine::GLViewImpl::create("bench", engine::EAGLView::SurfaceKind::Headless);
    if (!view) {
        state.SkipWithError("no headless GL view");
        return;
    }
    director->setOpenGLView(view);
    view->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::EXACT_FIT);
    director->runWithScene(makeScene());
    director->mainLoop();  // the scene enters on the first frame
    for (auto _ : state) {
        director->mainLoop();
    }
    director->end();
    director->mainLoop();
}

void BM_EmptySceneFrame(benchmark::State& state) {
    timeSceneFrames(state, [] { return engine::Scene::create(); });
}
BENCHMARK(BM_EmptySceneFrame)->Unit(benchmark::kMicrosecond);

void BM_OneLayerSceneFrame(benchmark::State& state) {
    timeSceneFrames(state, [] {
        auto* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(engine::Color4B(200, 40, 40, 255), 64, 64));
        return scene;
    });
}
BENCHMARK(BM_OneLayerSceneFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
