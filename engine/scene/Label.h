#pragma once
// The text node of the engine. One label shows one text in one of four kinds of font:
//
// - a system font (STRING_TEXTURE): the platform draws the whole text into one texture and
//   the label keeps one sprite over it (and a second one for its shadow);
// - a TrueType font (TTF), a bitmap font (BMFONT) or a character map (CHARMAP): the label
//   lays its letters out itself from a shared font atlas and writes one quad per visible
//   letter into a sprite batch per atlas page, drawn by one quad command (shadowless bitmap
//   fonts and character maps) or by a custom command that sets the text and effect colours.
//
// Nothing is rebuilt when a setter runs: two dirty flags (system font dirty, content dirty)
// make the next visit, content-size query, bounding-box query or letter query rebuild the
// letters or the text sprite. A font that cannot be loaded resets the whole label, which then
// carries on as an empty system-font label.
//
// The implementation is split by concern: Label.cpp (creation, fonts, content),
// LabelTextFormatter.cpp (layout, wrapping, alignment, clipping, shrinking) and
// LabelEffects.cpp (effects, colours, letter sprites, drawing).
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vector.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/renderer/FontDefinition.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VisibilityCache.h"
#include "engine/renderer/text/LabelProtocol.h"
#include "engine/renderer/text/TTFConfig.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"

namespace engine {

class EventListenerCustom;
class FontAtlas;
class GLProgram;
class LabelUnderlineNode;
class Texture2D;

enum class LabelEffect {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,  // kept in a flag of its own, never the current effect
    GLOW = 3,
    ITALICS = 4,  // the values from here on only name what disableEffect removes
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
  public:
    enum class LabelType { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
    enum class Overflow { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    // Events a font atlas owner may post about a TrueType atlas (user data: the atlas).
    static constexpr const char* EVENT_PURGE_FONTATLAS = "__engine_PURGE_FONTATLAS";
    static constexpr const char* EVENT_RESET_FONTATLAS = "__engine_RESET_FONTATLAS";
    static constexpr const char* kDefaultSystemFontName = "Helvetica";
    static constexpr float kDefaultSystemFontSize = 12;
    // Local z of the underline node: above every letter sprite.
    static constexpr int kUnderlineZOrder = 100000;
    // Italic text is slanted by this rotation skew on X, in degrees.
    static constexpr float kItalicsSkewDegrees = 12;

    // One record per UTF-16 code unit of the laid-out text.
    struct LetterInfo {
        char16_t utf16Char = 0;
        bool valid = false;   // placed and drawn; false for line feeds, marks, missing glyphs
        float positionX = 0;  // left edge, points, from the line start
        float positionY = 0;  // top edge, points, from the top of the text (down is negative)
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    // ---- Creation: autoreleased labels, or null ------------------------------------------

    // LEFT and TOP, no text, the state after reset.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName,
                                       float fontSize, const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font cannot be loaded.
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                int maxLineWidth = 0);
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath,
                                float fontSize, const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the ".fnt" file or its image cannot be loaded.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   const TextHAlignment& hAlignment = TextHAlignment::LEFT,
                                   int maxLineWidth = 0, const Vec2& imageOffset = Vec2::ZERO);
    // Null when the map cannot be loaded. No text is set.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                    int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    // ---- Font set-up: false (and the label reset) when the font cannot be loaded ---------

    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // fontSize 0 takes the file's own size; above 0 the letters are scaled to it.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath,
                                   const Vec2& imageOffset = Vec2::ZERO, float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                            int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    // The name and size mark the system font dirty when they change; the kind is not changed
    // until the content is rebuilt without an atlas.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }
    virtual void setFontDefinition(const FontDefinition& textDefinition);
    // Takes over one cache reference of atlas (the one the cache just gave).
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false,
                              bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }

    // ---- Text and box ----------------------------------------------------------------------

    // Keeps the UTF-8 text; a text that is not valid UTF-8 leaves the laid-out text as it was.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return _utf8Text; }
    int getStringLength();
    int getStringNumLines();

    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setHorizontalAlignment(TextHAlignment hAlignment) {
        setAlignment(hAlignment, _vAlignment);
    }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    // A fixed box; 0 on an axis means fit the text. The width is also the wrapping width.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setLineHeight(float height);
    float getLineHeight() const { return _lineHeight; }
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);

    LabelType getLabelType() const { return _currentLabelType; }
    bool isContentDirty() const { return _contentDirty; }
    bool isSystemFontDirty() const { return _systemFontDirty; }

    // Rebuilds the letters (atlas kinds) or the text sprite (system font).
    virtual void updateContent();
    // Back to the state of a new label without text (LEFT, TOP, system font).
    void reset();

    // Rebuilds first when dirty.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    // "<Label | Tag = %d, Label = >" followed directly by the text.
    std::string getDescription() const override;

    // ---- Layout results (atlas kinds) ----------------------------------------------------

    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    const std::vector<float>& getLinesWidth() const { return _linesWidth; }
    const std::vector<float>& getLinesOffsetX() const { return _linesOffsetX; }
    float getLetterOffsetY() const { return _letterOffsetY; }
    float getTextDesiredHeight() const { return _textDesiredHeight; }
    float getBMFontScale() const { return _bmfontScale; }
    float getBMFontSize() const { return _bmFontSize; }
    const Vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }
    // The font size the label draws with (after shrinking).
    float getRenderingFontSize() const;

    // ---- Effects ----------------------------------------------------------------------------

    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // blurRadius is not used.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK,
                              const Size& offset = Size(2, -2), int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType labels only (distance-field glyphs).
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);

    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    const Color4F& getEffectColor() const { return _effectColorF; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    bool isBoldEnabled() const { return _boldEnabled; }
    bool isStrikethroughEnabled() const { return _strikethroughEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    // The underline (or strike-through) node, a child of the label; null without one.
    LabelUnderlineNode* getUnderlineNode() const { return _underlineNode; }
    Sprite* getTextSprite() const { return _textSprite.get(); }
    Sprite* getShadowSprite() const { return _shadowNode.get(); }

    // ---- Colours ----------------------------------------------------------------------------

    void updateDisplayedColor(const Color3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void updateColor() override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    // ---- Letters ----------------------------------------------------------------------------

    // A sprite standing for one letter, a child of the label that follows the layout; null
    // for system-font labels, indices outside the text and letters that are not drawn.
    virtual Sprite* getLetter(int letterIndex);

    using Node::removeChild;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- Drawing ----------------------------------------------------------------------------

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setGlobalZOrder(float globalZOrder) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    // Whether the last draw went through the quad command (else the custom command).
    bool lastDrawUsedQuadCommand() const { return _lastDrawUsedQuadCommand; }

    // Picks the program of the current effect.
    virtual void updateShaderProgram();
    // Lays the text out; false when it does not fit yet (the content stays dirty).
    virtual bool alignText();

  protected:
    Label(TextHAlignment hAlignment = TextHAlignment::LEFT,
          TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    bool applyTTFConfig(const TTFConfig& config);
    // setBMFontFilePath without taking the size as the one to restore after shrinking.
    bool loadBMFont(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize);
    FontDefinition makeFontDefinition() const;
    void createSpriteForSystemFont(const FontDefinition& fontDefinition);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDefinition);
    // Empties the batch nodes and hands the atlas back to the cache.
    void releaseFontAtlas();

    // Layout steps (LabelTextFormatter.cpp).
    bool computeHorizontalKernings(const std::u16string& stringToRender);
    bool multilineTextWrapByWord();
    bool multilineTextWrapByChar();
    bool multilineTextWrap(const std::function<int(const std::u16string&, int, int)>& nextTokenLen);
    static int getFirstWordLen(const std::u16string& utf16Text, int startIndex, int textLen);
    static int getFirstCharLen(const std::u16string& utf16Text, int startIndex, int textLen);
    void wrapText();
    void recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex);
    void recordPlaceholderInfo(int letterIndex, char16_t utf16Char);
    void computeAlignmentOffset();
    void updateBMFontScale();
    bool updateQuads();
    bool isVerticalClamp() const;
    bool isHorizontalClamp() const;
    bool isLetterClamped(float letterCentreX, int lineIndex) const;
    void shrinkLabelToContentSize(const std::function<bool()>& lambda);
    // The size a shrink to fontSize really uses: the smallest the kind can be made at.
    float smallestSizeFor(float fontSize) const;
    void restoreFontSize();
    void scaleFontSizeDown(float fontSize);

    // Effect and drawing steps (LabelEffects.cpp).
    void updateLetterSprites();
    void updateLetterSpriteScale(Sprite* sprite);
    void drawUnderline();
    void drawSelf(bool visibleByCamera, Renderer* renderer, uint32_t flags);
    void onDraw(const Mat4& transform, bool transformUpdated);
    void onDrawShadow(GLProgram* glProgram, const Color4F& shadowColor);
    void drawBatches();
    void setUniformColor(int location, const Color4F& color);
    Vec2 letterPosition(const LetterInfo& info, const struct FontLetterDefinition& def) const;
    void removeUnderlineNode();

    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    bool _contentDirty = false;
    std::u16string _utf16Text;
    std::string _utf8Text;
    int _numberOfLines = 0;

    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0;  // pixels; the outline of labels that are not TrueType

    bool _systemFontDirty = false;
    std::string _systemFont = kDefaultSystemFontName;
    float _systemFontSize = kDefaultSystemFontSize;
    RefPtr<Sprite> _textSprite;
    RefPtr<Sprite> _shadowNode;

    FontAtlas* _fontAtlas = nullptr;  // one cache reference, handed back by releaseFontAtlas
    // The atlas a purge event took away, compared with the reset event's and never used.
    FontAtlas* _purgedFontAtlas = nullptr;
    Vector<SpriteBatchNode*> _batchNodes;  // index = atlas page id; not children
    std::vector<LetterInfo> _lettersInfo;

    // The one sprite through which every letter quad is written into its batch.
    RefPtr<Sprite> _reusedLetter;
    Rect _reusedRect;
    int _lengthOfString = 0;

    float _lineHeight = 0;
    float _lineSpacing = 0;
    float _additionalKerning = 0;
    std::unique_ptr<int[]> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    float _maxLineWidth = 0;
    Size _labelDimensions;
    float _labelWidth = 0;
    float _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    float _textDesiredHeight = 0;
    std::vector<float> _linesWidth;
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0;
    float _tailoringTopY = 0;
    float _tailoringBottomY = 0;

    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF = Color4F::BLACK;
    Color4B _textColor = Color4B::WHITE;
    Color4F _textColorF = Color4F::WHITE;

    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    Mat4 _shadowTransform;
    int _uniformEffectColor = -1;
    int _uniformTextColor = -1;
    bool _useDistanceField = false;
    bool _useA8Shader = false;

    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    uint8_t _shadowOpacity = 0;

    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    VisibilityCache _visibility;
    bool _isOpacityModifyRGB = false;
    // Letter sprites handed out by getLetter; children of the label, not retained here.
    std::unordered_map<int, Sprite*> _letters;

    EventListenerCustom* _purgeTextureListener = nullptr;  // registered with the dispatcher
    EventListenerCustom* _resetTextureListener = nullptr;

    bool _enableWrap = true;
    float _bmFontSize = -1;
    float _bmfontScale = 1;
    Overflow _overflow = Overflow::NONE;
    float _originalFontSize = 0;  // the size before any shrinking
    bool _boldEnabled = false;
    LabelUnderlineNode* _underlineNode = nullptr;  // a child of the label
    bool _strikethroughEnabled = false;
    bool _lastDrawUsedQuadCommand = false;

  private:
    Label(const Label&) = delete;
    Label& operator=(const Label&) = delete;

    // Takes a char map atlas from the cache; a null one (the map could not be made) resets the
    // label and answers false.
    bool useCharMapAtlas(FontAtlas* atlas);
};

}  // namespace engine
