#pragma once
// A node with a second, private child list. Widgets keep their internal renderers (images,
// labels, backgrounds, stencils) there, so getChildren, removeAllChildren and name searches
// only see the children the game added.
//
// Protected children are notified, cleaned up, coloured, masked and visited like ordinary
// ones, always after them; they are drawn in this order: negative-z children, negative-z
// protected children, the node, the other protected children, the other children.
//
// Main thread only.

#include "engine/scene/Node.h"

namespace engine {

class ProtectedNode : public Node {
  public:
    // A new autoreleased node; null when it cannot be allocated or init fails.
    static ProtectedNode* create();

    // Adds child (retained) with its own z and tag / with z and its own tag / with both.
    // A null child or one that already has a parent is refused with a log line.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int localZOrder);
    virtual void addProtectedChild(Node* child, int localZOrder, int tag);

    // The first protected child with that tag, or null.
    virtual Node* getProtectedChildByTag(int tag);

    // Removes child (exit when running, cleanup when asked); nothing when it is not a
    // protected child of this node.
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);

    // Gives child a fresh arrival order and the z, and marks the list for sorting.
    virtual void reorderProtectedChild(Node* child, int localZOrder);
    // Sorts the protected children when an add or reorder asked for it.
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return _protectedChildren; }

    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // Node's notification first, then the protected children's.
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    // Protected children always follow the node's displayed colour and opacity, whether it
    // cascades to its ordinary children or not.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    void setCameraMask(unsigned short mask, bool applyChildren = true) override;

  protected:
    ProtectedNode() = default;
    ~ProtectedNode() override;

    Vector<Node*> _protectedChildren;  // retained
    bool _reorderProtectedChildDirty = false;
};

}  // namespace engine
