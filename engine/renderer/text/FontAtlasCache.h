#pragma once
// The process-wide sharing of font atlases: one atlas per font file, size and outline (or
// ".fnt" file and image offset, or character map), among all the labels that use it. The map
// holds no reference of its own; an atlas's references are its labels', and the last
// release through releaseFontAtlas removes it. Keys are kept whole, however long.
//
// Main thread only.

#include <string>

#include "engine/core/Vec2.h"

namespace engine {

class FontAtlas;
class Texture2D;
struct TTFConfig;

class FontAtlasCache {
  public:
    // Each returns the shared atlas with one more reference for the caller, or makes the
    // font and its atlas on a miss; null when either cannot be made.
    static FontAtlas* getFontAtlasTTF(const TTFConfig* config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName,
                                      const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth,
                                          int itemHeight, int startCharMap);

    // Drops one reference of `atlas`; the last one also removes it from the cache. False for
    // null or an atlas the cache does not hold.
    static bool releaseFontAtlas(FontAtlas* atlas);

    // The keys the lookups file their atlases under.
    static std::string keyForTTF(const TTFConfig& config);
    static std::string keyForFNT(const std::string& fontFileName, const Vec2& imageOffset);

    // How many atlases the cache holds.
    static size_t getAtlasCount();
};

}  // namespace engine
