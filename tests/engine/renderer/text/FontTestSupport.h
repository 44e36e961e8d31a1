/*
 * Shared helpers for the text tests. They provide absolute paths of system fonts, a fixture path
 * builder rooted at DDZ_TEST_DATA or the relative tests/data, and a DirectorServices that installs
 * itself for its lifetime with a chosen content scale.
 */
#pragma once
// Paths of the font fixtures and small helpers shared by the text tests.

#include <cstdlib>
#include <string>

#include "engine/core/DirectorServices.h"

namespace fonttest {

// These are absolute system paths, so tests that use them need these fonts installed on the
// machine.
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kDejaVuSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
inline const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// A file of tests/data/fonts.
inline std::string fixture(const std::string& name) {
    // With DDZ_TEST_DATA unset, fixture("bitmap.fnt") gives "tests/data/fonts/bitmap.fnt", which
    // is resolved against the working directory.
    const char* root = std::getenv("DDZ_TEST_DATA");
    return std::string(root != nullptr ? root : "tests/data") + "/fonts/" + name;
}

// Director services with a chosen content scale, installed for the helper's lifetime.
class ScaledDirectorServices : public engine::DirectorServices {
  public:
    // The current services are captured before install so the destructor can put them back. Nested
    // helpers must therefore end in reverse order, and copying is deleted so each install has
    // exactly one restore.
    explicit ScaledDirectorServices(float scale)
        : _previous(&engine::DirectorServices::get()), _scale(scale) {
        install(this);
    }
    ~ScaledDirectorServices() override { install(_previous); }
    ScaledDirectorServices(const ScaledDirectorServices&) = delete;
    ScaledDirectorServices& operator=(const ScaledDirectorServices&) = delete;

    // The matrices come from the wrapped services. The frame count and interval are fixed, and
    // reset and batch reports do nothing.
    engine::Mat4 getProjectionMatrix() const override { return _previous->getProjectionMatrix(); }
    engine::Mat4 getModelViewMatrix() const override { return _previous->getModelViewMatrix(); }
    unsigned int getTotalFrames() const override { return 0; }
    float getAnimationInterval() const override { return 1.0f / 60; }
    float getContentScaleFactor() const override { return _scale; }
    void resetMatrixStack() override {}
    void addDrawnBatches(int, int) override {}

  private:
    engine::DirectorServices* _previous;
    float _scale;
};

}  // namespace fonttest
