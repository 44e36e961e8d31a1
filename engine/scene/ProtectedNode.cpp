/*
 * Keeps a ProtectedNode's second child list in step with Node's own. Adding parents, stamps and
 * enters each protected child, and removal exits and then erases it. The lifecycle, colour,
 * opacity and camera-mask overrides pass each call on to the protected children after Node's own
 * handling. Sorting is lazy: add and reorder only set a flag, which the next visit clears by
 * sorting, and visit then interleaves both lists around the node's own draw.
 */
#include "engine/scene/ProtectedNode.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

// Room made in the protected list when its first child arrives.
constexpr std::ptrdiff_t kInitialProtectedCapacity = 4;

// Visits the leading children whose z is negative and returns where the rest begin. Unlike
// Node::visit, which reads the stored field, a widget asks each child through getLocalZOrder,
// so a child that reports a z of its own is drawn on the side of the widget it reports.
std::ptrdiff_t visitNegativeLocalZ(const Vector<Node*>& list, Renderer* renderer,
                                   const Mat4& transform, uint32_t flags) {
    // Relies on the list being sorted by z, so it stops at the first child whose z is not
    // negative. For z values -2, -1, 0, 3 it visits two children and returns 2.
    std::ptrdiff_t i = 0;
    for (; i < list.size(); ++i) {
        Node* child = list.at(i);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, transform, flags);
    }
    return i;
}

}  // namespace

ProtectedNode* ProtectedNode::create() {
    ProtectedNode* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode() { removeAllProtectedChildrenWithCleanup(true); }

void ProtectedNode::addProtectedChild(Node* child) {
    if (!child) {
        log("ProtectedNode::addProtectedChild: refused a null child");
        return;
    }
    // The null check must come first because the child's z and tag are read here.
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder) {
    if (!child) {
        log("ProtectedNode::addProtectedChild: refused a null child");
        return;
    }
    addProtectedChild(child, localZOrder, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
    if (!acceptsChild(child, "ProtectedNode::addProtectedChild")) return;

    // The protected list gets capacity for four children only when it is empty.
    if (_protectedChildren.empty()) _protectedChildren.reserve(kInitialProtectedCapacity);
    // The new child sits at the end whatever its z, so the list is marked for sorting on the next
    // visit.
    _reorderProtectedChildDirty = true;
    _protectedChildren.pushBack(child);
    child->setLocalZOrder(localZOrder);
    child->setTag(tag);
    child->setParent(this);
    child->setOrderOfArrival(nextOrderOfArrival());
    enterAddedChild(child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) {
    for (Node* child : _protectedChildren) {
        if (child->getTag() == tag) return child;
    }
    return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
    // Removing null or a node that is not in this list does nothing. The child is exited while the
    // list still retains it, and the erase then releases it.
    if (_protectedChildren.empty() || !_protectedChildren.contains(child)) return;
    exitRemovedChild(child, cleanup);
    _protectedChildren.eraseObject(child);
}

void ProtectedNode::removeProtectedChildByTag(int tag, bool cleanup) {
    if (Node* child = getProtectedChildByTag(tag)) removeProtectedChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren() { removeAllProtectedChildrenWithCleanup(true); }

// Every child is exited before clear releases them all.
void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool cleanup) {
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        exitRemovedChild(_protectedChildren.at(i), cleanup);
    _protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int localZOrder) {
    if (!child) return;
    _reorderProtectedChildDirty = true;
    child->setOrderOfArrival(nextOrderOfArrival());
    child->setLocalZOrder(localZOrder);
}

// Sorting runs only when an add or reorder marked the list, so visits with no changes skip it.
void ProtectedNode::sortAllProtectedChildren() {
    if (!_reorderProtectedChildDirty) return;
    std::sort(_protectedChildren.begin(), _protectedChildren.end(), nodeComparisonLess);
    _reorderProtectedChildDirty = false;
}

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node skips its own draw and both child lists.
    if (!_visible) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    pushModelView();

    // Both lists must be sorted first, or the negative-z scans below would stop early or go too
    // far.
    sortAllChildren();
    sortAllProtectedChildren();

    const std::ptrdiff_t firstChild =
        visitNegativeLocalZ(_children, renderer, _modelViewTransform, flags);
    const std::ptrdiff_t firstProtected =
        visitNegativeLocalZ(_protectedChildren, renderer, _modelViewTransform, flags);
    // Only the node's own draw depends on the visiting camera. Both child lists are still visited
    // and check for themselves.
    if (isVisitableByVisitingCamera()) draw(renderer, _modelViewTransform, flags);
    // Each list resumes at the index where its negative-z children ended.
    visitFrom(_protectedChildren, firstProtected, renderer, flags);
    visitFrom(_children, firstChild, renderer, flags);

    popModelView();
}

void ProtectedNode::onEnter() {
    Node::onEnter();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
    Node::onExit();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->onExit();
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->cleanup();
}

// Each protected child gets the displayed opacity that Node just computed for this node.
void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedOpacity(_displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedColor(_displayedColor);
}

// After Node's handling, each protected child's displayed opacity is recomputed from 255, fully
// opaque.
void ProtectedNode::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedOpacity(255);
}

// Each protected child's displayed colour is recomputed from white.
void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
        _protectedChildren.at(i)->updateDisplayedColor(Color3B::WHITE);
}

// Protected children follow only when applyChildren is set, and then always with true, so their
// own descendants follow as well.
void ProtectedNode::setCameraMask(unsigned short mask, bool applyChildren) {
    Node::setCameraMask(mask, applyChildren);
    if (applyChildren) {
        for (std::ptrdiff_t i = 0; i < _protectedChildren.size(); ++i)
            _protectedChildren.at(i)->setCameraMask(mask, true);
    }
}

}  // namespace engine
