/*
 * Tests GLProgramState, the per-program record of uniform values and attribute pointers that a
 * cache hands out by program name or object. A state is fetched, given values through its setters,
 * and then applied. applyGLProgram puts its program in use, applyAttributes enables and points
 * vertex arrays, applyUniforms sends values, and apply runs all three in that order. GLRecorder
 * captures the GL calls of each apply, showing which values are sent, how often and in what order.
 * The fixture resets the GL state cache first so that no call is skipped because of state left by
 * an earlier test.
 */
#include "engine/renderer/GLProgramState.h"

#include <gtest/gtest.h>

#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgramCache.h"
#include "tests/support/EngineContext.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::GLProgram;
using engine::GLProgramCache;
using engine::GLProgramState;
using engine::GLProgramStateCache;
using engine::GLRecorder;

class GLProgramStateTest : public test_support::GLTest {
  protected:
    void SetUp() override {
        GLTest::SetUp();
        engine::GL::invalidateStateCache();
    }
    void TearDown() override { test_support::EngineContext::tearDown(true); }
};

// The same name yields the same state object. A name with no program yields nullptr rather than a
// new state.
TEST_F(GLProgramStateTest, OneSharedStatePerProgram) {
    GLProgramState* first = GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getUniformCount(), 0u) << "sprites batch";
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchProgram"), nullptr);
}

// Each count covers only the program's own uniforms, the ones listed beside each row; built-in
// uniforms are not counted.
TEST_F(GLProgramStateTest, UniformCountFollowsTheProgramsOwnUniforms) {
    struct Case {
        const char* program;
        size_t uniforms;
    };
    const Case cases[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, 0},  // "ENG_alpha_value" is built in
        {GLProgram::SHADER_NAME_POSITION_U_COLOR, 2},             // u_color, u_pointSize
        {GLProgram::SHADER_NAME_LABEL_OUTLINE, 2},                // u_effectColor, u_textColor
        {GLProgram::SHADER_CAMERA_CLEAR, 1},                      // depth
    };
    for (const Case& c : cases) {
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(c.program);
        ASSERT_NE(state, nullptr) << c.program;
        EXPECT_EQ(state->getUniformCount(), c.uniforms) << c.program;
    }
}

TEST_F(GLProgramStateTest, SetUniformFloatChangesWhatTheNextApplySends) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_CAMERA_CLEAR);
    ASSERT_NE(state, nullptr);
    // The program is put in use before recording starts, so only the uniform calls are captured.
    state->applyGLProgram(engine::Mat4::IDENTITY);
    GLRecorder recorder;
    state->setUniformFloat("depth", 0.5f);
    // A name the program lacks is ignored and adds no call.
    state->setUniformFloat("no_such_uniform", 2.0f);
    state->applyUniforms();
    // The second apply finds depth unchanged and sends nothing, so exactly one glUniform1f is
    // recorded.
    state->applyUniforms();
    ASSERT_EQ(recorder.count("glUniform1f"), 1);
    const GLint location = state->getGLProgram()->getUniformLocation("depth");
    // The recorder formats the arguments as "<location>, 0.5".
    EXPECT_EQ(recorder.count("glUniform1f", std::to_string(location) + ", 0.5"), 1);
}

TEST_F(GLProgramStateTest, UnsetVectorUniformIsSentAsZeroOnce) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
    ASSERT_NE(state, nullptr);
    state->applyGLProgram(engine::Mat4::IDENTITY);
    const GLint location = state->getGLProgram()->getUniformLocation("u_color");
    GLRecorder recorder;
    // u_color has never been set, yet the first apply sends it as four zeros; the second apply
    // sends nothing.
    state->applyUniforms();
    state->applyUniforms();
    EXPECT_EQ(recorder.count("glUniform4f", std::to_string(location) + ", 0, 0, 0, 0"), 1);
    EXPECT_EQ(recorder.count("glUniform4f"), 1);
}

TEST_F(GLProgramStateTest, ApplyAttributesWithoutEnabledAttributesTouchesNothing) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ASSERT_NE(state, nullptr);
    GLRecorder recorder;
    // A state with no attribute pointers set enables nothing and makes no call.
    state->applyAttributes();
    EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(GLProgramStateTest, ApplyUsesProgramThenAttributesThenUniforms) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(state, nullptr);
    static const GLfloat corners[] = {0, 0, 1, 0, 1, 1};
    // Giving a_position a pointer marks it for enabling, so the flags below hold the position bit
    // alone.
    state->setVertexAttribPointer(GLProgram::ATTRIBUTE_NAME_POSITION, 2, GL_FLOAT, GL_FALSE, 0,
                                  corners);
    const GLfloat red[4] = {1, 0, 0, 1};
    state->setUniformVec4("u_color", red);
    EXPECT_EQ(state->getVertexAttribsFlags(), engine::GL::VERTEX_ATTRIB_FLAG_POSITION);
    // Building the program on its first request left it in use; another one is in use when
    // a frame gets to it.
    engine::GL::useProgram(0);

    // apply may make other calls as well; the loop keeps only these four names, in the order they
    // were made.
    GLRecorder recorder;
    state->apply(engine::Mat4::IDENTITY);
    std::vector<std::string> order;
    for (const auto& name : recorder.names()) {
        if (name == "glUseProgram" || name == "glEnableVertexAttribArray" ||
            name == "glVertexAttribPointer" || name == "glUniform4f") {
            order.push_back(name);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"glUseProgram", "glEnableVertexAttribArray",
                                               "glVertexAttribPointer", "glUniform4f"}));
}

TEST_F(GLProgramStateTest, StatesSurviveTheRebuildOfTheirLightProgram) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_3D_POSITION_NORMAL);
    ASSERT_NE(state, nullptr);
    // The first apply uses the original program and is checked for GL errors before the rebuild.
    state->apply(engine::Mat4::IDENTITY);
    ASSERT_EQ(engine::gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
    // The rebuild replaces the GL program inside the same GLProgram object, which the state still
    // points to.
    ASSERT_TRUE(GLProgramCache::getInstance()->reloadDefaultGLProgramsRelativeToLights());
    const GLfloat white[4] = {1, 1, 1, 1};
    state->setUniformVec4("u_color", white);
    engine::GL::useProgram(0);  // the rebuild left the new program in use
    GLRecorder recorder;
    state->apply(engine::Mat4::IDENTITY);
    // The program name sent must be the rebuilt one, read from the state's program after the swap.
    EXPECT_EQ(recorder.count("glUseProgram", std::to_string(state->getGLProgram()->getProgram())),
              1);
    EXPECT_EQ(engine::gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A program with one user uniform of each kind a value can hold.
const char* const kEveryKindVert = R"(
attribute vec4 a_position;
attribute vec4 a_extra;
uniform int u_int;
uniform float u_float;
uniform vec2 u_vec2;
uniform vec3 u_vec3;
uniform mat4 u_mat4;
uniform vec4 u_array[2];
varying lowp vec4 v_colour;
void main() {
    gl_Position = u_mat4 * a_position + a_extra;
    v_colour = vec4(float(u_int) + u_float, u_vec2 + u_vec3.xy, u_vec3.z) + u_array[1];
}
)";
// Every uniform in both stages feeds the output, since the linker may drop uniforms that nothing
// uses. The two stages together give eight user uniforms: u_int, u_float, u_vec2, u_vec3, u_mat4,
// u_array, u_texture and u_tint.
const char* const kEveryKindFrag = R"(
uniform sampler2D u_texture;
uniform vec4 u_tint;
varying lowp vec4 v_colour;
void main() { gl_FragColor = v_colour * u_tint * texture2D(u_texture, vec2(0.5)); }
)";

TEST_F(GLProgramStateTest, EachUniformKindIsSentThroughItsSetter) {
    // The program is built by hand, linked and has its uniforms updated before a state is made
    // from it.
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(kEveryKindVert, kEveryKindFrag));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    program->release();  // the state holds it now
    ASSERT_EQ(state->getUniformCount(), 8u);
    state->applyGLProgram(engine::Mat4::IDENTITY);

    GLuint texture = 0;
    engine::gles::genTextures(1, &texture);
    const float two[2] = {1, 2};
    const float three[3] = {1, 2, 3};
    const float array[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    state->setUniformInt("u_int", 3);
    state->setUniformFloat("u_float", 0.25f);
    state->getUniformValue("u_vec2")->setVec2(two);
    state->getUniformValue("u_vec3")->setVec3(three);
    state->setUniformMat4("u_mat4", engine::Mat4::IDENTITY);
    // Eight floats given as a count of 2 fill both vec4 elements of u_array.
    state->getUniformValue("u_array")->setFloatv(array, 2);
    // Unit 5 should show up as glActiveTexture(GL_TEXTURE5) followed by a bind of this texture.
    state->getUniformValue("u_texture")->setTexture(texture, 5);
    int callbacks = 0;
    // A callback stores no value; the state calls it on every apply, and it sets the uniform
    // itself.
    state->setUniformCallback("u_tint", [&callbacks](GLProgram* p, const engine::Uniform* u) {
        ++callbacks;
        p->setUniformLocationWith4f(u->location, 1, 1, 1, 1);
    });

    GLRecorder recorder;
    state->applyUniforms();
    // Eight uniforms are expected to produce nine uniform calls. The int and the sampler each send
    // a glUniform1i, and u_tint's glUniform4f comes from the callback.
    EXPECT_EQ(recorder.count("glUniform1i"), 2) << "the int and the sampler's unit";
    EXPECT_EQ(recorder.count("glUniform1f"), 1);
    EXPECT_EQ(recorder.count("glUniform2f"), 1);
    EXPECT_EQ(recorder.count("glUniform3f"), 1);
    EXPECT_EQ(recorder.count("glUniformMatrix4fv"), 1);
    EXPECT_EQ(recorder.count("glUniform4fv"), 1);
    EXPECT_EQ(recorder.count("glUniform4f"), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(recorder.count("glActiveTexture", std::to_string(GL_TEXTURE5)), 1);
    EXPECT_EQ(recorder.count("glBindTexture",
                             std::to_string(GL_TEXTURE_2D) + ", " + std::to_string(texture)),
              1);
    EXPECT_EQ(engine::gles::getError(), static_cast<GLenum>(GL_NO_ERROR));

    recorder.clear();
    // The callback runs again but sends the same ones. The program's value cache suppresses that
    // glUniform4f, and nothing else has changed, so zero calls are recorded.
    state->applyUniforms();
    EXPECT_EQ(recorder.calls().size(), 0u) << "unchanged values cost no GL call";
    EXPECT_EQ(callbacks, 2) << "a callback runs on every apply";
    engine::GL::deleteTexture(texture);
}

TEST_F(GLProgramStateTest, AttributeCallbackRunsInsteadOfAPointer) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    ASSERT_NE(state, nullptr);
    state->applyAttributes();  // flags computed while nothing is enabled
    const engine::VertexAttrib* seen = nullptr;
    // The callback takes the place of a stored pointer for a_color.
    state->getVertexAttribValue(GLProgram::ATTRIBUTE_NAME_COLOR)
        ->setCallback([&seen](const engine::VertexAttrib* attrib) { seen = attrib; });
    GLRecorder recorder;
    state->applyAttributes();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->name, GLProgram::ATTRIBUTE_NAME_COLOR);
    EXPECT_EQ(recorder.count("glVertexAttribPointer"), 0);
    // "1" is a_color's index; the array is still enabled even though no pointer is set.
    EXPECT_EQ(recorder.count("glEnableVertexAttribArray", "1"), 1);
}

}  // namespace
