#pragma once
// The glyphs of one font at one size as rectangles of page textures, with a letter
// definition per UTF-16 code unit, from which labels lay out and draw their text.
//
// A TrueType atlas grows while texts need new glyphs: it renders them into the current
// 512 × 512 page buffer, row by row, opens a new page when the page is full, and uploads only
// the rows each preparation touched. Glyphs too large for a page keep their advance but get
// no rectangle. Atlases of bitmap fonts and character maps are complete when they are made.
//
// Main thread only.

#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"

namespace engine {

class Font;
class FontFreeType;
class Texture2D;

struct FontLetterDefinition {
    float U = 0;  // left edge in its page, points
    float V = 0;  // top edge, points, rows counted from the top
    float width = 0;
    float height = 0;
    float offsetX = 0;  // from the pen position
    float offsetY = 0;  // of the rectangle's top below the line's top
    int textureID = 0;
    bool validDefinition = false;
    int xAdvance = 0;
};

class FontAtlas : public Ref {
  public:
    static constexpr int CacheTextureWidth = 512;
    static constexpr int CacheTextureHeight = 512;

    explicit FontAtlas(Font& font);
    ~FontAtlas() override;
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    void addLetterDefinition(char16_t letterCharUTF16, const FontLetterDefinition& definition);
    // False when there is no definition; otherwise `out` is filled and the result is its
    // valid flag.
    bool getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& out) const;

    // Renders the glyphs of `utf16Text` that have no definition yet. False when this is not a
    // TrueType atlas or nothing was new.
    bool prepareLetterDefinitions(const std::u16string& utf16Text);

    // Retains `texture` as page `slot`.
    void addTexture(Texture2D* texture, int slot);
    // The page, or null (and an empty entry) for an id without a page.
    Texture2D* getTexture(int slot);
    const std::unordered_map<int64_t, RefPtr<Texture2D>>& getTextures() const {
        return _atlasTextures;
    }
    void releaseTextures();

    void setLineHeight(float newHeight) { _lineHeight = newHeight; }
    float getLineHeight() const { return _lineHeight; }
    Font* getFont() const { return _font.get(); }
    size_t getLetterDefinitionCount() const { return _letterDefinitions.size(); }
    int getCurrentPage() const { return _currentPage; }

    void scaleFontLetterDefinition(float scaleFactor);
    // Every letter definition, for a caller that scales them for a while and puts them back.
    using LetterDefinitionMap = std::unordered_map<char16_t, FontLetterDefinition>;
    const LetterDefinitionMap& getLetterDefinitions() const { return _letterDefinitions; }
    void setLetterDefinitions(const LetterDefinitionMap& definitions) {
        _letterDefinitions = definitions;
    }

    // The character codes of the code units of `utf16Text` that have no definition, by the
    // font's character map (code unit to code).
    void findNewCharacters(const std::u16string& utf16Text,
                           std::map<char16_t, uint64_t>& charCodeMap);
    // Code units below 0x80 map to themselves; every other unit to its two-byte GB2312 code
    // (lead byte × 256 + trail byte), or 0 when GB2312 has no such character.
    void conversionU16TOGB2312(const std::u16string& utf16Text,
                               std::map<char16_t, uint64_t>& charCodeMap);

  private:
    RefPtr<Texture2D> makePage();
    void uploadRows(int firstRow, int rowCount);

    std::unordered_map<int64_t, RefPtr<Texture2D>> _atlasTextures;
    std::unordered_map<char16_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0;
    RefPtr<Font> _font;
    FontFreeType* _fontFreeType = nullptr;  // _font when it is a TrueType font
    iconv_t _iconv = nullptr;               // UTF-16LE to GB2312, opened on first use
    bool _iconvOpened = false;
    int _currentPage = 0;
    std::vector<unsigned char> _currentPageData;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0;
    float _currentPageOrigY = 0;
    int _letterPadding = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

}  // namespace engine
