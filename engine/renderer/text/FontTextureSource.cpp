/*
 * Holds the installed texture cache in one file-local pointer; get returns whatever install last
 * stored.
 */
#include "engine/renderer/text/FontTextureSource.h"

namespace engine {

namespace {
TextureCache* s_cache = nullptr;
}

TextureCache* FontTextureSource::get() { return s_cache; }

void FontTextureSource::install(TextureCache* cache) { s_cache = cache; }

}  // namespace engine
