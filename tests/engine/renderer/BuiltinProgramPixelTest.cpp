// What the 2D built-in programs draw: one flat quad per case, read back at its centre.
#include <gtest/gtest.h>

#include <functional>

#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramCache.h"
#include "engine/renderer/Texture2D.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::GLProgram;
using engine::Texture2D;
using test_support::Rgba;

// One row of the table holds the program to draw with, a single texel and its format, and the
// colour given to all four corners. It also holds an optional hook that sets the program's own
// uniforms after the built-in ones, and the pixel expected at the centre.
struct Case {
    const char* program;
    Texture2D::PixelFormat textureFormat;
    std::vector<unsigned char> texel;
    Rgba vertexColour;
    float texCoord;  // both texture coordinates of every corner
    std::function<void(GLProgram*)> uniforms;
    Rgba expected;
};

// Looks the uniform up by name, then sends the value to the program in use, so callers run it
// after use().
void setVec4(GLProgram* program, const char* name, float r, float g, float b, float a) {
    program->setUniformLocationWith4f(program->getUniformLocation(name), r, g, b, a);
}

class BuiltinProgramPixelTest : public test_support::GLDrawTest {
  protected:
    // Draws the case as one quad and returns the pixel at the centre of the surface. Clearing to
    // transparent black first means a discarded fragment reads back as kNothing. With identity
    // matrices the corners at ±1 span the whole viewport. A 1×1 texture returns its single texel
    // at any coordinate, so only programs that use the coordinate itself are affected by texCoord.
    Rgba draw(const Case& c) {
        engine::gles::clearColor(0, 0, 0, 0);
        engine::gles::clear(GL_COLOR_BUFFER_BIT);
        GLProgram* program = engine::GLProgramCache::getInstance()->getGLProgram(c.program);
        EXPECT_NE(program, nullptr);
        // A fatal ASSERT can only be used in a function returning void. Here a missing program
        // records a failure and yields a zeroed pixel instead.
        if (!program) {
            return {};
        }
        // The texture is 1×1, and the byte count is the size of the texel: 4 bytes for RGBA8888, 1
        // byte for A8.
        auto* texture = new Texture2D();
        EXPECT_TRUE(texture->initWithData(c.texel.data(), static_cast<ssize_t>(c.texel.size()),
                                          c.textureFormat, 1, 1, engine::Size::ZERO));
        program->use();
        // Identity projection and model-view leave the positions below in clip space as given.
        program->setUniformsForBuiltins(engine::Mat4::IDENTITY, engine::Mat4::IDENTITY);
        if (c.uniforms) {
            c.uniforms(program);
        }
        engine::GL::bindTexture2D(texture->getName());

        static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // The coordinate and colour arrays are client memory read at drawArrays, so they stay in
        // scope until that call; positions is static.
        const GLfloat texCoords[] = {c.texCoord, c.texCoord, c.texCoord, c.texCoord,
                                     c.texCoord, c.texCoord, c.texCoord, c.texCoord};
        const Rgba colours[] = {c.vertexColour, c.vertexColour, c.vertexColour, c.vertexColour};
        // Position is always enabled. Bits for the coordinate and colour are added only for
        // attributes the program actually has.
        uint32_t flags = engine::GL::VERTEX_ATTRIB_FLAG_POSITION;
        // Some programs name their coordinate differently; feed whatever the linker chose.
        for (const char* name : {"a_texCoord", "a_texcoord"}) {
            // A program may have either spelling or neither. Each one found gets the bit of its
            // own location and the same coordinate data.
            if (const engine::VertexAttrib* attrib = program->getVertexAttrib(name)) {
                flags |= 1u << attrib->index;
                engine::GL::enableVertexAttribs(flags);
                engine::gles::vertexAttribPointer(attrib->index, 2, GL_FLOAT, GL_FALSE, 0,
                                                  texCoords);
            }
        }
        // The colour pointer is set below in every case, but its array is enabled only when the
        // program has a_color.
        if (program->getVertexAttrib("a_color")) {
            flags |= engine::GL::VERTEX_ATTRIB_FLAG_COLOR;
        }
        engine::GL::enableVertexAttribs(flags);
        engine::gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE,
                                          0, positions);
        // GL_TRUE normalizes the bytes, so 255 becomes 1.0 and 128 about 0.5.
        engine::gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE,
                                          GL_TRUE, 0, colours);
        engine::gles::drawArrays(GL_TRIANGLE_STRIP, 0, 4);
        texture->release();
        // Half the surface size gives the centre, well inside the quad.
        const int middle = test_support::kGLTestSurfaceSize / 2;
        return test_support::readPixels(middle, middle, 1, 1).at(0, 0);
    }
};

constexpr Rgba kWhite = {255, 255, 255, 255};
// Also the clear colour, so it marks a fragment that was discarded.
constexpr Rgba kNothing = {0, 0, 0, 0};
using PF = Texture2D::PixelFormat;

TEST_F(BuiltinProgramPixelTest, TwoDimensionalProgramsColourAsDescribed) {
    const std::vector<unsigned char> orange = {200, 100, 50, 255};
    // In the first row the texel is multiplied by the vertex colour: green 100 × 128/255 ≈ 50
    // gives {200, 50, 50, 255}. The u_color row multiplies the texel by (0.5, 1, 1, 1), so red 200
    // becomes 100. The two length rows differ only in the coordinate: (0.5, 0.5) has length about
    // 0.71, inside the unit circle, while (0.9, 0.9) has length about 1.27, outside it.
    const Case cases[] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR,
         PF::RGBA8888,
         orange,
         {255, 128, 255, 255},
         0.5f,
         nullptr,
         {200, 50, 50, 255}},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP,
         PF::RGBA8888,
         orange,
         kWhite,
         0.5f,
         nullptr,
         {200, 100, 50, 255}},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST,
         PF::RGBA8888,
         {255, 0, 0, 102},
         kWhite,
         0.5f,
         [](GLProgram* p) {
             // Texel alpha 102 is 0.4, below the 0.5 threshold, so the fragment is dropped and the
             // pixel stays kNothing.
             p->setUniformLocationWith1f(
                 p->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), 0.5f);
         },
         kNothing},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV,
         PF::RGBA8888,
         {255, 0, 0, 153},
         kWhite,
         0.5f,
         [](GLProgram* p) {
             // Texel alpha 153 is 0.6, above the same 0.5 threshold, so the texel comes through
             // unchanged.
             p->setUniformLocationWith1f(
                 p->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE), 0.5f);
         },
         {255, 0, 0, 153}},
        {GLProgram::SHADER_NAME_POSITION_COLOR,
         PF::RGBA8888,
         orange,
         {10, 20, 30, 40},
         0.5f,
         nullptr,
         {10, 20, 30, 40}},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE,
         PF::RGBA8888,
         orange,
         kNothing,
         0.5f,
         nullptr,
         {200, 100, 50, 255}},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR,
         PF::RGBA8888,
         orange,
         kNothing,
         0.5f,
         [](GLProgram* p) { setVec4(p, "u_color", 0.5f, 1, 1, 1); },
         {100, 100, 50, 255}},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR,
         PF::A8,
         {128},
         {255, 0, 0, 255},
         0.5f,
         nullptr,
         {255, 0, 0, 128}},
        {GLProgram::SHADER_NAME_POSITION_U_COLOR,
         PF::RGBA8888,
         orange,
         kNothing,
         0.5f,
         [](GLProgram* p) { setVec4(p, "u_color", 0, 0, 1, 1); },
         {0, 0, 255, 255}},
        // Inside the unit circle of the coordinate: the colour premultiplied.
        {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR,
         PF::RGBA8888,
         orange,
         {255, 255, 255, 128},
         0.5f,
         nullptr,
         {128, 128, 128, 128}},
        // Outside it: transparent black.
        {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR,
         PF::RGBA8888,
         orange,
         {255, 255, 255, 128},
         0.9f,
         nullptr,
         kNothing},
        {GLProgram::SHADER_NAME_POSITION_GRAYSCALE,
         PF::RGBA8888,
         {255, 0, 0, 200},
         kWhite,
         0.5f,
         nullptr,
         {54, 54, 54, 200}},
        {GLProgram::SHADER_NAME_LABEL_NORMAL,
         PF::RGBA8888,
         {0, 0, 0, 128},
         kWhite,
         0.5f,
         [](GLProgram* p) { setVec4(p, "u_textColor", 0, 1, 0, 1); },
         {0, 255, 0, 128}},
        // Distance field well inside the glyph: full text colour.
        {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL,
         PF::RGBA8888,
         {0, 0, 0, 230},
         kWhite,
         0.5f,
         [](GLProgram* p) { setVec4(p, "u_textColor", 1, 0, 0, 1); },
         {255, 0, 0, 255}},
        // Outline only (red channel): the effect colour.
        {GLProgram::SHADER_NAME_LABEL_OUTLINE,
         PF::RGBA8888,
         {255, 0, 0, 0},
         kWhite,
         0.5f,
         [](GLProgram* p) {
             // With the texel's alpha at 0 and only its red channel set, the expected pixel is
             // u_effectColor's opaque blue.
             setVec4(p, "u_textColor", 1, 1, 1, 1);
             setVec4(p, "u_effectColor", 0, 0, 1, 1);
         },
         {0, 0, 255, 255}},
        // Neither glyph nor outline: discarded.
        {GLProgram::SHADER_NAME_LABEL_OUTLINE,
         PF::RGBA8888,
         {0, 0, 0, 0},
         kWhite,
         0.5f,
         [](GLProgram* p) {
             // An all-zero texel gives neither text nor outline, so the clear colour remains.
             setVec4(p, "u_textColor", 1, 1, 1, 1);
             setVec4(p, "u_effectColor", 0, 0, 1, 1);
         },
         kNothing},
    };
    for (const Case& c : cases) {
        // The rows for the length and outline programs share a name, so a failure among them is
        // told apart by its expected values.
        SCOPED_TRACE(c.program);
        const Rgba got = draw(c);
        // A tolerance of 2 per channel absorbs rounding in the byte and float conversions, such as
        // 128/255 × 255.
        EXPECT_NEAR(got.r, c.expected.r, 2);
        EXPECT_NEAR(got.g, c.expected.g, 2);
        EXPECT_NEAR(got.b, c.expected.b, 2);
        EXPECT_NEAR(got.a, c.expected.a, 2);
    }
}

}  // namespace
