/*
 * Turns one picture into a grid of textured triangles that stretches to the node's content size.
 * The create and init functions settle the picture: updateWithSprite stores its rect, rotation,
 * trim offset, untrimmed size and cap insets, sizes the node and marks the grid dirty. Any later
 * change to the insets, content size or rendering type marks the grid dirty again. The next visit
 * rebuilds the grid through createSlicedSprites, which calls calculateUV, calculateVertices and
 * calculateTriangles. draw then submits the image sprite's triangles under this node's transform.
 * Colour, opacity, program, z order and camera mask are passed on to the image sprite, because
 * draw and the vertex build read them from it.
 */
#include "engine/ui/Scale9Sprite.h"

#include <cmath>
#include <new>

#include "engine/core/DirectorServices.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/PolygonInfo.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace ui {
namespace {

constexpr float kCentreAnchor = 0.5f;
// Divisor that turns an opacity into a factor between 0 and 1 when colours are premultiplied in
// calculateTriangles.
constexpr float kOpaque = 255.0f;
// A nine-patch picture carries a one-pixel marker line on each side.
constexpr float kPatchBorder = 2.0f;
// Texture coordinates of a nine-patch start a little more than the one marker pixel inside the
// frame, so linear filtering never blends the marker into the picture.
constexpr float kPatchTexelInset = 1.3f;
// Grid lines per axis: 4 in SLICE mode give 3 × 3 cells, 2 in SIMPLE mode give one cell;
// calculateTriangles picks its index pattern by this count.
constexpr int kSliceSide = 4;
constexpr int kSimpleSide = 2;

// Points-to-pixels factor; texture-space values are multiplied by it and point-space values
// divided by it.
float contentScale() { return DirectorServices::get().getContentScaleFactor(); }

// Scales origin and size alike, e.g. Rect(2, 3, 10, 20) with k = 2 gives Rect(4, 6, 20, 40).
Rect scaled(const Rect& r, float k) {
    return Rect(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k);
}

// numerator / denominator, or 0 when the quotient would not be a finite number: a picture
// without extent, a cap of width 0 or an empty texture gives a degenerate (collapsed) grid
// instead of NaN coordinates.
float ratio(float numerator, float denominator) {
    if (denominator == 0.0f) return 0.0f;
    const float value = numerator / denominator;
    return std::isfinite(value) ? value : 0.0f;
}

// Exact comparison: a rect with zero size but a non-zero origin does not count as zero.
bool isZero(const Rect& r) { return r.equals(Rect::ZERO); }

uint8_t multiplyChannel(uint8_t own, uint8_t parent) {
    // The product is truncated, e.g. 200 × 128 / 255 = 100.39 gives 100, while 255 with 255 stays
    // 255.
    return static_cast<uint8_t>(static_cast<double>(own) * parent / 255.0);
}

}  // namespace

// The grid is laid out from (0, 0) to the content size, so a centre anchor puts the node's
// position in the middle of the picture.
Scale9Sprite::Scale9Sprite() { setAnchorPoint(Vec2(kCentreAnchor, kCentreAnchor)); }

Scale9Sprite::~Scale9Sprite() {
    // restoreImageQuad must run before the grid arrays are cleared, because it acts only while
    // vertices exist.
    restoreImageQuad();
    cleanupSlicedSprites();
}

// ---- Creation ------------------------------------------------------------------------------

Scale9Sprite* Scale9Sprite::create() {
    auto* node = new (std::nothrow) Scale9Sprite();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    // A node that failed to initialise was never autoreleased, so it is deleted here; deleting
    // null does nothing.
    delete node;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect,
                                   const Rect& capInsets) {
    auto* node = new (std::nothrow) Scale9Sprite();
    if (node && node->initWithFile(file, rect, capInsets)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::create(const std::string& file) {
    // A zero rect means the whole texture and zero insets mean equal thirds; both are resolved
    // later, in updateWithSprite and createSlicedSprites.
    return create(file, Rect::ZERO, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    return createWithSpriteFrame(spriteFrame, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    auto* node = new (std::nothrow) Scale9Sprite();
    if (node && node->initWithSpriteFrame(spriteFrame, capInsets)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrameName(name, Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name,
                                                      const Rect& capInsets) {
    auto* node = new (std::nothrow) Scale9Sprite();
    if (node && node->initWithSpriteFrameName(name, capInsets)) {
        node->autorelease();
        return node;
    }
    delete node;
    // Only this factory logs on failure.
    log("Could not allocate Scale9Sprite()");
    return nullptr;
}

// ---- Initialisers --------------------------------------------------------------------------

bool Scale9Sprite::init() { return init(nullptr, Rect::ZERO, Rect::ZERO); }

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    // An empty name is rejected before anything is loaded.
    if (file.empty()) return false;
    return init(Sprite::create(file), rect, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect) {
    return initWithFile(file, rect, Rect::ZERO);
}

// Same as the first overload, with the arguments in the other order and a zero rect.
bool Scale9Sprite::initWithFile(const Rect& capInsets, const std::string& file) {
    return initWithFile(file, Rect::ZERO, capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file) {
    return initWithFile(file, Rect::ZERO, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (spriteFrame == nullptr || spriteFrame->getTexture() == nullptr) return false;
    Sprite* sprite = Sprite::createWithSpriteFrame(spriteFrame);
    if (sprite == nullptr) return false;
    // The frame's offset and untrimmed size let a trimmed atlas frame sit where it would in its
    // untrimmed picture.
    return init(sprite, spriteFrame->getRect(), spriteFrame->isRotated(), spriteFrame->getOffset(),
                spriteFrame->getUntrimmedSize(), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    return initWithSpriteFrame(spriteFrame, Rect::ZERO);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (frame == nullptr) return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrameName(name, Rect::ZERO);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets) {
    // Without trim data, the offset is zero and the untrimmed size equals the rect size.
    return init(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, const Rect& capInsets) {
    return init(sprite, rect, false, capInsets);
}

bool Scale9Sprite::init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                        const Size& originalSize, const Rect& capInsets) {
    // create() relies on this to build an empty node that can take a picture later.
    if (sprite == nullptr) return true;
    // A sprite is given new pictures (layout backgrounds re-initialise theirs): only this
    // picture decides whether the marker border is cut off.
    _isPatch9 = false;
    // Explicit insets win; parsed insets are used only when none are given. The nine-patch flag is
    // set whenever insets were parsed, so the marker border is trimmed either way.
    Rect effective = capInsets;
    Texture2D* texture = sprite->getTexture();
    if (texture && texture->hasNinePatchInfo()) {
        const Rect parsed = texture->getSpriteFrameCapInset(sprite->getSpriteFrame());
        if (!isZero(parsed)) {
            _isPatch9 = true;
            if (isZero(capInsets)) effective = parsed;
        }
    }
    return updateWithSprite(sprite, rect, rotated, offset, originalSize, effective);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                     const Rect& capInsets) {
    if (batchNode == nullptr) return false;
    // Only the batch node's texture is used; the batch node itself is not kept.
    return init(Sprite::createWithTexture(batchNode->getTexture()), rect, rotated, capInsets);
}

bool Scale9Sprite::initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect,
                                     const Rect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

// ---- The picture ---------------------------------------------------------------------------

void Scale9Sprite::setBlendFunc(const BlendFunc& blendFunc) {
    _blendFunc = blendFunc;
    // Forwarded because draw takes the blend function from the image sprite.
    if (_scale9Image) _scale9Image->setBlendFunc(blendFunc);
}

void Scale9Sprite::updateBlendFunc(Texture2D* texture) {
    // A null texture falls back to the non-premultiplied blend.
    _blendFunc = (texture && texture->hasPremultipliedAlpha()) ? BlendFunc::ALPHA_PREMULTIPLIED
                                                               : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                    const Rect& capInsets) {
    return updateWithSprite(sprite, rect, rotated, Vec2::ZERO, rect.size, capInsets);
}

bool Scale9Sprite::updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated,
                                    const Vec2& offset, const Size& originalSize,
                                    const Rect& capInsets) {
    // Whatever happens next, the grid built so far no longer matches the picture.
    restoreImageQuad();
    // Runs after restoreImageQuad, which needs the old vertices to still exist.
    cleanupSlicedSprites();
    if (sprite == nullptr) {
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        // A null sprite releases the held image sprite, so the check below returns false.
        _scale9Image = nullptr;
    } else {
        updateBlendFunc(sprite->getTexture());
        SpriteFrame* frame = sprite->getSpriteFrame();
        // Returns with the old grid already discarded and the stored rect, size and insets
        // unchanged.
        if (frame == nullptr) return false;
        if (!_scale9Image) {
            // The first picture keeps the given sprite; later pictures hand only their frame to
            // the image sprite already held.
            _scale9Image = sprite;
        } else if (_scale9Image.get() != sprite) {
            _scale9Image->setSpriteFrame(frame);
        }
    }
    if (!_scale9Image) return false;

    Rect r = rect;
    if (isZero(r) && _scale9Image->getTexture()) {
        // A zero rect takes the texture's whole content size.
        r = Rect(Vec2::ZERO, _scale9Image->getTexture()->getContentSize());
    }
    Size s = originalSize;
    // Without an untrimmed size the rect's size is used, e.g. a 100 × 50 rect gives an original
    // size of 100 × 50.
    if (s.equals(Size::ZERO)) s = r.size;

    _spriteRect = r;
    _spriteFrameRotated = rotated;
    _originalSize = s;
    // A new picture shows at its natural size until a content size is set.
    _preferredSize = s;
    _offset = offset;
    _capInsetsInternal = capInsets;

    _scale9Image->setAnchorPoint(Vec2::ZERO);
    _scale9Image->setPosition(Vec2::ZERO);
    _sliceSpriteDirty = true;
    _scale9Image->setBlendFunc(_blendFunc);
    // A program state the node already has is shared with the new image sprite; otherwise setState
    // applies the shader for the current state to both.
    if (getGLProgramState()) {
        _scale9Image->setGLProgramState(getGLProgramState());
    } else {
        setState(_brightState);
    }
    if (_isPatch9) {
        // Subtracts the one-pixel marker on each side, e.g. a 34 × 34 nine-patch gives a 32 × 32
        // content size.
        s.width -= kPatchBorder;
        s.height -= kPatchBorder;
    }
    setContentSize(s);
    return true;
}

void Scale9Sprite::setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets) {
    if (spriteFrame == nullptr) return;
    // Only the texture is taken from the frame; its rect, rotation, offset and untrimmed size go
    // in separately.
    Sprite* sprite = Sprite::createWithTexture(spriteFrame->getTexture());
    updateWithSprite(sprite, spriteFrame->getRect(), spriteFrame->isRotated(),
                     spriteFrame->getOffset(), spriteFrame->getUntrimmedSize(), capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    // The right inset is what the left inset and the centre leave of the original width, e.g.
    // width 100, left 10 and centre 60 give 30. This uses the _originalSize that updateWithSprite
    // just stored.
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
}

void Scale9Sprite::resetRender() {
    // Same order as in the destructor: the image sprite's quad is restored before the vertices are
    // cleared.
    restoreImageQuad();
    cleanupSlicedSprites();
    _scale9Image = nullptr;
}

void Scale9Sprite::cleanupSlicedSprites() {
    _sliceVertices.clear();
    // shrink_to_fit releases the memory as well, not only the element count.
    _sliceVertices.shrink_to_fit();
    _sliceIndices.clear();
    _sliceIndices.shrink_to_fit();
}

void Scale9Sprite::restoreImageQuad() {
    // With no grid built, the sprite still has its own quad and needs nothing.
    if (!_scale9Image || _sliceVertices.empty()) return;
    _scale9Image->setTextureRect(_scale9Image->getTextureRect(),
                                 _scale9Image->isTextureRectRotated(),
                                 _scale9Image->getContentSize());
}

// ---- Cap insets and size -------------------------------------------------------------------

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    // updateWithSprite resets the content size to the original size; saving it here lets the node
    // keep its size when the insets change.
    const Size kept = _contentSize;
    updateWithSprite(_scale9Image.get(), _spriteRect, _spriteFrameRotated, _offset, _originalSize,
                     capInsets);
    _insetLeft = capInsets.origin.x;
    _insetTop = capInsets.origin.y;
    _insetRight = _originalSize.width - _insetLeft - capInsets.size.width;
    _insetBottom = _originalSize.height - _insetTop - capInsets.size.height;
    setContentSize(kept);
}

void Scale9Sprite::updateCapInset() {
    // Rebuilds the centre rect from the four insets, e.g. original width 100, left 10 and right 30
    // give Rect(10, top, 60, …).
    setCapInsets(Rect(_insetLeft, _insetTop, _originalSize.width - _insetLeft - _insetRight,
                      _originalSize.height - _insetTop - _insetBottom));
}

void Scale9Sprite::setInsetLeft(float inset) {
    _insetLeft = inset;
    updateCapInset();
}

void Scale9Sprite::setInsetTop(float inset) {
    _insetTop = inset;
    updateCapInset();
}

void Scale9Sprite::setInsetRight(float inset) {
    _insetRight = inset;
    updateCapInset();
}

void Scale9Sprite::setInsetBottom(float inset) {
    _insetBottom = inset;
    updateCapInset();
}

void Scale9Sprite::resetInsets() {
    // Each setter rebuilds the cap rect on its own. After all four, the caps cover the whole
    // original size from (0, 0), which is not a zero rect, so no thirds are used.
    setInsetTop(0);
    setInsetBottom(0);
    setInsetLeft(0);
    setInsetRight(0);
}

void Scale9Sprite::setContentSize(const Size& size) {
    // An unchanged size neither updates the preferred size nor dirties the grid.
    if (_contentSize.equals(size)) return;
    Node::setContentSize(size);
    _preferredSize = size;
    _sliceSpriteDirty = true;
}

void Scale9Sprite::setRenderingType(RenderingType type) {
    if (_renderingType == type) return;
    _renderingType = type;
    _sliceSpriteDirty = true;
}

// ---- Look ----------------------------------------------------------------------------------

void Scale9Sprite::setState(State state) {
    // GRAY selects the grayscale shader; any other state selects the plain texture-colour one.
    const char* name = state == State::GRAY ? GLProgram::SHADER_NAME_POSITION_GRAYSCALE
                                            : GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP;
    GLProgramState* programState = GLProgramState::getOrCreateWithGLProgramName(name);
    // If no program state is found, the state is still recorded.
    if (programState) setGLProgramState(programState);
    _brightState = state;
}

void Scale9Sprite::setFlippedX(bool flippedX) {
    // The flip lives in the sign of the stored scale. The visible scale is read before the flag
    // changes and written back after, e.g. scale 2 flipped is stored as −2 and still reads as 2.
    const float scale = getScaleX();
    _flippedX = flippedX;
    setScaleX(scale);
}

void Scale9Sprite::setFlippedY(bool flippedY) {
    const float scale = getScaleY();
    _flippedY = flippedY;
    setScaleY(scale);
}

void Scale9Sprite::setScaleX(float scaleX) { Node::setScaleX(_flippedX ? -scaleX : scaleX); }

float Scale9Sprite::getScaleX() const { return _flippedX ? -_scaleX : _scaleX; }

void Scale9Sprite::setScaleY(float scaleY) { Node::setScaleY(_flippedY ? -scaleY : scaleY); }

float Scale9Sprite::getScaleY() const { return _flippedY ? -_scaleY : _scaleY; }

void Scale9Sprite::setScale(float scale) {
    setScaleX(scale);
    setScaleY(scale);
    // The Z scale carries no flip.
    Node::setScaleZ(scale);
}

void Scale9Sprite::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Scale9Sprite::setGlobalZOrder(float globalZOrder) {
    Node::setGlobalZOrder(globalZOrder);
    // The image sprite is outside the node tree, so values draw reads from it are forwarded by
    // hand.
    if (_scale9Image) _scale9Image->setGlobalZOrder(globalZOrder);
}

void Scale9Sprite::setGLProgram(GLProgram* program) {
    Node::setGLProgram(program);
    if (_scale9Image) _scale9Image->setGLProgram(program);
}

void Scale9Sprite::setGLProgramState(GLProgramState* state) {
    Node::setGLProgramState(state);
    if (_scale9Image) _scale9Image->setGLProgramState(state);
}

void Scale9Sprite::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    // applyChildren cannot reach the image sprite, which is not a child, so it is called directly.
    if (_scale9Image) _scale9Image->setCameraMask(mask, applyChildren);
}

void Scale9Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
    // E.g. own opacity 128 under a parent at 255 stays 128.
    _displayedOpacity = multiplyChannel(_realOpacity, parentOpacity);
    // calculateTriangles reads the image sprite's displayed colour and opacity when it builds the
    // vertices.
    if (_scale9Image) _scale9Image->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Scale9Sprite::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = multiplyChannel(_realColor.r, parentColor.r);
    _displayedColor.g = multiplyChannel(_realColor.g, parentColor.g);
    _displayedColor.b = multiplyChannel(_realColor.b, parentColor.b);
    if (_scale9Image) _scale9Image->updateDisplayedColor(_displayedColor);
    if (_cascadeColorEnabled) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Scale9Sprite::disableCascadeColor() {
    // Children and the image sprite are shown as if under a white parent, so no tint reaches them.
    for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    if (_scale9Image) _scale9Image->updateDisplayedColor(Color3B::WHITE);
}

void Scale9Sprite::disableCascadeOpacity() {
    // The node's own opacity goes back to its real value, and children are shown as if under a
    // fully opaque parent.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) child->updateDisplayedOpacity(255);
}

// ---- Drawing -------------------------------------------------------------------------------

void Scale9Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Runs before drawing, so the grid matches any size, inset or picture change made since the
    // last frame.
    updateSlicedSprites();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    pushModelView();
    sortAllChildren();
    // Children with negative z are drawn before this node; drawing resumes from the returned index
    // for the rest.
    const std::ptrdiff_t first = visitNegativeZ(_children, renderer, flags);
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    visitFrom(_children, first, renderer, flags);
    popModelView();
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // No image sprite or texture: nothing is drawn.
    if (!_scale9Image || !_scale9Image->getTexture()) return;
    // Culls by the content size; the dirty transform flag tells the cache to recompute.
    if (!_visibility.isVisible(renderer, transform, _contentSize,
                               (flags & FLAGS_TRANSFORM_DIRTY) != 0)) {
        return;
    }
    // The triangles are the grid calculateTriangles gave the image sprite; the transform is this
    // node's.
    _trianglesCommand.init(_scale9Image->getGlobalZOrder(), _scale9Image->getTexture()->getName(),
                           _scale9Image->getGLProgramState(), _scale9Image->getBlendFunc(),
                           _scale9Image->getPolygonInfo().triangles, transform, flags);
    renderer->addCommand(&_trianglesCommand);
}

void Scale9Sprite::updateSlicedSprites() {
    if (!_sliceSpriteDirty) return;
    createSlicedSprites();
    // Cleared even when createSlicedSprites built nothing because no texture was set.
    _sliceSpriteDirty = false;
}

void Scale9Sprite::createSlicedSprites() {
    if (!_scale9Image || !_scale9Image->getTexture()) return;
    // In SIMPLE mode the insets are reset through setCapInsets, so the stored cap rect covers the
    // whole original size.
    if (_renderingType == RenderingType::SIMPLE) resetInsets();
    const float csf = contentScale();
    // Grid geometry is computed in texture pixels: caps, rect, original size and offset are all
    // scaled by the content scale.
    Rect capPx = scaled(_capInsetsInternal, csf);
    const Rect texPx = scaled(_spriteRect, csf);
    Size origPx(_originalSize.width * csf, _originalSize.height * csf);
    const Vec2 offPx(_offset.x * csf, _offset.y * csf);

    Margins margins;
    // Margins are the transparent strips trimmed off each side. The offset shifts the trimmed rect
    // from the centre, e.g. original 100, rect 80, offset 4 gives left 14 and right 6.
    margins.left = offPx.x + (origPx.width - texPx.size.width) / 2;
    margins.bottom = offPx.y + (origPx.height - texPx.size.height) / 2;
    margins.right = (origPx.width - texPx.size.width) - margins.left;
    margins.top = (origPx.height - texPx.size.height) - margins.bottom;

    if (_isPatch9) {
        // The marker border is removed only after the margins are computed, so it never shifts
        // them.
        origPx.width -= kPatchBorder;
        origPx.height -= kPatchBorder;
    }
    if (isZero(capPx)) {
        // No caps: equal thirds, e.g. 90 × 60 gives Rect(30, 20, 30, 20).
        capPx = Rect(origPx.width / 3, origPx.height / 3, origPx.width / 3, origPx.height / 3);
    }
    // Both vectors hold 2 entries in SIMPLE mode and 4 in SLICE mode; calculateTriangles takes the
    // grid size from the UV count.
    const std::vector<UV> uv = calculateUV(_scale9Image->getTexture(), capPx, origPx, margins);
    const std::vector<Vec2> pos = calculateVertices(capPx, origPx, margins);
    calculateTriangles(uv, pos);
}

std::vector<Scale9Sprite::UV> Scale9Sprite::calculateUV(Texture2D* texture, const Rect& capPx,
                                                        const Size& origPx,
                                                        const Margins& margins) const {
    // Pixel coordinates are divided by the whole texture's size to give values from 0 to 1.
    const float W = static_cast<float>(texture->getPixelsWide());
    const float H = static_cast<float>(texture->getPixelsHigh());
    float L, R, T, B, CW, CH;
    if (!_spriteFrameRotated) {
        // Cap sizes inside the trimmed rect: each cap minus the margin trimmed on its side, e.g.
        // cap 30 with margin 14 leaves 16 texels.
        L = capPx.origin.x - margins.left;
        R = origPx.width - (capPx.origin.x + capPx.size.width) - margins.right;
        T = capPx.origin.y - margins.top;
        B = origPx.height - (capPx.origin.y + capPx.size.height) - margins.bottom;
        CW = capPx.size.width;
        CH = capPx.size.height;
    } else {
        // A rotated frame lies turned in the texture, so the texture's left column holds the
        // picture's bottom cap, its right column the top cap, its top row the left cap and its
        // bottom row the right cap.
        L = origPx.height - capPx.size.height - capPx.origin.y - margins.bottom;
        R = capPx.origin.y - margins.top;
        T = capPx.origin.x - margins.left;
        B = origPx.width - (capPx.origin.x + capPx.size.width) - margins.right;
        CW = capPx.size.height;
        CH = capPx.size.width;
    }
    // A corner the trimming cut away takes its part out of the centre.
    if (L < 0) {
        CW += L;
        L = 0;
    }
    // R and B are not read after this point; only the centre loses their negative part.
    if (R < 0) CW += R;
    if (T < 0) {
        CH += T;
        T = 0;
    }
    if (B < 0) CH += B;

    // The frame rect in pixels, narrowed for a nine-patch so the marker border is never sampled.
    Rect r = scaled(_spriteRect, contentScale());
    if (_isPatch9) {
        r.origin.x += kPatchTexelInset;
        r.origin.y += kPatchTexelInset;
        r.size.width -= kPatchBorder;
        r.size.height -= kPatchBorder;
    }
    const float u0 = ratio(r.origin.x, W);
    const float u1 = ratio(r.origin.x + L, W);
    const float u2 = ratio(r.origin.x + L + CW, W);
    // In a rotated frame the rect's height spans the texture's horizontal axis.
    const float u3 = ratio(r.origin.x + (_spriteFrameRotated ? r.size.height : r.size.width), W);
    float v0, v1, v2, v3;
    if (!_spriteFrameRotated) {
        // Grid row 0 is the picture's bottom, so v0 takes the rect's far edge and the v values
        // fall row by row.
        v0 = ratio(r.origin.y + r.size.height, H);
        v1 = ratio(r.origin.y + T + CH, H);
        v2 = ratio(r.origin.y + T, H);
        v3 = ratio(r.origin.y, H);
    } else {
        // Rotated frames map rows to the texture's columns, so v here runs from the rect's origin
        // upwards.
        v0 = ratio(r.origin.y, H);
        v1 = ratio(r.origin.y + T, H);
        v2 = ratio(r.origin.y + T + CH, H);
        v3 = ratio(r.origin.y + r.size.width, H);
    }
    // SIMPLE mode keeps only the outer corners; the cap lines are dropped.
    if (_renderingType == RenderingType::SIMPLE) return {{u0, v0}, {u3, v3}};
    return {{u0, v0}, {u1, v1}, {u2, v2}, {u3, v3}};
}

std::vector<Vec2> Scale9Sprite::calculateVertices(const Rect& capPx, const Size& origPx,
                                                  const Margins& margins) const {
    const float csf = contentScale();
    // Margins converted back to points for the vertex positions.
    const float oL = ratio(margins.left, csf);
    const float oT = ratio(margins.top, csf);
    const float oR = ratio(margins.right, csf);
    const float oB = ratio(margins.bottom, csf);

    if (_renderingType == RenderingType::SIMPLE) {
        // SIMPLE mode stretches the whole picture, margins included. E.g. original 100 points,
        // preferred 200 and left margin 5 give kx = 2 and x0 = 10.
        const float kx = ratio(_preferredSize.width, ratio(origPx.width, csf));
        const float ky = ratio(_preferredSize.height, ratio(origPx.height, csf));
        return {Vec2(oL * kx, oB * ky),
                Vec2(_preferredSize.width - oR * kx, _preferredSize.height - oT * ky)};
    }

    const float lw = ratio(capPx.origin.x, csf);
    const float rw = ratio(origPx.width - capPx.origin.x - capPx.size.width, csf);
    const float th = ratio(capPx.origin.y, csf);
    const float bh = ratio(origPx.height - capPx.origin.y - capPx.size.height, csf);
    const float cw = ratio(capPx.size.width, csf);
    const float ch = ratio(capPx.size.height, csf);

    // Centre stretch, e.g. preferred width 200, caps 30 and 30 leave midW = 140; a 40-point centre
    // gives kx = 3.5.
    float midW = _preferredSize.width - lw - rw;
    float midH = _preferredSize.height - th - bh;
    const float kx = ratio(midW, cw);
    const float ky = ratio(midH, ch);

    // The part of each cap that survived trimming.
    float dl = lw - oL;
    float dr = rw - oR;
    float dt = th - oT;
    float db = bh - oB;
    float x0 = oL;
    float y0 = oB;
    if (dl < 0) {
        // The trimmed area reaches into the centre, so the centre's missing part is stretched too.
        // E.g. oL = 20, lw = 10, kx = 3 gives dl = −10, x0 = 40 and a centre 30 points narrower.
        x0 = oL - dl * (kx - 1);
        midW += dl * kx;
        dl = 0;
    }
    if (dr < 0) {
        midW += dr * kx;
        dr = 0;
    }
    if (dt < 0) {
        midH += dt * ky;
        dt = 0;
    }
    if (db < 0) {
        y0 = oB - db * (ky - 1);
        midH += db * ky;
        db = 0;
    }

    float x1, x2, x3;
    if (midW >= 0) {
        x1 = x0 + dl;
        x2 = x1 + midW;
        x3 = x2 + dr;
    } else {
        // Narrower than the two side caps: the caps share the width, no centre column.
        const float k = ratio(_preferredSize.width, dl + dr);
        x1 = x0 + dl * k;
        x2 = x1;
        x3 = x1 + dr * k;
    }
    float y1, y2, y3;
    if (midH >= 0) {
        y1 = y0 + db;
        y2 = y1 + midH;
        y3 = y2 + dt;
    } else {
        // Same as the width case: the two caps share the height.
        const float k = ratio(_preferredSize.height, dt + db);
        y1 = y0 + db * k;
        y2 = y1;
        y3 = y1 + dt * k;
    }
    // Four lines per axis: outer left or bottom edge, the two cap cuts, outer right or top edge.
    return {Vec2(x0, y0), Vec2(x1, y1), Vec2(x2, y2), Vec2(x3, y3)};
}

void Scale9Sprite::calculateTriangles(const std::vector<UV>& uv, const std::vector<Vec2>& pos) {
    const int n = static_cast<int>(uv.size());
    // Clears the arrays first so a size change from SLICE to SIMPLE leaves no stale entries.
    cleanupSlicedSprites();
    // n × n vertices and two triangles per cell: 16 and 54 for n = 4, 4 and 6 for n = 2.
    _sliceVertices.resize(static_cast<size_t>(n * n));
    _sliceIndices.resize(static_cast<size_t>((n - 1) * (n - 1) * 6));

    const uint8_t opacity = _scale9Image->getDisplayedOpacity();
    Color4B colour(_scale9Image->getDisplayedColor());
    colour.a = opacity;
    // Premultiplied colour, e.g. opacity 128 scales red 255 down to 128.
    if (_scale9Image->isOpacityModifyRGB()) {
        const float factor = opacity / kOpaque;
        colour.r = static_cast<uint8_t>(factor * colour.r);
        colour.g = static_cast<uint8_t>(factor * colour.g);
        colour.b = static_cast<uint8_t>(factor * colour.b);
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            V3F_C4B_T2F& vertex = _sliceVertices[static_cast<size_t>(j * n + i)];
            // Vertex (i, j) takes column i for x and row j for y.
            vertex.vertices = Vec3(pos[i].x, pos[j].y, 0.0f);
            vertex.colors = colour;
            if (_spriteFrameRotated) {
                // The picture lies turned in the texture, so u follows the row and v the column.
                vertex.texCoords.u = uv[j].u;
                vertex.texCoords.v = uv[i].v;
            } else {
                vertex.texCoords.u = uv[i].u;
                vertex.texCoords.v = uv[j].v;
            }
        }
    }
    if (n == kSliceSide) {
        for (int j = 0; j < kSliceSide - 1; ++j) {
            for (int i = 0; i < kSliceSide - 1; ++i) {
                // b is the cell's bottom-left vertex: b + 1 is to its right, b + 4 above it and b
                // + 5 above-right. The cell's six indices start at 6 × (3j + i).
                const auto b = static_cast<uint16_t>(kSliceSide * j + i);
                uint16_t* cell = &_sliceIndices[static_cast<size_t>(6 * (3 * j + i))];
                const uint16_t pattern[6] = {
                    static_cast<uint16_t>(b + 4), b,
                    static_cast<uint16_t>(b + 5), static_cast<uint16_t>(b + 1),
                    static_cast<uint16_t>(b + 5), b};
                for (int k = 0; k < 6; ++k) cell[k] = pattern[k];
            }
        }
    } else if (n == kSimpleSide) {
        // Vertices 0 to 3 are bottom-left, bottom-right, top-left and top-right, giving triangles
        // (0, 1, 2) and (3, 2, 1).
        const uint16_t pattern[6] = {0, 1, 2, 3, 2, 1};
        for (int k = 0; k < 6; ++k) _sliceIndices[static_cast<size_t>(k)] = pattern[k];
    }

    TrianglesCommand::Triangles triangles;
    triangles.verts = _sliceVertices.data();
    triangles.indices = _sliceIndices.data();
    triangles.vertCount = static_cast<int>(_sliceVertices.size());
    triangles.indexCount = static_cast<int>(_sliceIndices.size());
    // The existing polygon info is copied so only its triangles change before it is handed back.
    PolygonInfo polygon = _scale9Image->getPolygonInfo();
    polygon.setTriangles(triangles);
    _scale9Image->setPolygonInfo(polygon);
}

}  // namespace ui
}  // namespace engine
