/*
 * Checks the headless GL surface through the engine::gles wrappers: the bound frame buffer's
 * completeness and bit depths, a clear read back as pixels, resizing through useGLTestSurface, the
 * OES vertex array and buffer mapping entry points, and a second context sharing textures. The
 * GLTest fixture supplies surface(). Tests that switch the surface or the current context call
 * useGLTestSurface() again at the end, so later tests start on the default surface.
 */
#include "engine/platform/linux/ES2Renderer.h"

#include <gtest/gtest.h>

#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::gles::getIntegerv;
using test_support::GLTest;

// The value starts at -1 so a query that writes nothing fails visibly instead of passing as a
// plausible zero.
GLint integer(GLenum name) {
    GLint value = -1;
    getIntegerv(name, &value);
    return value;
}

using HeadlessSurface = GLTest;

TEST_F(HeadlessSurface, FrameBufferHasRgba8Depth24AndStencil8) {
    EXPECT_EQ(engine::gles::checkFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The reported binding must be the surface's own frame buffer name, so drawing goes into that
    // buffer.
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(surface().defaultFrameBuffer()));
    const std::pair<GLenum, GLint> bits[] = {{GL_RED_BITS, 8},    {GL_GREEN_BITS, 8},
                                             {GL_BLUE_BITS, 8},   {GL_ALPHA_BITS, 8},
                                             {GL_DEPTH_BITS, 24}, {GL_STENCIL_BITS, 8}};
    for (const auto& [name, expected] : bits) {
        // The enum is printed in hex so a failure shows which of the six queries was wrong.
        EXPECT_EQ(integer(name), expected) << "GL enum 0x" << std::hex << name;
    }
}

TEST_F(HeadlessSurface, ClearedColourReadsBack) {
    engine::gles::clearColor(1.0f, 0.5f, 0.0f, 1.0f);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    // The green of 0.5 becomes 127.5 in 8 bits; the tolerance of 1 accepts either rounding, 127 or
    // 128.
    const test_support::RgbaImage expected(surface().backingWidth(), surface().backingHeight(),
                                           {255, 128, 0, 255});
    EXPECT_TRUE(
        test_support::pixelsMatch(test_support::readPixels(0, 0, expected.width, expected.height),
                                  expected, 1, "HeadlessSurface.ClearedColourReadsBack"));
}

TEST_F(HeadlessSurface, ResizingKeepsTheFrameBufferCompleteAndBound) {
    ASSERT_NE(test_support::useGLTestSurface(40, 24), nullptr);
    EXPECT_EQ(surface().backingWidth(), 40);
    EXPECT_EQ(surface().backingHeight(), 24);
    engine::gles::clearColor(0, 0, 1, 1);
    engine::gles::clear(GL_COLOR_BUFFER_BIT);
    // Reading the last pixel, (39, 23), proves the surface really grew to 40 × 24.
    const test_support::Rgba corner = test_support::readPixels(39, 23, 1, 1).at(0, 0);
    EXPECT_EQ(corner.b, 255);
    // Returns to the default surface so the resize does not leak into later tests.
    ASSERT_NE(test_support::useGLTestSurface(), nullptr);
}

TEST_F(HeadlessSurface, VertexArrayObjectEntryPointsAreLoaded) {
    GLuint vao = 0;
    engine::gles::genVertexArraysOES(1, &vao);
    // A generated name is never 0, so a nonzero name shows the entry point was loaded and ran.
    ASSERT_NE(vao, 0u);
    engine::gles::bindVertexArrayOES(vao);
    EXPECT_EQ(engine::gles::isVertexArrayOES(vao), GL_TRUE);
    engine::gles::bindVertexArrayOES(0);
    engine::gles::deleteVertexArraysOES(1, &vao);
    EXPECT_EQ(engine::gles::isVertexArrayOES(vao), GL_FALSE);
    // Checked last, so that none of the calls above raised a GL error.
    EXPECT_EQ(engine::gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessSurface, BufferMappingEntryPointsAreLoaded) {
    GLuint buffer = 0;
    engine::gles::genBuffers(1, &buffer);
    engine::gles::bindBuffer(GL_ARRAY_BUFFER, buffer);
    engine::gles::bufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_STATIC_DRAW);
    auto* mapped =
        static_cast<unsigned char*>(engine::gles::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
    // A write-only mapping of the 16-byte store; writing one byte proves the pointer is usable,
    // and the queried map pointer must match it.
    ASSERT_NE(mapped, nullptr);
    mapped[0] = 42;
    void* reported = nullptr;
    engine::gles::getBufferPointervOES(GL_ARRAY_BUFFER, GL_BUFFER_MAP_POINTER_OES, &reported);
    EXPECT_EQ(reported, mapped);
    EXPECT_EQ(engine::gles::unmapBufferOES(GL_ARRAY_BUFFER), GL_TRUE);
    engine::gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    engine::gles::deleteBuffers(1, &buffer);
    EXPECT_EQ(engine::gles::getError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadlessSurface, SharedContextSeesTheSameTextures) {
    GLuint texture = 0;
    engine::gles::genTextures(1, &texture);
    engine::gles::bindTexture(GL_TEXTURE_2D, texture);
    // The new context shares with the surface's context, so a texture made in one is visible from
    // the other.
    auto other = engine::GLContextEGL::create(&surface().context());
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->makeCurrent());
    EXPECT_TRUE(other->isCurrent());
    // Making the other context current means the surface's context is no longer current.
    EXPECT_FALSE(surface().context().isCurrent());
    EXPECT_EQ(engine::gles::isTexture(texture), GL_TRUE);
    other.reset();
    // Once the other context is reset, the surface is made current again so the texture is deleted
    // in the context that made it.
    ASSERT_NE(test_support::useGLTestSurface(), nullptr);
    engine::gles::deleteTextures(1, &texture);
}

}  // namespace
