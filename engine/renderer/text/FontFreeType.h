#pragma once
// A TrueType or OpenType font opened through FreeType: one face at one size, rendering glyphs
// as coverage bitmaps, as coverage plus an outline drawn by FreeType's stroker (two bytes a
// pixel: outline, then glyph), or as signed distance fields, for the font atlas to pack.
//
// Font files are read once per path and shared by every font of that path (the font-data
// cache). The FreeType library is made on first use and closed by shutdownFreeType when the
// director resets; fonts still alive then belong to the closed library and neither close
// their face nor touch the new cache when they go.
//
// Faces stored in the compact-glyph format get their outlines from the "ftf" module's
// reader; everything after the outline (stroking, rendering) is the same for every face.
//
// Main thread only.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/renderer/text/Font.h"

namespace engine {

enum class GlyphCollection : int32_t { DYNAMIC = 0, NEHE = 1, ASCII = 2, CUSTOM = 3 };

class FontFreeType : public Font {
  public:
    // Distance-field spread on each side of a glyph, pixels.
    static constexpr int DistanceMapSpread = 3;
    // Width and height of an atlas page in pixels.
    static constexpr int kPageSize = 512;

    // A font with one reference for the caller, or null when the file cannot be read or
    // FreeType rejects the face, its character maps or the size.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false,
                                int outline = 0);

    // Closes the library and empties the font-data cache.
    static void shutdownFreeType();
    // How many fonts share the cached data of `fontName` (0 when none is cached).
    static int getFontDataReferenceCount(const std::string& fontName);

    FontFreeType(bool distanceFieldEnabled = false, int outline = 0);
    ~FontFreeType() override;
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    bool createFontObject(const std::string& fontName, float fontSize);

    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outLetterCount) const override;
    int getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const;
    int getFontMaxHeight() const override { return _lineHeight; }
    int getFontAscender() const;

    // The glyph of `theChar` as a bitmap of outWidth × outHeight pixels (one byte a pixel, or
    // two with an outline), its rectangle relative to the pen (y down from the baseline) and
    // its advance. Null, with zero sizes, when the glyph cannot be rendered. The bitmap
    // belongs to the font and is valid until the next glyph is asked for.
    const unsigned char* getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight,
                                        Rect& outRect, int& xAdvance);

    // Copies a glyph bitmap into a page of kPageSize × kPageSize pixels (two bytes a pixel
    // with an outline) at (posX, posY); with distance fields the bitmap is first turned into
    // a distance map 2 × DistanceMapSpread larger. What falls outside the page is clipped.
    void renderCharAt(unsigned char* dest, int posX, int posY, const unsigned char* bitmap,
                      long bitmapWidth, long bitmapHeight);

    // A signed distance map of (width + 6) × (height + 6) bytes: 128 on the edge, higher
    // inside, 16 levels per pixel of distance.
    static std::vector<unsigned char> makeDistanceMap(const unsigned char* img, long width,
                                                      long height);

    FT_Encoding getEncoding() const { return _encoding; }
    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    const std::string& getFontName() const { return _fontName; }
    FT_Face getFontRef() const { return _fontRef; }
    bool isCompactGlyphFace() const { return _compactGlyphs; }
    void setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);

  private:
    static FT_Library getFTLibrary();
    bool loadOutlineFor(FT_UInt glyphIndex, FT_Outline& outline, FT_Pos& advance,
                        bool& ownsOutline);
    const unsigned char* renderGlyph(FT_UInt glyphIndex, long& outWidth, long& outHeight,
                                     Rect& outRect, int& xAdvance);
    bool renderOutlineBorder(FT_UInt glyphIndex, std::vector<unsigned char>& bitmap, FT_BBox& box);
    bool liveInCurrentLibrary() const;
    const char* glyphCollectionText() const;

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled;
    float _outlineSize = 0;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;  // not retained: the atlas holds this font
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;

    bool _compactGlyphs = false;
    // The library generation the face and stroker belong to, and whether this font holds a
    // reference on the font-data cache entry of _fontName.
    unsigned int _libraryGeneration = 0;
    bool _holdsFontData = false;
    std::vector<unsigned char> _glyphBuffer;  // bitmaps handed out by getGlyphBitmap
};

}  // namespace engine
