#pragma once
// Director services for the length of a test that count the draws reported to them, and pass
// the matrices on to whatever services were installed before (the director, or the stand-in).
// Installs itself when made and puts the previous services back when it goes.

#include "engine/core/DirectorServices.h"

namespace test_support {

class CountingDirectorServices : public engine::DirectorServices {
  public:
    CountingDirectorServices() : _previous(&engine::DirectorServices::get()) { install(this); }
    ~CountingDirectorServices() override { install(_previous); }
    CountingDirectorServices(const CountingDirectorServices&) = delete;
    CountingDirectorServices& operator=(const CountingDirectorServices&) = delete;

    engine::Mat4 getProjectionMatrix() const override { return _previous->getProjectionMatrix(); }
    engine::Mat4 getModelViewMatrix() const override { return _previous->getModelViewMatrix(); }
    unsigned int getTotalFrames() const override { return 0; }
    float getAnimationInterval() const override { return 1.0f / 60; }
    float getContentScaleFactor() const override { return 1.0f; }
    void resetMatrixStack() override {}
    void addDrawnBatches(int drawnBatches, int drawnVertices) override {
        batches += drawnBatches;
        vertices += drawnVertices;
    }

    int batches = 0;
    int vertices = 0;

  private:
    engine::DirectorServices* _previous;
};

}  // namespace test_support
