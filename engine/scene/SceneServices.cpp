#include "engine/scene/SceneServices.h"

#include "engine/renderer/text/FontTextureSource.h"

namespace engine {
namespace {

SceneServices* g_installed = nullptr;

}  // namespace

TextureCache* SceneServices::getSceneTextureCache() const { return FontTextureSource::get(); }

SceneServices* SceneServices::get() { return g_installed; }

void SceneServices::install(SceneServices* services) { g_installed = services; }

}  // namespace engine
