/*
 * Holds one process-wide pointer to the installed director services and answers with NoDirector's
 * fixed values while none is installed. Installing also hooks the GL invalidation listener so the
 * installed matrix stacks are reset, and installing null unhooks it.
 */
#include "engine/core/DirectorServices.h"

#include "engine/gl/GLStateCache.h"

namespace engine {
namespace {

constexpr float kDefaultAnimationInterval = 1.0f / 60.0f;

class NoDirector final : public DirectorServices {
  public:
    Mat4 getProjectionMatrix() const override { return Mat4::IDENTITY; }
    Mat4 getModelViewMatrix() const override { return Mat4::IDENTITY; }
    unsigned int getTotalFrames() const override { return 0; }
    float getAnimationInterval() const override { return kDefaultAnimationInterval; }
    float getContentScaleFactor() const override { return 1.0f; }
    void resetMatrixStack() override {}
    void addDrawnBatches(int, int) override {}
};

NoDirector g_noDirector;
DirectorServices* g_installed = nullptr;

// Looks the services up through get() at call time, so it reaches whatever is installed when the
// invalidation happens.
void resetInstalledMatrixStack() { DirectorServices::get().resetMatrixStack(); }

}  // namespace

DirectorServices& DirectorServices::get() { return g_installed ? *g_installed : g_noDirector; }

void DirectorServices::install(DirectorServices* services) {
    g_installed = services;
    // The stand-in has no stacks to reset.
    GL::setInvalidationListener(services ? &resetInstalledMatrixStack : nullptr);
}

}  // namespace engine
