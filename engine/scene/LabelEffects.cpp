// How a Label looks and reaches the renderer: effects with their programs, colours, the letter
// sprites callers take out of a label, and the visit and draw steps.

#include <cmath>

#include "engine/gl/GLStateCache.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelLetter.h"
#include "engine/scene/LabelUnderlineNode.h"
#include "engine/scene/SceneServices.h"

namespace engine {

namespace {

// Byte channels are divided by or multiplied by this to convert between 0–255 bytes and 0–1
// floats.
constexpr float kOpaque = 255.0f;
// updateLetterSpriteScale treats a bitmap-font size at or below this as zero.
constexpr float kSizeEpsilon = 1.1920929e-7f;
// Bold is a white shadow this far to the right, plus one point between letters.
const Size kBoldShadowOffset(0.9f, 0);
// enableBold adds this to _additionalKerning, and disableEffect(BOLD) takes it back off.
constexpr float kBoldExtraKerning = 1;
// Underlines are a sixth of the line height thick.
constexpr float kUnderlineThicknessDivisor = 6;
// updateShaderProgram looks these names up in the current program. setUniformColor skips any
// location below zero, so a program without one of them sets no colour for it.
constexpr const char* kEffectColorUniform = "u_effectColor";
constexpr const char* kTextColorUniform = "u_textColor";

// Each channel is divided by 255, so (255, 128, 0, 255) becomes (1, about 0.502, 0, 1).
Color4F toColor4F(const Color4B& color) {
    return Color4F(color.r / kOpaque, color.g / kOpaque, color.b / kOpaque, color.a / kOpaque);
}

// Byte colour of a float colour, each channel truncated.
Color4B truncatedColor4B(const Color4F& color) {
    // The cast truncates, so 0.5 gives 127.5, which becomes 127 and not 128.
    return Color4B(static_cast<uint8_t>(color.r * kOpaque), static_cast<uint8_t>(color.g * kOpaque),
                   static_cast<uint8_t>(color.b * kOpaque),
                   static_cast<uint8_t>(color.a * kOpaque));
}

}  // namespace

// ---- Programs -------------------------------------------------------------------------------

void Label::updateShaderProgram() {
    // Picks a program name from the current effect. GLOW without a distance field leaves the name
    // null, so the program state is kept but the uniform locations are still read again. Any other
    // effect value returns at once and leaves the locations as they were.
    const char* name = nullptr;
    bool effectUniform = false;
    switch (_currLabelEffect) {
        case LabelEffect::NORMAL:
            // For NORMAL the order is: distance field first, then the A8 shader, then the shadow
            // flag, and last the NO_MVP position/texture/colour program.
            if (_useDistanceField) {
                name = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL;
            } else if (_useA8Shader) {
                name = GLProgram::SHADER_NAME_LABEL_NORMAL;
            } else if (_shadowEnabled) {
                name = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR;
            } else {
                name = GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
            }
            break;
        case LabelEffect::OUTLINE:
            name = GLProgram::SHADER_NAME_LABEL_OUTLINE;
            effectUniform = true;
            break;
        case LabelEffect::GLOW:
            if (_useDistanceField) {
                name = GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
                effectUniform = true;
            }
            break;
        default:
            return;
    }
    if (name != nullptr) {
        // If no state comes back, the label keeps the program state it already had.
        GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(name);
        if (state != nullptr) setGLProgramState(state);
    }
    GLProgram* program = getGLProgram();
    if (program == nullptr) return;
    // The effect-colour location is read again only for the outline and glow programs; otherwise
    // it keeps its earlier value. The text-colour location is read for every program.
    if (effectUniform) _uniformEffectColor = program->getUniformLocation(kEffectColorUniform);
    _uniformTextColor = program->getUniformLocation(kTextColorUniform);
}

// ---- Effects --------------------------------------------------------------------------------

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    // Setting _shadowDirty makes the next visit rebuild _shadowTransform. The blur radius is
    // ignored.
    _shadowDirty = true;
    _shadowEnabled = true;
    _shadowOffset = offset;
    _shadowColor3B = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    _shadowOpacity = shadowColor.a;

    // A shadow sprite is built here only when the system-font text sprite already exists and
    // neither dirty flag is set. _shadowColor4F still holds the previous colour at this point,
    // because it is updated only after this block.
    if (!_systemFontDirty && !_contentDirty && _textSprite) {
        const FontDefinition definition = makeFontDefinition();
        if (_shadowNode) {
            // If the colour is unchanged, only the existing shadow sprite is moved to the new
            // offset. A new colour drops the sprite and renders a new one.
            if (truncatedColor4B(_shadowColor4F) != shadowColor) {
                _shadowNode = nullptr;
                createShadowSpriteForSystemFont(definition);
            } else {
                _shadowNode->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
            }
        } else {
            createShadowSpriteForSystemFont(definition);
        }
    }
    _shadowColor4F = toColor4F(shadowColor);
    // Bitmap-font and charmap labels move to the position/texture/colour program whenever a shadow
    // is enabled.
    if (_currentLabelType == LabelType::BMFONT || _currentLabelType == LabelType::CHARMAP) {
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    }
}

void Label::createShadowSpriteForSystemFont(const FontDefinition& fontDefinition) {
    // If the text has no stroke and is filled with exactly the shadow's colour and alpha, the
    // shadow reuses the text sprite's texture. Otherwise the text is rendered again into a new
    // texture, with both fill and stroke set to the shadow colour.
    const bool sameAsText = !fontDefinition._stroke._strokeEnabled &&
                            fontDefinition._fontFillColor == _shadowColor3B &&
                            fontDefinition._fontAlpha == _shadowOpacity;
    Sprite* shadow = nullptr;
    if (sameAsText && _textSprite) {
        shadow = Sprite::createWithTexture(_textSprite->getTexture());
    } else {
        FontDefinition definition = fontDefinition;
        definition._fontFillColor = _shadowColor3B;
        definition._fontAlpha = _shadowOpacity;
        definition._stroke._strokeColor = _shadowColor3B;
        definition._stroke._strokeAlpha = _shadowOpacity;
        // The release below gives up the reference this function took with new. The result of
        // initWithString is not checked.
        auto* texture = new (std::nothrow) Texture2D();
        if (texture == nullptr) return;
        texture->initWithString(_utf8Text.c_str(), definition);
        shadow =
            Sprite::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
        texture->release();
    }
    if (shadow == nullptr) return;
    // The blend function is copied only after setBlendFunc has set one, which sets
    // _blendFuncDirty.
    if (_blendFuncDirty) shadow->setBlendFunc(_blendFunc);
    shadow->setCameraMask(getCameraMask(), true);
    shadow->setGlobalZOrder(getGlobalZOrder());
    // With anchor zero, the offset places the shadow's bottom-left corner. For example, an offset
    // of (2, −2) puts it two points right of the text and two points down.
    shadow->setAnchorPoint(Vec2::ZERO);
    shadow->setPosition(Vec2(_shadowOffset.width, _shadowOffset.height));
    // The shadow takes the label's current displayed tint and opacity, so it matches the text
    // sprite from its first frame.
    shadow->updateDisplayedColor(_displayedColor);
    shadow->updateDisplayedOpacity(_displayedOpacity);
    _shadowNode = shadow;
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    // A size of 0 or less returns early unless an outline is already the current effect, so such a
    // size can only recolour an existing outline.
    if (outlineSize <= 0 && _currLabelEffect != LabelEffect::OUTLINE) return;
    // For TTF labels the outline belongs to the font config, and the config is replaced only when
    // a positive size differs from the current one. Other label types set the effect here and mark
    // the content dirty when the colour or a positive size changes.
    if (_currentLabelType == LabelType::TTF) {
        _effectColorF = toColor4F(outlineColor);
        if (outlineSize > 0 && _fontConfig.outlineSize != outlineSize) {
            TTFConfig config = _fontConfig;
            config.outlineSize = outlineSize;
            setTTFConfig(config);
        }
    } else if (_effectColorF != outlineColor ||
               (outlineSize > 0 && _outlineSize != static_cast<float>(outlineSize))) {
        _effectColorF = toColor4F(outlineColor);
        _currLabelEffect = LabelEffect::OUTLINE;
        _contentDirty = true;
    }
    // A size of 0 or less recolours the outline already there and keeps its width; storing
    // it would switch the outline off while the effect still says OUTLINE.
    if (outlineSize > 0) _outlineSize = static_cast<float>(outlineSize);
}

void Label::enableGlow(const Color4B& glowColor) {
    // Non-TTF labels ignore glow. updateShaderProgram picks a glow program only when a distance
    // field is used, so the distance field is switched on first.
    if (_currentLabelType != LabelType::TTF) return;
    if (!_fontConfig.distanceFieldEnabled) {
        TTFConfig config = _fontConfig;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        _contentDirty = true;
    }
    _currLabelEffect = LabelEffect::GLOW;
    _effectColorF = toColor4F(glowColor);
    updateShaderProgram();
}

// disableEffect(ITALICS) sets the skew back to 0, so any skew set earlier is lost as well.
void Label::enableItalics() { setRotationSkewX(kItalicsSkewDegrees); }

void Label::enableBold() {
    // The guard keeps a second call from adding the kerning twice. Bold is a white shadow 0.9
    // points to the right; onDraw paints that shadow in the text colour, so the glyphs look
    // thicker.
    if (_boldEnabled) return;
    enableShadow(Color4B::WHITE, kBoldShadowOffset, 0);
    // STRING_TEXTURE labels get the shadow but no extra kerning.
    if (_currentLabelType != LabelType::STRING_TEXTURE) {
        setAdditionalKerning(_additionalKerning + kBoldExtraKerning);
    }
    _boldEnabled = true;
}

void Label::enableUnderline() {
    // A single underline node serves both underline and strikethrough. _contentDirty makes the
    // next content update draw its lines.
    if (_underlineNode) return;
    _underlineNode = LabelUnderlineNode::create();
    if (_underlineNode == nullptr) return;
    Node::addChild(_underlineNode, kUnderlineZOrder);
    _contentDirty = true;
}

void Label::enableStrikethrough() {
    // Strikethrough is the underline node plus this flag, which makes drawUnderline move each line
    // to half the line height.
    if (_strikethroughEnabled) return;
    enableUnderline();
    _strikethroughEnabled = true;
}

void Label::removeUnderlineNode() {
    if (_underlineNode == nullptr) return;
    // The field is cleared before the node is removed, so it never points at a node that has
    // already been removed.
    LabelUnderlineNode* node = _underlineNode;
    _underlineNode = nullptr;
    Node::removeChild(node, true);
}

void Label::disableEffect() { disableEffect(LabelEffect::ALL); }

// Each case does nothing when its effect is not active, so repeated calls do no harm. NORMAL has
// nothing to undo.
void Label::disableEffect(LabelEffect effect) {
    switch (effect) {
        case LabelEffect::NORMAL:
            break;
        case LabelEffect::OUTLINE:
            if (_currLabelEffect == LabelEffect::OUTLINE) {
                if (_currentLabelType == LabelType::TTF) {
                    TTFConfig config = _fontConfig;
                    // A TTF outline is removed by setting the font config's outline size to 0.
                    config.outlineSize = 0;
                    setTTFConfig(config);
                }
                _currLabelEffect = LabelEffect::NORMAL;
                _contentDirty = true;
            }
            break;
        case LabelEffect::SHADOW:
            if (_shadowEnabled) {
                _shadowEnabled = false;
                // Dropping the shadow sprite and picking the program again lets a plain label
                // return to the NO_MVP program.
                _shadowNode = nullptr;
                updateShaderProgram();
            }
            break;
        case LabelEffect::GLOW:
            if (_currLabelEffect == LabelEffect::GLOW) {
                _currLabelEffect = LabelEffect::NORMAL;
                updateShaderProgram();
            }
            break;
        case LabelEffect::ITALICS:
            setRotationSkewX(0);
            break;
        case LabelEffect::BOLD:
            if (_boldEnabled) {
                _boldEnabled = false;
                // Both the kerning and the shadow are removed, including a shadow set by
                // enableShadow after bold was enabled.
                _additionalKerning -= kBoldExtraKerning;
                disableEffect(LabelEffect::SHADOW);
            }
            break;
        case LabelEffect::UNDERLINE:
            removeUnderlineNode();
            break;
        case LabelEffect::STRIKETHROUGH:
            // Underline and strikethrough share one node, so disabling either one removes the
            // lines of both.
            _strikethroughEnabled = false;
            removeUnderlineNode();
            break;
        case LabelEffect::ALL:
            // SHADOW comes before BOLD, so bold's own shadow step finds the shadow already off.
            // NORMAL and ALL are left out of the list, so ALL never recurses into itself.
            for (LabelEffect each : {LabelEffect::SHADOW, LabelEffect::GLOW, LabelEffect::OUTLINE,
                                     LabelEffect::ITALICS, LabelEffect::BOLD,
                                     LabelEffect::UNDERLINE, LabelEffect::STRIKETHROUGH}) {
                disableEffect(each);
            }
            break;
    }
}

void Label::drawUnderline() {
    // Expects _underlineNode to be set.
    _underlineNode->clear();
    if (_numberOfLines > 0 && !_linesWidth.empty() && _fontAtlas) {
        const float lineHeight = _textDesiredHeight / static_cast<float>(_numberOfLines);
        _underlineNode->setLineWidth(
            static_cast<float>(static_cast<int>(lineHeight / kUnderlineThicknessDivisor)));
        for (int line = 0; line < _numberOfLines; ++line) {
            const auto i = static_cast<size_t>(line);
            // Drawing stops early if the per-line width or offset arrays are shorter than
            // _numberOfLines.
            if (i >= _linesWidth.size() || i >= _linesOffsetX.size()) break;
            float y = static_cast<float>(_numberOfLines - line - 1) * lineHeight;
            if (_strikethroughEnabled) y += lineHeight / 2;
            _underlineNode->drawLine(Vec2(_linesOffsetX[i], y),
                                     Vec2(_linesWidth[i] + _linesOffsetX[i], y), _textColorF);
        }
    } else if (_textSprite) {
        // System-font sprite path: one line across the sprite's full width. A height of 20 gives a
        // thickness of 3, truncated from 3.33. The colour is the sprite's displayed colour at full
        // alpha.
        const Size size = _textSprite->getContentSize();
        _underlineNode->setLineWidth(
            static_cast<float>(static_cast<int>(size.height / kUnderlineThicknessDivisor)));
        const float y = _strikethroughEnabled ? size.height / 2 : 0;
        const Color3B& colour = _textSprite->getDisplayedColor();
        _underlineNode->drawLine(
            Vec2(0, y), Vec2(size.width, y),
            Color4F(colour.r / kOpaque, colour.g / kOpaque, colour.b / kOpaque, 1.0f));
    }
}

// ---- Colours --------------------------------------------------------------------------------

void Label::setTextColor(const Color4B& color) {
    // Only STRING_TEXTURE labels mark their content dirty when the colour changes. TTF labels pass
    // _textColorF to the shader as a uniform in onDraw.
    if (_currentLabelType == LabelType::STRING_TEXTURE && _textColor != color) {
        _contentDirty = true;
    }
    _textColor = color;
    _textColorF = toColor4F(color);
}

// Writes the displayed colour into every quad of every batch atlas. With opacity-modifies-RGB,
// colour (200, 100, 50) at opacity 128 uses a factor of about 0.502 and becomes (100, 50, 25).
void Label::updateColor() {
    if (_batchNodes.empty()) return;
    Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_isOpacityModifyRGB) {
        const float factor = _displayedOpacity / kOpaque;
        colour.r = static_cast<uint8_t>(colour.r * factor);
        colour.g = static_cast<uint8_t>(colour.g * factor);
        colour.b = static_cast<uint8_t>(colour.b * factor);
    }
    for (SpriteBatchNode* batchNode : _batchNodes) {
        TextureAtlas* atlas = batchNode->getTextureAtlas();
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        const std::ptrdiff_t count = atlas->getTotalQuads();
        for (std::ptrdiff_t index = 0; index < count; ++index) {
            // Each quad is copied, recoloured and written back through updateQuad.
            V3F_C4B_T2F_Quad quad = quads[index];
            quad.bl.colors = colour;
            quad.br.colors = colour;
            quad.tl.colors = colour;
            quad.tr.colors = colour;
            atlas->updateQuad(quad, index);
        }
    }
    // Letters handed out keep their own look (a hidden letter stays hidden after a layout).
    for (auto& entry : _letters) entry.second->updateColor();
}

void Label::setOpacityModifyRGB(bool isOpacityModifyRGB) {
    // The colour is written again only when the flag actually changes.
    if (isOpacityModifyRGB == _isOpacityModifyRGB) return;
    _isOpacityModifyRGB = isOpacityModifyRGB;
    updateColor();
}

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    if (_textSprite) {
        _textSprite->updateDisplayedColor(_displayedColor);
        if (_shadowNode) _shadowNode->updateDisplayedColor(_displayedColor);
        // The underline's colour comes from the text sprite's displayed colour, so it must be
        // redrawn after a tint change.
        if (_underlineNode) _contentDirty = true;
    }
    for (auto& entry : _letters) entry.second->updateDisplayedColor(_displayedColor);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // The underline is not redrawn here because drawUnderline always uses alpha 1.
    if (_textSprite) {
        _textSprite->updateDisplayedOpacity(_displayedOpacity);
        if (_shadowNode) _shadowNode->updateDisplayedOpacity(_displayedOpacity);
    }
    for (auto& entry : _letters) entry.second->updateDisplayedOpacity(_displayedOpacity);
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // _blendFuncDirty lets a shadow sprite created later pick up this blend function.
    _blendFuncDirty = true;
    if (_textSprite) {
        _textSprite->setBlendFunc(blendFunc);
        if (_shadowNode) _shadowNode->setBlendFunc(blendFunc);
    }
}

// ---- Letters --------------------------------------------------------------------------------

Vec2 Label::letterPosition(const LetterInfo& info, const FontLetterDefinition& def) const {
    const auto line = static_cast<size_t>(info.lineIndex);
    // Returns the glyph's centre. For example, positionX 10, width 8 and a line offset of 4 give x
    // = 18; positionY 30, height 12 and _letterOffsetY 0 give y = 24. A line with no offset entry
    // uses 0.
    const float offsetX = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0;
    return Vec2(info.positionX + def.width / 2 + offsetX,
                info.positionY - def.height / 2 + _letterOffsetY);
}

Sprite* Label::getLetter(int letterIndex) {
    // Labels drawn as a single system-font texture have no separate letters. Content is updated
    // first, so _lettersInfo matches the current text.
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE) return nullptr;
    if (_contentDirty) updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString) return nullptr;
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    if (!info.valid || _fontAtlas == nullptr) return nullptr;

    auto found = _letters.find(letterIndex);
    // Each index gets one sprite, which is returned on every later call until it is removed.
    if (found != _letters.end()) return found->second;

    FontLetterDefinition def;
    _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
    // The glyph's texture ID must name an existing batch node.
    if (def.textureID < 0 || def.textureID >= _batchNodes.size()) return nullptr;
    LabelLetter* letter = nullptr;
    // A zero-size glyph gets an empty letter with no texture atlas, so its quad writes do nothing.
    if (def.width <= 0 || def.height <= 0) {
        letter = LabelLetter::create();
    } else {
        SpriteBatchNode* batchNode = _batchNodes.at(def.textureID);
        letter = LabelLetter::createWithTexture(_fontAtlas->getTexture(def.textureID),
                                                Rect(def.U, def.V, def.width, def.height));
        if (letter == nullptr) return nullptr;
        letter->setTextureAtlas(batchNode->getTextureAtlas());
        letter->setAtlasIndex(info.atlasIndex);
    }
    if (letter == nullptr) return nullptr;
    letter->setPosition(letterPosition(info, def));
    // The quad in the batch is the letter's from now on: write it in place before anything
    // (the opacity below) writes the letter's quad back, which still holds its local corners.
    letter->setDirty(true);
    letter->updateTransform();
    letter->updateDisplayedColor(_displayedColor);
    letter->setOpacity(_realOpacity);
    // The letter is added as a child, so Label::removeChild can keep _letters in step when it is
    // removed.
    Node::addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

// Runs after a layout change. Letters past the new text are removed; for example, if the text
// shrinks from 10 to 6 letters, letters 6 to 9 go. Every other letter is rebound to its current
// glyph rectangle, atlas slot, position and scale, and its quad and colour are written again.
void Label::updateLetterSprites() {
    FontLetterDefinition def;
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* sprite = it->second;
        if (index >= _lengthOfString || static_cast<size_t>(index) >= _lettersInfo.size()) {
            // Node::removeChild is called directly, not the Label override, so _letters is changed
            // only through the iterator erase here.
            Node::removeChild(sprite, true);
            it = _letters.erase(it);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
        _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
        if (def.textureID >= 0 && def.textureID < _batchNodes.size()) {
            SpriteBatchNode* batchNode = _batchNodes.at(def.textureID);
            sprite->setTextureAtlas(batchNode->getTextureAtlas());
            sprite->setTexture(_fontAtlas->getTexture(def.textureID));
            if (def.width <= 0 || def.height <= 0) {
                // A zero-size glyph is detached from the atlas, so it no longer writes into any
                // slot.
                sprite->setTextureAtlas(nullptr);
            } else {
                sprite->setTextureRect(Rect(def.U, def.V, def.width, def.height), false,
                                       Size(def.width, def.height));
                sprite->setTextureAtlas(batchNode->getTextureAtlas());
                sprite->setAtlasIndex(info.atlasIndex);
            }
        }
        sprite->setPosition(letterPosition(info, def));
        updateLetterSpriteScale(sprite);
        sprite->setDirty(true);
        sprite->updateTransform();
        sprite->updateColor();
        ++it;
    }
}

void Label::updateLetterSpriteScale(Sprite* sprite) {
    // A bitmap font whose own size is 0 keeps scale 1 (updateBMFontScale), like every other
    // kind: a scale of 0 would hide every letter.
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > kSizeEpsilon) {
        sprite->setScale(_bmfontScale);
    } else {
        sprite->setScale(1.0f);
    }
}

void Label::removeChild(Node* child, bool cleanup) {
    // Keeps _underlineNode and _letters in step when a child is removed from outside. A later
    // getLetter for that index creates a new sprite.
    Node::removeChild(child, cleanup);
    if (child == _underlineNode) _underlineNode = nullptr;
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    Node::removeAllChildrenWithCleanup(cleanup);
    _underlineNode = nullptr;
    _letters.clear();
}

// ---- Drawing --------------------------------------------------------------------------------

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Content is updated before any transform is processed, so this frame uses the current layout.
    if (!_visible || (_utf8Text.empty() && _children.empty())) return;
    if (_systemFontDirty || _contentDirty) updateContent();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    if (!_utf8Text.empty() && _shadowEnabled && (_shadowDirty || (flags & FLAGS_DIRTY_MASK) != 0)) {
        // The shadow transform is built by moving _position by the offset for a moment. With
        // position (100, 50) and offset (2, −2), it is computed at (102, 48). Marking the
        // transform dirty both times makes the normal transform be rebuilt from the restored
        // position.
        const Vec2 position = _position;
        _position = position + Vec2(_shadowOffset.width, _shadowOffset.height);
        markTransformDirty();
        _shadowTransform = parentTransform * getNodeToParentTransform();
        _position = position;
        markTransformDirty();
        _shadowDirty = false;
    }

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // With no children, no text sprite and no camera that sees the label, there is nothing to
    // draw.
    if (_children.empty() && !_textSprite && !visibleByCamera) return;

    pushModelView();
    if (!_children.empty()) {
        sortAllChildren();
        // Children with negative z are drawn before the label's own content, and the rest are
        // drawn after it, starting from the returned index.
        const std::ptrdiff_t first = visitNegativeZ(_children, renderer, flags);
        drawSelf(visibleByCamera, renderer, flags);
        visitFrom(_children, first, renderer, flags);
    } else {
        drawSelf(visibleByCamera, renderer, flags);
    }
    popModelView();
}

void Label::drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags) {
    // The system-font path visits the shadow before the text so the shadow lies behind it. This
    // path does not check visibleByCamera.
    if (_textSprite) {
        if (_shadowNode) _shadowNode->visit(renderer, _modelViewTransform, flags);
        _textSprite->visit(renderer, _modelViewTransform, flags);
    } else if (visibleByCamera && !_utf8Text.empty()) {
        draw(renderer, _modelViewTransform, flags);
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (_batchNodes.empty() || _lengthOfString <= 0) return;
    // The draw is culled against the content size, using the current transform.
    if (!_visibility.isVisible(renderer, transform, _contentSize,
                               (flags & FLAGS_TRANSFORM_DIRTY) != 0)) {
        return;
    }

    // Bitmap-font and charmap labels without a shadow send one quad command for the first batch's
    // atlas only. The letters are brought up to date first so their quads are current.
    const bool quadPath = !_shadowEnabled && (_currentLabelType == LabelType::BMFONT ||
                                              _currentLabelType == LabelType::CHARMAP);
    _lastDrawUsedQuadCommand = quadPath;
    if (quadPath) {
        for (auto& entry : _letters) entry.second->updateTransform();
        TextureAtlas* atlas = _batchNodes.at(0)->getTextureAtlas();
        _quadCommand.init(_globalZOrder, atlas->getTexture()->getName(), getGLProgramState(),
                          _blendFunc, atlas->getQuads(), atlas->getTotalQuads(), transform, flags);
        renderer->addCommand(&_quadCommand);
    } else {
        _customCommand.init(_globalZOrder, transform, flags);
        const bool transformUpdated = (flags & FLAGS_TRANSFORM_DIRTY) != 0;
        // The lambda runs when the renderer executes the command, which is after draw returns. It
        // captures this and a copy of the transform.
        _customCommand.func = [this, transform, transformUpdated]() {
            onDraw(transform, transformUpdated);
        };
        renderer->addCommand(&_customCommand);
    }
}

void Label::setUniformColor(int location, const Color4F& color) {
    GLProgram* program = getGLProgram();
    // A location below zero means the uniform was not found, so nothing is set.
    if (program == nullptr || location < 0) return;
    program->setUniformLocationWith4f(location, color.r, color.g, color.b, color.a);
}

void Label::drawBatches() {
    for (SpriteBatchNode* batchNode : _batchNodes) batchNode->getTextureAtlas()->drawQuads();
}

void Label::onDraw(const Mat4& transform, bool /*transformUpdated*/) {
    GLProgram* program = getGLProgram();
    if (program == nullptr) return;
    program->use();
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The shadow pass runs first, under _shadowTransform. setUniformsForBuiltins then switches
    // back to the label's transform for the text.
    if (_shadowEnabled) onDrawShadow(program, _boldEnabled ? _textColorF : _shadowColor4F);

    program->setUniformsForBuiltins(transform);
    for (auto& entry : _letters) entry.second->updateTransform();
    if (_currentLabelType == LabelType::TTF) {
        switch (_currLabelEffect) {
            // An outline takes two passes. The first draws with the outline colour. Then the
            // effect alpha is set to 0, and the drawBatches after the switch draws the plain fill
            // on top.
            case LabelEffect::OUTLINE: {
                setUniformColor(_uniformTextColor, _textColorF);
                setUniformColor(_uniformEffectColor, _effectColorF);
                drawBatches();
                Color4F clear = _effectColorF;
                clear.a = 0;
                setUniformColor(_uniformEffectColor, clear);
                break;
            }
            case LabelEffect::GLOW:
                setUniformColor(_uniformEffectColor, _effectColorF);
                setUniformColor(_uniformTextColor, _textColorF);
                break;
            case LabelEffect::NORMAL:
                setUniformColor(_uniformTextColor, _textColorF);
                break;
            // Other effects, and every non-TTF label, set no colour uniforms.
            default:
                break;
        }
    }
    drawBatches();
}

void Label::onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor) {
    // TTF shadows are coloured through the uniforms.
    if (_currentLabelType == LabelType::TTF) {
        setUniformColor(_uniformTextColor, shadowColor);
        if (_currLabelEffect == LabelEffect::OUTLINE || _currLabelEffect == LabelEffect::GLOW) {
            setUniformColor(_uniformEffectColor, shadowColor);
        }
        glProgram->setUniformsForBuiltins(_shadowTransform);
        for (auto& entry : _letters) entry.second->updateTransform();
        drawBatches();
        return;
    }
    // Other label types have their colour in the vertex data, so the displayed opacity and the
    // colour are set to the shadow's for this pass and then restored. A shadow alpha of 0.5 gives
    // an opacity of 127.
    const Color3B oldColor = _realColor;
    const uint8_t oldOpacity = _displayedOpacity;
    _displayedOpacity = static_cast<uint8_t>(shadowColor.a * kOpaque);
    setColor(Color3B(static_cast<uint8_t>(shadowColor.r * kOpaque),
                     static_cast<uint8_t>(shadowColor.g * kOpaque),
                     static_cast<uint8_t>(shadowColor.b * kOpaque)));
    glProgram->setUniformsForBuiltins(_shadowTransform);
    for (auto& entry : _letters) entry.second->updateTransform();
    drawBatches();
    _displayedOpacity = oldOpacity;
    setColor(oldColor);
}

void Label::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    // The shadow sprite takes the z order only while a text sprite exists.
    if (_textSprite) {
        _textSprite->setGlobalZOrder(globalZOrder);
        if (_shadowNode) _shadowNode->setGlobalZOrder(globalZOrder);
    }
}

void Label::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (_textSprite) _textSprite->setCameraMask(mask, applyChildren);
    // The shadow sprite takes the camera mask even when there is no text sprite.
    if (_shadowNode) _shadowNode->setCameraMask(mask, applyChildren);
}

}  // namespace engine
