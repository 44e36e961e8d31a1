/*
 * Drives Renderer end to end on a test GL context. Commands are queued with addCommand, and render
 * sorts them by global order and by 2D or 3D group. It merges neighbouring quad and triangle
 * commands of equal material into batches uploaded to fixed vertex and index buffers, runs custom,
 * mesh and group commands in place, and restores GL state afterwards. GLRecorder counts the GL
 * calls each case expects, pixel reads check that batching, buffer splits and the untinted sprite
 * program draw what unbatched drawing would, and VisibilityTest runs a scene to test culling and
 * depth sorting with cameras.
 */
#include "engine/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/BlendFunc.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/MeshCommand.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/PixelImage.h"
#include "tests/support/gl/RenderTestSupport.h"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::CustomCommand;
using engine::GLRecorder;
using engine::Mat4;
using engine::QuadCommand;
using engine::RenderCommand;
using engine::Renderer;
using engine::V3F_C4B_T2F_Quad;
using test_support::drawElementCounts;
using test_support::makeQuad;
namespace gles = engine::gles;

// The fixture keeps every command it queues in _commands or _customs, because the renderer holds
// only raw pointers until render consumes them. _quads must not be reassigned between queuing and
// render, since the commands point into it.
class RendererTest : public test_support::RendererGLTest {
  protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        _renderer = std::make_unique<Renderer>();
        _renderer->initGLView();
        _red = solidTexture({255, 0, 0, 255});
        _blue = solidTexture({0, 0, 255, 255});
    }
    // The renderer is destroyed first, so the GL calls it makes on destruction happen before the
    // base fixture's teardown runs.
    void TearDown() override {
        _renderer.reset();
        RendererGLTest::TearDown();
    }

    // A quad command over `count` quads starting at quads[first], kept until the test ends.
    QuadCommand* addQuads(GLuint texture, size_t first, ptrdiff_t count,
                          engine::GLProgramState* state = nullptr,
                          const Mat4& modelView = Mat4::IDENTITY,
                          BlendFunc blend = BlendFunc::ALPHA_PREMULTIPLIED) {
        _commands.push_back(std::make_unique<QuadCommand>());
        QuadCommand* command = _commands.back().get();
        // A null state means the sprite program; with the default premultiplied blend, two
        // commands of one texture share a material and merge.
        command->init(0, texture, state != nullptr ? state : spriteState(), blend, &_quads[first],
                      count, modelView, 0);
        _renderer->addCommand(command);
        return command;
    }

    // A custom command that appends `name` to the execution log.
    CustomCommand* addCustom(const std::string& name, float globalOrder = 0, uint32_t flags = 0,
                             bool transparent = true) {
        _customs.push_back(std::make_unique<CustomCommand>());
        CustomCommand* command = _customs.back().get();
        command->init(globalOrder, Mat4::IDENTITY, flags);
        command->setTransparent(transparent);
        // Each run appends its name, so _log spells out the order in which render executed the
        // commands.
        command->func = [this, name] { _log += name; };
        _renderer->addCommand(command);
        return command;
    }

    void makeQuads(size_t count) { _quads.assign(count, makeQuad(-1, -1, 1, 1)); }

    std::unique_ptr<Renderer> _renderer;
    GLuint _red = 0;
    GLuint _blue = 0;
    std::vector<V3F_C4B_T2F_Quad> _quads;
    std::vector<std::unique_ptr<QuadCommand>> _commands;
    std::vector<std::unique_ptr<CustomCommand>> _customs;
    std::string _log;
};

// Groups run in ascending global order, and commands of equal order keep the order they were added
// in: in {1, 0, 1, 0}, B and D (order 0) come before A and C (order 1). NaN compares neither below
// nor above 0, so it lands in the zero group.
TEST_F(RendererTest, GlobalOrderGroupsDrawNegativeThenZeroThenPositive) {
    struct Case {
        std::vector<float> orders;  // of commands A, B, C, ... in the order added
        std::string drawn;
    };
    const Case cases[] = {
        {{0, 0, 0}, "ABC"},
        {{1, -1, 0}, "BCA"},
        {{2, -1, 1, -3, 0}, "DBECA"},
        {{0.5f, 0.25f, -0.5f, -0.25f}, "CDBA"},
        {{1, 0, 1, 0}, "BDAC"},
        // An order that is neither below nor above 0 counts as 0.
        {{std::nanf(""), -1, 1, 0}, "BADC"},
    };
    for (const Case& c : cases) {
        _log.clear();
        for (size_t i = 0; i < c.orders.size(); ++i) {
            addCustom(std::string(1, static_cast<char>('A' + i)), c.orders[i]);
        }
        // Each render empties the queues; otherwise later cases would replay earlier commands and
        // _log would grow beyond c.drawn.
        _renderer->render();
        EXPECT_EQ(_log, c.drawn);
    }
}

// Negative orders go first whatever their kind, as N shows. Within order 0, opaque 3D commands (O)
// run before transparent 3D ones (T), and both run before 2D ones.
TEST_F(RendererTest, ThreeDimensionalCommandsOfOrderZeroDrawBeforeTwoDimensionalOnes) {
    addCustom("2");
    addCustom("T", 0, RenderCommand::FLAGS_RENDER_AS_3D, true);
    addCustom("O", 0, RenderCommand::FLAGS_RENDER_AS_3D, false);
    addCustom("N", -1, RenderCommand::FLAGS_RENDER_AS_3D, false);
    _renderer->render();
    EXPECT_EQ(_log, "NOT2");
}

TEST_F(RendererTest, EqualMaterialMergesAndACustomCommandBetweenSplits) {
    makeQuads(2);
    {
        GLRecorder recorder;
        addQuads(_red, 0, 1);
        addQuads(_red, 1, 1);
        _renderer->render();
        // Two one-quad commands of equal material give a single draw of 12 indices, two quads'
        // worth.
        EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{12}));
    }
    {
        GLRecorder recorder;
        int drawsBeforeCustom = -1;
        addQuads(_red, 0, 1);
        CustomCommand* between = addCustom("X");
        // The probe counts draws at the moment the custom command runs. A count of 1 means the
        // first quad was flushed before it, so a custom command ends the current batch.
        between->func = [&] { drawsBeforeCustom = recorder.count("glDrawElements"); };
        addQuads(_red, 1, 1);
        _renderer->render();
        EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{6, 6}));
        EXPECT_EQ(drawsBeforeCustom, 1);
    }
}

// A command that skips batching is drawn on its own and also splits its equal neighbours, so both
// cases give three draws of 6.
TEST_F(RendererTest, CommandsThatSkipBatchingAreDrawnAlone) {
    makeQuads(3);
    struct Case {
        const char* what;
        bool uniformInMiddle;
        bool uniformEverywhere;
        std::vector<int> draws;
    };
    const Case cases[] = {
        {"equal neighbours around a user-uniform command", true, false, {6, 6, 6}},
        {"user uniforms everywhere", false, true, {6, 6, 6}},
    };
    for (const Case& c : cases) {
        GLRecorder recorder;
        for (size_t i = 0; i < 3; ++i) {
            const bool uniform = c.uniformEverywhere || (c.uniformInMiddle && i == 1);
            addQuads(_red, i, 1, uniform ? uniformColourState() : spriteState());
        }
        _renderer->render();
        EXPECT_EQ(drawElementCounts(recorder), c.draws) << c.what;
    }
}

// The upload limits come from 16-bit indices: 16384 quads × 4 = 65536 vertices and × 6 = 98304
// indices. 20000 sprites therefore give one full draw and a second of 3616 × 6 = 21696 indices,
// while 16385 leaves one quad over, drawn alone.
TEST_F(RendererTest, ManyQuadsSplitAcrossUploadsAtTheBufferLimits) {
    struct Case {
        size_t sprites;
        std::vector<int> draws;
    };
    // 16384 quads fill 65536 vertices and 98304 indices exactly.
    const Case cases[] = {
        {20000, {98304, (20000 - 16384) * 6}},
        {12000, {72000}},
        {16384, {98304}},
        {16385, {98304, 6}},
    };
    for (const Case& c : cases) {
        makeQuads(c.sprites);
        // Dropping the previous case's commands and the draw statistics keeps each case's counts
        // its own.
        _commands.clear();
        _renderer->clearDrawStats();
        GLRecorder recorder;
        for (size_t i = 0; i < c.sprites; ++i) {
            addQuads(_red, i, 1);
        }
        _renderer->render();
        EXPECT_EQ(drawElementCounts(recorder), c.draws) << c.sprites << " sprites";
        // Each upload overwrites both buffers in place; a frame never gives them new storage.
        EXPECT_EQ(recorder.count("glBufferSubData"), static_cast<int>(c.draws.size()) * 2);
        EXPECT_EQ(recorder.count("glBufferData"), 0);
        EXPECT_EQ(_renderer->getDrawnBatches(), static_cast<ptrdiff_t>(c.draws.size()));
        // The drawn-vertex statistic grows by six for each one-quad sprite, matching the indices
        // drawn.
        EXPECT_EQ(_renderer->getDrawnVertices(), static_cast<ptrdiff_t>(c.sprites * 6));
    }
}

// 16383 + 1 quads reach the limit exactly and still fit one upload. 16383 + 2 would overflow it,
// so the queued 16383 quads (98298 indices) are drawn first and the two new ones start the next
// upload (12).
TEST_F(RendererTest, UploadHoldsExactlyFullBuffersAndSplitsBeyond) {
    makeQuads(16384);
    {
        GLRecorder recorder;
        addQuads(_red, 0, 16383);  // 65532 vertices
        addQuads(_red, 16383, 1);  // 4 more: exactly full
        _renderer->render();
        EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{98304}));
    }
    {
        GLRecorder recorder;
        addQuads(_red, 0, 16383);
        addQuads(_red, 0, 2);  // 8 more: the queued quads are drawn first
        _renderer->render();
        EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{98298, 12}));
    }
}

// 16385 quads need 65540 vertices, more than any upload can hold, so the command is dropped and
// its neighbours merge into a single draw of 12.
TEST_F(RendererTest, CommandLargerThanTheBatchBuffersIsRefused) {
    makeQuads(16385);
    GLRecorder recorder;
    addQuads(_red, 0, 1);
    addQuads(_red, 0, 16385);  // 65540 vertices: cannot fit one upload
    addQuads(_red, 1, 1);
    _renderer->render();
    EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{12}));
}

// A triangles command that alone exceeds either the vertex or the index array is skipped and
// reported on standard output. Its neighbours merge as if it were absent.
TEST_F(RendererTest, TrianglesCommandBeyondEitherBatchArrayIsRefusedWithALogLine) {
    struct Case {
        const char* what;
        int vertices;
        int indices;
    };
    const Case cases[] = {
        {"one vertex more than an upload holds", Renderer::VBO_SIZE + 1, 3},
        {"one triangle's indices more than an upload holds", 3, Renderer::INDEX_VBO_SIZE + 3},
    };
    makeQuads(1);
    for (const Case& c : cases) {
        std::vector<engine::V3F_C4B_T2F> vertices(static_cast<size_t>(c.vertices));
        std::vector<uint16_t> indices(static_cast<size_t>(c.indices), 0);
        engine::TrianglesCommand big;
        big.init(0, _red, spriteState(), BlendFunc::ALPHA_PREMULTIPLIED,
                 {vertices.data(), indices.data(), c.vertices, c.indices}, Mat4::IDENTITY, 0);
        GLRecorder recorder;
        addQuads(_red, 0, 1);
        // big lives on this iteration's stack, and render runs before it goes out of scope.
        _renderer->addCommand(&big);
        addQuads(_red, 0, 1);
        std::string logged;
        {
            test_support::StandardOutputCapture capture;
            _renderer->render();
            logged = capture.text();
        }
        // The neighbours still merge: the refused command neither draws nor splits them.
        EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{12})) << c.what;
        EXPECT_NE(logged.find("does not fit the batch buffers"), std::string::npos) << c.what;
    }
}

TEST_F(RendererTest, QuadsOnBothSidesOfAnUploadSplitAreDrawnWhereTheyBelong) {
    // 20000 one-quad sprites of one material: quads 0 to 16383 fill the first upload, the rest
    // go into the second. Only the first and the last quad of each upload have an area, and
    // together they cover the surface, so a wrong vertex base or index offset in either
    // upload leaves a quarter empty.
    constexpr size_t kSprites = 20000;
    constexpr size_t kFirstUpload = 16384;
    _quads.assign(kSprites, makeQuad(0, 0, 0, 0));
    _quads[0] = makeQuad(-1, -1, 0, 0);
    _quads[kFirstUpload - 1] = makeQuad(-1, 0, 0, 1);
    _quads[kFirstUpload] = makeQuad(0, -1, 1, 0);
    _quads[kSprites - 1] = makeQuad(0, 0, 1, 1);
    GLRecorder recorder;
    for (size_t i = 0; i < kSprites; ++i) {
        addQuads(_red, i, 1);
    }
    _renderer->render();
    EXPECT_EQ(drawElementCounts(recorder),
              (std::vector<int>{98304, static_cast<int>(kSprites - kFirstUpload) * 6}));

    const int size = test_support::kGLTestSurfaceSize;
    test_support::RgbaImage expected(size, size);
    expected.fill(0, 0, size, size, {255, 0, 0, 255});
    EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, size, size), expected, 2,
                                          "renderer_two_uploads"));
}

TEST_F(RendererTest, GrowingTheQuadIndexTableKeepsQueuedCommandsValid) {
    // A command is queued, then another command's init grows the shared table (which moves
    // it). Reading the queued command's indices through a pointer kept from its init would
    // read freed memory (caught by AddressSanitizer) and draw garbage.
    const int grown = std::max(QuadCommand::getSharedIndexCapacity(), 0) / 6 + 1000;
    _quads.assign(static_cast<size_t>(grown), makeQuad(0, 0, 0, 0));
    _quads[0] = makeQuad(-1, -1, 0, 1);
    addQuads(_red, 0, 1);
    // grower is never queued, since only its init matters here, so the frame draws just the first
    // command's 6 indices.
    QuadCommand grower;
    grower.init(0, _blue, spriteState(), BlendFunc::DISABLE, _quads.data(), grown, Mat4::IDENTITY,
                0);
    EXPECT_EQ(QuadCommand::getSharedIndexCapacity(), grown * 6);

    GLRecorder recorder;
    _renderer->render();
    EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{6}));

    const auto pixels = test_support::readPixels(0, 0, test_support::kGLTestSurfaceSize,
                                                 test_support::kGLTestSurfaceSize);
    // One point in the left half, which the queued quad covers in red, and one in the right half,
    // which nothing draws and so stays clear.
    const test_support::Rgba left = pixels.at(8, 32);
    const test_support::Rgba right = pixels.at(56, 32);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.b, 0);
    EXPECT_EQ(right.a, 0);
}

TEST_F(RendererTest, AlternatingMaterialsGiveOneDrawCallPerCommand) {
    // More batches than the initial records hold: the records grow (500 -> 700 -> 979 -> 1370).
    constexpr size_t kCommands = 1400;
    makeQuads(kCommands);
    GLRecorder recorder;
    for (size_t i = 0; i < kCommands; ++i) {
        addQuads(i % 2 == 0 ? _red : _blue, i, 1);
    }
    _renderer->render();
    const auto counts = drawElementCounts(recorder);
    // Each neighbour differs in texture, so no two merge: one draw call and one counted batch per
    // command.
    EXPECT_EQ(counts.size(), kCommands);
    EXPECT_EQ(_renderer->getDrawnBatches(), static_cast<ptrdiff_t>(kCommands));
}

// Before the frame: cull on, depth test off, depth write on. The group command sits between A and
// C in the main queue and runs its queue, holding B, in place, so _log reads ABC.
TEST_F(RendererTest, GroupCommandRunsItsQueueInPlaceAndRestoresCullAndDepthState) {
    gles::enable(GL_CULL_FACE);
    gles::disable(GL_DEPTH_TEST);
    gles::depthMask(GL_TRUE);

    engine::GroupCommand group(_renderer.get());
    addCustom("A");
    group.init(0);
    _renderer->addCommand(&group);
    // Commands added between pushGroup and popGroup go to the group's queue, not to the main one.
    _renderer->pushGroup(group.getRenderQueueID());
    bool depthInside = false;
    CustomCommand* inside = addCustom("B", 0, RenderCommand::FLAGS_RENDER_AS_3D, false);
    inside->func = [&] {
        _log += "B";
        // B is an opaque 3D command, so the renderer enables the depth test for it even though the
        // test was off before the frame.
        depthInside = gles::isEnabled(GL_DEPTH_TEST) == GL_TRUE;
    };
    _renderer->popGroup();
    bool cullAfterGroup = true;
    CustomCommand* after = addCustom("C");
    after->func = [&] {
        _log += "C";
        cullAfterGroup = gles::isEnabled(GL_CULL_FACE) == GL_TRUE;
    };
    _renderer->render();

    EXPECT_EQ(_log, "ABC");
    EXPECT_TRUE(depthInside);
    // After the nested queue, the 2D group's state (no culling) is back.
    EXPECT_FALSE(cullAfterGroup);
    // After the frame, the state from before it.
    EXPECT_TRUE(gles::isEnabled(GL_CULL_FACE));
    EXPECT_FALSE(gles::isEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    gles::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);
    // Disabled here so the enable at the start does not leak into later tests.
    gles::disable(GL_CULL_FACE);
}

// No command in the main queue names the group's queue, so its command runs in neither frame. The
// second render shows that the command is not carried over either.
TEST_F(RendererTest, CommandsOfAQueueNoGroupCommandNamesAreDropped) {
    engine::GroupCommand group(_renderer.get());
    _renderer->pushGroup(group.getRenderQueueID());
    addCustom("lost");
    _renderer->popGroup();
    addCustom("A");
    _renderer->render();
    _renderer->render();
    EXPECT_EQ(_log, "A");
}

// A renderer with no GL view draws nothing yet still empties its queue, so after initGLView the
// second render finds no command.
TEST_F(RendererTest, WithoutAGLViewNothingIsDrawnAndTheNextFrameStartsEmpty) {
    auto renderer = std::make_unique<Renderer>();
    CustomCommand command;
    command.func = [this] { _log += "X"; };
    renderer->addCommand(&command);
    renderer->render();
    renderer->initGLView();
    renderer->render();
    EXPECT_EQ(_log, "");
}

// The frame's clear skips depth while nothing can have changed it since the last depth clear to
// the same value, and clears it again as soon as something may have.
TEST_F(RendererTest, ClearLeavesDepthAloneWhileItStillHoldsTheClearValue) {
    // Each case clears once so the depth buffer holds the clear value, then runs its step, then
    // records a second clear. That clear must issue exactly one glClear, and it must include depth
    // only where the step may have changed it.
    makeQuads(1);
    struct Case {
        const char* what;
        std::function<void()> between;
        bool clearsDepth;
    };
    const Case cases[] = {
        {"nothing between", [] {}, false},
        {"sprites drawn without the depth test",
         [this] {
             addQuads(_red, 0, 1);
             _renderer->render();
         },
         false},
        {"sprites drawn with the depth test",
         [this] {
             _renderer->setDepthTest(true);
             addQuads(_red, 0, 1);
             _renderer->render();
             _renderer->setDepthTest(false);
         },
         true},
        {"another depth clear value", [] { gles::clearDepthf(0.5f); }, true},
    };
    const std::string colourOnly = std::to_string(GL_COLOR_BUFFER_BIT);
    const std::string colourAndDepth = std::to_string(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Case& c : cases) {
        _renderer->clear();
        c.between();
        GLRecorder recorder;
        _renderer->clear();
        EXPECT_EQ(recorder.count("glClear"), 1) << c.what;
        EXPECT_EQ(recorder.count("glClear", c.clearsDepth ? colourAndDepth : colourOnly), 1)
            << c.what;
        // Puts the depth clear value back to 1, the GL default, so the next case starts from the
        // value the renderer last cleared with.
        gles::clearDepthf(1.0f);
    }
}

// clear turns depth writing on only around its glClear and off again, so the clear reaches the
// depth buffer while depth writes otherwise stay off. setDepthTest then decides both the depth
// test and depth writing as 2D commands see them.
TEST_F(RendererTest, ClearWritesDepthOnlyForTheClearAndDepthTestCoversTheTwoDimensionalGroups) {
    {
        GLRecorder recorder;
        _renderer->setClearColor({0.5f, 0.25f, 0.0f, 1.0f});
        _renderer->clear();
        EXPECT_EQ(recorder.names(), (std::vector<std::string>{"glDepthMask", "glClearColor",
                                                              "glClear", "glDepthMask"}));
        EXPECT_EQ(recorder.count("glDepthMask", "1"), 1);
        EXPECT_EQ(recorder.count("glDepthMask", "0"), 1);
    }

    bool depthTest = false;
    GLboolean depthWrite = GL_FALSE;
    auto probe = [&] {
        depthTest = gles::isEnabled(GL_DEPTH_TEST) == GL_TRUE;
        gles::getBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    };
    // Enabled first, so the false pass also checks that turning the depth test off undoes both
    // settings.
    for (const bool enabled : {true, false}) {
        _renderer->setDepthTest(enabled);
        EXPECT_EQ(_renderer->getDepthTest(), enabled);
        CustomCommand* command = addCustom("2D");
        command->func = probe;
        _renderer->render();
        EXPECT_EQ(depthTest, enabled);
        EXPECT_EQ(depthWrite == GL_TRUE, enabled);
    }
}

// A mesh command that logs the renderer's calls.
class LoggingMesh : public engine::MeshCommand {
  public:
    // The material id is set directly, so equal ids batch without any texture or program behind
    // them.
    LoggingMesh(std::string* log, char name, uint32_t material) : _log(log), _name(name) {
        _materialID = material;
    }
    void preBatchDraw() override { *_log += std::string("pre") + _name + " "; }
    void batchDraw() override { *_log += std::string("draw") + _name + " "; }
    void postBatchDraw() override { *_log += std::string("post") + _name + " "; }
    void execute() override { *_log += std::string("exec") + _name + " "; }

  private:
    std::string* _log;
    char _name;
};

// Equal material ids share one mesh batch, so A and B get one pre and one post around their two
// draws. C starts a batch of material 6; D skips batching and is executed alone, which ends C's
// batch, so E starts a new batch despite its equal material. The custom command comes after E's
// post, so the open batch is closed before the custom command runs.
TEST_F(RendererTest, MeshCommandsOfEqualMaterialShareOneMeshBatch) {
    LoggingMesh a(&_log, 'A', 5), b(&_log, 'B', 5), c(&_log, 'C', 6), d(&_log, 'D', 6);
    d.setSkipBatching(true);
    LoggingMesh e(&_log, 'E', 6);
    for (RenderCommand* command : std::vector<RenderCommand*>{&a, &b, &c, &d, &e}) {
        _renderer->addCommand(command);
    }
    addCustom("| ");
    _renderer->render();
    EXPECT_EQ(_log, "preA drawA drawB postA preC drawC postC execD preE drawE postE | ");
}

// The culling test against a running scene on a 960 × 640 window.
class VisibilityTest : public test_support::EngineTest {
  protected:
    // The fake view sets the window size that culling compares against, and runSceneNow makes
    // _scene the running scene, whose default camera the tests visit.
    void SetUp() override {
        EngineTest::SetUp();
        test_support::FakeGLView::install(960, 640);
        _scene = engine::Scene::create();
        test_support::runSceneNow(_scene);
    }

    // Translation is applied after scaling, so scale grows the node about its origin, which stays
    // at (x, y).
    static Mat4 at(float x, float y, float scale = 1) {
        Mat4 translation;
        Mat4::createTranslation(x, y, 0, &translation);
        Mat4 scaling;
        Mat4::createScale(scale, scale, 1, &scaling);
        return translation * scaling;
    }

    engine::Scene* _scene = nullptr;
};

// A 100 × 100 node placed at x = -90 spans -90 to 10 and reaches into the window, while one at
// -120 ends at -20 and does not. Culling applies only while the scene's default camera is
// visiting; with another camera or none, every node counts as visible.
TEST_F(VisibilityTest, OnlyTheDefaultCameraCullsAndPartlyVisibleNodesCount) {
    Renderer* renderer = engine::Director::getInstance()->getRenderer();
    ASSERT_NE(renderer, nullptr);
    const engine::Size size(100, 100);
    engine::Camera::setVisitingCamera(_scene->getDefaultCamera());
    struct Case {
        const char* what;
        Mat4 transform;
        bool visible;
    };
    const Case cases[] = {
        {"in the middle", at(430, 270), true},
        {"centre just left of the window, half showing", at(-90, 270), true},
        {"wholly left of the window", at(-120, 270), false},
        {"wholly above the window", at(430, 660), false},
        {"centre above the window, scaled to reach into it", at(300, 560, 3), true},
        {"far right", at(2000, 270), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renderer->checkVisibility(c.transform, size), c.visible) << c.what;
    }

    engine::Camera::setVisitingCamera(nullptr);
    EXPECT_TRUE(renderer->checkVisibility(at(2000, 270), size)) << "no camera visiting";
    engine::Camera* other = engine::Camera::create();
    engine::Camera::setVisitingCamera(other);
    EXPECT_TRUE(renderer->checkVisibility(at(2000, 270), size)) << "another camera visiting";
}

// Depth is computed at init from the visiting camera: F (z = -100) is farthest and gets the
// largest depth, and N (z = 100) gets the smallest. Transparent 3D commands are then drawn in
// descending depth, giving FMN.
TEST_F(VisibilityTest, TransparentThreeDimensionalCommandsDrawFarthestFirst) {
    // Seen by the default 3D camera, which looks down the z axis at the window.
    engine::Camera::setVisitingCamera(_scene->getDefaultCamera());
    Renderer* renderer = engine::Director::getInstance()->getRenderer();
    std::string log;
    std::vector<std::unique_ptr<CustomCommand>> commands;
    const std::pair<char, float> nodes[] = {{'N', 100}, {'F', -100}, {'M', 0}};
    for (const auto& [name, z] : nodes) {
        Mat4 transform;
        Mat4::createTranslation(480, 320, z, &transform);
        commands.push_back(std::make_unique<CustomCommand>());
        commands.back()->init(0, transform, RenderCommand::FLAGS_RENDER_AS_3D);
        commands.back()->func = [&log, name = name] { log += name; };
        renderer->addCommand(commands.back().get());
    }
    EXPECT_GT(commands[1]->getDepth(), commands[2]->getDepth());
    EXPECT_GT(commands[2]->getDepth(), commands[0]->getDepth());

    // Without a visiting camera the depth stays as it was.
    engine::Camera::setVisitingCamera(nullptr);
    const float depth = commands[0]->getDepth();
    // Re-initialising with no camera visiting keeps the earlier depth but still sets the 3D flag.
    commands[0]->init(0, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    EXPECT_EQ(commands[0]->getDepth(), depth);
    EXPECT_TRUE(commands[0]->is3D());

    // The director's renderer needs the test surface and its own GL objects before it can draw.
    test_support::useGLTestSurface();
    renderer->initGLView();
    renderer->render();
    EXPECT_EQ(log, "FMN");
}

// The default constructor uses the director's renderer: the new id equals the current queue count,
// and one queue is appended.
TEST_F(VisibilityTest, GroupCommandTakesItsIdFromTheDirectorsRenderer) {
    Renderer* renderer = engine::Director::getInstance()->getRenderer();
    const size_t queues = renderer->getRenderQueueCount();
    engine::GroupCommand group;
    EXPECT_EQ(group.getRenderQueueID(), static_cast<int>(queues));
    EXPECT_EQ(renderer->getRenderQueueCount(), queues + 1);
}

class RendererPixelTest : public RendererTest, public ::testing::WithParamInterface<bool> {};

// Runs once with vertex array objects and once with plain buffer binding, skipping the VAO run on
// a context that lacks them. The test renderer is swapped into _renderer so addQuads queues on it,
// then swapped back so TearDown destroys the fixture's own renderer.
TEST_P(RendererPixelTest, DrawnBatchShowsEveryQuadWhereItsModelViewPutsIt) {
    const bool withVAO = GetParam();
    test_support::pretendNoVertexArrayObjects(!withVAO);
    auto renderer = std::make_unique<Renderer>();
    renderer->initGLView();
    if (withVAO && !renderer->usesVertexArrayObject()) {
        test_support::pretendNoVertexArrayObjects(false);
        GTEST_SKIP() << "the GL context has no vertex array objects";
    }
    ASSERT_EQ(renderer->usesVertexArrayObject(), withVAO);
    std::swap(_renderer, renderer);

    // Four quads of half the surface's width each, in a local space of [0, 1]; model-views
    // move them into the four quarters. Red on the left, blue on the right.
    _quads.assign(4, makeQuad(0, 0, 1, 1));
    // Translations of -1 or 0 on each axis move the unit quad into each quarter of clip space,
    // from -1 to 1.
    Mat4 quarter[4];
    const float offsets[4][2] = {{-1, -1}, {-1, 0}, {0, -1}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        Mat4::createTranslation(offsets[i][0], offsets[i][1], 0, &quarter[i]);
    }
    GLRecorder recorder;
    addQuads(_red, 0, 1, nullptr, quarter[0]);
    addQuads(_red, 1, 1, nullptr, quarter[1]);
    addQuads(_blue, 2, 1, nullptr, quarter[2]);
    addQuads(_blue, 3, 1, nullptr, quarter[3]);
    _renderer->render();
    // Quads with different model-views but the same texture still merge, giving one draw per
    // colour; the pixel check then shows that each quad still lands in its own quarter.
    EXPECT_EQ(drawElementCounts(recorder), (std::vector<int>{12, 12}));

    const int size = test_support::kGLTestSurfaceSize;
    test_support::RgbaImage expected(size, size);
    expected.fill(0, 0, size / 2, size, {255, 0, 0, 255});
    expected.fill(size / 2, 0, size, size, {0, 0, 255, 255});
    const auto actual = test_support::readPixels(0, 0, size, size);
    EXPECT_TRUE(test_support::pixelsMatch(actual, expected, 2,
                                          withVAO ? "renderer_batch_vao" : "renderer_batch_plain"));

    std::swap(_renderer, renderer);
    renderer.reset();
    // Restores real VAO detection for later tests.
    test_support::pretendNoVertexArrayObjects(false);
}

INSTANTIATE_TEST_SUITE_P(UploadPaths, RendererPixelTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& paramInfo) {
                             return paramInfo.param ? "VertexArrayObject" : "PlainBuffers";
                         });

// Names made minus names deleted by the recorded calls of one kind (the count argument comes
// first in both).
int namesLeft(const GLRecorder& recorder, const std::string& made, const std::string& deleted) {
    // std::stoi reads only the leading number of the argument text and stops at the first comma.
    int left = 0;
    for (const GLRecorder::Call& call : recorder.calls()) {
        if (call.name == made) left += std::stoi(call.args);
        if (call.name == deleted) left -= std::stoi(call.args);
    }
    return left;
}

// A renderer that gets a second view makes its buffers again; the first ones must not be
// left behind, and everything goes with the renderer.
TEST_P(RendererPixelTest, ASecondViewReplacesTheBuffersAndTheRendererDeletesAllItMade) {
    const bool withVAO = GetParam();
    test_support::pretendNoVertexArrayObjects(!withVAO);
    GLRecorder recorder;
    auto renderer = std::make_unique<Renderer>();
    renderer->initGLView();
    renderer->initGLView();
    // Two buffers remain after the second initGLView, so the first view's pair was deleted when
    // the new pair was made; one VAO remains when VAOs are in use.
    EXPECT_EQ(namesLeft(recorder, "glGenBuffers", "glDeleteBuffers"), 2);
    EXPECT_EQ(namesLeft(recorder, "glGenVertexArraysOES", "glDeleteVertexArraysOES"),
              renderer->usesVertexArrayObject() ? 1 : 0);
    // Destroying the renderer deletes every buffer and VAO it generated.
    renderer.reset();
    EXPECT_EQ(namesLeft(recorder, "glGenBuffers", "glDeleteBuffers"), 0);
    EXPECT_EQ(namesLeft(recorder, "glGenVertexArraysOES", "glDeleteVertexArraysOES"), 0);
    test_support::pretendNoVertexArrayObjects(false);
}

// ---- Sprites of opaque white ----------------------------------------------------------------

class UntintedSpriteTest : public RendererTest {
  protected:
    // The program in use at each glDrawElements of the recording; `before` is the one in use
    // when the recording started (the state cache makes no call for a program already in use).
    static std::vector<GLuint> programsAtDraws(const GLRecorder& recorder, GLuint before) {
        std::vector<GLuint> programs;
        GLuint current = before;
        for (const auto& call : recorder.calls()) {
            if (call.name == "glUseProgram") {
                current = static_cast<GLuint>(std::stoul(call.args));
            } else if (call.name == "glDrawElements") {
                programs.push_back(current);
            }
        }
        return programs;
    }

    static GLuint currentProgram() {
        GLint program = 0;
        gles::getIntegerv(GL_CURRENT_PROGRAM, &program);
        return static_cast<GLuint>(program);
    }

    static GLuint spriteProgram() { return spriteState()->getGLProgram()->getProgram(); }

    // Clears the surface to an opaque colour every channel of which blending shows.
    static void clearToBackground() {
        gles::clearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1);
        gles::clear(GL_COLOR_BUFFER_BIT);
    }

    // Renders the queued commands; the programs in use at the draw calls.
    std::vector<GLuint> renderRecordingPrograms() {
        // Read before recording starts, since a draw with the program already in use issues no
        // glUseProgram.
        const GLuint before = currentProgram();
        GLRecorder recorder;
        _renderer->render();
        return programsAtDraws(recorder, before);
    }

    static void setColour(V3F_C4B_T2F_Quad& quad, Color4B colour) {
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = colour;
    }

    // Opaque, with every channel strictly between 0 and 255, so a blend error shows in every
    // channel.
    static constexpr test_support::Rgba kBackground{40, 90, 200, 255};
};

// A 4 × 4 texture of straight-alpha texels with alphas from clear to opaque, sampled nearest.
// Deleted by the caller.
GLuint makePatternTexture(std::vector<test_support::Rgba>* texels) {
    // Alphas follow (x + y) mod 4, so each of 0, 77, 128 and 255 appears once in every row and
    // column; colours differ per texel, so a wrong texel shows.
    texels->clear();
    const uint8_t alphas[4] = {0, 77, 128, 255};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            texels->push_back({static_cast<uint8_t>(30 + 60 * x),
                               static_cast<uint8_t>(250 - 50 * y),
                               static_cast<uint8_t>(17 * (x + 4 * y)), alphas[(x + y) % 4]});
        }
    }
    return test_support::makeNearestTexture(4, 4, texels->data());
}

// The blend of `source` over `destination` with the factors of `blend` (source alpha or one,
// one minus source alpha), rounded, channel by channel.
test_support::Rgba blended(test_support::Rgba source, test_support::Rgba destination,
                           const BlendFunc& blend) {
    // For the texel {90, 250, 17, 77} over the background with a premultiplied blend, red is 90 +
    // 40 × (1 - 77/255) = 117.9, rounded to 118. Sums above 255 are clamped, so alpha over the
    // opaque background comes out as 255.
    const float alpha = source.a / 255.0f;
    const float sourceFactor = blend.src == GL_ONE ? 1.0f : alpha;
    auto channel = [&](uint8_t s, uint8_t d) {
        const float value = s * sourceFactor + d * (1 - alpha);
        return static_cast<uint8_t>(std::lround(std::min(value, 255.0f)));
    };
    return {channel(source.r, destination.r), channel(source.g, destination.g),
            channel(source.b, destination.b), channel(source.a, destination.a)};
}

// Both runs draw the same texture with the same blend, once with the default sprite state and once
// with a separate program that multiplies the colour. White vertex colours must make the renderer
// pick a third program without the colour, in a single draw, and the result must be
// pixel-identical.
TEST_F(UntintedSpriteTest, WhiteSpritesSkipTheColourAndShowTheSamePixelsAsTheColouredProgram) {
    std::vector<test_support::Rgba> texels;
    const GLuint pattern = makePatternTexture(&texels);
    // The program that multiplies the vertex colour as the sprite program does, but is not the
    // sprite program: with the identity projection and model-view it draws what the sprite
    // program would, colour multiply included.
    engine::GLProgramState* coloured = engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(coloured, nullptr);
    const int size = test_support::kGLTestSurfaceSize;
    const int texel = size / 4;

    const BlendFunc blends[] = {BlendFunc::ALPHA_PREMULTIPLIED, BlendFunc::ALPHA_NON_PREMULTIPLIED};
    for (const BlendFunc& blend : blends) {
        SCOPED_TRACE(blend.src == GL_ONE ? "premultiplied blend" : "straight blend");
        // Two sprites of one texture, one batch: the left and the right half of the surface.
        _quads = {makeQuad(-1, -1, 0, 1), makeQuad(0, -1, 1, 1)};
        // The left quad samples the left half of the texture and the right quad the right half, so
        // each of the 4 × 4 texels fills a quarter of the surface's width and height.
        _quads[0].tr.texCoords.u = _quads[0].br.texCoords.u = 0.5f;
        _quads[1].tl.texCoords.u = _quads[1].bl.texCoords.u = 0.5f;

        clearToBackground();
        addQuads(pattern, 0, 1, nullptr, Mat4::IDENTITY, blend);
        addQuads(pattern, 1, 1, nullptr, Mat4::IDENTITY, blend);
        const std::vector<GLuint> untintedPrograms = renderRecordingPrograms();
        const auto untinted = test_support::readPixels(0, 0, size, size);

        clearToBackground();
        addQuads(pattern, 0, 1, coloured, Mat4::IDENTITY, blend);
        addQuads(pattern, 1, 1, coloured, Mat4::IDENTITY, blend);
        const std::vector<GLuint> colouredPrograms = renderRecordingPrograms();
        const auto reference = test_support::readPixels(0, 0, size, size);

        ASSERT_EQ(untintedPrograms.size(), 1u);
        EXPECT_NE(untintedPrograms[0], spriteProgram());
        EXPECT_NE(untintedPrograms[0], 0u);
        EXPECT_EQ(colouredPrograms, std::vector<GLuint>{coloured->getGLProgram()->getProgram()});

        test_support::RgbaImage expected(size, size);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                expected.fill(x * texel, y * texel, (x + 1) * texel, (y + 1) * texel,
                              blended(texels[static_cast<size_t>(y * 4 + x)], kBackground, blend));
            }
        }
        const std::string name =
            blend.src == GL_ONE ? "untinted_premultiplied" : "untinted_straight";
        // Not one pixel may change: the colour multiply by white is exact.
        EXPECT_TRUE(test_support::pixelsMatch(untinted, reference, 0, name + "_vs_coloured"));
        EXPECT_TRUE(test_support::pixelsMatch(untinted, expected, 1, name));
    }
    // The texture is deleted behind the state cache's back, so the cache is invalidated before
    // later code relies on its bindings.
    gles::deleteTextures(1, &pattern);
    engine::GL::invalidateStateCache();
}

// Within one batch, any non-white quad keeps the coloured sprite program for the whole draw; only
// a batch whose quads are all opaque white draws untinted. White of alpha 128 counts as tinted:
// premultiplied, it leaves the sprite's colour as is and only weakens the background, giving 200 +
// 40 × (1 - 128/255) ≈ 220.
TEST_F(UntintedSpriteTest, TintedSpritesKeepTheirColourInTheSameFrame) {
    const GLuint grey = solidTexture({200, 160, 120, 255});
    const Color4B white(255, 255, 255, 255);
    const Color4B tint(255, 128, 0, 255);
    const Color4B halfWhite(255, 255, 255, 128);
    const test_support::Rgba greySprite{200, 160, 120, 255};
    // The tint multiplies each channel: 160 × 128/255 ≈ 80, and 120 × 0 = 0.
    const test_support::Rgba tintedSprite{200, 80, 0, 255};
    // Premultiplied blend over the background: the colour's alpha weakens only the background.
    auto overBackground = [](int source, int background) {
        return static_cast<uint8_t>(std::lround(source + background * (1 - 128 / 255.0)));
    };
    const test_support::Rgba halfWhiteSprite{overBackground(200, kBackground.r),
                                             overBackground(160, kBackground.g),
                                             overBackground(120, kBackground.b), 255};

    struct Case {
        const char* what;
        Color4B left, right;
        bool sameTexture;
        // Per draw call: drawn without the colour.
        std::vector<bool> untintedDraws;
        test_support::Rgba leftPixel, rightPixel;
    };
    const Case cases[] = {
        {"white then tinted, one batch", white, tint, true, {false}, greySprite, tintedSprite},
        {"tinted then white, one batch", tint, white, true, {false}, tintedSprite, greySprite},
        {"white then tinted, two batches",
         white,
         tint,
         false,
         {true, false},
         greySprite,
         tintedSprite},
        {"tinted then white, two batches",
         tint,
         white,
         false,
         {false, true},
         tintedSprite,
         greySprite},
        {"white of half alpha",
         halfWhite,
         white,
         false,
         {false, true},
         halfWhiteSprite,
         greySprite},
        {"both white, two batches", white, white, false, {true, true}, greySprite, greySprite},
    };
    const int size = test_support::kGLTestSurfaceSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _quads = {makeQuad(-1, -1, 0, 1), makeQuad(0, -1, 1, 1)};
        setColour(_quads[0], c.left);
        setColour(_quads[1], c.right);
        clearToBackground();
        addQuads(grey, 0, 1);
        // Another texture of the same texels splits the batch.
        addQuads(c.sameTexture ? grey : solidTexture({200, 160, 120, 255}), 1, 1);
        const std::vector<GLuint> programs = renderRecordingPrograms();

        ASSERT_EQ(programs.size(), c.untintedDraws.size());
        for (size_t i = 0; i < programs.size(); ++i) {
            // A draw counts as untinted when its program is anything other than the sprite
            // program.
            EXPECT_EQ(programs[i] != spriteProgram(), c.untintedDraws[i]) << "draw " << i;
        }
        test_support::RgbaImage expected(size, size);
        expected.fill(0, 0, size / 2, size, c.leftPixel);
        expected.fill(size / 2, 0, size, size, c.rightPixel);
        EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, size, size), expected,
                                              1, "untinted_beside_tinted"));
    }
}

}  // namespace
