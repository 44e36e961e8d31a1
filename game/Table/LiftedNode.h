#pragma once
// A node that belongs to a panel but must draw above the panel's neighbours (a seat's score
// change over the other seats' cards and counters): it is moved into a node higher up, at a
// z-order of that node's, and keeps showing where it did in the panel. Points the panel still
// gives it in its own space are turned into the new parent's space.
//
// Main thread only.

#include "engine/core/Vec2.h"

namespace engine {
class Node;
}

// Moves `node` out of its parent (the panel) into `parent` at `zOrder`, at the same place on
// screen. The node stays alive through the move.
void liftNode(engine::Node* node, const engine::Node* panel, engine::Node* parent, int zOrder);

// The point `inPanel` of `panel`'s space, in the space of `node`'s parent: the same point while
// the node still sits in the panel (or in nothing).
engine::Vec2 panelPointForNode(const engine::Node* node, const engine::Node* panel,
                               const engine::Vec2& inPanel);
