/*
 * Keeps a batch node's sprite descendants as quads in one texture atlas and draws them all with
 * one batch command. Adding a child (appendChild) puts its quad, then those of its sprite
 * children, after the quads in use, and grows the atlas when it is full. Removing a sprite takes
 * its quads out and moves each later index down by one. When the order is marked dirty, visit
 * first runs sortAllChildren, which sorts the children and walks the tree in drawing order,
 * swapping quads and _descendants entries so that descendants[i] keeps index i. draw then has each
 * child update its transform before it queues the command.
 */
#include "engine/scene/SpriteBatchNode.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SceneServices.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// On success the node is autoreleased and returned. A failed initialiser gets the node released
// and null returned, and so does a null from the nothrow new.
template <class Init>
SpriteBatchNode* finish(SpriteBatchNode* node, Init init) {
    if (node && init(node)) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

}  // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, std::ptrdiff_t capacity) {
    return finish(new (std::nothrow) SpriteBatchNode(),
                  [&](SpriteBatchNode* n) { return n->initWithTexture(texture, capacity); });
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, std::ptrdiff_t capacity) {
    return finish(new (std::nothrow) SpriteBatchNode(),
                  [&](SpriteBatchNode* n) { return n->initWithFile(fileImage, capacity); });
}

SpriteBatchNode::~SpriteBatchNode() = default;

bool SpriteBatchNode::init() {
    // The node is built on an empty texture with capacity 0, which initWithTexture turns into
    // DEFAULT_CAPACITY.
    Texture2D* texture = new (std::nothrow) Texture2D();
    if (texture == nullptr) return false;
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, std::ptrdiff_t capacity) {
    SceneServices* services = SceneServices::get();
    // Without scene services or a texture cache the texture is null, so initWithTexture returns
    // false.
    TextureCache* cache = services ? services->getSceneTextureCache() : nullptr;
    return initWithTexture(cache ? cache->addImage(fileImage) : nullptr, capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, std::ptrdiff_t capacity) {
    if (texture == nullptr) return false;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                  : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // A capacity of 0 (as from init) or a negative one becomes 29.
    if (capacity < 1) capacity = DEFAULT_CAPACITY;
    _textureAtlas = TextureAtlas::createWithTexture(texture, capacity);
    if (!_textureAtlas) return false;
    updateBlendFunc();
    // Reserving only sizes the two containers; they may still grow past capacity.
    _children.reserve(capacity);
    _descendants.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR));
    return true;
}

// Needs a successful initialiser, because _textureAtlas is null until one.
Texture2D* SpriteBatchNode::getTexture() const { return _textureAtlas->getTexture(); }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    _textureAtlas->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = _textureAtlas->getTexture();
    // A null atlas texture gives the non-premultiplied blend.
    _blendFunc = texture && texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                             : BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

std::string SpriteBatchNode::getDescription() const {
    char text[64];
    // snprintf cuts the text to fit the 64-byte buffer.
    snprintf(text, sizeof text, "<SpriteBatchNode | tag = %d>", _tag);
    return text;
}

// ---- Children -------------------------------------------------------------------------------

bool SpriteBatchNode::acceptsSprite(Node* child, const char* caller) const {
    // A null child is not refused here; acceptsChild decides.
    if (child && dynamic_cast<Sprite*>(child) == nullptr) {
        log("%s: a sprite batch node takes only sprites as children", caller);
        return false;
    }
    return acceptsChild(child, caller);
}

// The node becomes a child first. appendChild's result is ignored, so a sprite that finds no atlas
// room stays a child and draws itself.
void SpriteBatchNode::addChild(Node* child, int localZOrder, int tag) {
    if (!acceptsSprite(child, "SpriteBatchNode::addChild")) return;
    Node::addChild(child, localZOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!acceptsSprite(child, "SpriteBatchNode::addChild")) return;
    Node::addChild(child, localZOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::reorderChild(Node* child, int localZOrder) {
    // An unchanged z order returns without calling Node::reorderChild.
    if (child == nullptr || child->getLocalZOrder() == localZOrder) return;
    Node::reorderChild(child, localZOrder);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    // The quads leave the atlas first, while the sprite is still one of this node's children.
    if (child == nullptr || child->getParent() != this) return;
    if (Sprite* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // Every descendant goes back to self-rendering before the children are removed. Then the list
    // and all quads are cleared.
    for (Sprite* sprite : _descendants) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    _textureAtlas->removeAllQuads();
}

bool SpriteBatchNode::increaseAtlasCapacity() {
    // Growth is (capacity + 1) × 4 / 3 in integers: 29 becomes 40, and 40 becomes 54.
    const std::ptrdiff_t quantity = (_textureAtlas->getCapacity() + 1) * 4 / 3;
    if (!_textureAtlas->resizeCapacity(quantity)) {
        log("SpriteBatchNode: the atlas cannot grow to %td quads", quantity);
        return false;
    }
    return true;
}

// The flag makes the next visit sort. The new index is the count of descendants before this one,
// so with 3 already there the sprite gets index 3.
bool SpriteBatchNode::appendChild(Sprite* sprite) {
    _reorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    // When the atlas is full and cannot grow, the sprite stays out of _descendants and its
    // children are not visited.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() &&
        !increaseAtlasCapacity()) {
        // No room for the quad: the sprite stays a child but draws itself.
        sprite->setBatchNode(nullptr);
        return false;
    }
    _descendants.push_back(sprite);
    const std::ptrdiff_t index = static_cast<std::ptrdiff_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);

    bool appended = true;
    // The recursive call comes first in the condition, so every child is still tried after an
    // earlier failure.
    for (Node* child : sprite->getChildren()) {
        if (Sprite* childSprite = dynamic_cast<Sprite*>(child))
            appended = appendChild(childSprite) && appended;
    }
    return appended;
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    // An index of -1 or one past the quads in use removes no quad, but the sprite is still
    // unbatched.
    if (sprite->getAtlasIndex() >= 0 && sprite->getAtlasIndex() < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    auto found = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (found != _descendants.end()) {
        // Later descendants shift down: removing index 2 of 5 turns indices 3 and 4 into 2 and 3.
        // The recursion below shifts them again for each child.
        for (auto later = found + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(found);
    }
    for (Node* child : sprite->getChildren()) {
        if (Sprite* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, std::ptrdiff_t index) {
    if (sprite == nullptr || index < 0) return;
    // Grows until index < capacity and a slot is free. With capacity 29 and index 40 it grows to
    // 40, then to 54. A failed growth returns with nothing inserted.
    while (index >= _textureAtlas->getCapacity() ||
           _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads()) {
        if (!increaseAtlasCapacity()) return;
    }
    // An index past the quads in use would leave a gap of stale slots.
    index = std::min(index, _textureAtlas->getTotalQuads());
    // _descendants is not changed here.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    _textureAtlas->insertQuad(sprite->getQuad(), index);
    sprite->setDirty(true);
    // The sprite is dirty, so updateTransform writes its current quad into the slot.
    sprite->updateTransform();
}

// ---- Order ----------------------------------------------------------------------------------

void SpriteBatchNode::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), Node::nodeComparisonLess);
    if (!_children.empty()) {
        // Each child sorts its own children first, so the index walk follows every subtree's final
        // order.
        for (Node* child : _children) child->sortAllChildren();
        std::ptrdiff_t index = 0;
        // The cast relies on only sprites being accepted as children.
        for (Node* child : _children) updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    _reorderChildDirty = false;
}

// The sprite takes the running index. If it held another slot, swap moves its quad there and the
// occupant to the old slot. A sprite at 4 with running index 1 swaps quads 4 and 1, the occupant
// of 1 gets index 4, and the running index becomes 2.
void SpriteBatchNode::takeIndex(Sprite* sprite, std::ptrdiff_t* currentIndex) {
    const std::ptrdiff_t oldIndex = sprite->getAtlasIndex();
    sprite->setAtlasIndex(*currentIndex);
    if (oldIndex != *currentIndex) swap(oldIndex, *currentIndex);
    ++*currentIndex;
}

// Drawing order: subtrees of negative-z children, then the sprite, then the rest. With children at
// z −2, −1 and 3 the order is −2, −1, the sprite, 3. When all children are negative, the sprite
// comes last.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, std::ptrdiff_t* currentIndex) {
    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        takeIndex(sprite, currentIndex);
        return;
    }
    bool taken = false;
    if (children.front()->getLocalZOrder() >= 0) {
        takeIndex(sprite, currentIndex);
        taken = true;
    }
    for (Node* child : children) {
        if (!taken && child->getLocalZOrder() >= 0) {
            takeIndex(sprite, currentIndex);
            taken = true;
        }
        updateAtlasIndex(static_cast<Sprite*>(child), currentIndex);
    }
    if (!taken) takeIndex(sprite, currentIndex);
}

void SpriteBatchNode::swap(std::ptrdiff_t oldIndex, std::ptrdiff_t newIndex) {
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(_descendants.size());
    // Out-of-range indices leave both the quads and the list unchanged.
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count) return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // The occupant of newIndex gets oldIndex here; the caller has already given the moving sprite
    // newIndex.
    _descendants[newIndex]->setAtlasIndex(oldIndex);
    std::swap(_descendants[oldIndex], _descendants[newIndex]);
}

// ---- Drawing --------------------------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node neither sorts nor draws. The children are not visited; their quads are
    // drawn through this node's model-view.
    if (!_visible) return;
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (isVisitableByVisitingCamera()) {
        pushModelView();
        draw(renderer, _modelViewTransform, flags);
        popModelView();
    }
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // An empty atlas queues no command.
    if (_textureAtlas->getTotalQuads() == 0) return;
    // Batched sprites rewrite their quads here when dirty and pass the call on to their own
    // children.
    for (Node* child : _children) child->updateTransform();
    // The command is a member re-initialised each frame and queued by address.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas.get(), transform,
                       flags);
    renderer->addCommand(&_batchCommand);
}

}  // namespace engine
