// The layout of atlas labels: glyph preparation, wrapping by word or by character, the
// letter records, alignment offsets, clipping against a fixed box, the quads of the batch
// nodes, and shrinking the font until the text fits.

#include <algorithm>
#include <cmath>

#include "engine/core/DirectorServices.h"
#include "engine/core/StringUtf8.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontFNT.h"
#include "engine/scene/Label.h"

namespace engine {

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kCarriageReturn = u'\r';
// A letter after this mark is drawn without moving the pen.
constexpr char16_t kNoAdvanceMark = u'\b';
// Room for this many letters in a new batch node.
constexpr std::ptrdiff_t kBatchNodeCapacity = 29;
// Sizes closer to zero than this count as zero when a bitmap-font size is chosen or reloaded.
constexpr float kSizeEpsilon = 1.1920929e-7f;
// Lowest sizes a shrink may settle on: a TrueType size is raised to 1, and a bitmap size of about
// zero becomes 0.1.
constexpr float kSmallestTrueTypeSize = 1.0f;
constexpr float kSmallestBitmapFontSize = 0.1f;

// Read on each call, so every layout uses the director's current factor.
float contentScaleFactor() { return DirectorServices::get().getContentScaleFactor(); }

}  // namespace

// Rebuilds the whole layout: prepares glyphs, adds batch nodes for new atlas pages, wraps, aligns,
// optionally shrinks, then writes the quads. An empty text or missing atlas gives a zero content
// size and true; false comes only when updateQuads rejects a letter.
bool Label::alignText() {
    if (_fontAtlas == nullptr || _utf16Text.empty()) {
        setContentSize(Size::ZERO);
        return true;
    }
    // Pages are counted after the glyphs are prepared, so any page the preparation adds gets a
    // batch node in the loop below.
    _fontAtlas->prepareLetterDefinitions(_utf16Text);
    const auto pageCount = static_cast<std::ptrdiff_t>(_fontAtlas->getTextures().size());
    // Starts at the current node count, so nodes are only appended and node index equals page id;
    // updateQuads relies on this through def.textureID and skips pages that got no node.
    for (std::ptrdiff_t id = _batchNodes.size(); id < pageCount; ++id) {
        Texture2D* page = _fontAtlas->getTexture(static_cast<int>(id));
        SpriteBatchNode* batchNode = SpriteBatchNode::createWithTexture(page, kBatchNodeCapacity);
        if (batchNode == nullptr) break;
        // Each new page overwrites these, so the last page created decides the premultiplied flag
        // and the blend function.
        _isOpacityModifyRGB = page->hasPremultipliedAlpha();
        _blendFunc = batchNode->getBlendFunc();
        batchNode->setAnchorPoint(Vec2(0, 1));
        batchNode->setPosition(Vec2::ZERO);
        _batchNodes.pushBack(batchNode);
    }
    if (_batchNodes.empty()) return true;
    // The reused letter needs some batch node before quads are built; updateQuads repoints it for
    // each letter.
    if (_reusedLetter) _reusedLetter->setBatchNode(_batchNodes.at(0));

    _lengthOfString = 0;
    _textDesiredHeight = 0;
    _linesWidth.clear();
    wrapText();
    computeAlignmentOffset();

    // Vertical shrinking comes first: while the wrapped text is taller than the box the font steps
    // down. A CHARMAP label with a text sprite reports size 0 and never shrinks.
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0 && isVerticalClamp()) {
        shrinkLabelToContentSize([this]() { return isVerticalClamp(); });
    }
    // Under SHRINK, a rejected letter starts horizontal shrinking, and this pass returns false
    // without refreshing the letter sprites or the colour.
    if (!updateQuads()) {
        if (_overflow == Overflow::SHRINK) {
            shrinkLabelToContentSize([this]() { return isHorizontalClamp(); });
        }
        return false;
    }
    updateLetterSprites();
    updateColor();
    return true;
}

// Word wrapping needs a positive max line width and breaks allowed only at spaces; otherwise every
// letter is its own token, which also serves unwrapped text.
void Label::wrapText() {
    if (_maxLineWidth > 0 && !_lineBreakWithoutSpaces) {
        multilineTextWrapByWord();
    } else {
        multilineTextWrapByChar();
    }
}

// Replaces the kerning table; without an atlas or font it stays null and false is returned. The
// letter count the font reports is not used.
bool Label::computeHorizontalKernings(const std::u16string& stringToRender) {
    _horizontalKernings.reset();
    if (_fontAtlas == nullptr || _fontAtlas->getFont() == nullptr) return false;
    int letterCount = 0;
    _horizontalKernings =
        _fontAtlas->getFont()->getHorizontalKerningForTextUTF16(stringToRender, letterCount);
    return _horizontalKernings != nullptr;
}

bool Label::multilineTextWrapByWord() { return multilineTextWrap(getFirstWordLen); }

bool Label::multilineTextWrapByChar() { return multilineTextWrap(getFirstCharLen); }

// One UTF-16 code unit per token, whatever the text.
int Label::getFirstCharLen(const std::u16string&, int, int) { return 1; }

// A token is a run of letters up to, not including, the next line feed, Unicode space or CJK
// letter; each of those is a token of its own. Example: "ab cd" from index 0 gives 2, then the
// space at index 2 gives 1.
int Label::getFirstWordLen(const std::u16string& utf16Text, int startIndex, int textLen) {
    const char16_t first = utf16Text[static_cast<size_t>(startIndex)];
    if (StringUtils::isCJKUnicode(first) || StringUtils::isUnicodeSpace(first) ||
        first == kLineFeed) {
        return 1;
    }
    int length = 1;
    for (int index = startIndex + 1; index < textLen; ++index) {
        const char16_t c = utf16Text[static_cast<size_t>(index)];
        if (c == kLineFeed || StringUtils::isUnicodeSpace(c) || StringUtils::isCJKUnicode(c)) {
            break;
        }
        ++length;
    }
    return length;
}

// Ratio of the requested size to the font file's own size, in pixels; 1 for other label types or
// non-FNT fonts. Example: size 24, scale factor 2, file size 32 gives 1.5.
void Label::updateBMFontScale() {
    _bmfontScale = 1.0f;
    if (_currentLabelType != LabelType::BMFONT || _fontAtlas == nullptr) return;
    auto* font = dynamic_cast<FontFNT*>(_fontAtlas->getFont());
    if (font == nullptr) return;
    // A ".fnt" file that states size 0 is drawn at its own pixels rather than dividing by
    // zero.
    const int originalSize = font->getOriginalFontSize();
    if (originalSize == 0) return;
    _bmfontScale = _bmFontSize * contentScaleFactor() / static_cast<float>(originalSize);
}

// Lays the text out token by token, recording each letter's position in _lettersInfo; a token that
// would cross _maxLineWidth moves whole to a new line. Positions are built in pixels and divided
// by the content scale factor into points. At the end it sets line widths, line count, desired
// height, content size and the vertical clip limits.
bool Label::multilineTextWrap(
    const std::function<int(const std::u16string&, int, int)>& nextTokenLen) {
    const int textLen = getStringLength();
    updateBMFontScale();
    const float scale = _bmfontScale;
    const float csf = contentScaleFactor();
    // Example: line height 20, scale 1.5, spacing 4, factor 2 gives a step of 30 + 8 = 38.
    const float lineStep = _lineHeight * scale + _lineSpacing * csf;

    int lineIndex = 0;
    float nextTokenX = 0;
    float nextTokenY = 0;
    float longestLine = 0;
    float letterRight = 0;
    float highestY = 0;
    float lowestY = 0;
    // False only for the one letter after a \b mark: that letter is placed but neither moves the
    // pen nor may trigger a wrap.
    bool nextChangeSize = true;
    FontLetterDefinition letterDef;
    Vec2 letterPosition;

    // Closes the current line: its width is stored, the pen goes back to x 0 and down one step.
    auto newLine = [&]() {
        _linesWidth.push_back(letterRight);
        letterRight = 0;
        ++lineIndex;
        nextTokenX = 0;
        nextTokenY -= lineStep;
    };

    for (int index = 0; index < textLen;) {
        const char16_t character = _utf16Text[static_cast<size_t>(index)];
        if (character == kLineFeed) {
            newLine();
            recordPlaceholderInfo(index, character);
            ++index;
            continue;
        }

        const int tokenLen = nextTokenLen(_utf16Text, index, textLen);
        // Token-local copies: if the token wraps they are dropped, and letters already recorded
        // for it are overwritten when it is laid out again on the new line.
        float tokenHighestY = highestY;
        float tokenLowestY = lowestY;
        float tokenRight = letterRight;
        float nextLetterX = nextTokenX;
        bool newLineForToken = false;
        for (int tmp = 0; tmp < tokenLen; ++tmp) {
            const int letterIndex = index + tmp;
            const char16_t c = _utf16Text[static_cast<size_t>(letterIndex)];
            if (c == kCarriageReturn) {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            if (c == kNoAdvanceMark) {
                nextChangeSize = false;
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }
            // A letter the atlas cannot define takes no room and gets a placeholder record.
            if (!_fontAtlas->getLetterDefinitionForChar(c, letterDef)) {
                recordPlaceholderInfo(letterIndex, c);
                continue;
            }

            const float letterX = (nextLetterX + letterDef.offsetX * scale) / csf;
            // Wraps only when the line already holds something (nextTokenX > 0), so a token wider
            // than the line is placed anyway instead of wrapping without end. Spaces and the
            // letter after \b may hang past the limit.
            if (_enableWrap && _maxLineWidth > 0 && nextTokenX > 0 &&
                letterX + letterDef.width * scale > _maxLineWidth &&
                !StringUtils::isUnicodeSpace(c) && nextChangeSize) {
                newLine();
                newLineForToken = true;
                break;
            }
            letterPosition.x = letterX;
            letterPosition.y = (nextTokenY - letterDef.offsetY * scale) / csf;
            recordLetterInfo(letterPosition, c, letterIndex, lineIndex);

            if (nextChangeSize) {
                // The kerning for a pair is read from the entry of the following letter.
                if (_horizontalKernings && letterIndex < textLen - 1) {
                    nextLetterX += static_cast<float>(_horizontalKernings[letterIndex + 1]);
                }
                nextLetterX += static_cast<float>(letterDef.xAdvance) * scale + _additionalKerning;
                // tokenRight follows the right edge of the last advancing letter and becomes the
                // line width.
                tokenRight = letterX + letterDef.width * scale;
            }
            nextChangeSize = true;
            // Glyph extremes let updateQuads keep parts reaching above the top or below the
            // desired bottom.
            tokenHighestY = std::max(tokenHighestY, letterPosition.y);
            tokenLowestY = std::min(tokenLowestY, letterPosition.y - letterDef.height * scale);
        }
        // Same index: the token is retried from the start of the new line.
        if (newLineForToken) continue;

        nextTokenX = nextLetterX;
        letterRight = tokenRight;
        highestY = std::max(highestY, tokenHighestY);
        lowestY = std::min(lowestY, tokenLowestY);
        longestLine = std::max(longestLine, letterRight);
        index += tokenLen;
    }

    // The last line has no line feed to close it, so its width is stored here.
    _linesWidth.push_back(letterRight);
    _numberOfLines = lineIndex + 1;
    // Example: 3 lines, height 20, scale 1.5, factor 2, spacing 4 gives 45 + 8 = 53.
    _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight * scale / csf;
    if (_numberOfLines > 1)
        _textDesiredHeight += static_cast<float>(_numberOfLines - 1) * _lineSpacing;

    // A positive fixed dimension wins; zero or less makes that side fit the text.
    Size contentSize(_labelWidth, _labelHeight);
    if (_labelWidth <= 0) contentSize.width = longestLine;
    if (_labelHeight <= 0) contentSize.height = _textDesiredHeight;
    setContentSize(contentSize);

    // The top limit rises by highestY when a glyph reaches above y 0; the bottom limit drops below
    // 0 by how far glyphs reach under the desired height.
    _tailoringTopY = contentSize.height;
    _tailoringBottomY = 0;
    if (highestY > 0) _tailoringTopY = contentSize.height + highestY;
    if (lowestY < -_textDesiredHeight) _tailoringBottomY = _textDesiredHeight + lowestY;
    return true;
}

// Grows the table so any index can be written; validity is looked up again in the atlas.
void Label::recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex,
                             int lineIndex) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    }
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.lineIndex = lineIndex;
    info.utf16Char = utf16Char;
    FontLetterDefinition def;
    info.valid = _fontAtlas->getLetterDefinitionForChar(utf16Char, def);
    info.positionX = point.x;
    info.positionY = point.y;
}

// Marks the slot invalid so updateQuads skips it; its line index and position keep whatever the
// slot held.
void Label::recordPlaceholderInfo(int letterIndex, char16_t utf16Char) {
    if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) {
        _lettersInfo.resize(static_cast<size_t>(letterIndex) + 1);
    }
    LetterInfo& info = _lettersInfo[static_cast<size_t>(letterIndex)];
    info.utf16Char = utf16Char;
    info.valid = false;
}

void Label::computeAlignmentOffset() {
    const float width = _contentSize.width;
    const float height = _contentSize.height;
    _linesOffsetX.clear();
    switch (_hAlignment) {
        case TextHAlignment::LEFT:
            _linesOffsetX.assign(static_cast<size_t>(_numberOfLines), 0.0f);
            break;
        case TextHAlignment::CENTER:
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back((width - lineWidth) / 2);
            break;
        case TextHAlignment::RIGHT:
            for (float lineWidth : _linesWidth) _linesOffsetX.push_back(width - lineWidth);
            break;
    }
    switch (_vAlignment) {
        case TextVAlignment::TOP:
            _letterOffsetY = height;
            break;
        case TextVAlignment::CENTER:
            _letterOffsetY = (height + _textDesiredHeight) / 2;
            break;
        case TextVAlignment::BOTTOM:
            _letterOffsetY = _textDesiredHeight;
            break;
    }
}

// A centre outside the box clamps when wrapping is off or when its line is itself wider than the
// box.
bool Label::isLetterClamped(float letterCentreX, int lineIndex) const {
    if (letterCentreX >= 0 && letterCentreX <= _contentSize.width) return false;
    if (!_enableWrap) return true;
    const auto line = static_cast<size_t>(lineIndex);
    return line < _linesWidth.size() && _linesWidth[line] > _contentSize.width;
}

// Rebuilds every quad: each valid letter gets its atlas rectangle, is cut vertically when the
// height is fixed, tested horizontally when the width is fixed, and is then written through
// _reusedLetter as the next quad of its page.
bool Label::updateQuads() {
    for (SpriteBatchNode* batchNode : _batchNodes) batchNode->getTextureAtlas()->removeAllQuads();
    FontLetterDefinition def;
    for (int index = 0; index < _lengthOfString; ++index) {
        LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
        // A letter that gets no quad this time must not point at another letter's quad.
        info.atlasIndex = -1;
        if (!info.valid) continue;
        _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
        _reusedRect = Rect(def.U, def.V, def.width, def.height);
        float py = info.positionY + _letterOffsetY;
        if (_labelHeight > 0) {
            // Cuts the part above the limit off the top: py 110, limit 100 skips 10 texture rows,
            // shortens the rectangle by 10 and puts the top at 100.
            if (py > _tailoringTopY) {
                const float excess = py - _tailoringTopY;
                _reusedRect.origin.y += excess;
                _reusedRect.size.height -= excess;
                py -= excess;
            }
            // A letter reaching under the bottom limit keeps only the part above it, or nothing
            // when its top is already below.
            if (py - def.height * _bmfontScale < _tailoringBottomY) {
                _reusedRect.size.height = py < _tailoringBottomY ? 0 : py - _tailoringBottomY;
            }
        }
        const float lineOffsetX = _linesOffsetX[static_cast<size_t>(info.lineIndex)];
        // Clamping tests the glyph's horizontal centre, not its edges.
        const float px = info.positionX + def.width * 0.5f * _bmfontScale + lineOffsetX;
        if (_labelWidth > 0 && isLetterClamped(px, info.lineIndex)) {
            if (_overflow == Overflow::CLAMP) {
                _reusedRect.size.width = 0;
            } else if (_overflow == Overflow::SHRINK) {
                // Returns false so alignText shrinks the font; when the box is no wider than the
                // glyph, the letter is hidden instead.
                if (_contentSize.width > def.width) return false;
                _reusedRect.size.width = 0;
            }
        }
        // Letters cut to nothing keep atlasIndex -1.
        if (_reusedRect.size.width <= 0 || _reusedRect.size.height <= 0) continue;
        if (def.textureID < 0 || def.textureID >= _batchNodes.size()) continue;
        SpriteBatchNode* batchNode = _batchNodes.at(def.textureID);
        _reusedLetter->setBatchNode(batchNode);
        _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
        _reusedLetter->setPosition(Vec2(info.positionX + lineOffsetX, py));
        // Appended at the end of its page's atlas, and the index is kept so the letter sprites can
        // find the quad.
        const auto atlasIndex = batchNode->getTextureAtlas()->getTotalQuads();
        info.atlasIndex = static_cast<int>(atlasIndex);
        updateLetterSpriteScale(_reusedLetter.get());
        batchNode->insertQuadFromSprite(_reusedLetter.get(), atlasIndex);
    }
    return true;
}

bool Label::isVerticalClamp() const { return _textDesiredHeight > _contentSize.height; }

// The same test as isLetterClamped, but without the line offset and only for the right edge; it
// ends the horizontal shrink loop.
bool Label::isHorizontalClamp() const {
    if (_labelWidth <= 0) return false;
    FontLetterDefinition def;
    for (int index = 0; index < _lengthOfString; ++index) {
        const LetterInfo& info = _lettersInfo[static_cast<size_t>(index)];
        if (!info.valid) continue;
        _fontAtlas->getLetterDefinitionForChar(info.utf16Char, def);
        const float px = info.positionX + def.width * 0.5f * _bmfontScale;
        if (px <= _contentSize.width) continue;
        if (!_enableWrap) return true;
        const auto line = static_cast<size_t>(info.lineIndex);
        if (line < _linesWidth.size() && _linesWidth[line] > _contentSize.width) return true;
    }
    return false;
}

float Label::getRenderingFontSize() const {
    switch (_currentLabelType) {
        case LabelType::TTF:
            return _fontConfig.fontSize;
        case LabelType::STRING_TEXTURE:
            return _systemFontSize;
        case LabelType::BMFONT:
            return _bmFontSize;
        case LabelType::CHARMAP:
            // No point size: its scaled line height, or 0 when a text sprite is used.
            return _textSprite ? 0 : _lineHeight * _bmfontScale;
    }
    return 0;
}

// Searches by trial: each step lowers the size by one, scales the original definitions by newSize
// / fontSize and re-wraps until the condition is false or the size reaches 0. Example: size 20
// failing twice tests 19 and 18, then reloads the font at 18.
void Label::shrinkLabelToContentSize(const std::function<bool()>& lambda) {
    const float fontSize = getRenderingFontSize();
    if (_fontAtlas == nullptr || fontSize <= 0) return;
    // The atlas is shared: its definitions are scaled for the trial layouts and put back.
    const FontAtlas::LetterDefinitionMap pristine = _fontAtlas->getLetterDefinitions();
    const float originalLineHeight = _lineHeight;
    int step = 0;
    bool shrunk = false;
    while (lambda()) {
        ++step;
        const float newSize = fontSize - static_cast<float>(step);
        if (newSize <= 0) {
            shrunk = true;
            break;
        }
        const float factor = newSize / fontSize;
        // Scaling always starts from the pristine copy, so factors do not compound.
        _fontAtlas->setLetterDefinitions(pristine);
        _fontAtlas->scaleFontLetterDefinition(factor);
        _lineHeight = originalLineHeight * factor;
        _linesWidth.clear();
        wrapText();
        computeAlignmentOffset();
        shrunk = true;
    }
    _lineHeight = originalLineHeight;
    _fontAtlas->setLetterDefinitions(pristine);
    // Stops when the first test already passed, or when the last step went below zero, as from 2.5
    // to -0.5.
    if (!shrunk || fontSize - static_cast<float>(step) < 0) return;
    const float target = smallestSizeFor(fontSize - static_cast<float>(step));
    // Rebuilding at a size no smaller than now would shrink again, without end.
    if (target >= fontSize) return;
    scaleFontSizeDown(target);
}

float Label::smallestSizeFor(float fontSize) const {
    switch (_currentLabelType) {
        case LabelType::TTF:
            // The font library makes no face of size 0, and a failed font would reset the
            // label and lose its text.
            return std::max(fontSize, kSmallestTrueTypeSize);
        case LabelType::BMFONT:
            return std::fabs(fontSize) < kSizeEpsilon ? kSmallestBitmapFontSize : fontSize;
        default:
            return fontSize;
    }
}

// Reloads the font at the new size and rebuilds the content. A bitmap size of about zero becomes
// 0.1 and only marks the content dirty.
void Label::scaleFontSizeDown(float fontSize) {
    bool update = true;
    switch (_currentLabelType) {
        case LabelType::TTF: {
            TTFConfig config = _fontConfig;
            config.fontSize = smallestSizeFor(fontSize);
            applyTTFConfig(config);
            break;
        }
        case LabelType::BMFONT:
            if (std::fabs(fontSize) < kSizeEpsilon) {
                fontSize = kSmallestBitmapFontSize;
                update = false;
            }
            loadBMFont(_bmFontPath, Vec2::ZERO, fontSize);
            _contentDirty = true;
            break;
        case LabelType::STRING_TEXTURE:
            setSystemFontSize(fontSize);
            break;
        case LabelType::CHARMAP:
            break;
    }
    if (update) updateContent();
}

// Reloads at _originalFontSize, undoing earlier shrinking.
void Label::restoreFontSize() {
    switch (_currentLabelType) {
        case LabelType::TTF: {
            TTFConfig config = _fontConfig;
            config.fontSize = _originalFontSize;
            applyTTFConfig(config);
            break;
        }
        case LabelType::BMFONT:
            loadBMFont(_bmFontPath, Vec2::ZERO, _originalFontSize);
            _contentDirty = true;
            break;
        case LabelType::STRING_TEXTURE:
            setSystemFontSize(_originalFontSize);
            break;
        case LabelType::CHARMAP:
            break;
    }
}

// RESIZE_HEIGHT forces height 0 so the height follows the text; unchanged values do nothing. The
// width also becomes the wrap width, and under SHRINK the font goes back to its original size so
// the next layout shrinks from there.
void Label::setDimensions(float width, float height) {
    if (_overflow == Overflow::RESIZE_HEIGHT) height = 0;
    if (height == _labelHeight && width == _labelWidth) return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    _maxLineWidth = width;
    _contentDirty = true;
    if (_overflow == Overflow::SHRINK && _originalFontSize > 0) restoreFontSize();
}

}  // namespace engine
