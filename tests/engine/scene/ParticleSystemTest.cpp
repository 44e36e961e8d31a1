#include "engine/app/Director.h"
#include "engine/core/Configuration.h"
#include "engine/core/Scheduler.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/GLEngineTest.h"
#include "tests/support/ImageEncoders.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/RenderTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A quad system whose particle slots and quad steps the tests reach directly.
class ProbeSystem : public ParticleSystemQuad {
  public:
    // Fails the current test if initialisation with this total fails, then autoreleases and
    // returns the system.
    static ProbeSystem* make(int total) {
        auto* system = new ProbeSystem();
        EXPECT_TRUE(system->initWithTotalParticles(total));
        system->autorelease();
        return system;
    }
    // The per-particle arrays, indexed by slot; the death test shows that live particles occupy
    // slots 0 to count - 1.
    ParticleData& data() { return _particleData; }
    // Runs only the quad-writing step, with no update, so fields planted by hand show up in the
    // quads as set.
    void writeQuads() { updateParticleQuads(); }
};

class ParticleTest : public test_support::GLConfiguredTest {
  protected:
    void SetUp() override {
        GLConfiguredTest::SetUp();
        // A fixed seed makes the random variances drawn through rand repeat from run to run.
        std::srand(20261214);
    }

    // A gravity system with a fixed life, emitting rate particles a second.
    static ParticleSystemQuad* emitter(int total, float rate, float life) {
        ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(total);
        system->setEmissionRate(rate);
        system->setLife(life);
        system->setDuration(ParticleSystem::DURATION_INFINITY);
        system->setStartSize(4);
        system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        return system;
    }

    static RefPtr<Texture2D> whiteTexture(int side, bool premultiplied) {
        // Every byte is 0xFF, giving opaque white RGBA; the size is computed in int before the
        // cast.
        std::vector<unsigned char> pixels(static_cast<size_t>(side * side * 4), 0xFF);
        Image* image = new Image();
        EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), side,
                                           side, 8, premultiplied));
        // adopt takes over the reference from new. The image is released once the texture holds
        // its pixels.
        auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
        EXPECT_TRUE(texture->initWithImage(image));
        image->release();
        return texture;
    }
};

// One particle is due every 1/10 s. From 0.25 s, two are emitted and 0.25 - 2 x 0.1 = 0.05 s is
// kept. The next update brings 0.30 s, which emits three more for a total of 5.
TEST_F(ParticleTest, EmissionFollowsTheRateAndKeepsTheRemainder) {
    ParticleSystemQuad* system = emitter(100, 10, 5);
    system->update(0.25f);
    EXPECT_EQ(system->getParticleCount(), 2);
    EXPECT_NEAR(system->getEmitCounter(), 0.05f, 1e-6f);
    system->update(0.25f);
    EXPECT_EQ(system->getParticleCount(), 5);
}

TEST_F(ParticleTest, EmissionStopsAtTheTotal) {
    // 1000 a second for one second would be 1000 particles, but emission stops at the total of 10.
    ParticleSystemQuad* system = emitter(10, 1000, 5);
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 10);
    EXPECT_TRUE(system->isFull());
}

// Four steps of 0.25 reach exactly the duration without passing it. The fifth step stops the
// emitter and clamps elapsed back to 1.0. The infinite system is still active after 26 s.
TEST_F(ParticleTest, DurationStopsTheEmitterInTheFirstUpdatePastIt) {
    ParticleSystemQuad* timed = emitter(100, 10, 5);
    timed->setDuration(1.0f);
    ParticleSystemQuad* forever = emitter(1000, 10, 50);
    for (int frame = 0; frame < 4; ++frame) {
        timed->update(0.25f);
        forever->update(0.25f);
    }
    EXPECT_TRUE(timed->isActive());  // elapsed is exactly 1.0
    timed->update(0.25f);
    EXPECT_FALSE(timed->isActive());
    EXPECT_EQ(timed->getElapsed(), 1.0f);
    for (int frame = 0; frame < 100; ++frame) forever->update(0.25f);
    EXPECT_TRUE(forever->isActive());
}

TEST_F(ParticleTest, DeadParticlesAreReplacedByLiveOnesAndNoneIsLost) {
    ProbeSystem* system = ProbeSystem::make(8);
    system->setLife(10);
    system->addParticles(6);
    // Slots 1, 4 and 5 die this frame; 0, 2 and 3 live on with their own marks.
    float* ttl = system->data().timeToLive.get();
    float* size = system->data().size.get();
    const float lives[] = {5, 0.1f, 5, 5, 0.05f, 0.1f};
    for (int i = 0; i < 6; ++i) {
        ttl[i] = lives[i];
        size[i] = static_cast<float>(i);
    }
    // The lives 0.1, 0.05 and 0.1 are shorter than the 0.5 s step, so those slots die. The three
    // survivors are packed into slots 0 to 2 in an order the test does not fix, hence the sort.
    // Their remaining life is 5 - 0.5 = 4.5.
    system->update(0.5f);
    ASSERT_EQ(system->getParticleCount(), 3);
    std::vector<float> marks(size, size + 3);
    std::sort(marks.begin(), marks.end());
    EXPECT_EQ(marks, (std::vector<float>{0, 2, 3}));
    for (int i = 0; i < 3; ++i) EXPECT_GT(ttl[i], 0.0f);
}

TEST_F(ParticleTest, FixedSeedGivesRepeatableCounts) {
    auto run = [] {
        // Reseeding inside the lambda gives both runs the same random draws; 60 frames of 1/30 s
        // cover two seconds.
        std::srand(99);
        ParticleSystemQuad* system = emitter(50, 40, 0.5f);
        system->setLifeVar(0.4f);
        std::vector<int> counts;
        for (int frame = 0; frame < 60; ++frame) {
            system->update(1.0f / 30);
            counts.push_back(system->getParticleCount());
        }
        return counts;
    };
    const std::vector<int> first = run();
    EXPECT_EQ(first, run());
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 10);
    // Lives of 0.1 to 0.9 s at 40 a second: births and deaths balance below the total.
    EXPECT_LT(first.back(), 50);
}

TEST_F(ParticleTest, FinishedSystemRemovesItselfOnlyFromAnExistingParent) {
    ParticleSystemQuad* loose = emitter(5, 100, 0.1f);
    loose->setAutoRemoveOnFinish(true);
    // 0.05 s at 100 a second fills all 5 slots. The 0.2 s step then outlives the 0.1 s life,
    // killing every particle.
    loose->update(0.05f);
    loose->stopSystem();
    ASSERT_GT(loose->getParticleCount(), 0);
    loose->update(0.2f);  // no parent: the last death must not reach for one
    EXPECT_EQ(loose->getParticleCount(), 0);

    Node* parent = Node::create();
    ParticleSystemQuad* child = emitter(5, 100, 0.1f);
    child->setAutoRemoveOnFinish(true);
    parent->addChild(child);
    child->update(0.05f);
    child->stopSystem();
    child->update(0.2f);
    EXPECT_EQ(parent->getChildrenCount(), 0);
}

TEST_F(ParticleTest, EmissionNeverRunsPastTheAllocatedSlots) {
    ParticleSystemQuad* system = emitter(10, 1000, 5);
    // The base class's setter only moves the limit; the arrays keep room for ten.
    system->ParticleSystem::setTotalParticles(500);
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 10);
    EXPECT_EQ(system->getAllocatedParticles(), 10);
}

// Neither a negative nor a zero rate ever makes a particle due.
TEST_F(ParticleTest, NegativeOrZeroRatesEmitNothing) {
    for (float rate : {-50.0f, 0.0f}) {
        SCOPED_TRACE(rate);
        ParticleSystemQuad* system = emitter(10, rate, 5);
        system->update(0.5f);
        EXPECT_EQ(system->getParticleCount(), 0);
    }
}

TEST_F(ParticleTest, LoweredTotalCutsTheLiveCount) {
    ParticleSystemQuad* system = emitter(20, 100, 5);
    // 100 a second for 0.1 s gives 10. Lowering the limit cuts the live count to 4 at the next
    // update, even with a zero step.
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 10);
    system->ParticleSystem::setTotalParticles(4);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 4);
}

TEST_F(ParticleTest, ResetKillsEveryLiveParticleAtTheNextUpdate) {
    ParticleSystemQuad* system = emitter(100, 10, 5);
    // 10 a second for 0.5 s gives 5.
    system->update(0.5f);
    ASSERT_EQ(system->getParticleCount(), 5);
    system->resetSystem();
    EXPECT_EQ(system->getElapsed(), 0.0f);
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleTest, EndSizeAndEndRadiusMarkersKeepTheStartValues) {
    ProbeSystem* system = ProbeSystem::make(10);
    system->setLife(1);
    system->setStartSize(8);
    system->setStartSizeVar(4);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setEmitterMode(ParticleSystem::Mode::RADIUS);
    system->setStartRadius(30);
    system->setStartRadiusVar(10);
    system->setEndRadius(ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS);
    system->addParticles(10);
    // Sizes and radii are copied before the update, since variance makes each particle's start
    // value different.
    std::vector<float> sizes(system->data().size.get(), system->data().size.get() + 10);
    std::vector<float> radii(system->data().radius.get(), system->data().radius.get() + 10);
    system->update(0.5f);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(system->data().size.get()[i], sizes[static_cast<size_t>(i)]);
        EXPECT_EQ(system->data().radius.get()[i], radii[static_cast<size_t>(i)]);
    }
}

// The particle is born on the emitter, so there is no offset to push along radially or
// tangentially, and it is still at the origin half a second later.
TEST_F(ParticleTest, ParticleOnTheEmitterGetsNoRadialOrTangentialPush) {
    ProbeSystem* system = ProbeSystem::make(1);
    system->setLife(10);
    system->setRadialAccel(100);
    system->setTangentialAccel(100);
    system->addParticles(1);
    system->update(0.5f);
    EXPECT_EQ(system->data().posx.get()[0], 0.0f);
    EXPECT_EQ(system->data().posy.get()[0], 0.0f);
}

TEST_F(ParticleTest, QuadCornersFollowSizeAndRotation) {
    ProbeSystem* system = ProbeSystem::make(1);
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->setLife(10);
    system->addParticles(1);
    ParticleData& p = system->data();
    p.posx.get()[0] = 100;
    p.posy.get()[0] = 50;
    p.size.get()[0] = 10;
    p.rotation.get()[0] = 0;
    // GROUPED writes positions as stored, so the corners are 100 ± 5 and 50 ± 5, half the size of
    // 10 either way.
    system->writeQuads();
    const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    EXPECT_EQ(quad.bl.vertices, Vec3(95, 45, 0));
    EXPECT_EQ(quad.br.vertices, Vec3(105, 45, 0));
    EXPECT_EQ(quad.tr.vertices, Vec3(105, 55, 0));
    EXPECT_EQ(quad.tl.vertices, Vec3(95, 55, 0));
    p.rotation.get()[0] = 90;
    // A rotation of 90 turns corners clockwise: the bottom-left offset (-5, -5) becomes (-5, 5),
    // giving (95, 55).
    system->writeQuads();
    EXPECT_NEAR(quad.bl.vertices.x, 95, 1e-4);
    EXPECT_NEAR(quad.bl.vertices.y, 55, 1e-4);
}

TEST_F(ParticleTest, QuadColoursArePremultipliedOnlyWhenAsked) {
    ProbeSystem* system = ProbeSystem::make(1);
    system->setLife(10);
    system->addParticles(1);
    ParticleData& p = system->data();
    p.colorR.get()[0] = 1;
    p.colorG.get()[0] = 0.5f;
    p.colorB.get()[0] = 0;
    p.colorA.get()[0] = 0.5f;
    system->setOpacityModifyRGB(true);
    system->writeQuads();
    // Premultiplied and truncated: red 1 x 0.5 x 255 = 127.5 gives 127, green 0.5 x 0.5 x 255 =
    // 63.75 gives 63, and alpha 0.5 x 255 gives 127.
    EXPECT_EQ(system->getQuads()[0].tl.colors, Color4B(127, 63, 0, 127));
    system->setOpacityModifyRGB(false);
    system->writeQuads();
    // Without premultiplying, red 255 and green 0.5 x 255 = 127.5 gives 127; alpha is the same
    // 127.
    EXPECT_EQ(system->getQuads()[0].br.colors, Color4B(255, 127, 0, 127));
}

TEST_F(ParticleTest, TextureRectangleBecomesTextureCoordinates) {
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(3);
    auto texture = whiteTexture(64, true);
    system->setTextureWithRect(texture.get(), Rect(0, 0, 32, 32));
    // The last slot is checked so the coordinates are known to reach every quad; 32 / 64 = 0.5 is
    // the far corner of the rectangle.
    const V3F_C4B_T2F_Quad& last = system->getQuads()[2];
    EXPECT_EQ(last.tl.texCoords.u, 0.0f);
    EXPECT_EQ(last.tl.texCoords.v, 0.0f);
    EXPECT_EQ(last.br.texCoords.u, 0.5f);
    EXPECT_EQ(last.br.texCoords.v, 0.5f);
    // A premultiplied texture keeps the premultiplied blend and premultiplies the colours.
    EXPECT_TRUE(system->isOpacityModifyRGB());
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    system->setTexture(whiteTexture(4, false).get());
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

TEST_F(ParticleTest, SetTotalParticlesGrowsTheRoomOrOnlyLowersTheLimit) {
    ParticleSystemQuad* system = ParticleSystemQuad::create();
    system->setLife(2);
    // Growing from create gives 150 slots for a total of 100, and the rate becomes total / life =
    // 100 / 2 = 50.
    system->setTotalParticles(100);
    EXPECT_EQ(system->getAllocatedParticles(), 150);
    EXPECT_EQ(system->getEmissionRate(), 50.0f);
    system->setTotalParticles(400);
    EXPECT_EQ(system->getAllocatedParticles(), 400);
    EXPECT_EQ(system->getTotalParticles(), 400);
    EXPECT_EQ(system->getEmissionRate(), 200.0f);
    // Each quad has six indices; index 5 of quad 399 refers to that quad's second vertex, 4 x 399
    // + 1.
    EXPECT_EQ(system->getIndices()[6 * 399 + 5], 4 * 399 + 1);
    // 200 a second for one second gives 200 particles.
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 200);
    // Lowering the total keeps the 400 slots and sets the rate to 50 / 2 = 25.
    system->setTotalParticles(50);
    EXPECT_EQ(system->getAllocatedParticles(), 400);
    EXPECT_EQ(system->getEmissionRate(), 25.0f);
    system->update(0.0f);  // the reset kills every particle
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleTest, OnlyLiveTexturedParticlesAreDrawnWithOneQuadCommand) {
    ParticleSystemQuad* system = emitter(20, 100, 5);
    auto texture = whiteTexture(4, true);
    system->setTexture(texture.get());
    Renderer renderer;
    renderer.initGLView();
    GLRecorder recorder;
    // No particle is live yet, so rendering issues no element draw.
    system->visit(&renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    EXPECT_EQ(recorder.count("glDrawElements"), 0);
    system->update(0.1f);
    ASSERT_EQ(system->getParticleCount(), 10);
    // Ten live particles go out in exactly one glDrawElements call.
    system->visit(&renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    renderer.render();
    EXPECT_EQ(recorder.count("glDrawElements"), 1);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 20>");
}

TEST_F(ParticleTest, WithoutVertexArrayObjectsTheBuffersAreMadeWithoutOne) {
    // The block scope destroys the recorder and renderer before the pretence is switched back off.
    test_support::pretendNoVertexArrayObjects(true);
    {
        GLRecorder recorder;
        ParticleSystemQuad* system = emitter(20, 100, 5);
        EXPECT_EQ(recorder.count("glGenVertexArraysOES"), 0);
        // Two buffers are made, with no vertex array object requested.
        EXPECT_EQ(recorder.count("glGenBuffers"), 2);
        auto texture = whiteTexture(4, true);
        system->setTexture(texture.get());
        system->update(0.1f);
        Renderer renderer;
        renderer.initGLView();
        system->visit(&renderer, Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
        renderer.render();
        // The system's own refresh, then the renderer's vertex and index upload.
        EXPECT_EQ(recorder.count("glBufferSubData"), 3);
        EXPECT_EQ(recorder.count("glDrawElements"), 1);
    }
    test_support::pretendNoVertexArrayObjects(false);
}

TEST_F(ParticleTest, RunningSystemIsSteppedByTheScheduler) {
    Scene* scene = Scene::create();
    ParticleSystemQuad* system = emitter(20, 10, 5);
    scene->addChild(system);
    // Entering the scene lets the scheduler step the system: 10 a second for 0.5 s gives 5. After
    // onExit the scheduler no longer steps it, so the count stays at 5.
    scene->onEnter();
    Director::getInstance()->getScheduler()->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), 5);
    scene->onExit();
    Director::getInstance()->getScheduler()->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), 5);
}

// ---- Particle lists ----

std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
           "</dict></plist>\n";
}

std::string real(const std::string& key, float value) {
    // std::to_string writes six decimals, so 5e8 appears as 500000000.000000.
    return "<key>" + key + "</key><real>" + std::to_string(value) + "</real>";
}

std::string textValue(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
}

TEST_F(ParticleTest, ParticleListSetsTheEffectAndItsTextureBesideIt) {
    test_support::ScratchDirectory scratch;
    const test_support::Bytes png =
        test_support::encodePng(2, 2, PNG_COLOR_TYPE_RGBA, 8, test_support::Bytes(16, 0xFF));
    scratch.write("fx/spark.png", std::string(png.begin(), png.end()));
    const std::string path =
        scratch.write("fx/spark.plist",
                      plist(real("maxParticles", 40) + real("particleLifespan", 2) +
                            real("angle", 90) + real("angleVariance", 10) + real("duration", -1) +
                            real("speed", 30) + real("gravityy", -10) +
                            real("startParticleSize", 8) + real("finishParticleSize", -1) +
                            real("startColorRed", 1) + real("startColorAlpha", 1) +
                            real("blendFuncSource", 770) + real("blendFuncDestination", 1) +
                            real("emitterType", 0) + textValue("textureFileName", "spark.png")));
    // The texture name is resolved beside the list, in the same fx directory.
    ParticleSystemQuad* system = ParticleSystemQuad::create(path);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 40);
    EXPECT_EQ(system->getLife(), 2.0f);
    // The list gives no rate, so it comes from maxParticles / particleLifespan = 40 / 2 = 20; the
    // duration -1 is read as infinite.
    EXPECT_EQ(system->getEmissionRate(), 20.0f);
    EXPECT_EQ(system->getGravity(), Vec2(0, -10));
    EXPECT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_EQ(system->getStartColor().r, 1.0f);
    EXPECT_TRUE(system->isBlendAdditive());
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 2);
    system->update(0.5f);
    // 20 a second for 0.5 s gives 10 particles.
    EXPECT_EQ(system->getParticleCount(), 10);
}

TEST_F(ParticleTest, ListsThatAreNoEffectAreRefusedWithOneLine) {
    test_support::ScratchDirectory scratch;
    struct Case {
        const char* name;
        std::string body;
        const char* line;
    };
    const Case cases[] = {
        {"empty", "", "not a particle list"},
        {"huge", real("maxParticles", 5e8f), "not a particle list"},
        {"negative", real("maxParticles", -3), "not a particle list"},
        {"mode", real("maxParticles", 5) + real("emitterType", 7), "unknown emitter type"},
    };
    // Each bad list must return null and print a line containing the expected text; a failure
    // shows the captured output. The missing file is only checked for a null return.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.write(std::string(c.name) + ".plist", plist(c.body));
        test_support::StandardOutputCapture capture;
        EXPECT_EQ(ParticleSystemQuad::create(path), nullptr);
        EXPECT_NE(capture.text().find(c.line), std::string::npos) << capture.text();
    }
    EXPECT_EQ(ParticleSystemQuad::create(scratch.path("missing.plist")), nullptr);
}

}  // namespace
