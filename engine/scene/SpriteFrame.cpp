/*
 * Makes and holds sprite frames. Every initialiser ends in setGeometry, which stores the pixel
 * values as given and the point values divided by the current content scale factor, and resets the
 * anchor to none. A frame made from a file name holds no texture; getTexture asks the scene
 * texture cache on each call. clone rebuilds through the file-name factory and then copies the
 * texture pointer.
 */
#include "engine/scene/SpriteFrame.h"

#include <cmath>
#include <limits>
#include <new>

#include "engine/core/DirectorServices.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SceneServices.h"

namespace engine {

namespace {

// NaN marks "no anchor"; since NaN never equals itself, hasAnchorPoint tests isnan instead of
// comparing.
const Vec2 kNoAnchor(std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::quiet_NaN());

// Autoreleased on success. A failed initialiser or a null from new gives null, and the frame is
// released.
template <class Init>
SpriteFrame* makeFrame(SpriteFrame* frame, Init init) {
    if (frame && init(frame)) {
        frame->autorelease();
        return frame;
    }
    if (frame) frame->release();
    return nullptr;
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return makeFrame(new (std::nothrow) SpriteFrame(),
                     [&](SpriteFrame* f) { return f->initWithTexture(texture, rect); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels,
                                            bool rotated, const Vec2& offsetInPixels,
                                            const Size& untrimmedSizeInPixels) {
    return makeFrame(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* f) {
        return f->initWithTexture(texture, rectInPixels, rotated, offsetInPixels,
                                  untrimmedSizeInPixels);
    });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rectInPixels,
                                 bool rotated, const Vec2& offsetInPixels,
                                 const Size& untrimmedSizeInPixels) {
    return makeFrame(new (std::nothrow) SpriteFrame(), [&](SpriteFrame* f) {
        return f->initWithTextureFilename(filename, rectInPixels, rotated, offsetInPixels,
                                          untrimmedSizeInPixels);
    });
}

SpriteFrame::SpriteFrame() = default;
SpriteFrame::~SpriteFrame() = default;

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect) {
    // Points become pixels: at scale 2, rect (10, 20, 30, 40) becomes (20, 40, 60, 80). The
    // untrimmed size is that rect's size and the offset is zero.
    const float scale = DirectorServices::get().getContentScaleFactor();
    const Rect rectInPixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale,
                            rect.size.height * scale);
    return initWithTexture(texture, rectInPixels, false, Vec2::ZERO, rectInPixels.size);
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& untrimmedSizeInPixels) {
    // A null texture is accepted; this initialiser always returns true.
    _texture = texture;
    setGeometry(rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& filename, const Rect& rectInPixels,
                                          bool rotated, const Vec2& offsetInPixels,
                                          const Size& untrimmedSizeInPixels) {
    // Clears any texture left by an earlier initialiser, so getTexture goes through the file name.
    _texture = nullptr;
    _textureFilename = filename;
    setGeometry(rectInPixels, rotated, offsetInPixels, untrimmedSizeInPixels);
    return true;
}

void SpriteFrame::setGeometry(const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                              const Size& untrimmedSizeInPixels) {
    // At scale 2, a pixel rect of (20, 40, 60, 80) gives points (10, 20, 30, 40). The scale is
    // read again on each initialisation.
    const float scale = DirectorServices::get().getContentScaleFactor();
    _rectInPixels = rectInPixels;
    _rect = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale,
                 rectInPixels.size.width / scale, rectInPixels.size.height / scale);
    _offsetInPixels = offsetInPixels;
    _offset = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
    _untrimmedSizeInPixels = untrimmedSizeInPixels;
    _untrimmedSize =
        Size(untrimmedSizeInPixels.width / scale, untrimmedSizeInPixels.height / scale);
    _rotated = rotated;
    // Re-initialising also drops an anchor point set earlier.
    _anchorPoint = kNoAnchor;
}

// The pixel geometry is divided by the scale factor in force now, so the clone's points differ
// from the source's if the factor changed.
SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy = SpriteFrame::create(_textureFilename, _rectInPixels, _rotated,
                                            _offsetInPixels, _untrimmedSizeInPixels);
    // The texture is copied even when null, so a clone of a file-name frame stays file-based.
    if (copy) copy->setTexture(_texture.get());
    return copy;
}

Texture2D* SpriteFrame::getTexture() const {
    // An empty file name gives null without asking the cache.
    if (_texture) return _texture.get();
    if (_textureFilename.empty()) return nullptr;
    SceneServices* services = SceneServices::get();
    TextureCache* cache = services ? services->getSceneTextureCache() : nullptr;
    return cache ? cache->addImage(_textureFilename) : nullptr;
}

void SpriteFrame::setTexture(Texture2D* texture) { _texture = texture; }

// Only x is tested, so an anchor whose x is NaN counts as none whatever its y is.
bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x); }

}  // namespace engine
