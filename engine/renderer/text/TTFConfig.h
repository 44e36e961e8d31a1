#pragma once
// What a TrueType label asks of its font: the file, the size in points, which glyphs to
// render in advance, distance fields, and an outline width in points.

#include <string>

#include "engine/renderer/text/FontFreeType.h"

namespace engine {

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;

    TTFConfig(const std::string& filePath = "", float size = 12,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false,
              int outline = 0)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline) {}
};

}  // namespace engine
