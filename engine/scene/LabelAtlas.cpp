/*
 * Draws a single line of text from a character-map image. Each byte of the string picks one
 * fixed-size cell of the map, and one quad per byte is written into the node's texture atlas.
 * Creation loads the image through the scene texture cache, then initWithTexture sizes the atlas
 * to the text length. setString grows the atlas when needed, rewrites every quad through
 * updateAtlasValues, sets the content size to one cell high and length cells wide, and sets how
 * many quads are drawn. updateColor later rewrites only the colours of the quads already there.
 */
#include "engine/scene/LabelAtlas.h"

#include <new>

#include "engine/core/DirectorServices.h"
#include "engine/log/Log.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SceneServices.h"

namespace engine {

namespace {

constexpr int kByteValues = 256;
constexpr int kOpaque = 255;

}  // namespace

// The label has no texture atlas yet, so setString only stores the text until one is set up.
LabelAtlas* LabelAtlas::create() {
    LabelAtlas* label = new (std::nothrow) LabelAtlas();
    if (label) label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               int itemWidth, int itemHeight, int startCharMap) {
    LabelAtlas* label = new (std::nothrow) LabelAtlas();
    if (label && label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        label->autorelease();
        return label;
    }
    // On a failed init the label was never autoreleased, so it is deleted here.
    delete label;
    return nullptr;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile,
                                int itemWidth, int itemHeight, int startCharMap) {
    SceneServices* services = SceneServices::get();
    TextureCache* cache = services ? services->getSceneTextureCache() : nullptr;
    // A missing services object, cache or image all end in the same logged failure.
    Texture2D* texture = cache ? cache->addImage(charMapFile) : nullptr;
    if (texture == nullptr) {
        log("LabelAtlas: character map '%s' does not load", charMapFile.c_str());
        return false;
    }
    return initWithString(text, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth,
                                int itemHeight, int startCharMap) {
    // The atlas starts with one quad of capacity per byte of the initial text.
    if (!initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size())))
        return false;
    // Set before setString because updateAtlasValues reads it to map bytes to cells.
    _mapStartChar = startCharMap;
    setString(text);
    return true;
}

void LabelAtlas::setString(const std::string& label) {
    if (!_textureAtlas) {
        _string = label;
        return;
    }
    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(label.size());
    // Growth is tried only when the text is longer than both the quad count and the capacity. If
    // the resize fails, the old string, quads and content size all stay.
    if (length > _textureAtlas->getTotalQuads() && length > _textureAtlas->getCapacity() &&
        !_textureAtlas->resizeCapacity(length)) {
        log("LabelAtlas: no room for %td characters", length);
        return;
    }
    _string = label;
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(length * _itemWidth), static_cast<float>(_itemHeight)));
    // A shorter string draws fewer quads, even though the atlas still holds the older ones beyond
    // it.
    _quadsToDraw = length;
}

void LabelAtlas::updateAtlasValues() {
    if (_itemsPerRow <= 0 || !_textureAtlas) return;
    Texture2D* texture = _textureAtlas->getTexture();
    if (texture == nullptr) return;
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    if (textureWide <= 0 || textureHigh <= 0) return;

    // Texture coordinates are in pixels, so cell sizes are scaled. With a 16-point cell, scale 2
    // and a 256-pixel-wide texture, column 3 spans u from 0.375 to 0.5.
    const float scale =
        _ignoreContentScaleFactor ? 1.0f : DirectorServices::get().getContentScaleFactor();
    const float itemWidthInPixels = _itemWidth * scale;
    const float itemHeightInPixels = _itemHeight * scale;

    const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(_string.size());
    if (length > _textureAtlas->getCapacity()) return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    const Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b,
                         _displayedOpacity);
    for (std::ptrdiff_t i = 0; i < length; ++i) {
        const unsigned char byte = static_cast<unsigned char>(_string[static_cast<size_t>(i)]);
        // Bytes below the first character wrap round to cells further along the map.
        const int cell = ((byte - _mapStartChar) % kByteValues + kByteValues) % kByteValues;
        const int row = cell / _itemsPerRow;
        const int column = cell % _itemsPerRow;

        const float left = itemWidthInPixels * column / textureWide;
        const float right = left + itemWidthInPixels / textureWide;
        const float top = itemHeightInPixels * row / textureHigh;
        const float bottom = top + itemHeightInPixels / textureHigh;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        // Vertices are in points: cell i spans x from i·width to (i+1)·width, with the bottom at y
        // 0.
        const float x0 = static_cast<float>(i * _itemWidth);
        const float x1 = static_cast<float>((i + 1) * _itemWidth);
        const float height = static_cast<float>(_itemHeight);
        quad.bl.vertices = Vec3(x0, 0, 0);
        quad.br.vertices = Vec3(x1, 0, 0);
        quad.tl.vertices = Vec3(x0, height, 0);
        quad.tr.vertices = Vec3(x1, height, 0);
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
    }
    // The quad count only ever grows here. Shrinking what is drawn is left to _quadsToDraw.
    if (length > 0 && length > _textureAtlas->getTotalQuads())
        _textureAtlas->addToTotalQuads(length - _textureAtlas->getTotalQuads());
}

void LabelAtlas::updateColor() {
    if (!_textureAtlas) return;
    Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        // Premultiplies the colour by opacity. For example, red 200 at opacity 128 becomes
        // 200·128/255 = 100.
        colour.r = static_cast<uint8_t>(colour.r * _displayedOpacity / kOpaque);
        colour.g = static_cast<uint8_t>(colour.g * _displayedOpacity / kOpaque);
        colour.b = static_cast<uint8_t>(colour.b * _displayedOpacity / kOpaque);
    }
    // Clamped to the capacity so the loop never runs past the quad array.
    const std::ptrdiff_t length = std::min<std::ptrdiff_t>(
        static_cast<std::ptrdiff_t>(_string.size()), _textureAtlas->getCapacity());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (std::ptrdiff_t i = 0; i < length; ++i) {
        // Each quad is copied, recoloured and written back through updateQuad rather than edited
        // in place.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = colour;
        _textureAtlas->updateQuad(quad, i);
    }
}

std::string LabelAtlas::getDescription() const {
    return "<LabelAtlas | Tag = " + std::to_string(_tag) + ", Label = '" + _string + "'>";
}

}  // namespace engine
