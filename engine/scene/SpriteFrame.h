#pragma once
// One picture inside a texture: which texture (or which image file, loaded when first asked
// for), the rectangle it occupies there, whether it is stored rotated 90 degrees clockwise,
// and where the trimmed rectangle sits inside its untrimmed box. Sprite sheets make frames,
// sprites show them, animations pass them on.
//
// Every geometric value is held twice: in pixels of the texture, as the sheet gives it, and in
// points, divided by the content scale factor at the time the frame is initialised. A frame is
// fixed after its initialiser except for its texture, anchor point and polygon.
//
// Main thread only.

#include <string>

#include "engine/core/Clonable.h"
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Vec2.h"
#include "engine/scene/PolygonInfo.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
  public:
    // A frame of the whole rectangle (points), not rotated, untrimmed; autoreleased.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    // A frame from sheet geometry in pixels; autoreleased.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels,
                                          bool rotated, const Vec2& offsetInPixels,
                                          const Size& untrimmedSizeInPixels);
    // A frame whose texture is loaded from the image file when first asked for.
    static SpriteFrame* create(const std::string& filename, const Rect& rectInPixels, bool rotated,
                               const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);

    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                         const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels);
    bool initWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                 bool rotated, const Vec2& offsetInPixels,
                                 const Size& untrimmedSizeInPixels);

    // A new autoreleased frame of the same texture or file and geometry; without the anchor
    // point and the polygon.
    SpriteFrame* clone() const override;

    const Rect& getRect() const { return _rect; }
    const Rect& getRectInPixels() const { return _rectInPixels; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Vec2& getOffsetInPixels() const { return _offsetInPixels; }
    const Size& getOriginalSize() const { return _untrimmedSize; }
    const Size& getOriginalSizeInPixels() const { return _untrimmedSizeInPixels; }
    const Size& getUntrimmedSize() const { return _untrimmedSize; }
    const Size& getUntrimmedSizeInPixels() const { return _untrimmedSizeInPixels; }
    const std::string& getTextureFilename() const { return _textureFilename; }

    // The texture; when the frame was made from a file name, the texture cache's texture of
    // that file (loaded and cached there, not kept here), or null when it does not load.
    Texture2D* getTexture() const;
    void setTexture(Texture2D* texture);

    // The anchor point the frame imposes on a sprite; (NaN, NaN) means none.
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    void setAnchorPoint(const Vec2& anchorPoint) { _anchorPoint = anchorPoint; }
    bool hasAnchorPoint() const;

    // The optional triangle mesh of the picture (an owned copy).
    void setPolygonInfo(const PolygonInfo& polygonInfo) { _polygonInfo = polygonInfo; }
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    bool hasPolygonInfo() const { return _polygonInfo.triangles.vertCount != 0; }

  protected:
    SpriteFrame();
    ~SpriteFrame() override;

  private:
    void setGeometry(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                     const Size& untrimmedSizeInPixels);

    Vec2 _offset;
    Vec2 _anchorPoint;
    Size _untrimmedSize;
    Rect _rectInPixels;
    bool _rotated = false;
    Rect _rect;
    Vec2 _offsetInPixels;
    Size _untrimmedSizeInPixels;
    RefPtr<Texture2D> _texture;
    std::string _textureFilename;
    PolygonInfo _polygonInfo;
};

}  // namespace engine
