/*
 * Implements a textured quad node. Each factory allocates a sprite, runs one initialiser and then
 * autoreleases or releases it through finish, and every initialiser ends in initWithTexture. The
 * texture rectangle, frame offset and flip flags produce two things: vertex positions in the
 * sprite's own space, and texture coordinates found by scaling points to texture pixels with the
 * content scale factor. When a sprite batch node owns the sprite, the transform setters only mark
 * it dirty, and updateTransform later writes the transformed quad into the batch's atlas at
 * _atlasIndex. Otherwise draw submits the polygon triangles as a render command. Textures come
 * from the texture cache that SceneServices installs, and frames and animations come from their
 * caches.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "engine/core/DirectorServices.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/Animation.h"
#include "engine/scene/AnimationCache.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {

namespace {

// A 2x2 texture with four 8-bit components per pixel, so 16 bytes, all set to 0xFF; it stands in
// whenever a sprite is given no texture.
constexpr int kWhiteTextureSide = 2;
constexpr int kWhiteTextureBytes = kWhiteTextureSide * kWhiteTextureSide * 4;
constexpr int kBitsPerComponent = 8;
constexpr float kCentreAnchor = 0.5f;
// Divides displayed opacity to get a 0..1 factor for premultiplying colour in updateColor.
constexpr float kOpaque = 255.0f;

// Null while no services are installed, so every loader below treats a missing cache the same as a
// failed load.
TextureCache* textureCache() {
    SceneServices* services = SceneServices::get();
    return services ? services->getSceneTextureCache() : nullptr;
}

// Points multiplied by this factor give texture pixels; setTextureCoords, initWithPolygon and
// getSpriteFrame convert with it.
float contentScale() { return DirectorServices::get().getContentScaleFactor(); }

// Scales origin and size alike: rect (10,20,30,40) at factor 2 gives (20,40,60,80).
Rect scaled(const Rect& rect, float factor) {
    return Rect(rect.origin.x * factor, rect.origin.y * factor, rect.size.width * factor,
                rect.size.height * factor);
}

// Shared tail of the factories. A failed allocation gives null without calling init, a failed init
// releases the sprite and gives null, and a successful one autoreleases the sprite and returns it.
template <class Init>
Sprite* finish(Sprite* sprite, Init init) {
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

}  // namespace

// ---- Factories ----------------------------------------------------------------------------

Sprite* Sprite::create() {
    return finish(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

// Each factory pairs a fresh sprite with exactly one initialiser, and finish decides whether the
// sprite survives.
Sprite* Sprite::create(const std::string& filename) {
    return finish(new (std::nothrow) Sprite(),
                  [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return finish(new (std::nothrow) Sprite(),
                  [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::create(const PolygonInfo& info) {
    return finish(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithPolygon(info); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return finish(new (std::nothrow) Sprite(),
                  [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return finish(new (std::nothrow) Sprite(),
                  [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    // Checked before allocating, so a missing frame costs no allocation.
    if (spriteFrame == nullptr) return nullptr;
    return finish(new (std::nothrow) Sprite(),
                  [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    // When the lookup yields null, createWithSpriteFrame returns a null sprite.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    return createWithSpriteFrame(frame);
}

// Built once, then found in the cache under kWhiteTextureKey on later calls. Returns null when
// there is no cache or the image cannot be allocated. The image is released after addImage whether
// or not it succeeded, and the texture the cache returned is what gets passed back.
Texture2D* Sprite::getWhiteTexture() {
    TextureCache* cache = textureCache();
    if (cache == nullptr) return nullptr;
    Texture2D* texture = cache->getTextureForKey(kWhiteTextureKey);
    if (texture) return texture;
    unsigned char pixels[kWhiteTextureBytes];
    std::fill_n(pixels, kWhiteTextureBytes, 0xFF);
    Image* image = new (std::nothrow) Image();
    if (image == nullptr) return nullptr;
    if (image->initWithRawData(pixels, kWhiteTextureBytes, kWhiteTextureSide, kWhiteTextureSide,
                               kBitsPerComponent)) {
        texture = cache->addImage(image, kWhiteTextureKey);
    }
    image->release();
    return texture;
}

Sprite::Sprite() = default;
Sprite::~Sprite() = default;

// ---- Initialisers -------------------------------------------------------------------------

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

// Shows the whole texture: a rect at the origin with the texture's content size. A null texture
// gives a zero rect, and setTexture then substitutes the white texture.
bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    return initWithTexture(texture, rect, false);
}

// Every other initialiser ends here, and the order of steps matters. The batch node is cleared
// before setTexture, because setTexture ignores textures while batched. The texture is set before
// setTextureRect so coordinates are computed against it. Calling setBatchNode(nullptr) last resets
// the atlas index to -1 and rewrites the local quad positions.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    bool result = false;
    if (Node::init()) {
        _batchNode = nullptr;
        _recursiveDirty = false;
        setDirty(false);
        _opacityModifyRGB = true;
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        _flippedX = _flippedY = false;
        setAnchorPoint(Vec2(kCentreAnchor, kCentreAnchor));
        _offsetPosition = Vec2::ZERO;
        // Zeroes the quad and then whitens the vertex colours, so the texture shows unmodified
        // until a colour is applied.
        _quad = V3F_C4B_T2F_Quad();
        _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = Color4B::WHITE;
        setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
            GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        setTexture(texture);
        setTextureRect(rect, rotated, rect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // Left dirty after both success and failure, so the first updateTransform rebuilds the quad.
    _recursiveDirty = true;
    setDirty(true);
    return result;
}

// Records the name and type, then loads the texture through the cache. An empty name, a missing
// cache or a failed load returns false before the node is initialised.
bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    _fileName = filename;
    _fileType = kFileTypeImage;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (texture == nullptr) return false;
    Rect rect;
    rect.size = texture->getContentSize();
    return initWithTexture(texture, rect);
}

// Same as above, but shows only rect, given in points.
bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    if (filename.empty()) return false;
    _fileName = filename;
    _fileType = kFileTypeImage;
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    if (texture == nullptr) return false;
    return initWithTexture(texture, rect);
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    if (spriteFrameName.empty()) return false;
    _fileName = spriteFrameName;
    _fileType = kFileTypeFrameName;
    return initWithSpriteFrame(
        SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName));
}

// The frame's texture and rect go through initWithTexture, and setSpriteFrame then applies the
// offset, rotation, original size, polygon and anchor. setSpriteFrame runs even when
// initialisation failed, and only the result of initWithTexture is returned.
bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (spriteFrame == nullptr) return false;
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

// Sets the content size to the polygon rect converted from pixels to points; for example, a
// 200x100 rect at scale 2 gives 100x50. The polygon is taken after initWithTexture, which would
// otherwise overwrite it from the quad.
bool Sprite::initWithPolygon(const PolygonInfo& info) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(info.filename) : nullptr;
    if (texture == nullptr || !initWithTexture(texture)) return false;
    _polyInfo = info;
    const float scale = contentScale();
    setContentSize(Size(_polyInfo.rect.size.width / scale, _polyInfo.rect.size.height / scale));
    return true;
}

// ---- Texture and rectangle ----------------------------------------------------------------

void Sprite::setTexture(Texture2D* texture) {
    // A null texture becomes the white texture, which is itself null when there is no cache. While
    // batched the call does nothing, because the batch atlas supplies the texture. The blend
    // function is recomputed only when the texture actually changes.
    if (texture == nullptr) texture = getWhiteTexture();
    if (_batchNode == nullptr && _texture.get() != texture) {
        _texture = texture;
        updateBlendFunc();
    }
}

// Clears the frame offset and shows the whole loaded texture. A failed load leaves an unbatched
// sprite with the white texture and a zero rect.
void Sprite::setTexture(const std::string& filename) {
    TextureCache* cache = textureCache();
    Texture2D* texture = cache ? cache->addImage(filename) : nullptr;
    setTexture(texture);
    _unflippedOffsetPositionFromCenter = Vec2::ZERO;
    Rect rect;
    if (texture) rect.size = texture->getContentSize();
    setTextureRect(rect);
}

// No texture, or one without premultiplied alpha, gets non-premultiplied blending and unscaled
// colours. Premultiplied textures get colours scaled by opacity in updateColor.
void Sprite::updateBlendFunc() {
    if (!_texture || !_texture->hasPremultipliedAlpha()) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

// untrimmedSize becomes the content size, while rect is the part that is drawn. The drawn part
// sits centred in the content, shifted by the frame offset, and the offset flips along with the
// sprite.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    Vec2 relativeOffset = _unflippedOffsetPositionFromCenter;
    if (_flippedX) relativeOffset.x = -relativeOffset.x;
    if (_flippedY) relativeOffset.y = -relativeOffset.y;
    // For content 100x80, rect 60x40 and offset (5,-3) with no flip, the offset position is (5+20,
    // -3+20) = (25,17). With flippedX it becomes (15,17).
    _offsetPosition.x = relativeOffset.x + (_contentSize.width - _rect.size.width) / 2;
    _offsetPosition.y = relativeOffset.y + (_contentSize.height - _rect.size.height) / 2;

    // While batched, updateTransform rebuilds the quad in batch space, so only the dirty flag is
    // raised here. An unbatched quad is placed in the sprite's own space right away.
    if (_batchNode) {
        setDirty(true);
    } else {
        setQuadPositionsFromRect();
    }
    // Hands the rebuilt quad to the polygon info, whose triangles are what draw submits.
    _polyInfo.setQuad(&_quad);
}

// Untransformed corners: bottom-left at the offset position, spanning the rect size, with z at 0.
void Sprite::setQuadPositionsFromRect() {
    const float x1 = _offsetPosition.x;
    const float y1 = _offsetPosition.y;
    const float x2 = x1 + _rect.size.width;
    const float y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);
}

// Scales the point rect to pixels, then divides by the texture's pixel size. For example, rect
// (32,0,32,64) at scale 1 in a 128x64 texture gives u from 0.25 to 0.5 and v from 0 to 1. Uses the
// atlas texture while batched, and changes nothing when there is no texture or it reports no
// pixels.
void Sprite::setTextureCoords(const Rect& rectInPoints) {
    Texture2D* texture = _batchNode ? _textureAtlas->getTexture() : _texture.get();
    if (texture == nullptr) return;

    const Rect rect = scaled(rectInPoints, contentScale());
    const float atlasWidth = static_cast<float>(texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(texture->getPixelsHigh());
    if (atlasWidth <= 0 || atlasHeight <= 0) return;

    float left = rect.origin.x / atlasWidth;
    float top = rect.origin.y / atlasHeight;
    // A rotated frame lies with its height along the texture's x axis and its width along y. So
    // right and bottom take the size components swapped, and the corners are assigned a quarter
    // turn round.
    if (_rectRotated) {
        float right = (rect.origin.x + rect.size.height) / atlasWidth;
        float bottom = (rect.origin.y + rect.size.width) / atlasHeight;
        // Stored turned a quarter clockwise: a horizontal flip runs along the texture's rows.
        if (_flippedX) std::swap(top, bottom);
        if (_flippedY) std::swap(left, right);
        _quad.bl.texCoords = {left, top};
        _quad.br.texCoords = {left, bottom};
        _quad.tl.texCoords = {right, top};
        _quad.tr.texCoords = {right, bottom};
    } else {
        float right = (rect.origin.x + rect.size.width) / atlasWidth;
        float bottom = (rect.origin.y + rect.size.height) / atlasHeight;
        // Flipping swaps coordinates instead of moving vertices, so the quad keeps its position.
        if (_flippedX) std::swap(left, right);
        if (_flippedY) std::swap(top, bottom);
        _quad.bl.texCoords = {left, bottom};
        _quad.br.texCoords = {right, bottom};
        _quad.tl.texCoords = {left, top};
        _quad.tr.texCoords = {right, top};
    }
}

// ---- Sprite frames ------------------------------------------------------------------------

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    // An empty or unknown name leaves the current frame in place; an unknown one is also logged.
    if (spriteFrameName.empty()) return;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(spriteFrameName);
    if (frame == nullptr) {
        log("Sprite: no sprite frame named '%s'", spriteFrameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

// The offset is stored before setTextureRect, which reads it to place the trimmed rect. The
// texture is replaced only when it differs. Polygon and anchor are taken only when the frame has
// them; otherwise the quad-derived polygon and the current anchor stay.
void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (newFrame == nullptr) {
        log("Sprite: a null sprite frame is ignored");
        return;
    }
    _spriteFrame = newFrame;
    _unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* texture = newFrame->getTexture();
    if (texture != _texture.get()) setTexture(texture);
    _rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), _rectRotated, newFrame->getOriginalSize());
    if (newFrame->hasPolygonInfo()) _polyInfo = newFrame->getPolygonInfo();
    if (newFrame->hasAnchorPoint()) setAnchorPoint(newFrame->getAnchorPoint());
}

void Sprite::setPolygonInfo(const PolygonInfo& info) { _polyInfo = info; }

// Without a stored frame, builds a new one from the current texture and rect. The rect, offset and
// content size are each multiplied by the content scale factor.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (_spriteFrame) return _spriteFrame.get();
    const float scale = contentScale();
    return SpriteFrame::createWithTexture(
        _texture.get(), scaled(_rect, scale), _rectRotated,
        Vec2(_unflippedOffsetPositionFromCenter.x * scale,
             _unflippedOffsetPositionFromCenter.y * scale),
        Size(_contentSize.width * scale, _contentSize.height * scale));
}

// Matches by texture GL name, rect and offset rather than frame identity; a missing texture on
// either side counts as name 0.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (frame == nullptr) return false;
    Texture2D* frameTexture = frame->getTexture();
    const GLuint frameName = frameTexture ? frameTexture->getName() : 0;
    const GLuint ownName = _texture ? _texture->getName() : 0;
    return frame->getRect().equals(_rect) && frameName == ownName &&
           frame->getOffset().equals(_unflippedOffsetPositionFromCenter);
}

// frameIndex must be in 0 to frame count minus 1. An unknown animation or an out-of-range index is
// logged and changes nothing, and an empty name just returns.
void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName,
                                              std::ptrdiff_t frameIndex) {
    if (animationName.empty()) return;
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (animation == nullptr) {
        log("Sprite: no animation named '%s'", animationName.c_str());
        return;
    }
    const auto& frames = animation->getFrames();
    if (frameIndex < 0 || frameIndex >= frames.size()) {
        log("Sprite: animation '%s' has no frame %td", animationName.c_str(), frameIndex);
        return;
    }
    setSpriteFrame(frames.at(frameIndex)->getSpriteFrame());
}

// ---- Batching -------------------------------------------------------------------------------

void Sprite::setBatchNode(SpriteBatchNode* spriteBatchNode) {
    // Joining a batch resets the batch-space transform and shares the batch's atlas. Leaving it
    // sets the atlas index to -1 (no slot), drops the atlas, clears dirty and rewrites the local
    // quad positions.
    _batchNode = spriteBatchNode;
    if (_batchNode) {
        _transformToBatch = Mat4::IDENTITY;
        _textureAtlas = _batchNode->getTextureAtlas();
        return;
    }
    _atlasIndex = -1;
    _textureAtlas = nullptr;
    _recursiveDirty = false;
    setDirty(false);
    setQuadPositionsFromRect();
}

// This sprite takes value, but every sprite descendant is forced dirty regardless; a non-sprite
// child ends the descent along its branch.
void Sprite::setDirtyRecursively(bool value) {
    _recursiveDirty = value;
    setDirty(value);
    for (Node* child : _children) {
        if (Sprite* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

// Marks this sprite, then walks up through sprite ancestors until it reaches the batch node or a
// non-sprite. A sprite already marked returns at once, which bounds the walk.
void Sprite::setReorderChildDirtyRecursively() {
    if (_reorderChildDirty) return;
    _reorderChildDirty = true;
    for (Node* node = _parent; node && node != _batchNode; node = node->getParent()) {
        Sprite* sprite = dynamic_cast<Sprite*>(node);
        if (sprite == nullptr) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

// Called by every transform setter. Returning when already dirty means a burst of setters in one
// frame walks the children only once; updateTransform clears the flag when it rebuilds the quad.
void Sprite::setDirtyAfterTransformChange() {
    if (_recursiveDirty) return;
    _recursiveDirty = true;
    setDirty(true);
    if (!_children.empty()) setDirtyRecursively(true);
}

// Batch path: the quad is rebuilt in batch space only while the sprite is dirty, then
// Node::updateTransform runs. A hidden sprite, or one whose sprite parent is hidden, gets a
// collapsed zero quad, so its atlas slot draws nothing.
void Sprite::updateTransform() {
    if (isDirty()) {
        Sprite* parentSprite = dynamic_cast<Sprite*>(_parent);
        const bool parentIsBatch = _parent == nullptr || _parent == _batchNode;
        if (!_visible || (!parentIsBatch && parentSprite && parentSprite->_shouldBeHidden)) {
            _quad.br.vertices = _quad.tl.vertices = _quad.tr.vertices = _quad.bl.vertices =
                Vec3(0, 0, 0);
            _shouldBeHidden = true;
        } else {
            _shouldBeHidden = false;
            if (parentIsBatch || parentSprite == nullptr) {
                // A child of a sprite chains onto its parent's _transformToBatch, so that parent's
                // value must already be current in this pass.
                _transformToBatch = getNodeToParentTransform();
            } else {
                _transformToBatch = parentSprite->_transformToBatch * getNodeToParentTransform();
            }
            const float x1 = _offsetPosition.x;
            const float y1 = _offsetPosition.y;
            const float x2 = x1 + _rect.size.width;
            const float y2 = y1 + _rect.size.height;
            // Reads only the 2D part of the matrix: m[0] and m[1] as the x axis, m[4] and m[5] as
            // the y axis, m[12] and m[13] as the translation, with z taken from _positionZ. For
            // example, a translation of (10,5) with no rotation maps corner (0,0) to (10,5).
            const float* m = _transformToBatch.m;
            const float tx = m[12];
            const float ty = m[13];
            const float cr = m[0];
            const float sr = m[1];
            const float cr2 = m[5];
            const float sr2 = -m[4];
            const float ax = x1 * cr - y1 * sr2 + tx;
            const float ay = x1 * sr + y1 * cr2 + ty;
            const float bx = x2 * cr - y1 * sr2 + tx;
            const float by = x2 * sr + y1 * cr2 + ty;
            const float cx = x2 * cr - y2 * sr2 + tx;
            const float cy = x2 * sr + y2 * cr2 + ty;
            const float dx = x1 * cr - y2 * sr2 + tx;
            const float dy = x1 * sr + y2 * cr2 + ty;
            _quad.bl.vertices = Vec3(ax, ay, _positionZ);
            _quad.br.vertices = Vec3(bx, by, _positionZ);
            _quad.tl.vertices = Vec3(dx, dy, _positionZ);
            _quad.tr.vertices = Vec3(cx, cy, _positionZ);
            setTextureCoords(_rect);
        }
        // Only a sprite that holds an atlas slot (index of 0 or more) writes its quad into the
        // atlas.
        if (_textureAtlas && _atlasIndex >= 0) _textureAtlas->updateQuad(_quad, _atlasIndex);
        _recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// ---- Children -------------------------------------------------------------------------------

bool Sprite::acceptsBatchedChild(Node* child, const char* caller) const {
    if (child == nullptr) return false;
    if (_batchNode && dynamic_cast<Sprite*>(child) == nullptr) {
        log("%s: a batched sprite takes only sprites as children", caller);
        return false;
    }
    return true;
}

// When batched, the child is checked by acceptsChild before it is appended to the batch, so a
// rejected child touches neither the batch nor the tree. The reorder flag is then raised along the
// sprite chain.
void Sprite::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptsBatchedChild(child, "Sprite::addChild")) return;
    if (_batchNode) {
        if (!acceptsChild(child, "Sprite::addChild")) return;
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, tag);
}

void Sprite::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptsBatchedChild(child, "Sprite::addChild")) return;
    if (_batchNode) {
        if (!acceptsChild(child, "Sprite::addChild")) return;
        _batchNode->appendChild(static_cast<Sprite*>(child));
        if (!_reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, localZOrder, name);
}

// The batch is asked to reorder only on the first reorder since the last sort; later calls find
// the flag already set.
void Sprite::reorderChild(Node* child, int localZOrder) {
    if (child == nullptr) return;
    if (_batchNode && !_reorderChildDirty) {
        setReorderChildDirtyRecursively();
        _batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, localZOrder);
}

// Only a direct child's sprite is removed from the atlas, and this happens before the tree lets go
// of it.
void Sprite::removeChild(Node* child, bool cleanup) {
    if (child == nullptr) return;
    if (_batchNode && child->getParent() == this) {
        if (Sprite* sprite = dynamic_cast<Sprite*>(child))
            _batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

// Atlas slots are freed while the children are still attached, then the tree removal runs.
void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (_batchNode) {
        for (Node* child : _children) {
            if (Sprite* sprite = dynamic_cast<Sprite*>(child))
                _batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

// Sorts only when a reorder is pending. While batched, each child sorts its own children too, and
// then the flag is cleared.
void Sprite::sortAllChildren() {
    if (!_reorderChildDirty) return;
    Node::sortAllChildren();
    if (_batchNode) {
        for (Node* child : _children) child->sortAllChildren();
    }
    _reorderChildDirty = false;
}

// ---- Transform setters ---------------------------------------------------------------------

void Sprite::setScaleX(float scaleX) {
    Node::setScaleX(scaleX);
    setDirtyAfterTransformChange();
}

void Sprite::setScaleY(float scaleY) {
    Node::setScaleY(scaleY);
    setDirtyAfterTransformChange();
}

void Sprite::setScale(float scale) {
    Node::setScale(scale);
    setDirtyAfterTransformChange();
}

void Sprite::setScale(float scaleX, float scaleY) {
    Node::setScale(scaleX, scaleY);
    setDirtyAfterTransformChange();
}

void Sprite::setPosition(const Vec2& position) {
    Node::setPosition(position);
    setDirtyAfterTransformChange();
}

void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    setDirtyAfterTransformChange();
}

void Sprite::setPositionZ(float positionZ) {
    Node::setPositionZ(positionZ);
    setDirtyAfterTransformChange();
}

void Sprite::setSkewX(float skewX) {
    Node::setSkewX(skewX);
    setDirtyAfterTransformChange();
}

void Sprite::setSkewY(float skewY) {
    Node::setSkewY(skewY);
    setDirtyAfterTransformChange();
}

void Sprite::setAnchorPoint(const Vec2& anchorPoint) {
    Node::setAnchorPoint(anchorPoint);
    setDirtyAfterTransformChange();
}

void Sprite::setVisible(bool visible) {
    Node::setVisible(visible);
    setDirtyAfterTransformChange();
}

void Sprite::setRotation(float rotation) {
    Node::setRotation(rotation);
    setDirtyAfterTransformChange();
}

void Sprite::setRotationSkewX(float rotationX) {
    Node::setRotationSkewX(rotationX);
    setDirtyAfterTransformChange();
}

void Sprite::setRotationSkewY(float rotationY) {
    Node::setRotationSkewY(rotationY);
    setDirtyAfterTransformChange();
}

// ---- Look -----------------------------------------------------------------------------------

void Sprite::setFlippedX(bool flippedX) {
    // Mirrors polygon x across the content width: width 100 maps 30 to 70. Batched sprites are
    // marked dirty so updateTransform recomputes the flipped texture coordinates.
    if (_flippedX == flippedX) return;
    _flippedX = flippedX;
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; verts && i < _polyInfo.triangles.vertCount; ++i)
        verts[i].vertices.x = _contentSize.width - verts[i].vertices.x;
    if (_textureAtlas) setDirty(true);
}

void Sprite::setFlippedY(bool flippedY) {
    // Same as setFlippedX, but mirrors y across the content height.
    if (_flippedY == flippedY) return;
    _flippedY = flippedY;
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; verts && i < _polyInfo.triangles.vertCount; ++i)
        verts[i].vertices.y = _contentSize.height - verts[i].vertices.y;
    if (_textureAtlas) setDirty(true);
}

// Recolours only when the setting actually changes.
void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

// With opacityModifyRGB on, colour is premultiplied by opacity: (200,100,50) at opacity 128 gives
// a factor of about 0.502 and (100,50,25). Each polygon vertex gets the colour. A batched sprite
// with a slot updates its atlas quad at once, and one without a slot is marked dirty.
void Sprite::updateColor() {
    Color4B colour(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    if (_opacityModifyRGB) {
        const float factor = _displayedOpacity / kOpaque;
        colour.r = static_cast<uint8_t>(colour.r * factor);
        colour.g = static_cast<uint8_t>(colour.g * factor);
        colour.b = static_cast<uint8_t>(colour.b * factor);
    }
    V3F_C4B_T2F* verts = _polyInfo.triangles.verts;
    for (int i = 0; verts && i < _polyInfo.triangles.vertCount; ++i) verts[i].colors = colour;
    if (_batchNode) {
        if (_atlasIndex != -1) {
            _textureAtlas->updateQuad(_quad, _atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

// Reports the batch's texture while batched, and 0 when there is no texture.
std::string Sprite::getDescription() const {
    Texture2D* texture = _batchNode ? _batchNode->getTexture() : _texture.get();
    char text[96];
    snprintf(text, sizeof text, "<Sprite | Tag = %d, TextureID = %u>", _tag,
             texture ? texture->getName() : 0u);
    return text;
}

// ---- Drawing --------------------------------------------------------------------------------

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Draws nothing without a texture or when _visibility rejects the content box; the flag tells
    // it whether the transform changed since the last check.
    if (!_texture) return;
    if (!_visibility.isVisible(renderer, transform, _contentSize,
                               (flags & FLAGS_TRANSFORM_DIRTY) != 0)) {
        return;
    }
    // The command is a member that is re-initialised on each draw and queued by address, so the
    // sprite must outlive the renderer's use of it.
    _trianglesCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc,
                           _polyInfo.triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

}  // namespace engine
