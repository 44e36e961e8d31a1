/*
 * Sets up and draws a grid of equal tiles cut from one texture. create and initWithTileFile load
 * the texture through the scene services' texture cache and pass it to initWithTexture, which
 * builds the atlas, picks the blend function from the texture's alpha, counts the tiles the
 * texture holds and picks the shader. The colour setters keep the colour as set in
 * _colorUnmodified and give the node a copy scaled by the displayed opacity while opacity modifies
 * RGB. draw sends the first _quadsToDraw quads as one quad command.
 */
#include "engine/scene/AtlasNode.h"

#include <new>

#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SceneServices.h"

namespace engine {

namespace {

// Full opacity; the divisor that scales a colour channel by the displayed opacity.
constexpr int kOpaque = 255;

}  // namespace

AtlasNode* AtlasNode::create(const std::string& filename, int tileWidth, int tileHeight,
                             int itemsToRender) {
    AtlasNode* node = new (std::nothrow) AtlasNode();
    if (node && node->initWithTileFile(filename, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    // A node whose init failed was never autoreleased, so it is freed here; deleting a null node
    // does nothing.
    delete node;
    return nullptr;
}

AtlasNode::~AtlasNode() = default;

bool AtlasNode::initWithTileFile(const std::string& tile, int tileWidth, int tileHeight,
                                 int itemsToRender) {
    SceneServices* services = SceneServices::get();
    // Without scene services or a texture cache the texture stays null and init fails with the log
    // line.
    TextureCache* cache = services ? services->getSceneTextureCache() : nullptr;
    Texture2D* texture = cache ? cache->addImage(tile) : nullptr;
    if (texture == nullptr) {
        log("AtlasNode: tile image '%s' does not load", tile.c_str());
        return false;
    }
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool AtlasNode::initWithTexture(Texture2D* texture, int tileWidth, int tileHeight,
                                int itemsToRender) {
    _itemWidth = tileWidth;
    _itemHeight = tileHeight;
    // White and true before updateBlendFunc: its setOpacityModifyRGB reads getColor, which then
    // yields _colorUnmodified, so the node starts white whichever blend is chosen.
    _colorUnmodified = Color3B::WHITE;
    _isOpacityModifyRGB = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;

    _textureAtlas = TextureAtlas::createWithTexture(texture, itemsToRender);
    if (!_textureAtlas) {
        log("AtlasNode: no texture atlas for %d items", itemsToRender);
        return false;
    }
    updateBlendFunc();
    Texture2D* atlasTexture = _textureAtlas->getTexture();
    // Restated after updateBlendFunc; a null atlas texture gives false.
    _isOpacityModifyRGB = atlasTexture && atlasTexture->hasPremultipliedAlpha();
    calculateMaxItems();
    // Starts at itemsToRender, so every quad the atlas has room for is drawn until a subclass sets
    // fewer.
    _quadsToDraw = itemsToRender;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

void AtlasNode::calculateMaxItems() {
    Texture2D* texture = _textureAtlas ? _textureAtlas->getTexture() : nullptr;
    if (texture == nullptr || _itemWidth <= 0 || _itemHeight <= 0) {
        if (_itemWidth <= 0 || _itemHeight <= 0)
            log("AtlasNode: tile size %d x %d holds no items", _itemWidth, _itemHeight);
        _itemsPerRow = 0;
        _itemsPerColumn = 0;
        return;
    }
    // Example: a 256 × 128 texture with 32 × 16 tiles gives 8 per row and 8 per column; a 100-wide
    // texture with 32-wide tiles gives 3 per row, the int conversion cutting off the remainder.
    const Size size =
        _ignoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    _itemsPerColumn = static_cast<int>(size.height / _itemHeight);
    _itemsPerRow = static_cast<int>(size.width / _itemWidth);
}

void AtlasNode::updateBlendFunc() {
    Texture2D* texture = _textureAtlas->getTexture();
    // Premultiplied textures blend with ALPHA_PREMULTIPLIED and let opacity scale RGB; other
    // textures, and a null one, use ALPHA_NON_PREMULTIPLIED and keep the colour as set.
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

Texture2D* AtlasNode::getTexture() const {
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void AtlasNode::setTexture(Texture2D* texture) {
    if (!_textureAtlas) return;
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
    // Restated after updateBlendFunc so that a null texture leaves opacity off RGB.
    _isOpacityModifyRGB = texture && texture->hasPremultipliedAlpha();
}

const Color3B& AtlasNode::getColor() const {
    // While opacity modifies RGB the node holds the scaled colour, so the colour as set comes from
    // _colorUnmodified.
    return _isOpacityModifyRGB ? _colorUnmodified : Node::getColor();
}

void AtlasNode::setColor(const Color3B& color) {
    _colorUnmodified = color;
    Color3B shown = color;
    if (_isOpacityModifyRGB) {
        // Example: red 200 at displayed opacity 128 gives 200 × 128 / 255 = 100 in integer
        // arithmetic.
        shown.r = static_cast<uint8_t>(shown.r * _displayedOpacity / kOpaque);
        shown.g = static_cast<uint8_t>(shown.g * _displayedOpacity / kOpaque);
        shown.b = static_cast<uint8_t>(shown.b * _displayedOpacity / kOpaque);
    }
    Node::setColor(shown);
}

void AtlasNode::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    // Reapplies the colour as set so the node's scaled colour follows the new opacity.
    if (_isOpacityModifyRGB) setColor(_colorUnmodified);
}

void AtlasNode::setOpacityModifyRGB(bool modify) {
    // Read under the old mode, so the colour as set survives the switch.
    const Color3B colour = getColor();
    _isOpacityModifyRGB = modify;
    setColor(colour);
}

void AtlasNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Texture2D* texture = getTexture();
    // Nothing is queued without an atlas, a texture or at least one quad to draw.
    if (!_textureAtlas || texture == nullptr || _quadsToDraw <= 0) return;
    _quadCommand.init(_globalZOrder, texture->getName(), getGLProgramState(), _blendFunc,
                      _textureAtlas->getQuads(), _quadsToDraw, transform, flags);
    renderer->addCommand(&_quadCommand);
}

}  // namespace engine
