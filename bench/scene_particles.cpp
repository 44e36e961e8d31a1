// A quad particle system with 10,000 live particles (the argument), stepped and drawn as one
// frame of the game would: the simulation step (emission, ageing, motion, colours, quads and
// the vertex-buffer refresh), then the visit and render into the headless GL context.
//
// Counters: ns_per_particle is the frame's real time spread over the live particles, for the
// update alone (SceneParticlesUpdate) and for update plus draw (SceneParticlesUpdateAndDraw).
// The particles live for ever (a very long life) and the system is full, so every frame steps
// every particle and none dies.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "engine/platform/linux/ES2Renderer.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/RenderState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/ParticleSystemQuad.h"

namespace {

constexpr int kSurfaceWidth = 960;
constexpr int kSurfaceHeight = 640;
constexpr float kFrame = 1.0f / 60.0f;

// The headless context, made once for the process.
engine::ES2Renderer* surface() {
    static std::unique_ptr<engine::ES2Renderer> made = [] {
        setenv("EGL_PLATFORM", "surfaceless", 0);
        auto s = engine::ES2Renderer::create(engine::ES2Renderer::kDepth24Stencil8,
                                             engine::ES2Renderer::kColorRGBA8);
        if (!s || !s->resizeTo(kSurfaceWidth, kSurfaceHeight)) return decltype(s)();
        engine::gles::viewport(0, 0, kSurfaceWidth, kSurfaceHeight);
        engine::Configuration::getInstance()->gatherGPUInfo();
        engine::RenderState::initialize();
        engine::GLProgramCache::getInstance();
        engine::GL::invalidateStateCache();
        return s;
    }();
    return made.get();
}

engine::Texture2D* spark() {
    std::vector<unsigned char> pixels(8 * 8 * 4, 0xFF);
    auto* image = new engine::Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 8, 8, 8, true);
    auto* texture = new engine::Texture2D();
    texture->initWithImage(image);
    image->release();
    return texture;
}

// A full gravity system of count particles spread over the surface.
engine::ParticleSystemQuad* fullSystem(int count) {
    auto* system = engine::ParticleSystemQuad::createWithTotalParticles(count);
    system->retain();
    system->setLife(1e6f);
    system->setDuration(engine::ParticleSystem::DURATION_INFINITY);
    system->setEmissionRate(static_cast<float>(count) * 60.0f);
    system->setPositionType(engine::ParticleSystem::PositionType::GROUPED);
    system->setPosition(kSurfaceWidth / 2.0f, kSurfaceHeight / 2.0f);
    system->setPosVar(engine::Vec2(kSurfaceWidth / 2.0f, kSurfaceHeight / 2.0f));
    system->setSpeed(20);
    system->setSpeedVar(10);
    system->setAngleVar(180);
    system->setGravity(engine::Vec2(0, -5));
    system->setRadialAccel(2);
    system->setStartSize(6);
    system->setStartSizeVar(2);
    system->setEndSize(2);
    system->setStartSpinVar(90);
    system->setStartColor(engine::Color4F(1, 0.6f, 0.2f, 1));
    system->setEndColor(engine::Color4F(0.2f, 0.2f, 1, 0.5f));
    engine::Texture2D* texture = spark();
    system->setTexture(texture);
    texture->release();
    std::srand(1);
    system->update(1.0f / 30);
    return system;
}

void run(benchmark::State& state, bool draw) {
    if (!surface()) {
        state.SkipWithError("no headless OpenGL ES context");
        return;
    }
    engine::Director* director = engine::Director::getInstance();  // nodes need its services
    engine::AutoreleasePool pool("scene particles bench");
    const int count = static_cast<int>(state.range(0));
    engine::ParticleSystemQuad* system = fullSystem(count);
    pool.clear();
    if (system->getParticleCount() != count) {
        state.SkipWithError("the system did not fill");
        system->release();
        return;
    }
    engine::Renderer renderer;
    renderer.initGLView();
    engine::Mat4 projection;
    engine::Mat4::createOrthographicOffCenter(0, kSurfaceWidth, 0, kSurfaceHeight, -1, 1,
                                              &projection);
    director->loadMatrix(engine::Director::MatrixStackType::MATRIX_STACK_PROJECTION, projection);

    for (auto _ : state) {
        system->update(kFrame);
        if (draw) {
            system->visit(&renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
            renderer.render();
            engine::gles::finish();
        }
    }
    state.counters["ns_per_particle"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["live"] = system->getParticleCount();
    system->release();
}

void SceneParticlesUpdate(benchmark::State& state) { run(state, false); }
void SceneParticlesUpdateAndDraw(benchmark::State& state) { run(state, true); }

BENCHMARK(SceneParticlesUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SceneParticlesUpdateAndDraw)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
