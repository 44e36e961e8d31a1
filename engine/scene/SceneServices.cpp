#include "engine/scene/SceneServices.h"

namespace engine {
namespace {

SceneServices* g_installed = nullptr;

}  // namespace

SceneServices* SceneServices::get() { return g_installed; }

void SceneServices::install(SceneServices* services) { g_installed = services; }

}  // namespace engine
