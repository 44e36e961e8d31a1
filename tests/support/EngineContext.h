#pragma once
// The engine's process-wide services for the length of one test, started and torn down in one
// place, so no test tears down its own subset of singletons.
//
// Starting makes the director first (its scheduler, action manager, event dispatcher,
// renderer and texture cache; nodes need it), and with `gl` makes the shared headless context
// current with its surface cleared. Ending drains the autorelease pool, then ends the director,
// the program-state and program caches, the default render-state block, the configuration,
// the file utilities and the platform's text drawer, and leaves the GL state cache empty, so
// the next test starts from nothing.
//
// Main thread only, like the engine.

#include <gtest/gtest.h>

#include <optional>

namespace test_support {

class EngineContext {
  public:
    struct Options {
        // Make the director before anything else.
        bool director = true;
        // Make the shared headless GL context current, its surface cleared.
        bool gl = false;
    };

    EngineContext() : EngineContext(Options{}) {}
    explicit EngineContext(Options options);
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Ends every process-wide service a test may have started (see above); `glCurrent` says
    // whether the GL context is current, so that GL state may be reset too.
    static void tearDown(bool glCurrent);

  private:
    Options _options;
};

// A fixture whose every test runs inside an EngineContext (the director, no GL by default).
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { _context.emplace(contextOptions()); }
    void TearDown() override { _context.reset(); }

    virtual EngineContext::Options contextOptions() const { return {}; }

  private:
    std::optional<EngineContext> _context;
};

}  // namespace test_support
