#pragma once
// The one headless OpenGL ES context of a test binary.
//
// Made on first use (EGL surfaceless on Mesa: no display needed) with a colour buffer of
// 8 bits a channel and a packed 24-bit depth / 8-bit stencil buffer, like the game's view,
// and destroyed when the binary exits. Tests that need GL derive their fixture from GLTest,
// or call `useGLTestSurface` themselves.

#include <gtest/gtest.h>

#include "engine/platform/linux/ES2Renderer.h"

namespace test_support {

constexpr int kGLTestSurfaceSize = 64;

// Makes the shared context current with its frame buffer bound, width × height pixels, the
// viewport covering all of it and no GL error pending. Null when no context can be made.
engine::ES2Renderer* useGLTestSurface(int width = kGLTestSurfaceSize,
                                      int height = kGLTestSurfaceSize);

// A fixture whose every test starts with the shared context current and its 64 × 64 surface
// bound and cleared to transparent black (colour, depth 1, stencil 0).
class GLTest : public ::testing::Test {
  protected:
    void SetUp() override;

    engine::ES2Renderer& surface() { return *_surface; }

  private:
    engine::ES2Renderer* _surface = nullptr;
};

// GLTest for tests that draw through the built-in programs: the configuration knows the
// context, the GL state cache starts fresh with blending off, and afterwards the engine's
// services are torn down (EngineContext::tearDown: attribute arrays off, caches and
// configuration gone, autorelease pool drained).
class GLDrawTest : public GLTest {
  protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace test_support
