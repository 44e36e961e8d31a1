#pragma once
// What a TrueType label asks of its font: the file, the size in points, which glyphs to
// render in advance, distance fields, and an outline width in points; and the styles the
// label applies itself (italics, bold, underline, strike-through), which do not change the
// glyphs and so are not part of the atlas's key.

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
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;

    TTFConfig(const std::string& filePath = "", float size = 12,
              GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* customGlyphCollection = nullptr, bool useDistanceField = false,
              int outline = 0, bool useItalics = false, bool useBold = false,
              bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline),
          italics(useItalics),
          bold(useBold),
          underline(useUnderline),
          strikethrough(useStrikethrough) {}
};

}  // namespace engine
