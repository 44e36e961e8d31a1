/*
 * Provides the per-glyph sprites that a Label hands out. Such a letter never draws itself: its
 * node stays hidden, and it writes its quad straight into the label's texture atlas at its atlas
 * index. Position changes reach the atlas through updateTransform, and colour and visibility reach
 * it through updateColor. Visibility is expressed as alpha 0, not by hiding the node.
 */
#include "engine/scene/LabelLetter.h"

#include <new>
#include <utility>

#include "engine/renderer/TextureAtlas.h"

namespace engine {

namespace {

constexpr float kOpaque = 255.0f;

}  // namespace

// Gives a letter with no texture, used for zero-size glyphs. It has no atlas, so updateColor
// returns early.
LabelLetter* LabelLetter::create() {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter == nullptr) return nullptr;
    if (!letter->init()) {
        delete letter;
        return nullptr;
    }
    letter->autorelease();
    return letter;
}

LabelLetter* LabelLetter::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    auto* letter = new (std::nothrow) LabelLetter();
    if (letter == nullptr) return nullptr;
    if (!letter->initWithTexture(texture, rect, rotated)) {
        delete letter;
        return nullptr;
    }
    // The node itself stays hidden: the letter draws only through the label's batch.
    letter->Sprite::setVisible(false);
    letter->autorelease();
    return letter;
}

void LabelLetter::setVisible(bool visible) {
    // The quad is kept and only its alpha drops to 0.
    _letterVisible = visible;
    updateColor();
}

void LabelLetter::draw(Renderer*, const Mat4&, uint32_t) {}

// Only a dirty letter writes its quad. With an 8×12 rect at offset (0, 0) and a pure translation
// by (18, 24), bl is (18, 24) and tr is (26, 36). Flipping swaps the corner coordinates.
void LabelLetter::updateTransform() {
    if (isDirty()) {
        _transformToBatch = getNodeToParentTransform();
        float x1 = _offsetPosition.x;
        float y1 = _offsetPosition.y;
        float x2 = x1 + _rect.size.width;
        float y2 = y1 + _rect.size.height;
        if (_flippedX) std::swap(x1, x2);
        if (_flippedY) std::swap(y1, y2);
        const float* m = _transformToBatch.m;
        auto corner = [&](float x, float y) {
            return Vec3(m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], _positionZ);
        };
        _quad.bl.vertices = corner(x1, y1);
        _quad.br.vertices = corner(x2, y1);
        _quad.tl.vertices = corner(x1, y2);
        _quad.tr.vertices = corner(x2, y2);
        // The quad is written only when the letter has an atlas and a valid index.
        if (_textureAtlas && _atlasIndex >= 0) _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

void LabelLetter::updateColor() {
    if (_textureAtlas == nullptr) return;
    Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b,
                   _letterVisible ? _displayedOpacity : 0);
    if (_opacityModifyRGB) {
        const float factor = colour.a / kOpaque;
        colour.r = static_cast<uint8_t>(colour.r * factor);
        colour.g = static_cast<uint8_t>(colour.g * factor);
        colour.b = static_cast<uint8_t>(colour.b * factor);
    }
    _quad.bl.colors = colour;
    _quad.br.colors = colour;
    _quad.tl.colors = colour;
    _quad.tr.colors = colour;
    if (_atlasIndex >= 0) _textureAtlas->updateQuad(_quad, _atlasIndex);
}

}  // namespace engine
