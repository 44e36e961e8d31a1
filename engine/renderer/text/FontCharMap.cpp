/*
 * Makes character-map fonts, whose glyphs are equal cells of one image, and their atlases. The
 * plist and file forms of create read or take the cell sizes, reject non-positive ones, load the
 * image through FontTextureSource's texture cache, and finish in the texture form, which returns
 * an autoreleased font. createFontAtlas then files one letter definition per whole cell, row by
 * row, all on page 0.
 */
#include "engine/renderer/text/FontCharMap.h"

#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Value.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontTextureSource.h"

namespace engine {

namespace {

Texture2D* loadImage(const std::string& path) {
    TextureCache* cache = FontTextureSource::get();
    // No cache means no image, logged like a failed load.
    Texture2D* texture = cache != nullptr ? cache->addImage(path) : nullptr;
    if (texture == nullptr) log("FontCharMap: cannot load the image \"%s\"", path.c_str());
    return texture;
}

int intValue(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    // A missing key gives 0, which the size checks then reject.
    return it == dict.end() ? 0 : it->second.asInt();
}

}  // namespace

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    // Everything up to and including the last '/'; a bare name gives rfind's npos + 1 = 0, an
    // empty directory.
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(path);
    auto name = dict.find("textureFilename");
    // Without textureFilename the path is only the directory, and loadImage fails.
    const std::string image = directory + (name == dict.end() ? "" : name->second.asString());
    const int itemWidth = intValue(dict, "itemWidth");
    const int itemHeight = intValue(dict, "itemHeight");
    const int firstChar = intValue(dict, "firstChar");
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap: cells of %d x %d in \"%s\"", itemWidth, itemHeight, plistFile.c_str());
        return nullptr;
    }
    Texture2D* texture = loadImage(image);
    if (texture == nullptr) return nullptr;
    return create(texture, itemWidth, itemHeight, firstChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight,
                                 int startCharMap) {
    // Checked before loading, so bad sizes never load an image.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap: cells of %d x %d in \"%s\"", itemWidth, itemHeight, charMapFile.c_str());
        return nullptr;
    }
    Texture2D* texture = loadImage(charMapFile);
    if (texture == nullptr) return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight,
                                 int startCharMap) {
    // Cells of no size would divide the image into no rows or columns (by zero).
    if (texture == nullptr || itemWidth <= 0 || itemHeight <= 0) {
        log("FontCharMap: no texture or cells of %d x %d", itemWidth, itemHeight);
        return nullptr;
    }
    auto* font = new FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    // Autoreleased: whoever keeps the font must retain it.
    font->autorelease();
    return font;
}

std::unique_ptr<int[]> FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                     int& outLetterCount) const {
    // Cells have no kerning; only the count is given.
    outLetterCount = static_cast<int>(text.size());
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas() {
    // The atlas's one reference is the caller's; as a non-TrueType atlas it starts with no page.
    auto* atlas = new FontAtlas(*this);
    const Size size = _texture->getContentSizeInPixels();
    // Whole cells only: an image 100 wide with cells 30 wide has 3 columns, and its last 10 pixels
    // go unused.
    const int rows = static_cast<int>(size.height / _itemHeight);
    const int columns = static_cast<int>(size.width / _itemWidth);
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    const float scale = DirectorServices::get().getContentScaleFactor();
    FontLetterDefinition def;
    def.textureID = 0;
    def.validDefinition = true;
    // The advance stays in pixels, while width, height, U and V are divided into points.
    def.xAdvance = _itemWidth;
    def.width = _itemWidth / scale;
    def.height = _itemHeight / scale;
    int charId = _mapStartChar;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            def.U = _itemWidth * column / scale;
            def.V = _itemHeight * row / scale;
            // Ids run row by row from the start: with 3 columns and start 32, row 1 column 0 is
            // 35. Only the low 16 bits are kept, so ids past 0xFFFF wrap to low code units.
            atlas->addLetterDefinition(static_cast<char16_t>(charId & 0xFFFF), def);
            ++charId;
        }
    }
    // The image is page 0, matching textureID 0 above.
    atlas->addTexture(_texture, 0);
    return atlas;
}

}  // namespace engine
