#pragma once
// Fixtures for tests on the shared headless GL context, one step past EngineTest each:
//
// - GLEngineTest: every test runs in an EngineContext with the GL context current.
// - GLConfiguredTest: that, and the configuration read from the context and the GL state cache
//   forgotten, as the director does when its view comes up (textures, programs, draws).
// - DirectorViewTest: that context with the director drawing into a FakeGLView the size of
//   the shared surface (`director`, `view`); a subclass's SetUp returns when the view could
//   not be installed (HasFatalFailure()).
//
// Main thread only, like the engine.

#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/core/Configuration.h"
#include "engine/gl/GLStateCache.h"
#include "tests/support/EngineContext.h"
#include "tests/support/FakeGLView.h"
#include "tests/support/gl/GLTestContext.h"

namespace test_support {

class GLEngineTest : public EngineTest {
  protected:
    EngineContext::Options contextOptions() const override {
        EngineContext::Options options;
        options.gl = true;
        return options;
    }
};

class GLConfiguredTest : public GLEngineTest {
  protected:
    void SetUp() override {
        GLEngineTest::SetUp();
        engine::Configuration::getInstance()->gatherGPUInfo();
        engine::GL::invalidateStateCache();
    }
};

class DirectorViewTest : public GLEngineTest {
  protected:
    void SetUp() override {
        GLEngineTest::SetUp();
        director = engine::Director::getInstance();
        view = FakeGLView::install(kGLTestSurfaceSize, kGLTestSurfaceSize, true);
        ASSERT_NE(view, nullptr);
    }

    engine::Director* director = nullptr;
    FakeGLView* view = nullptr;
};

}  // namespace test_support
