/*
 * Sets up renderer pixel tests on the shared GL context: the fixture brings up the engine
 * singletons and frees its textures at the end. Helpers make nearest-filtered textures and quads
 * spanning the whole texture, read draw counts from a GLRecorder, and rebuild the configuration
 * while the vertex array object extension is hidden.
 */
#include "tests/support/gl/RenderTestSupport.h"

#include <cstdlib>
#include <cstring>

#include "engine/app/Director.h"
#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/RenderState.h"
#include "tests/support/EngineContext.h"

namespace test_support {

using engine::GLDispatch;
namespace gles = engine::gles;

void RendererGLTest::SetUp() {
    test_support::GLTest::SetUp();
    // The director is made only when withDirector() asks for it, before the program cache and
    // render state.
    if (withDirector()) {
        engine::Director::getInstance();
    }
    engine::GLProgramCache::getInstance();
    engine::RenderState::initialize();
    // The context outlives each test, so the state cache drops what it remembers before
    // configuration gathers GPU information from the current context.
    engine::GL::invalidateStateCache();
    engine::Configuration::getInstance()->gatherGPUInfo();
}

void RendererGLTest::TearDown() {
    // Textures made by solidTexture are deleted before the engine's services are torn down.
    if (!_textures.empty()) {
        gles::deleteTextures(static_cast<GLsizei>(_textures.size()), _textures.data());
    }
    test_support::EngineContext::tearDown(true);
}

engine::GLProgramState* RendererGLTest::spriteState() {
    return engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
}

engine::GLProgramState* RendererGLTest::uniformColourState() {
    return engine::GLProgramState::getOrCreateWithGLProgramName(
        engine::GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR);
}

// A 1 × 1 texture of one colour, owned by the fixture until TearDown.
GLuint RendererGLTest::solidTexture(engine::Color4B colour) {
    const uint8_t pixel[4] = {colour.r, colour.g, colour.b, colour.a};
    const GLuint name = makeNearestTexture(1, 1, pixel);
    _textures.push_back(name);
    return name;
}

GLuint makeNearestTexture(int width, int height, const void* rgba) {
    GLuint name = 0;
    gles::genTextures(1, &name);
    gles::bindTexture(GL_TEXTURE_2D, name);
    gles::texImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gles::texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gles::bindTexture(GL_TEXTURE_2D, 0);
    // The texture calls above go straight to GL, past the state cache, so the cache is invalidated
    // rather than left believing an older texture is bound.
    engine::GL::invalidateStateCache();
    return name;
}

engine::V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1) {
    engine::V3F_C4B_T2F_Quad quad;
    const engine::Color4B white(255, 255, 255, 255);
    // v is 1 at y1 and 0 at y0, so a texture's row 0 lands on the quad's bottom edge, as GL stores
    // it.
    quad.tl = {engine::Vec3(x0, y1, 0), white, {0, 1}};
    quad.bl = {engine::Vec3(x0, y0, 0), white, {0, 0}};
    quad.tr = {engine::Vec3(x1, y1, 0), white, {1, 1}};
    quad.br = {engine::Vec3(x1, y0, 0), white, {1, 0}};
    return quad;
}

std::vector<int> drawElementCounts(const engine::GLRecorder& recorder) {
    std::vector<int> counts;
    for (const auto& call : recorder.calls()) {
        if (call.name == "glDrawElements") {
            // Arguments: mode, count, type, offset.
            const size_t comma = call.args.find(", ");
            counts.push_back(std::atoi(call.args.c_str() + comma + 2));
        }
    }
    return counts;
}

namespace {

const GLubyte* GL_APIENTRY getStringWithoutVAO(GLenum name) {
    // Static, so the returned pointer stays valid after the call as glGetString's does; each
    // GL_EXTENSIONS query overwrites it.
    static std::string filtered;
    const GLubyte* text = GLDispatch::native().getString(name);
    // Only the extension string is filtered; other names pass straight through.
    if (name != GL_EXTENSIONS || text == nullptr) {
        return text;
    }
    filtered = reinterpret_cast<const char*>(text);
    const std::string extension = "GL_OES_vertex_array_object";
    // Every occurrence of the name is erased.
    for (size_t at = filtered.find(extension); at != std::string::npos;
         at = filtered.find(extension)) {
        filtered.erase(at, extension.size());
    }
    return reinterpret_cast<const GLubyte*>(filtered.c_str());
}

GLDispatch makeNoVAOTable() {
    GLDispatch table = GLDispatch::native();
    table.getString = getStringWithoutVAO;
    return table;
}

}  // namespace

void pretendNoVertexArrayObjects(bool pretend) {
    // The table is built once. install returns the table it replaces, and that table goes back
    // once the configuration has gathered its GPU information through the filtered one.
    static const GLDispatch noVAOTable = makeNoVAOTable();
    const GLDispatch* previous = pretend ? GLDispatch::install(&noVAOTable) : nullptr;
    // Destroying and remaking the configuration makes it query extensions again; with pretend
    // false it simply gathers again through whatever table is installed.
    engine::Configuration::destroyInstance();
    engine::Configuration::getInstance()->gatherGPUInfo();
    if (pretend) {
        GLDispatch::install(previous);
    }
}

}  // namespace test_support
