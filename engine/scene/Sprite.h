#pragma once
// The node that shows a picture: a rectangle of a texture (or, for polygon sprites, a triangle
// mesh), drawn with its node transform, colour and opacity.
//
// A sprite draws itself in one of two modes. Self-rendered (the default), its draw hands one
// triangles command over its own vertices to the renderer, skipped when the default camera
// cannot see it. Batched, while it descends from a SpriteBatchNode, its quad lives in the batch
// node's atlas at its atlas index, it rewrites that quad in updateTransform when dirty, and the
// batch node draws every quad at once.
//
// A null texture is never a failure: the shared white 2 × 2 texture takes its place. The
// initialisers fail (false, the factories null) for an empty name, an image that does not
// load and a null frame.
//
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/renderer/TrianglesCommand.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/renderer/VisibilityCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/PolygonInfo.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

class SpriteBatchNode;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
  public:
    // The texture cache's key of the shared white texture.
    static constexpr const char* kWhiteTextureKey = "/eng_2x2_white_image";
    // What fileName holds.
    enum FileType { kFileTypeImage = 0, kFileTypeFrameName = 1 };

    // Factories: autoreleased, or null when the initialiser fails.
    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null for a null frame.
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    // Null when the sprite-frame cache has no frame of that name.
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    // The shared white texture of the texture cache, made on first need; null without a
    // texture cache.
    static Texture2D* getWhiteTexture();

    // ---- Initialisers: the others end in initWithTexture(texture, rect, rotated) ----------

    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // ---- Texture, rectangle, frame ---------------------------------------------------------

    // A batched sprite keeps its texture (the batch node's atlas texture is drawn).
    void setTexture(Texture2D* texture) override;
    // The file's texture with its whole rectangle (zero when the image does not load).
    virtual void setTexture(const std::string& filename);
    Texture2D* getTexture() const override { return _texture.get(); }

    // The displayed rectangle, in points, not rotated, untrimmed.
    virtual void setTextureRect(const Rect& rect);
    // The displayed rectangle (points), whether it is stored rotated, and the untrimmed size
    // that becomes the content size.
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // The trimmed rectangle's position inside the content box, points.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    // Nothing for an empty name or a name the cache lacks (logged).
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    // Nothing (logged) for a null frame.
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame last set, or a new autoreleased frame describing what the sprite shows.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Shows frame frameIndex of the cached animation; nothing (logged) for an unknown name
    // or an index out of range.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName,
                                                  std::ptrdiff_t frameIndex);

    // ---- Batching ----------------------------------------------------------------------------

    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    // Non-null: batched into that node's atlas. Null: back to self-rendering.
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas) { _textureAtlas = textureAtlas; }
    std::ptrdiff_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(std::ptrdiff_t atlasIndex) { _atlasIndex = atlasIndex; }
    virtual bool isDirty() const { return _dirty; }
    virtual void setDirty(bool dirty) { _dirty = dirty; }
    virtual void setDirtyRecursively(bool value);
    virtual void setReorderChildDirtyRecursively();
    // Batched sprites rewrite their quad in the atlas when dirty, then pass the call on.
    void updateTransform() override;
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    const PolygonInfo& getPolygonInfo() const { return _polyInfo; }
    void setPolygonInfo(const PolygonInfo& info);

    // ---- Look ----------------------------------------------------------------------------------

    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    void updateColor() override;

    const std::string& getResourceName() const { return _fileName; }
    int getResourceType() const { return _fileType; }

    // "<Sprite | Tag = %d, TextureID = %d>"
    std::string getDescription() const override;

    // ---- Node overrides ----------------------------------------------------------------------

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    using Node::addChild;
    // While batched only sprites are taken (others are refused with a log line).
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

  protected:
    Sprite();
    ~Sprite() override;

    virtual void setTextureCoords(const Rect& rect);
    virtual void updateBlendFunc();
    // The quad's positions from offsetPosition and the rectangle size.
    void setQuadPositionsFromRect();
    // Marks this sprite (and its children) dirty after a transform setter.
    void setDirtyAfterTransformChange();
    // Refuses a child that cannot be batched, with a log line; true when it may be added.
    bool acceptsBatchedChild(Node* child, const char* caller) const;

    TextureAtlas* _textureAtlas = nullptr;  // the batch node's, while batched; not retained
    std::ptrdiff_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr;  // not retained
    bool _dirty = false;
    bool _recursiveDirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture2D> _texture;
    RefPtr<SpriteFrame> _spriteFrame;
    TrianglesCommand _trianglesCommand;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F_Quad _quad;
    PolygonInfo _polyInfo;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    VisibilityCache _visibility;
    std::string _fileName;
    int _fileType = kFileTypeImage;
};

}  // namespace engine
