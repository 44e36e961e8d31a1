#pragma once
// A character map: one image cut into equal cells, one character per cell in code order
// from a first character, row by row from the top left. Its atlas has a definition per cell
// and the image as its one page. Cells must be at least one pixel each way.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/renderer/text/Font.h"

namespace engine {

class Texture2D;

class FontCharMap : public Font {
  public:
    // From a property list naming "textureFilename" (relative to the list), "itemWidth",
    // "itemHeight" and "firstChar". Autoreleased, or null.
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    FontAtlas* createFontAtlas() override;
    // No kerning: always null.
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outLetterCount) const override;

  private:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture),
          _mapStartChar(startCharMap),
          _itemWidth(itemWidth),
          _itemHeight(itemHeight) {}

    Texture2D* _texture;  // not retained: the texture cache keeps it
    int _mapStartChar;
    int _itemWidth;  // pixels
    int _itemHeight;
};

}  // namespace engine
