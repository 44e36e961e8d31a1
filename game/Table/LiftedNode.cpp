/*
 * Moves a panel's node under a higher node without shifting it on screen, and maps points given in
 * the panel's space into the space of the node's current parent.
 */
#include "game/Table/LiftedNode.h"

#include "engine/core/RefPtr.h"
#include "engine/scene/Node.h"

void liftNode(engine::Node* node, const engine::Node* panel, engine::Node* parent, int zOrder) {
    // Holds a reference so the node stays alive between leaving the panel and being added to the
    // new parent.
    const engine::RefPtr<engine::Node> keep(node);
    const engine::Vec2 inPanel = node->getPosition();
    node->removeFromParentAndCleanup(false);
    parent->addChild(node, zOrder);
    // The position is worked out after addChild because panelPointForNode converts into the node's
    // new parent.
    node->setPosition(panelPointForNode(node, panel, inPanel));
}

engine::Vec2 panelPointForNode(const engine::Node* node, const engine::Node* panel,
                               const engine::Vec2& inPanel) {
    const engine::Node* parent = node->getParent();
    if (parent == nullptr || parent == panel) return inPanel;
    return parent->convertToNodeSpace(panel->convertToWorldSpace(inPanel));
}
