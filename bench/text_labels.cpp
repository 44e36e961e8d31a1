// 200 TrueType labels of 20 mixed characters (Latin, digits, Chinese) whose texts change every
// frame, drawn by the director on the headless context: the time per label per frame
// (wall time of the whole frame, with its GL finish, divided by the labels). Target:
// under 20 µs per label on the development machine.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/HeadlessView.h"
#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLDispatch.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 640;
constexpr int kLabels = 200;
constexpr int kCharacters = 20;
constexpr float kFontSize = 18;
const char* const kFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Texts of 20 code points mixing Latin letters, digits and Chinese, different per frame and
// label but drawn from a small set of glyphs, so the atlas fills once.
std::string mixedText(int seed) {
    static const char* const kPieces[] = {"A", "b", "7", "斗", "地", "主", "x", "0", "牌", "Q"};
    std::string text;
    for (int i = 0; i < kCharacters; ++i) text += kPieces[(seed + i * 7) % 10];
    return text;
}

void BM_UpdateAndDrawTrueTypeLabels(benchmark::State& state) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    auto surface = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                               engine::ES2Renderer::kColorRGBA8);
    if (!surface || !surface->resizeTo(kSurfaceWidth, kSurfaceHeight)) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    engine::gles::bindFramebuffer(GL_FRAMEBUFFER, surface->defaultFrameBuffer());
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(bench_support::HeadlessView::create(kSurfaceWidth, kSurfaceHeight));
    engine::Scene* scene = engine::Scene::create();
    std::vector<engine::Label*> labels;
    for (int i = 0; i < kLabels; ++i) {
        engine::Label* label = engine::Label::createWithTTF(mixedText(i), kFontPath, kFontSize);
        if (label == nullptr) {
            state.SkipWithError("the font does not load");
            return;
        }
        label->setPosition(engine::Vec2(static_cast<float>(100 + (i % 4) * 220),
                                        static_cast<float>(20 + (i / 4) * 12)));
        scene->addChild(label);
        labels.push_back(label);
    }
    director->runWithScene(scene);
    director->mainLoop();

    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < kLabels; ++i)
            labels[static_cast<size_t>(i)]->setString(mixedText(frame + i));
        director->mainLoop();
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
    state.counters["us_per_label"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kLabels),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::OneK::kIs1000);
    engine::Director::destroyInstance();
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
}
BENCHMARK(BM_UpdateAndDrawTrueTypeLabels)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
