#pragma once
// Draws many sprites that share one texture with a single draw call. Its descendants (sprite
// children and their sprite children, at any depth) keep their quads in one texture atlas
// owned by the batch node, in drawing order; each frame every dirty sprite rewrites its quad
// in place and one batch command draws the whole atlas.
//
// Invariant: descendants[i] has atlas index i and owns quad i of the atlas. Additions and
// reorders only mark the children for sorting; the next visit sorts them and rebuilds the
// indices before drawing. Only sprites are taken as children (others are refused with a log
// line).
//
// Main thread only.

#include <string>
#include <vector>

#include "engine/core/RefPtr.h"
#include "engine/renderer/BatchCommand.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureProtocol.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite;
class Texture2D;

class SpriteBatchNode : public Node, public TextureProtocol {
  public:
    // Room for this many quads when none is given; the atlas grows by a third when full.
    static constexpr std::ptrdiff_t DEFAULT_CAPACITY = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture,
                                              std::ptrdiff_t capacity = DEFAULT_CAPACITY);
    static SpriteBatchNode* create(const std::string& fileImage,
                                   std::ptrdiff_t capacity = DEFAULT_CAPACITY);

    bool init() override;
    // False for a null texture or an atlas that cannot be made; a capacity below 1 becomes
    // DEFAULT_CAPACITY.
    bool initWithTexture(Texture2D* texture, std::ptrdiff_t capacity = DEFAULT_CAPACITY);
    bool initWithFile(const std::string& fileImage, std::ptrdiff_t capacity = DEFAULT_CAPACITY);

    TextureAtlas* getTextureAtlas() const { return _textureAtlas.get(); }
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    // Takes the sprite and its sprite descendants into the atlas (after the quads in use).
    // False (logged) when the atlas cannot grow to hold them.
    bool appendChild(Sprite* sprite);
    // Takes the sprite and its descendants out of the atlas; they draw themselves again.
    void removeSpriteFromAtlas(Sprite* sprite);
    // Marks the children for sorting before the next draw.
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // Places a sprite that is not a child into the atlas at index (growing it as needed).
    void insertQuadFromSprite(Sprite* sprite, std::ptrdiff_t index);
    // Grows the atlas by a third; false (logged) when it cannot.
    bool increaseAtlasCapacity();

    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int localZOrder) override;
    void sortAllChildren() override;
    using Node::draw;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::visit;
    // The children are not visited: their quads are drawn by the batch.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // "<SpriteBatchNode | tag = %d>"
    std::string getDescription() const override;

  protected:
    SpriteBatchNode() = default;
    ~SpriteBatchNode() override;

    void updateBlendFunc();
    // Gives the sprite and its descendants the next atlas indices in drawing order.
    void updateAtlasIndex(Sprite* sprite, std::ptrdiff_t* currentIndex);
    void swap(std::ptrdiff_t oldIndex, std::ptrdiff_t newIndex);
    // The sprite takes the running index, swapping quads when it moves.
    void takeIndex(Sprite* sprite, std::ptrdiff_t* currentIndex);
    // Refuses a child that is not a sprite, with a log line.
    bool acceptsSprite(Node* child, const char* caller) const;

    RefPtr<TextureAtlas> _textureAtlas;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;  // in atlas order; not retained (they are children)
};

}  // namespace engine
