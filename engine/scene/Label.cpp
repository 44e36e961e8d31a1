// Creation, font set-up, text and content rebuilding of Label. Layout lives in
// LabelTextFormatter.cpp, effects and drawing in LabelEffects.cpp.

#include "engine/scene/Label.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/core/DirectorServices.h"
#include "engine/core/EventCustom.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/StringUtf8.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontAtlasCache.h"
#include "engine/renderer/text/FontFNT.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/LabelUnderlineNode.h"

namespace engine {

namespace {

// Sizes closer to zero than this count as zero.
constexpr float kSizeEpsilon = 1.1920929e-7f;
// Fixed priorities of the two atlas listeners.
constexpr int kPurgeListenerPriority = 1;
constexpr int kResetListenerPriority = 2;

// Read from the director services on every call, so each BMFont load uses the current content
// scale factor.
float contentScaleFactor() { return DirectorServices::get().getContentScaleFactor(); }

// Finishes a factory: autoreleases the label, or deletes it when `ok` is false.
Label* finish(Label* label, bool ok) {
    // A failed nothrow allocation passes straight through as null.
    if (label == nullptr) return nullptr;
    if (!ok) {
        label->release();
        return nullptr;
    }
    // On success the caller gets an autoreleased label and must retain it to keep it beyond the
    // current pool.
    label->autorelease();
    return label;
}

}  // namespace

// ---- Creation -------------------------------------------------------------------------------

Label* Label::create() { return finish(new (std::nothrow) Label(), true); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                   float fontSize, const Size& dimensions,
                                   TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // A system-font label gets no atlas. The setters only record the name, size, box and text, and
    // the texture is rendered later by updateContent.
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label == nullptr) return nullptr;
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return finish(label, true);
}

// Takes a maximum line width instead of a box, and passes no vertical alignment to the
// constructor.
Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                            TextHAlignment hAlignment, int maxLineWidth) {
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label == nullptr) return nullptr;
    // If no atlas can be made for the config, applyTTFConfig has already reset the label, and
    // finish then releases it.
    if (!label->setTTFConfig(ttfConfig)) return finish(label, false);
    // setMaxLineWidth takes effect here because a freshly reset label has a label width of 0.
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return finish(label, true);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath,
                            float fontSize, const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) Label(hAlignment, vAlignment);
    if (label == nullptr) return nullptr;
    TTFConfig config(fontFilePath, fontSize);
    if (!label->setTTFConfig(config)) return finish(label, false);
    label->setDimensions(dimensions.width, dimensions.height);
    label->setString(text);
    return finish(label, true);
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text,
                               const TextHAlignment& hAlignment, int maxLineWidth,
                               const Vec2& imageOffset) {
    auto* label = new (std::nothrow) Label(hAlignment);
    if (label == nullptr) return nullptr;
    // A font size of 0 tells loadBMFont to take the size from the font file.
    if (!label->setBMFontFilePath(fntFile, imageOffset, 0)) return finish(label, false);
    label->setMaxLineWidth(static_cast<float>(maxLineWidth));
    label->setString(text);
    return finish(label, true);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (label == nullptr) return nullptr;
    // The charmap setter's result decides whether the label is autoreleased or released.
    return finish(label, label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap) {
    auto* label = new (std::nothrow) Label();
    if (label == nullptr) return nullptr;
    return finish(label, label->setCharMap(texture, itemWidth, itemHeight, startCharMap));
}

Label* Label::createWithCharMap(const std::string& plistFile) {
    auto* label = new (std::nothrow) Label();
    if (label == nullptr) return nullptr;
    return finish(label, label->setCharMap(plistFile));
}

// reset runs first to give every field its default. The alignments passed in are applied after it,
// because reset sets them to LEFT and TOP.
Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;

    EventDispatcher* dispatcher = getEventDispatcher();
    // Without a dispatcher the label registers no atlas listeners, so it never reacts to an atlas
    // purge or reset.
    if (dispatcher == nullptr) return;
    _purgeTextureListener =
        EventListenerCustom::create(EVENT_PURGE_FONTATLAS, [this](EventCustom* event) {
            // Only a TTF label whose own atlas is named by the event reacts; the listeners of
            // other labels receive the same event and return.
            if (_fontAtlas == nullptr || _currentLabelType != LabelType::TTF ||
                event->getUserData() != _fontAtlas) {
                return;
            }
            // The letter sprites drop the texture before the atlas reference goes back to the
            // cache.
            for (auto& entry : _letters) entry.second->setTexture(nullptr);
            // The reference goes back to the cache, so the label must not hand it back again
            // later: it only remembers which atlas the reset event will name.
            _purgedFontAtlas = _fontAtlas;
            releaseFontAtlas();
        });
    dispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, kPurgeListenerPriority);
    _resetTextureListener =
        EventListenerCustom::create(EVENT_RESET_FONTATLAS, [this](EventCustom* event) {
            // Reacts only when this label was purged earlier from the atlas that the event names.
            if (_purgedFontAtlas == nullptr || _currentLabelType != LabelType::TTF ||
                event->getUserData() != _purgedFontAtlas) {
                return;
            }
            // Cleared first, so a second reset event for the same atlas is ignored.
            _purgedFontAtlas = nullptr;
            // Reloads the stored config through the cache, taking a new atlas reference. It also
            // turns on again any italics, bold, underline or strikethrough flags in the config,
            // and it records the config's size as _originalFontSize.
            setTTFConfig(_fontConfig);
            std::vector<int> indices;
            // The indices are copied out before getLetter is called, so the loop does not walk
            // _letters while those calls run.
            for (const auto& entry : _letters) indices.push_back(entry.first);
            for (int index : indices) getLetter(index);
        });
    dispatcher->addEventListenerWithFixedPriority(_resetTextureListener, kResetListenerPriority);
}

Label::~Label() {
    _horizontalKernings.reset();
    // The atlas reference goes back to the cache only when one is held; a purged label has already
    // given its reference back.
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        _batchNodes.clear();
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _letters.clear();
    // Both listeners capture this, so they are removed here and cannot run on a destroyed label.
    EventDispatcher* dispatcher = getEventDispatcher();
    if (dispatcher) {
        if (_purgeTextureListener) dispatcher->removeEventListener(_purgeTextureListener);
        if (_resetTextureListener) dispatcher->removeEventListener(_resetTextureListener);
    }
}

// Returns the label to a system-font label with empty text and default settings. The constructor
// calls it, and every failed font load calls it, so a failed load leaves a plain system-font
// label.
void Label::reset() {
    _textSprite = nullptr;
    _shadowNode = nullptr;
    Node::removeAllChildrenWithCleanup(true);
    _underlineNode = nullptr;  // it was a child
    _reusedLetter = nullptr;
    _letters.clear();
    _batchNodes.clear();
    _lettersInfo.clear();
    // Only _fontAtlas holds a reference to give back; _purgedFontAtlas holds none and is simply
    // forgotten.
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
    _purgedFontAtlas = nullptr;

    _currentLabelType = LabelType::STRING_TEXTURE;
    _currLabelEffect = LabelEffect::NORMAL;
    // Content is not marked dirty, because the text is empty; the first setString with other text
    // marks it.
    _contentDirty = false;
    _numberOfLines = 0;
    _lengthOfString = 0;
    _utf16Text.clear();
    _utf8Text.clear();

    _fontConfig = TTFConfig();
    _outlineSize = 0;
    _bmFontPath.clear();
    _systemFontDirty = false;
    _systemFont = kDefaultSystemFontName;
    _systemFontSize = kDefaultSystemFontSize;

    _horizontalKernings.reset();
    _additionalKerning = 0;
    _lineHeight = 0;
    _lineSpacing = 0;
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0;
    _labelHeight = 0;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;

    _effectColorF = Color4F::BLACK;
    _textColor = Color4B::WHITE;
    _textColorF = Color4F::WHITE;
    setColor(Color3B::WHITE);

    _useDistanceField = false;
    _useA8Shader = false;
    _shadowDirty = false;
    _shadowEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _isOpacityModifyRGB = false;
    _visibility.reset();

    _enableWrap = true;
    _bmFontSize = -1;
    _bmfontScale = 1;
    _overflow = Overflow::NONE;
    _originalFontSize = 0;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    setRotationSkewX(0);
}

// ---- Font set-up ----------------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& ttfConfig) {
    // Only setTTFConfig records the size that a shrunk label returns to. Calling applyTTFConfig
    // directly loads a config without changing that size.
    _originalFontSize = ttfConfig.fontSize;
    return applyTTFConfig(ttfConfig);
}

bool Label::applyTTFConfig(const TTFConfig& config) {
    // The cache returns an atlas with a reference taken for the label, or null when the font
    // cannot be loaded; on null the whole label is reset.
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::TTF;
    // A TTF atlas always asks for the A8 shader, and the distance-field setting comes from the
    // config.
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    _fontConfig = config;
    // An outline overrides distance fields: the stored config and the label's flags both turn them
    // off, and the effect becomes OUTLINE. Example: outlineSize 2 with distanceFieldEnabled true
    // stores a config with distanceFieldEnabled false.
    if (_fontConfig.outlineSize > 0) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    // The shader is chosen only after the flags above are final; for TTF labels setFontAtlas
    // leaves this step out.
    updateShaderProgram();
    // Styles are only ever switched on here. A config without a style does not switch off that
    // style if it was enabled earlier.
    if (config.italics) enableItalics();
    if (config.bold) enableBold();
    if (config.underline) enableUnderline();
    if (config.strikethrough) enableStrikethrough();
    return true;
}

bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset,
                              float fontSize) {
    // On failure loadBMFont has already reset the label.
    if (!loadBMFont(bmfontFilePath, imageOffset, fontSize)) return false;
    // The size a shrunk label returns to when its box grows again.
    _originalFontSize = _bmFontSize;
    return true;
}

bool Label::loadBMFont(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize) {
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (atlas == nullptr) {
        reset();
        return false;
    }
    auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
    // A size at or near zero takes the font file's own size in points. Example: an original size
    // of 32 with a content scale factor of 2 gives 16.
    if (std::fabs(fontSize) < kSizeEpsilon && font != nullptr) {
        _bmFontSize = static_cast<float>(font->getOriginalFontSize()) / contentScaleFactor();
    }
    // A positive size overrides the file's size. A negative size leaves _bmFontSize as it was,
    // which is -1 on a freshly reset label.
    if (fontSize > 0) _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    // BMFont and charmap atlases use neither distance fields nor the A8 shader.
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                       int startCharMap) {
    return useCharMapAtlas(
        FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    return useCharMapAtlas(
        FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap));
}

bool Label::setCharMap(const std::string& plistFile) {
    return useCharMapAtlas(FontAtlasCache::getFontAtlasCharMap(plistFile));
}

// Shared by the three setCharMap overloads: a null atlas resets the label, and any other atlas
// becomes the label's atlas with the NORMAL effect.
bool Label::useCharMapAtlas(FontAtlas* atlas) {
    if (atlas == nullptr) {
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setSystemFontName(const std::string& systemFont) {
    // The same name changes nothing, so no new texture is rendered.
    if (systemFont == _systemFont) return;
    _systemFont = systemFont;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (_systemFontSize == fontSize) return;
    _systemFontSize = fontSize;
    // A system-font size also becomes the size that a shrunk label returns to.
    _originalFontSize = fontSize;
    _systemFontDirty = true;
}

// Unlike the setters, this writes the name and size directly without setting _systemFontDirty.
// Outline and shadow can only be switched on here, never off.
void Label::setFontDefinition(const FontDefinition& textDefinition) {
    _systemFont = textDefinition._fontName;
    _systemFontSize = static_cast<float>(textDefinition._fontSize);
    _hAlignment = textDefinition._alignment;
    _vAlignment = textDefinition._vertAlignment;
    setDimensions(textDefinition._dimensions.width, textDefinition._dimensions.height);
    const Color3B& fill = textDefinition._fontFillColor;
    setTextColor(Color4B(fill.r, fill.g, fill.b, textDefinition._fontAlpha));
    const FontStroke& stroke = textDefinition._stroke;
    if (stroke._strokeEnabled && stroke._strokeSize > 0) {
        enableOutline(Color4B(stroke._strokeColor.r, stroke._strokeColor.g, stroke._strokeColor.b,
                              stroke._strokeAlpha),
                      static_cast<int>(stroke._strokeSize));
    }
    const FontShadow& shadow = textDefinition._shadow;
    if (shadow._shadowEnabled) {
        // The shadow opacity is a fraction turned into a byte: 0.5 gives 127.5, which the cast
        // truncates to an alpha of 127.
        enableShadow(Color4B(0, 0, 0, static_cast<uint8_t>(shadow._shadowOpacity * 255)),
                     shadow._shadowOffset, static_cast<int>(shadow._shadowBlur));
    }
}

void Label::releaseFontAtlas() {
    // The batch nodes are dropped before the reference goes back to the cache.
    _batchNodes.clear();
    FontAtlasCache::releaseFontAtlas(_fontAtlas);
    _fontAtlas = nullptr;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas != nullptr && atlas == _fontAtlas) {
        // The cache gave one more reference for the atlas already held.
        FontAtlasCache::releaseFontAtlas(atlas);
        return;
    }
    // The old reference is returned before the new atlas is stored, so the label holds at most one
    // atlas reference.
    if (_fontAtlas) releaseFontAtlas();
    _fontAtlas = atlas;
    // The reusable letter sprite is made once and kept across atlas changes; an anchor of (0, 1)
    // places it by its top left corner.
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        if (_reusedLetter) {
            _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
            _reusedLetter->setAnchorPoint(Vec2(0, 1));
        }
    }
    // A null atlas leaves the line height and the dirty flags as they were.
    if (_fontAtlas) {
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // TTF labels set the effect and shader in applyTTFConfig after the outline check, so only the
    // other label types set them here.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// ---- Text and box ---------------------------------------------------------------------------

void Label::setString(const std::string& text) {
    // Identical text returns early, so repeated calls do not force a new layout.
    if (text == _utf8Text) return;
    _utf8Text = text;
    _contentDirty = true;
    std::u16string utf16;
    // When the conversion fails, _utf16Text keeps its previous contents.
    if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _utf16Text = std::move(utf16);
}

int Label::getStringLength() {
    // Counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts as 2.
    _lengthOfString = static_cast<int>(_utf16Text.length());
    return _lengthOfString;
}

int Label::getStringNumLines() {
    // Rebuilds first when anything is dirty, so the count matches the current text and box.
    if (_contentDirty || _systemFontDirty) updateContent();
    return _numberOfLines;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _contentDirty = true;
}

void Label::setMaxLineWidth(float maxLineWidth) {
    // Ignored while the label has a fixed width, because the box width takes precedence over the
    // line width.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setLineHeight(float height) {
    if (_lineHeight == height) return;
    _lineHeight = height;
    _contentDirty = true;
}

void Label::setAdditionalKerning(float space) {
    if (_additionalKerning == space) return;
    _additionalKerning = space;
    _contentDirty = true;
}

void Label::setOverflow(Overflow overflow) {
    if (_overflow == overflow) return;
    _overflow = overflow;
    // RESIZE_HEIGHT frees the height by setting it to 0 and keeps the current width.
    if (_overflow == Overflow::RESIZE_HEIGHT) setDimensions(_labelWidth, 0);
    // Any policy other than SHRINK brings back the recorded original size, if there is one.
    if (_overflow != Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
    _contentDirty = true;
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace) {
    if (_lineBreakWithoutSpaces == breakWithoutSpace) return;
    _lineBreakWithoutSpaces = breakWithoutSpace;
    _contentDirty = true;
}

// ---- Content --------------------------------------------------------------------------------

FontDefinition Label::makeFontDefinition() const {
    FontDefinition definition;
    definition._fontName = _systemFont;
    // The size is truncated, so 12.7 becomes 12.
    definition._fontSize = static_cast<int>(_systemFontSize);
    definition._alignment = _hAlignment;
    definition._vertAlignment = _vAlignment;
    definition._dimensions = Size(_labelWidth, _labelHeight);
    definition._fontFillColor = Color3B(_textColor.r, _textColor.g, _textColor.b);
    definition._fontAlpha = _textColor.a;
    // The shadow is never part of this definition; when shadows are enabled, updateContent draws
    // the shadow with createShadowSpriteForSystemFont.
    definition._shadow._shadowEnabled = false;
    // An outline is drawn into the texture only when it is the current effect and its size is
    // positive. The colour goes from 0–1 floats to bytes, for example 0.5 to 127.
    if (_currLabelEffect == LabelEffect::OUTLINE && _outlineSize > 0) {
        definition._stroke._strokeEnabled = true;
        definition._stroke._strokeSize = _outlineSize;
        definition._stroke._strokeColor = Color3B(static_cast<uint8_t>(_effectColorF.r * 255),
                                                  static_cast<uint8_t>(_effectColorF.g * 255),
                                                  static_cast<uint8_t>(_effectColorF.b * 255));
        definition._stroke._strokeAlpha = static_cast<uint8_t>(_effectColorF.a * 255);
    } else {
        definition._stroke._strokeEnabled = false;
    }
    return definition;
}

namespace {

// A sprite over the whole of a texture rendered from a system-font text; a texture that could
// not be rendered gives a sprite of size 0 × 0.
Sprite* spriteOverRenderedText(const std::string& text, const FontDefinition& definition) {
    auto* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) return nullptr;
    texture->initWithString(text.c_str(), definition);
    Sprite* sprite =
        Sprite::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    texture->release();
    return sprite;
}

}  // namespace

void Label::createSpriteForSystemFont(const FontDefinition& fontDefinition) {
    // Marks the label as a system-font label, even if it was built on an atlas before.
    _currentLabelType = LabelType::STRING_TEXTURE;
    Sprite* sprite = spriteOverRenderedText(_utf8Text, fontDefinition);
    _textSprite = sprite;
    if (sprite == nullptr) {
        // Without a sprite the label measures 0×0.
        Node::setContentSize(Size::ZERO);
        return;
    }
    // The sprite copies the label's camera mask, global z order, blend function and colours, so it
    // draws as the label would.
    sprite->setCameraMask(getCameraMask(), true);
    sprite->setGlobalZOrder(getGlobalZOrder());
    sprite->setAnchorPoint(Vec2::ZERO);
    Node::setContentSize(sprite->getContentSize());
    if (_blendFuncDirty) sprite->setBlendFunc(_blendFunc);
    sprite->updateDisplayedColor(_displayedColor);
    sprite->updateDisplayedOpacity(_displayedOpacity);
}

// Rebuilds in this order: drop the atlas if the system font changed, clear the old sprite
// pointers, then either lay out with the atlas or render a system-font texture, and finally redraw
// the underline.
void Label::updateContent() {
    if (_systemFontDirty) {
        // A system-font change discards any atlas, so the system-font branch below is taken.
        if (_fontAtlas) releaseFontAtlas();
        _systemFontDirty = false;
    }
    _textSprite = nullptr;
    _shadowNode = nullptr;

    bool finished = true;
    if (_fontAtlas) {
        std::u16string utf16;
        // The UTF-16 copy is refreshed here as well, before the kernings are computed from it.
        if (StringUtils::UTF8ToUTF16(_utf8Text, utf16)) _utf16Text = std::move(utf16);
        computeHorizontalKernings(_utf16Text);
        // When layout reports that it could not finish, the content stays dirty and is rebuilt on
        // the next query.
        finished = alignText();
    } else {
        const FontDefinition definition = makeFontDefinition();
        createSpriteForSystemFont(definition);
        if (_shadowEnabled) createShadowSpriteForSystemFont(definition);
    }
    if (_underlineNode) drawUnderline();
    if (finished) _contentDirty = false;
}

const Size& Label::getContentSize() const {
    if (_systemFontDirty || _contentDirty) {
        // Rebuilding is part of answering: the size is the rebuilt content's.
        const_cast<Label*>(this)->updateContent();
    }
    return _contentSize;
}

Rect Label::getBoundingBox() const {
    // Starts from the rebuilt content size, so asking for the bounding box also runs any pending
    // rebuild.
    const Rect rect(Vec2::ZERO, getContentSize());
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

std::string Label::getDescription() const {
    char head[64];
    // The fixed part is 26 characters and an int tag adds at most 11, so 64 bytes always hold it.
    // The text is appended afterwards, so its length is not limited.
    std::snprintf(head, sizeof head, "<Label | Tag = %d, Label = >", _tag);
    return std::string(head) + _utf8Text;
}

}  // namespace engine
