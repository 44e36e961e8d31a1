#pragma once
// Where bitmap fonts and character maps load their images: the texture cache the director
// installs when it starts (and removes, with nullptr, when it goes). Tests install their own.
// Without one, fonts that need an image cannot be made.
//
// Main thread only.

namespace engine {

class TextureCache;

class FontTextureSource {
  public:
    // The installed cache, or null.
    static TextureCache* get();
    // Installs `cache` (not owned).
    static void install(TextureCache* cache);
};

}  // namespace engine
