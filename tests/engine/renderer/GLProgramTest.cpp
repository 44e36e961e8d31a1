/*
 * Tests GLProgram and GLProgramCache against a live GL context. Programs made through the
 * fixture's build() check compile and link results, and the attributes and user uniforms found
 * after linking. They also check the per-location value cache that skips glUniform calls repeating
 * the stored value, and the built-in matrix and time uniforms. Cache tests cover the table of
 * built-in programs: each is built on its first request and kept under its name. The five light
 * programs can be rebuilt in place, either directly or on the config_file_loaded event; each keeps
 * its GLProgram object while its GL program is replaced and deleted.
 */
#include "engine/renderer/GLProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/app/Director.h"
#include "engine/core/Configuration.h"
#include "engine/core/DirectorServices.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/gl/GLRecorder.h"
#include "engine/renderer/BuiltinShaders.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/scene/EventDispatcher.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::GLProgram;
using engine::GLProgramCache;
using engine::GLRecorder;
using test_support::GLTest;

// The director comes first, as in the program, so the program cache finds its dispatcher.
class GLProgramTest : public GLTest {
  protected:
    // The GL context comes up first, then the engine context with its director and program cache.
    void SetUp() override {
        GLTest::SetUp();
        _context.emplace(test_support::EngineContext::Options{true, true});
    }
    // The engine context is torn down here, before _owned's destructor releases the fixture's
    // programs.
    void TearDown() override { _context.reset(); }

    // A program of our own, built and linked, released at the end of the test.
    GLProgram* build(const char* vertex, const char* fragment, const std::string& defines = "") {
        auto* program = new GLProgram();
        // Stored before init, so a program that fails to compile or link is released too; the
        // caller just gets nullptr.
        _owned.emplace_back(program);
        if (!program->initWithByteArrays(vertex, fragment, defines) || !program->link()) {
            return nullptr;
        }
        program->updateUniforms();
        return program;
    }

  private:
    // Deleter for _owned that calls release() instead of delete.
    struct Releaser {
        void operator()(GLProgram* p) const { p->release(); }
    };
    std::vector<std::unique_ptr<GLProgram, Releaser>> _owned;
    std::optional<test_support::EngineContext> _context;
};

// Uses the built-in ENG_MVPMatrix and reads u_palette[2], so the whole three-element array stays
// in use.
const char* const kColourVert = R"(
attribute vec4 a_position;
uniform vec4 u_tint;
uniform vec4 u_palette[3];
varying lowp vec4 v_colour;
void main() { gl_Position = ENG_MVPMatrix * a_position; v_colour = u_tint + u_palette[2]; }
)";
const char* const kColourFrag = R"(
varying lowp vec4 v_colour;
void main() { gl_FragColor = v_colour; }
)";

// Requesting each type by its table name builds it. GL's own link status and the missing
// ambient-colour location are then checked for every program.
TEST_F(GLProgramTest, EveryBuiltinProgramLinksAndIsCachedByName) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (int type = 0; type < engine::kBuiltinProgramCount; ++type) {
        const char* name = engine::builtinShader(type).name;
        GLProgram* program = cache->getGLProgram(name);
        ASSERT_NE(program, nullptr) << name;
        GLint linked = GL_FALSE;
        engine::gles::getProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << name;
        EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_AMBIENT_COLOR), -1) << name;
    }
    EXPECT_EQ(cache->getGLProgram("NoSuchProgram"), nullptr);
}

// What each built-in program feeds on: its active attributes and its own uniforms.
struct ProgramInterface {
    const char* name;
    std::set<std::string> attributes;
    std::set<std::string> uniforms;
};

const std::set<std::string> kTexColour = {"a_position", "a_texCoord", "a_color"};
// The user uniforms shared by the lit 3D programs: colour, direction, position, range and cone
// values for each light kind, plus u_color.
const std::set<std::string> kLights = {"u_DirLightSourceColor",
                                       "u_DirLightSourceDirection",
                                       "u_PointLightSourceColor",
                                       "u_PointLightSourcePosition",
                                       "u_PointLightSourceRangeInverse",
                                       "u_SpotLightSourceColor",
                                       "u_SpotLightSourceDirection",
                                       "u_SpotLightSourcePosition",
                                       "u_SpotLightSourceInnerAngleCos",
                                       "u_SpotLightSourceOuterAngleCos",
                                       "u_SpotLightSourceRangeInverse",
                                       "u_AmbientLightSourceColor",
                                       "u_color"};

// Takes names by value, adds more and returns the union; nesting the calls merges three sets.
std::set<std::string> with(std::set<std::string> names, std::set<std::string> more) {
    names.insert(more.begin(), more.end());
    return names;
}

// The keys of a map as a sorted set, so comparisons ignore the mapped values and the order of
// entries.
template <typename Map>
std::set<std::string> keysOf(const Map& map) {
    std::set<std::string> keys;
    for (const auto& entry : map) {
        keys.insert(entry.first);
    }
    return keys;
}

TEST_F(GLProgramTest, EveryBuiltinProgramHasItsAttributesAndUniforms) {
    const std::set<std::string> lit = {"a_position", "a_texCoord", "a_normal"};
    const std::set<std::string> skinned = {"a_blendWeight", "a_blendIndex"};
    const std::set<std::string> bumped = {"a_tangent", "a_binormal"};
    // The rows are in type order: row i's name is checked against builtinShader(i), so a new
    // built-in needs its row at the same index. ShaderPositionLengthTextureColor spells its
    // coordinate a_texcoord, which the fixed-location map below does not cover.
    const ProgramInterface table[] = {
        {"ShaderPositionTextureColor", kTexColour, {}},
        {"ShaderPositionTextureColor_noMVP", kTexColour, {}},
        {"ShaderPositionTextureColorAlphaTest", kTexColour, {}},
        {"ShaderPositionTextureColorAlphaTest_NoMV", kTexColour, {}},
        {"ShaderPositionColor", {"a_position", "a_color"}, {}},
        {"ShaderPositionColorTexAsPointsize", kTexColour, {}},
        {"ShaderPositionColor_noMVP", {"a_position", "a_color"}, {}},
        {"ShaderPositionTexture", {"a_position", "a_texCoord"}, {}},
        {"ShaderPositionTexture_uColor", {"a_position", "a_texCoord"}, {"u_color"}},
        {"ShaderPositionTextureA8Color", kTexColour, {}},
        {"ShaderPosition_uColor", {"a_position"}, {"u_color", "u_pointSize"}},
        {"ShaderPositionLengthTextureColor", {"a_position", "a_texcoord", "a_color"}, {}},
        {"ShaderLabelDFNormal", kTexColour, {"u_textColor"}},
        {"ShaderLabelDFGlow", kTexColour, {"u_effectColor", "u_textColor"}},
        {"ShaderUIGrayScale", kTexColour, {}},
        {"ShaderLabelNormal", kTexColour, {"u_textColor"}},
        {"ShaderLabelOutline", kTexColour, {"u_effectColor", "u_textColor"}},
        {"Shader3DPosition", {"a_position"}, {"u_color"}},
        {"Shader3DPositionTexture", {"a_position", "a_texCoord"}, {"u_color"}},
        {"Shader3DSkinPositionTexture",
         with({"a_position", "a_texCoord"}, skinned),
         {"u_matrixPalette", "u_color"}},
        {"Shader3DPositionNormal", {"a_position", "a_normal"}, kLights},
        {"Shader3DPositionNormalTexture", lit, kLights},
        {"Shader3DSkinPositionNormalTexture", with(lit, skinned),
         with(kLights, {"u_matrixPalette"})},
        {"Shader3DPositionBumpedNormalTexture", with(lit, bumped), with(kLights, {"u_normalTex"})},
        {"Shader3DSkinPositionBumpedNormalTexture", with(with(lit, skinned), bumped),
         with(kLights, {"u_matrixPalette", "u_normalTex"})},
        {"Shader3DParticleTexture", kTexColour, {"u_color"}},
        {"Shader3DParticleColor", {"a_position", "a_color"}, {"u_color"}},
        {"Shader3DSkybox", {"a_position"}, {"u_cameraRot", "u_Env", "u_color"}},
        {"Shader3DTerrain",
         lit,
         {"u_color", "u_has_alpha", "u_has_light_map", "u_alphaMap", "u_texture0", "u_texture1",
          "u_texture2", "u_texture3", "u_lightMap", "u_detailSize", "u_lightDir"}},
        {"ShaderCameraClear", {"a_position", "a_color"}, {"depth"}},
    };
    // Only these four names have a checked location. Any other attribute, such as a_blendWeight or
    // a_tangent, may sit wherever the linker puts it.
    const std::map<std::string, GLuint> fixedLocations = {
        {"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}, {"a_normal", 6}};
    GLProgramCache* cache = GLProgramCache::getInstance();
    // A count mismatch stops the test before table[type] could read past the end of the array.
    ASSERT_EQ(std::size(table), static_cast<size_t>(engine::kBuiltinProgramCount));
    for (int type = 0; type < engine::kBuiltinProgramCount; ++type) {
        const ProgramInterface& expected = table[type];
        EXPECT_STREQ(engine::builtinShader(type).name, expected.name) << "type " << type;
        GLProgram* program = cache->getGLProgram(expected.name);
        ASSERT_NE(program, nullptr) << expected.name;
        EXPECT_EQ(keysOf(program->getVertexAttribs()), expected.attributes) << expected.name;
        EXPECT_EQ(keysOf(program->getUserUniforms()), expected.uniforms) << expected.name;
        // Only the attributes a program actually has are checked against the fixed locations.
        for (const auto& [name, attrib] : program->getVertexAttribs()) {
            auto fixed = fixedLocations.find(name);
            if (fixed != fixedLocations.end()) {
                EXPECT_EQ(attrib.index, fixed->second) << expected.name << " " << name;
            }
        }
    }
}

TEST_F(GLProgramTest, BuiltinProgramsUseTheFixedAttributeLocations) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* sprite = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getVertexAttrib("a_position")->index, 0u);
    EXPECT_EQ(sprite->getVertexAttrib("a_color")->index, 1u);
    EXPECT_EQ(sprite->getVertexAttrib("a_texCoord")->index, 2u);
    GLProgram* lit = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->getVertexAttrib("a_normal")->index, 6u);
    EXPECT_NE(lit->getUniform("u_PointLightSourceColor"), nullptr);
}

// The alpha-test program has a location for its alpha value, yet that uniform is built in and not
// listed as a user uniform. The skinned palette is found by its bare name, without an array index.
TEST_F(GLProgramTest, UserUniformsSkipBuiltinsAndStripArrayIndices) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* alphaTest = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST);
    ASSERT_NE(alphaTest, nullptr);
    EXPECT_TRUE(alphaTest->getUserUniforms().empty());
    EXPECT_NE(alphaTest->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), -1);

    GLProgram* skinned = cache->getGLProgram(GLProgram::SHADER_3D_SKINPOSITION_TEXTURE);
    ASSERT_NE(skinned, nullptr);
    const engine::Uniform* palette = skinned->getUniform("u_matrixPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->size, 180);

    GLProgram* clear = cache->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(clear->getUserUniforms().size(), 1u);
    EXPECT_EQ(clear->getUserUniforms().begin()->first, "depth");
}

TEST_F(GLProgramTest, SettingTheSameMatrixTwiceSendsItOnce) {
    GLProgram* program = build(kColourVert, kColourFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    // A location exists because kColourVert reads ENG_MVPMatrix.
    const GLint location = program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX);
    ASSERT_NE(location, -1);
    engine::Mat4 scale;
    scale.m[0] = 2;

    GLRecorder recorder;
    program->setUniformLocationWithMatrix4fv(location, scale.m, 1);
    // An identical second call is suppressed, so only one glUniformMatrix4fv is recorded.
    program->setUniformLocationWithMatrix4fv(location, scale.m, 1);
    EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 1);
    // Changing a single element makes the matrix differ, so it is sent again, for 2 calls in all.
    scale.m[5] = 3;
    program->setUniformLocationWithMatrix4fv(location, scale.m, 1);
    EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 2);
}

TEST_F(GLProgramTest, ValueCacheSendsChangedAndWiderValues) {
    GLProgram* program = build(kColourVert, kColourFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    const GLint tint = program->getUniformLocation("u_tint");
    ASSERT_NE(tint, -1);

    GLRecorder recorder;
    program->setUniformLocationWith4f(tint, 1, 0, 0, 1);
    program->setUniformLocationWith4f(tint, 1, 0, 0, 1);  // unchanged: suppressed
    program->setUniformLocationWith4f(tint, 0, 1, 0, 1);  // changed: sent
    program->setUniformLocationWith1f(-1, 5.0f);          // no such uniform: ignored
    EXPECT_EQ(recorder.count("glUniform4f"), 2);
    EXPECT_EQ(recorder.count("glUniform1f"), 0);

    const GLint palette = program->getUniformLocation("u_palette");
    const GLfloat two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const GLfloat three[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    recorder.clear();
    // Eight floats are stored first. Twelve are longer than that and are sent, and the same twelve
    // again are suppressed. The first eight of them equal `two`, so that call is suppressed too,
    // for 2 sends in all.
    program->setUniformLocationWith4fv(palette, two, 2);
    program->setUniformLocationWith4fv(palette, three, 3);  // longer than stored: sent
    program->setUniformLocationWith4fv(palette, three, 3);
    program->setUniformLocationWith4fv(palette, two, 2);  // a prefix of what is stored
    EXPECT_EQ(recorder.count("glUniform4fv"), 2);
}

TEST_F(GLProgramTest, BuiltinsAreSentOnlyWhenDeclaredAndChanged) {
    GLProgram* program = build(kColourVert, kColourFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    engine::Mat4 modelView;
    modelView.m[12] = 10;

    GLRecorder recorder;
    // The second call finds the model-view-projection matrix unchanged.
    program->setUniformsForBuiltins(modelView);
    program->setUniformsForBuiltins(modelView);
    // Only the model-view-projection matrix is declared and used; time and random are not.
    EXPECT_EQ(recorder.names(), std::vector<std::string>{"glUniformMatrix4fv"});
}

// Counts the frame-time reads of the built-in uniforms.
class FrameCountingDirector : public engine::DirectorServices {
  public:
    // DirectorServices with fixed answers: identity matrices, 120 frames at 0.5 s and a scale of
    // 1. Only getTotalFrames counts its calls.
    engine::Mat4 getProjectionMatrix() const override { return engine::Mat4::IDENTITY; }
    engine::Mat4 getModelViewMatrix() const override { return engine::Mat4::IDENTITY; }
    unsigned int getTotalFrames() const override {
        ++frameReads;
        return 120;
    }
    float getAnimationInterval() const override { return 0.5f; }
    float getContentScaleFactor() const override { return 1.0f; }
    void resetMatrixStack() override {}
    void addDrawnBatches(int, int) override {}
    // Mutable so the const override can count.
    mutable int frameReads = 0;
};

TEST_F(GLProgramTest, OnlyProgramsWithTimeUniformsReadTheFrameTime) {
    FrameCountingDirector director;
    // Installed before the programs are built or given their built-ins.
    engine::DirectorServices::install(&director);
    GLProgram* still = build(kColourVert, kColourFrag);
    const char* const timedFrag = "void main() { gl_FragColor = vec4(ENG_Time.y / 100.0); }";
    const char* const plainVert =
        "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    GLProgram* timed = build(plainVert, timedFrag);
    ASSERT_NE(still, nullptr);
    ASSERT_NE(timed, nullptr);

    still->use();
    still->setUniformsForBuiltins();
    // kColourVert and kColourFrag use no time uniform, so sending still's built-ins asks for no
    // frame count.
    EXPECT_EQ(director.frameReads, 0);
    timed->use();
    GLRecorder recorder;
    timed->setUniformsForBuiltins();
    // Exactly one read serves the whole time vector.
    EXPECT_EQ(director.frameReads, 1);
    // t = 120 frames × 0.5 s: ENG_Time is (t / 10, t, 2t, 4t).
    const GLint location = timed->getBuiltinUniformLocation(GLProgram::UNIFORM_TIME);
    EXPECT_EQ(recorder.count("glUniform4f", std::to_string(location) + ", 6, 60, 120, 240"), 1);
    // Uninstalled so that nothing installed still points at the local `director` once the test
    // ends.
    engine::DirectorServices::install(nullptr);
}

TEST_F(GLProgramTest, NormalMatrixIsTheInverseTransposeWithoutTranslation) {
    const char* const vertex = R"(
attribute vec4 a_position;
attribute vec3 a_normal;
varying lowp vec4 v_colour;
void main() { gl_Position = a_position; v_colour = vec4(ENG_NormalMatrix * a_normal, 1.0); }
)";
    GLProgram* program = build(vertex, kColourFrag);
    ASSERT_NE(program, nullptr);
    program->use();
    engine::Mat4 modelView;
    modelView.m[0] = 2;   // x scaled by 2
    modelView.m[4] = 1;   // y sheared by x
    modelView.m[10] = 4;  // z scaled by 4
    modelView.m[12] = 7;  // translated: must not matter
    // Identity projection; the model-view matrix above is the only input to the normal matrix.
    program->setUniformsForBuiltins(engine::Mat4::IDENTITY, modelView);
    // The mat3 reads back as nine floats in column order.
    GLfloat normal[9] = {};
    engine::gles::getUniformfv(program->getProgram(),
                               program->getBuiltinUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX),
                               normal);
    // inverse of [[2,1,0],[0,1,0],[0,0,4]] (rows) is [[0.5,-0.5,0],[0,1,0],[0,0,0.25]];
    // transposed and stored by columns that is 0.5, -0.5, 0, 0, 1, 0, 0, 0, 0.25.
    const GLfloat expected[9] = {0.5f, -0.5f, 0, 0, 1, 0, 0, 0, 0.25f};
    // The tolerance 1e-6 allows for float rounding in the inverse.
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(normal[i], expected[i], 1e-6) << i;
    }
}

TEST_F(GLProgramTest, CompileTimeDefinesBecomeDefineLines) {
    const char* const vertex = R"(
attribute vec4 a_position;
void main() {
#if defined(FIRST) && SECOND == 2
    gl_Position = a_position;
#else
    this does not compile
#endif
}
)";
    const char* const fragment = "void main() { gl_FragColor = vec4(1.0); }";
    // "FIRST;SECOND 2" is two entries split at ';', each a name with an optional value after a
    // space. Both are defined, the #if holds, and the valid branch compiles.
    EXPECT_NE(build(vertex, fragment, "FIRST;SECOND 2"), nullptr);
    // Without SECOND the #if cannot hold, so the #else line, which is not GLSL, is compiled and
    // build returns nullptr.
    EXPECT_EQ(build(vertex, fragment, "FIRST"), nullptr);
}

TEST_F(GLProgramTest, CompileFailureIsReported) {
    auto* program = new GLProgram();
    // The compile error comes back from initWithByteArrays itself. This program is not in _owned,
    // so it is released here.
    EXPECT_FALSE(program->initWithByteArrays("void main() { not glsl }", kColourFrag));
    program->release();
}

TEST_F(GLProgramTest, LinkFailureIsReported) {
    // The fragment stage reads a varying the vertex stage never writes.
    const char* const fragment = R"(
varying lowp vec4 v_missing;
void main() { gl_FragColor = v_missing; }
)";
    const char* const vertex =
        "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    auto* program = new GLProgram();
    // Each stage compiles on its own; the unmatched varying only fails at link time.
    ASSERT_TRUE(program->initWithByteArrays(vertex, fragment));
    EXPECT_FALSE(program->link());
    program->release();
}

TEST_F(GLProgramTest, LinkDeletesTheShaders) {
    GLProgram* program = build(kColourVert, kColourFrag);
    ASSERT_NE(program, nullptr);
    // The buffer has room for the description with the address printed as at least eight hex
    // digits.
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "<GLProgram = %08zX | Program = %i, VertexShader = 0, FragmentShader = 0>",
                  reinterpret_cast<size_t>(program), static_cast<int>(program->getProgram()));
    // Both shader names read 0 after a successful link.
    EXPECT_EQ(program->getDescription(), expected);
}

// Every built-in program with its GL program name, by program name.
std::map<std::string, std::pair<GLProgram*, GLuint>> builtinPrograms(GLProgramCache* cache) {
    // Requesting each type builds it if needed; a failed request maps to {nullptr, 0}.
    std::map<std::string, std::pair<GLProgram*, GLuint>> programs;
    for (int type = 0; type < engine::kBuiltinProgramCount; ++type) {
        GLProgram* program = cache->getGLProgram(engine::builtinShader(type).name);
        programs[engine::builtinShader(type).name] = {program, program ? program->getProgram() : 0};
    }
    return programs;
}

// The five programs that depend on the light counts, and so the ones the light rebuild replaces.
const std::set<std::string> kLightPrograms = {
    GLProgram::SHADER_3D_POSITION_NORMAL, GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE,
    GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE,
    GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE,
    GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE};

// The programs whose GL program changed since `before`, each still the same object.
std::set<std::string> rebuiltSince(
    GLProgramCache* cache, const std::map<std::string, std::pair<GLProgram*, GLuint>>& before) {
    // The EXPECT inside records identity failures against the calling test.
    std::set<std::string> rebuilt;
    for (const auto& [name, old] : before) {
        GLProgram* now = cache->getGLProgram(name);
        EXPECT_EQ(now, old.first) << name << ": the object keeps its identity";
        // A null program is never counted as rebuilt.
        if (now && now->getProgram() != old.second) rebuilt.insert(name);
    }
    return rebuilt;
}

TEST_F(GLProgramTest, LightRebuildReplacesOnlyTheFiveLightProgramsAndDeletesTheOldOnes) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // builtinPrograms builds every program first, so all five light programs exist when the
    // rebuild runs.
    const auto before = builtinPrograms(cache);
    ASSERT_TRUE(cache->reloadDefaultGLProgramsRelativeToLights());

    for (const auto& [name, old] : before) {
        GLProgram* now = cache->getGLProgram(name);
        EXPECT_EQ(now, old.first) << name << ": the object keeps its identity";
        if (kLightPrograms.count(name)) {
            EXPECT_NE(now->getProgram(), old.second) << name;
            // isProgram on the old name returning false shows that the replaced GL program was
            // deleted.
            EXPECT_EQ(engine::gles::isProgram(old.second), GL_FALSE) << name << " leaked";
            GLint linked = GL_FALSE;
            engine::gles::getProgramiv(now->getProgram(), GL_LINK_STATUS, &linked);
            EXPECT_EQ(linked, GL_TRUE) << name;
        } else {
            EXPECT_EQ(now->getProgram(), old.second) << name;
        }
    }
}

TEST_F(GLProgramTest, ConfigLoadedRebuildsTheLightProgramsOneAtATimeInTheirOrder) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    // The dispatcher must be enabled for the event to reach any listener.
    dispatcher->setEnabled(true);
    GLProgramCache* cache = GLProgramCache::getInstance();
    const char* const lightOrder[] = {GLProgram::SHADER_3D_POSITION_NORMAL,
                                      GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE,
                                      GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE,
                                      GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE,
                                      GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE};
    // Requesting every program builds them all, so the event has five built light programs to
    // rebuild.
    std::map<std::string, GLuint> before;
    for (int type = 0; type < engine::kBuiltinProgramCount; ++type) {
        const char* name = engine::builtinShader(type).name;
        before[name] = cache->getGLProgram(name)->getProgram();
    }

    GLRecorder recorder;
    engine::EventCustom loaded("config_file_loaded");
    dispatcher->dispatchEvent(&loaded);
    // Five new GL programs are expected, one for each light program.
    EXPECT_EQ(recorder.count("glCreateProgram"), 5);
    std::vector<std::string> deleted;
    // Deleted names are collected in call order and compared with lightOrder's old names in that
    // same order.
    for (const GLRecorder::Call& call : recorder.calls()) {
        if (call.name == "glDeleteProgram") {
            deleted.push_back(call.args);
        }
    }
    std::vector<std::string> expectedDeleted;
    for (const char* name : lightOrder) {
        expectedDeleted.push_back(std::to_string(before[name]));
        EXPECT_NE(cache->getGLProgram(name)->getProgram(), before[name]) << name;
    }
    EXPECT_EQ(deleted, expectedDeleted) << "old programs deleted, one rebuild at a time, in order";
}

TEST_F(GLProgramTest, LoadingABuiltinTypeBuildsOnlyTypesOfTheTable) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // -1 and kBuiltinProgramCount lie just outside the valid range 0 to count − 1. Both must fail
    // before any GL call is made.
    for (int type : {-1, engine::kBuiltinProgramCount}) {
        auto* program = new GLProgram();
        GLRecorder recorder;
        EXPECT_FALSE(cache->loadDefaultGLProgram(program, type)) << type;
        EXPECT_TRUE(recorder.calls().empty()) << type;
        program->release();
    }
    auto* uColour = new GLProgram();
    GLRecorder recorder;
    // Loading by type constant into a program made here must bind location 0 under the name
    // "aVertex" on its GL program, and must find u_pointSize.
    ASSERT_TRUE(cache->loadDefaultGLProgram(uColour, GLProgramCache::kPositionUColor));
    EXPECT_EQ(recorder.count("glBindAttribLocation",
                             std::to_string(uColour->getProgram()) + ", 0, \"aVertex\""),
              1);
    EXPECT_NE(uColour->getUniform("u_pointSize"), nullptr);
    uColour->release();
}

TEST_F(GLProgramTest, TheConfigLoadedEventRebuildsTheLightProgramsAheadOfDefaultListeners) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    const auto before = builtinPrograms(cache);

    // One listener just ahead of the cache's and one at the default custom priority, each
    // noting which GL program a light program has when it is called.
    GLProgram* probe = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(probe, nullptr);
    GLuint seenBefore = 0;
    GLuint seenAfter = 0;
    auto* ahead = engine::EventListenerCustom::create(
        "config_file_loaded", [&](engine::EventCustom*) { seenBefore = probe->getProgram(); });
    dispatcher->addEventListenerWithFixedPriority(ahead, -2);
    auto* behind = dispatcher->addCustomEventListener(
        "config_file_loaded", [&](engine::EventCustom*) { seenAfter = probe->getProgram(); });

    // The listener ahead of the cache sees the old GL name and the default-priority one sees the
    // new name, so the rebuild falls between them.
    dispatcher->dispatchEvent(engine::Configuration::getInstance()->getLoadedEvent());
    EXPECT_EQ(rebuiltSince(cache, before), kLightPrograms);
    EXPECT_EQ(seenBefore, before.at(GLProgram::SHADER_3D_POSITION_NORMAL).second);
    EXPECT_EQ(seenAfter, probe->getProgram());
    EXPECT_NE(seenAfter, seenBefore);
    dispatcher->removeEventListener(ahead);
    dispatcher->removeEventListener(behind);

    // A cache that is gone no longer listens.
    GLProgramCache::destroyInstance();
    // Destroying the cache removes its listener, and the dispatch after it must reach no cache.
    EXPECT_FALSE(dispatcher->hasEventListener("config_file_loaded"));
    dispatcher->dispatchEvent(engine::Configuration::getInstance()->getLoadedEvent());
}

TEST_F(GLProgramTest, ACacheOutlivingTheDirectorLeavesItsDispatcherSafely) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The director goes away while the cache it was created with lives on.
    engine::Director::destroyInstance();

    // The event sent through a new director's dispatcher does not reach the old cache.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->setEnabled(true);
    // Every program is loaded first, so a rebuild would have something to change.
    const auto before = builtinPrograms(cache);
    dispatcher->dispatchEvent(engine::Configuration::getInstance()->getLoadedEvent());
    // Nothing is rebuilt, because the event from the new director's dispatcher never reaches the
    // old cache.
    EXPECT_TRUE(rebuiltSince(cache, before).empty());
}

// Start-up compiles nothing: each built-in program is built on its first request, once.
TEST_F(GLProgramTest, BuiltinProgramsAreBuiltOnTheirFirstRequestOnly) {
    // A fresh cache is made under the recorder so its construction can be checked.
    GLProgramCache::destroyInstance();
    GLRecorder recorder;
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Creating the cache compiles nothing, and no built-in is loaded yet.
    EXPECT_EQ(recorder.count("glCreateProgram"), 0);
    for (int type = 0; type < engine::kBuiltinProgramCount; ++type) {
        EXPECT_FALSE(cache->isLoaded(engine::builtinShader(type).name));
    }

    GLProgram* sprite = cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(sprite, nullptr);
    // The first request builds exactly one GL program.
    EXPECT_EQ(recorder.count("glCreateProgram"), 1);
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP), sprite);
    EXPECT_EQ(cache->getGLProgram("NoSuchProgram"), nullptr);
    // A repeat request and an unknown name build nothing more, so the count stays at 1.
    EXPECT_EQ(recorder.count("glCreateProgram"), 1);
    EXPECT_TRUE(cache->isLoaded(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    EXPECT_FALSE(cache->isLoaded(GLProgram::SHADER_NAME_POSITION_COLOR));
}

// Only the light programs already built are rebuilt; the others are built with the counts of
// the moment they are asked for.
TEST_F(GLProgramTest, LightRebuildTouchesOnlyTheLightProgramsAlreadyBuilt) {
    // A fresh cache with only one light program built before the rebuild.
    GLProgramCache::destroyInstance();
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* lit = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(lit, nullptr);
    const GLuint before = lit->getProgram();
    {
        GLRecorder recorder;
        ASSERT_TRUE(cache->reloadDefaultGLProgramsRelativeToLights());
        // Only the one built light program is recreated.
        EXPECT_EQ(recorder.count("glCreateProgram"), 1);
    }
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL), lit);
    EXPECT_NE(lit->getProgram(), before);
    // The textured light program stays unbuilt; when first requested it still gets its light
    // uniforms.
    EXPECT_FALSE(cache->isLoaded(GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE));

    GLProgram* textured = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE);
    ASSERT_NE(textured, nullptr);
    EXPECT_NE(textured->getUniform("u_PointLightSourceColor"), nullptr);
}

TEST_F(GLProgramTest, LightMacrosCarryTheConfiguredCounts) {
    // Three define lines, one for each light kind, each carrying 1 as the count configured in this
    // test's context.
    EXPECT_EQ(GLProgramCache::getInstance()->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n"
              "\n#define MAX_SPOT_LIGHT_NUM 1 \n");
}

}  // namespace
