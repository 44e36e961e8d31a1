#pragma once
// Shared pieces of the renderer tests: the GL fixture with the built-in programs and the
// default render-state block ready, solid-colour textures made directly through GL, quads in
// clip space (the stand-in director's projection is the identity), and draw-call inspection.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLRecorder.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/VertexTypes.h"
#include "tests/support/gl/GLTestContext.h"

namespace test_support {

// GLTest plus the program cache, the default render-state block and a fresh GL state cache;
// the engine context (tests/support/EngineContext) tears everything down afterwards.
class RendererGLTest : public test_support::GLTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Whether the director is made first (tests of what the director owns).
    virtual bool withDirector() const { return false; }

    // The shared state of the sprite program that uses only the projection.
    static engine::GLProgramState* spriteState();
    // The shared state of a program with a user uniform ("u_color").
    static engine::GLProgramState* uniformColourState();

    // A 1 × 1 texture of one colour, deleted at the end of the test.
    GLuint solidTexture(engine::Color4B colour);

  private:
    std::vector<GLuint> _textures;
};

// A width × height RGBA texture of the given texels (bottom row first), sampled nearest and
// clamped; the GL state cache is forgotten afterwards. Deleted by the caller.
GLuint makeNearestTexture(int width, int height, const void* rgba);

// A quad covering [x0, x1] × [y0, y1] at depth 0, coloured white, texture coordinates 0..1.
engine::V3F_C4B_T2F_Quad makeQuad(float x0, float y0, float x1, float y1);

// The index counts of the recorded glDrawElements calls, in order.
std::vector<int> drawElementCounts(const engine::GLRecorder& recorder);

// Switches the process to a GL context that claims no vertex array objects, or back.
// Reloads the engine configuration from the (filtered) extension string.
void pretendNoVertexArrayObjects(bool pretend);

}  // namespace test_support
