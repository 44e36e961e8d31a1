#pragma once
// The nine-slice sprite: one picture stretched to any size so that its four corners keep their
// size, its four edges stretch along one axis and its centre along both. The cut lines are the
// cap insets, a rectangle inside the picture (origin = left and top inset, size = the
// stretchable centre).
//
// The picture is held by an ordinary image sprite (texture, frame, program state, blend
// function, colour) that never joins the node tree. This node computes the grid itself (4 × 4
// vertices and 54 indices in SLICE mode, 2 × 2 and 6 in SIMPLE mode), gives it to the image
// sprite's polygon, so the sprite's colour updates reach the vertices, and draws that polygon
// with its own triangles command under its own transform. Row 0 of the grid is the bottom of
// the picture, column 0 its left side.
//
// The image sprite's polygon takes a copy of the grid: the arrays kept here can be rebuilt or
// freed at any time without leaving the sprite pointing at them.
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/renderer/BlendProtocol.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/renderer/VisibilityCache.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;
class Texture2D;

namespace ui {

class Scale9Sprite : public Node, public BlendProtocol {
  public:
    enum class RenderingType { SIMPLE = 0, SLICE = 1 };
    enum class State { NORMAL = 0, GRAY = 1 };

    // Each allocates, initialises and autoreleases; null when initialisation fails.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    // Logs "Could not allocate Scale9Sprite()" on failure.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);

    // ---- Initialisers: false on failure ------------------------------------------------------
    bool init() override;
    // False for an empty name.
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    // False when the frame is null or has no texture.
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    // False when the sprite-frame cache has no frame of that name.
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    // A null sprite succeeds and changes nothing. A texture carrying nine-patch insets for the
    // sprite's frame marks the picture as a nine-patch; its insets are used when capInsets is
    // zero.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                      const Size& originalSize, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect,
                                   const Rect& capInsets);

    // ---- The picture -------------------------------------------------------------------------
    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Replaces the picture; a null sprite lets the held image sprite go. False when the sprite
    // has no sprite frame (the node then draws nothing until a picture is given).
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                  const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                  const Vec2& offset, const Size& originalSize,
                                  const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
    // Lets the image sprite and the grid go; the node draws nothing afterwards.
    void resetRender();
    Sprite* getSprite() const { return _scale9Image.get(); }

    // ---- Cap insets and size -----------------------------------------------------------------
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsetsInternal; }
    void setInsetLeft(float inset);
    void setInsetTop(float inset);
    void setInsetRight(float inset);
    void setInsetBottom(float inset);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }
    void resetInsets();
    void setContentSize(const Size& size) override;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    const Size& getPreferredSize() const { return _preferredSize; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    bool isPatch9() const { return _isPatch9; }

    // ---- Look ---------------------------------------------------------------------------------
    // NORMAL draws through "ShaderPositionTextureColor_noMVP", GRAY through "ShaderUIGrayScale".
    void setState(State state);
    State getState() const { return _brightState; }
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return _flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return _flippedY; }
    // The scale as seen: the stored scale carries the flip as its sign.
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override { return getScaleX(); }
    void setScale(float scaleX, float scaleY) override;

    void setGlobalZOrder(float globalZOrder) override;
    void setGLProgram(GLProgram* program) override;
    void setGLProgramState(GLProgramState* state) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The grid as last built (for inspection); empty before the first visit after a change.
    const std::vector<V3F_C4B_T2F>& getSliceVertices() const { return _sliceVertices; }
    const std::vector<uint16_t>& getSliceIndices() const { return _sliceIndices; }
    // Builds the grid now when it is out of date (the visit does this on its own).
    void updateSlicedSprites();

  protected:
    Scale9Sprite();
    ~Scale9Sprite() override;

  private:
    struct Margins {
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    struct UV {
        float u = 0, v = 0;
    };

    void updateBlendFunc(Texture2D* texture);
    void updateCapInset();
    void cleanupSlicedSprites();
    // Gives the image sprite its plain quad back, so it shows no grid this node gave up.
    void restoreImageQuad();
    void createSlicedSprites();
    std::vector<UV> calculateUV(Texture2D* texture, const Rect& capPx, const Size& origPx,
                                const Margins& margins) const;
    std::vector<Vec2> calculateVertices(const Rect& capPx, const Size& origPx,
                                        const Margins& margins) const;
    void calculateTriangles(const std::vector<UV>& uv, const std::vector<Vec2>& pos);

    Rect _spriteRect;
    bool _spriteFrameRotated = false;
    Rect _capInsetsInternal;
    RefPtr<Sprite> _scale9Image;
    BlendFunc _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Size _originalSize;
    Vec2 _offset;
    Size _preferredSize;
    float _insetLeft = 0;
    float _insetTop = 0;
    float _insetRight = 0;
    float _insetBottom = 0;
    bool _flippedX = false;
    bool _flippedY = false;
    bool _isPatch9 = false;
    State _brightState = State::NORMAL;
    std::vector<V3F_C4B_T2F> _sliceVertices;
    std::vector<uint16_t> _sliceIndices;
    bool _sliceSpriteDirty = false;
    RenderingType _renderingType = RenderingType::SLICE;
    VisibilityCache _visibility;
    TrianglesCommand _trianglesCommand;
};

}  // namespace ui
}  // namespace engine
