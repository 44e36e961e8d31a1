#pragma once
// The base of nodes that draw a grid of equal tiles cut from one texture: every tile is a quad
// of a texture atlas the node owns, and the first quadsToDraw quads are drawn with one quad
// command. The subclass (LabelAtlas) writes the quads; this class holds the grid geometry,
// the colour and blending, and draws. No culling.
//
// A tile size of zero or less gives a grid of no items (logged), never a division by zero.
//
// Main thread only.

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class AtlasNode : public Node, public TextureProtocol {
  public:
    // Autoreleased, or null when the texture file does not load or the atlas cannot be made.
    static AtlasNode* create(const std::string& filename, int tileWidth, int tileHeight,
                             int itemsToRender);

    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                          int itemsToRender);
    // Room for itemsToRender quads over the texture; false without an atlas.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Fills the quads; nothing here.
    virtual void updateAtlasValues() {}

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    std::ptrdiff_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(std::ptrdiff_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // The colour as set; the node's colour is premultiplied by the opacity when opacity
    // modifies RGB.
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // Measure the texture in pixels instead of points from the next calculateMaxItems.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }

    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    AtlasNode() = default;
    ~AtlasNode() override;

    void calculateMaxItems();
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified = Color3B::BLACK;
    RefPtr<TextureAtlas> _textureAtlas;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    std::ptrdiff_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

}  // namespace engine
