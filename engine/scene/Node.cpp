/*
 * Implements a scene-graph node that holds its local transform inputs (position, scale, rotation
 * angles and quaternion, skew, anchor and content size) and builds its node-to-parent matrix
 * lazily behind dirty flags. Setters only mark state dirty. visit() later resolves any normalized
 * position, recomputes the model-view matrix when the flags ask for it, sorts the children, and
 * draws negative-z children, then itself, then the rest. Adding and removing children drives the
 * onEnter/onExit lifecycle, which pauses or resumes the node in the scheduler, action manager and
 * event dispatcher fetched from SceneServices at construction. Colour and opacity cascade down the
 * tree by scaling each channel by the parent's displayed value.
 */
#include "engine/scene/Node.h"

#include "engine/core/MainThread.h"
#include "engine/core/Scheduler.h"
#include "engine/core/StringUtils.h"
#include "engine/core/Touch.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/ComponentContainer.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/NamePattern.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneServices.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

namespace engine {

namespace {

// Single-precision degree conversions, so angles round the same way everywhere.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Room made in a child list when its first child arrives.
constexpr std::ptrdiff_t kInitialChildCapacity = 4;

// Prefixed to a pattern ending in "/..": any plainly named child, then the rest below it.
const char* const kAnyParentPattern = "[[:alnum:]]+/";

// Counter shared by all nodes. Each add and each reorder takes the next value, so children with
// equal local z keep the order in which they were added or reordered. It starts at 1 and only
// grows, and the paths shown here that bump it assert the main thread first.
int s_globalOrderOfArrival = 1;

// real × parent / 255: the product as an integer, the division in double precision,
// truncated.
uint8_t scaleChannel(uint8_t real, uint8_t parent) {
    // Example: real 200 and parent 128 give 25600 / 255 = 100.39, truncated to 100. With parent
    // 255 the real value comes back unchanged (200 × 255 / 255 = 200). With parent 0 the result is
    // always 0.
    return static_cast<uint8_t>(
        static_cast<double>(static_cast<int>(real) * static_cast<int>(parent)) / 255.0);
}

}  // namespace

// Two-phase construction. Allocation failure yields null without throwing, and a false init()
// deletes the half-made node, so callers get either an initialised, autoreleased node or nullptr.
Node* Node::create() {
    Node* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Strict weak ordering for sortAllChildren: lower local z comes first, and equal z falls back to
// the smaller arrival stamp. std::sort is not stable, so this tie-break is what keeps equal-z
// siblings in a fixed order. Example: z -1 arrival 20 sorts before z 0 arrival 7, which sorts
// before z 0 arrival 9.
bool Node::nodeComparisonLess(Node* a, Node* b) {
    const int za = a->getLocalZOrder();
    const int zb = b->getLocalZOrder();
    return za < zb || (za == zb && a->_orderOfArrival < b->_orderOfArrival);
}

int Node::getGlobalOrderOfArrival() { return s_globalOrderOfArrival; }

// Post-increment, so the caller gets the current value and the counter moves on. The first call
// returns 1.
int Node::nextOrderOfArrival() { return s_globalOrderOfArrival++; }

// Every service pointer comes from the SceneServices singleton. If it is absent, the constructor
// logs and asserts. Where asserts are compiled out, the node is still built, but the scheduler,
// action manager and event dispatcher are not fetched, and each wrapper below tests its pointer
// before use.
Node::Node() : _services(SceneServices::get()) {
    if (!_services) {
        log("Node: made before the director; make the director first");
        assert(!"Node: made before the director");
        return;
    }
    _scheduler = _services->getScheduler();
    _actionManager = _services->getActionManager();
    _eventDispatcher = _services->getEventDispatcher();
}

Node::~Node() {
    // The retained fields let go after this body, in the order the header declares them
    // backwards: user object, program state, action manager, scheduler, event dispatcher.

    // Children held elsewhere outlive their parent; they must not point at it.
    for (Node* child : _children) child->_parent = nullptr;

    // Components go out through the container's own removal before the container itself is
    // destroyed.
    removeAllComponents();
    _componentContainer.reset();

    // Asks the action manager, the scheduler and the dispatcher to drop everything that targets
    // this node while the node is still whole.
    stopAllActions();
    unscheduleAllCallbacks();
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
}

std::string Node::getDescription() const { return StringUtils::format("<Node | Tag = %d", _tag); }

// ---- Z order ------------------------------------------------------------------------------

void Node::setLocalZOrder(int localZOrder) {
    // A no-op for an unchanged value. Otherwise the parent's reorderChild gives this node a fresh
    // arrival stamp and marks the list for resorting at the next visit, and the event dispatcher
    // is marked dirty for this node.
    assertMainThread("Node::setLocalZOrder");
    if (localZOrder == _localZOrder) return;
    _localZOrder = localZOrder;
    if (_parent) _parent->reorderChild(this, localZOrder);
    if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

// Stores the value without telling the parent or the dispatcher. The parent's list is not marked
// for resorting, so the caller owns that step.
void Node::assignLocalZOrder(int localZOrder) { _localZOrder = localZOrder; }

// Global z changes neither the child order nor the transform. Only the dispatcher is marked dirty.
void Node::setGlobalZOrder(float globalZOrder) {
    assertMainThread("Node::setGlobalZOrder");
    if (globalZOrder == _globalZOrder) return;
    _globalZOrder = globalZOrder;
    if (_eventDispatcher) _eventDispatcher->setDirtyForNode(this);
}

// ---- Transform setters --------------------------------------------------------------------

void Node::markTransformDirty() {
    // Sets three flags. _transformDirty makes getNodeToParentTransform rebuild the matrix.
    // _inverseDirty makes getParentToNodeTransform re-invert it. _transformUpdated makes
    // processParentFlags add FLAGS_TRANSFORM_DIRTY, so this node and all its descendants recompute
    // their model-view on the next visit.
    _transformDirty = true;
    _inverseDirty = true;
    _transformUpdated = true;
}

// Each transform setter returns early on an equal value so the cached matrices survive. A NaN
// never compares equal and so always marks the transform dirty.
void Node::setScaleX(float scaleX) {
    if (_scaleX == scaleX) return;
    _scaleX = scaleX;
    markTransformDirty();
}

void Node::setScaleY(float scaleY) {
    if (_scaleY == scaleY) return;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleZ(float scaleZ) {
    if (_scaleZ == scaleZ) return;
    _scaleZ = scaleZ;
    markTransformDirty();
}

void Node::setScale(float scale) {
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) return;
    _scaleX = _scaleY = _scaleZ = scale;
    markTransformDirty();
}

// The two-argument form leaves the Z scale untouched.
void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setNormalizedPosition(const Vec2& position) {
    // After setPosition switched it off, the same fraction must switch it back on.
    if (_usingNormalizedPosition && _normalizedPosition.equals(position)) return;
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    markTransformDirty();
}

void Node::setPosition(float x, float y) {
    assertMainThread("Node::setPosition");
    if (_position.x == x && _position.y == y) return;
    _position.x = x;
    _position.y = y;
    markTransformDirty();
    _usingNormalizedPosition = false;
}

// Both out-pointers must be non-null; they are written without a check.
void Node::getPosition(float* x, float* y) const {
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

// The x and y go through setPosition, so a 3D position also turns normalized positioning off. Z is
// stored separately.
void Node::setPosition3D(const Vec3& position) {
    setPosition(position.x, position.y);
    setPositionZ(position.z);
}

Vec3 Node::getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }

void Node::setPositionZ(float positionZ) {
    if (_positionZ == positionZ) return;
    _positionZ = positionZ;
    markTransformDirty();
}

void Node::setSkewX(float skewX) {
    if (_skewX == skewX) return;
    _skewX = skewX;
    markTransformDirty();
}

void Node::setSkewY(float skewY) {
    if (_skewY == skewY) return;
    _skewY = skewY;
    markTransformDirty();
}

// The anchor is a fraction of the content size, cached in points. Example: size 100×50 with anchor
// (0.5, 0.5) gives (50, 25). setContentSize recomputes the same cache so the two stay in step.
void Node::setAnchorPoint(const Vec2& anchorPoint) {
    if (_anchorPoint.equals(anchorPoint)) return;
    _anchorPoint = anchorPoint;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x,
                             _contentSize.height * _anchorPoint.y);
    markTransformDirty();
}

// Besides the anchor cache, this sets _contentSizeDirty. processParentFlags turns that into
// FLAGS_CONTENT_SIZE_DIRTY for the children, so children placed by normalized position are
// re-placed against the new size.
void Node::setContentSize(const Size& contentSize) {
    assertMainThread("Node::setContentSize");
    if (_contentSize.equals(contentSize)) return;
    _contentSize = contentSize;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x,
                             _contentSize.height * _anchorPoint.y);
    markTransformDirty();
    _contentSizeDirty = true;
}

// A hidden node's visit returns at once, so processParentFlags never runs for it or its subtree
// while it stays hidden.
void Node::setVisible(bool visible) {
    assertMainThread("Node::setVisible");
    if (visible == _visible) return;
    _visible = visible;
    // The subtree's matrices were not kept up to date while it was hidden.
    if (_visible) markTransformDirty();
}

// Sets both Z angles to the same value, which means a plain rotation with no rotation skew. The
// quaternion is rebuilt from all three angles.
void Node::setRotation(float rotation) {
    if (_rotationZ_X == rotation) return;
    _rotationZ_X = _rotationZ_Y = rotation;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotation3D(const Vec3& rotation) {
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) return;
    markTransformDirty();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    updateRotationQuat();
}

Vec3 Node::getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }

// The angles are derived back from the quaternion, and both Z angles come out equal, so any
// earlier rotation skew is dropped. Unlike the other setters, there is no equality shortcut.
void Node::setRotationQuat(const Quaternion& quat) {
    _rotationQuat = quat;
    updateRotation3D();
    markTransformDirty();
}

// Changes only the angle applied to the X axis. Once it differs from _rotationZ_Y,
// updateRotationQuat leaves Z out of the quaternion and getNodeToParentTransform applies the two Z
// angles itself.
void Node::setRotationSkewX(float rotationX) {
    if (_rotationZ_X == rotationX) return;
    _rotationZ_X = rotationX;
    markTransformDirty();
    updateRotationQuat();
}

void Node::setRotationSkewY(float rotationY) {
    if (_rotationZ_Y == rotationY) return;
    _rotationZ_Y = rotationY;
    markTransformDirty();
    updateRotationQuat();
}

// Converts the Euler angles to a quaternion from half-angles, with Z entering negated. Example: X
// = Y = 0 and rotation 90 give halfRadZ = -45° in radians, sz = -0.7071, cz = 0.7071, and the
// quaternion (0, 0, -0.7071, 0.7071).
void Node::updateRotationQuat() {
    const float halfRadX = _rotationX * 0.5f * kDegreesToRadians;
    const float halfRadY = _rotationY * 0.5f * kDegreesToRadians;
    // A skewed rotation (the two Z angles differ) is applied in the matrix, not here.
    const float halfRadZ =
        _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * 0.5f * kDegreesToRadians : 0.0f;
    const float sx = std::sin(halfRadX), cx = std::cos(halfRadX);
    const float sy = std::sin(halfRadY), cy = std::cos(halfRadY);
    const float sz = std::sin(halfRadZ), cz = std::cos(halfRadZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

// Inverts updateRotationQuat. The asin argument is clamped because rounding can push it just past
// ±1, where asin would return NaN. Z is negated back. Example: (0, 0, -0.7071, 0.7071) gives X =
// 0, Y = 0 and Z = -atan2(-1, 0) = 90°, which completes the round trip.
void Node::updateRotation3D() {
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    _rotationX =
        std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    const float sinY = std::max(-1.0f, std::min(1.0f, 2.0f * (y * w - x * z)));
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    _rotationZ_X = _rotationZ_Y =
        -std::atan2(2.0f * (x * y + z * w), 1.0f - 2.0f * (y * y + z * z)) * kRadiansToDegrees;
}

// When set, the position names the local origin rather than the anchor: getNodeToParentTransform
// adds the anchor in points to the position.
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == _ignoreAnchorPointForPosition) return;
    _ignoreAnchorPointForPosition = ignore;
    markTransformDirty();
}

// ---- Children -----------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // The null check has to come before the call below, because that call reads the child's own z
    // order and name. The tag is not carried over.
    if (!child) {
        log("Node::addChild: refused a null child");
        return;
    }
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!child) {
        log("Node::addChild: refused a null child");
        return;
    }
    addChild(child, localZOrder, child->_name);
}

// Only one of tag and name is applied. The unused argument here, and INVALID_TAG in the name
// overload, are placeholders that setTag ignores.
void Node::addChild(Node* child, int localZOrder, int tag) {
    addChildHelper(child, localZOrder, tag, std::string(), true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

// Refuses a null child, a child that already has a parent, and this node itself, logging each case
// under the caller's name.
bool Node::acceptsChild(Node* child, const char* caller) const {
    assertMainThread(caller);
    if (!child) {
        log("%s: refused a null child", caller);
        return false;
    }
    if (child->_parent) {
        log("%s: refused %s, it already has a parent", caller, child->getDescription().c_str());
        return false;
    }
    if (child == this) {
        log("%s: refused to add %s to itself", caller, getDescription().c_str());
        return false;
    }
    return true;
}

// A child added to a node that is not running stays un-entered until this node's own onEnter
// reaches it. If this node's transition has not finished, the child waits for the parent's
// onEnterTransitionDidFinish. The cascade update recomputes this node and pushes its displayed
// colour and opacity into every child, the new one included.
void Node::enterAddedChild(Node* child) {
    if (_running) {
        child->onEnter();
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    if (_cascadeColorEnabled) updateCascadeColor();
    if (_cascadeOpacityEnabled) updateCascadeOpacity();
}

// Mirrors the entry order: exit-transition-start, then exit. cleanup stops the subtree's actions
// and callbacks. The parent link is cleared last, so the callbacks still see their parent.
void Node::exitRemovedChild(Node* child, bool doCleanup) {
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
}

// Order matters. The child is listed and stamped before enterAddedChild, so its onEnter and the
// cascade run with the child fully attached. _reorderChildDirty defers sorting to the next visit.
// _transformUpdated makes this node's next visit send FLAGS_TRANSFORM_DIRTY down.
void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                          bool setTag) {
    if (!acceptsChild(child, "Node::addChild")) return;

    if (_children.empty()) _children.reserve(kInitialChildCapacity);
    _transformUpdated = true;
    _reorderChildDirty = true;
    _children.pushBack(child);
    // Assigned directly rather than through setLocalZOrder: the child has no parent yet, and the
    // list is already marked for resorting.
    child->_localZOrder = localZOrder;
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->setParent(this);
    child->setOrderOfArrival(nextOrderOfArrival());
    enterAddedChild(child);
}

// A linear scan of direct children only, returning the first match in the current list order. That
// order may still be unsorted until the next visit.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

// The stored hash is a cheap filter, and the string comparison rules out collisions. This depends
// on setName keeping _hashOfName in step with _name.
Node* Node::getChildByName(const std::string& name) const {
    const size_t hash = std::hash<std::string>{}(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name == name) return child;
    }
    return nullptr;
}

// Parses the prefix "//" (search from every descendant) and the suffix "/..". Example: "//x/.."
// has length 6. Start becomes 2 and count 4, then count drops to 1, so substr gives "x". The
// pattern becomes kAnyParentPattern + "x", run recursively. Names of two characters or fewer are
// used as they stand.
void Node::enumerateChildren(const std::string& name,
                             std::function<bool(Node* node)> callback) const {
    size_t start = 0;
    size_t count = name.length();
    bool recursive = false;
    bool fromParent = false;
    if (name.length() > 2) {
        if (name[0] == '/' && name[1] == '/') {
            recursive = true;
            start = 2;
            count -= 2;
        }
        if (name.length() >= 4 && name.compare(name.length() - 3, 3, "/..") == 0) {
            fromParent = true;
            count -= 3;
        }
    }
    std::string pattern = name.substr(start, count);
    if (fromParent) pattern.insert(0, kAnyParentPattern);

    // Checked once here so a bad pattern is reported once, not at every level it reaches.
    size_t levelStart = 0;
    // Splits the pattern at each '/' and checks every level with NamePattern. The last level has
    // no slash and ends the loop.
    for (;;) {
        const size_t slash = pattern.find('/', levelStart);
        NamePattern level;
        if (!level.assign(pattern.substr(
                levelStart, slash == std::string::npos ? std::string::npos : slash - levelStart))) {
            log("Node::enumerateChildren: \"%s\" is not a valid name pattern", name.c_str());
            return;
        }
        if (slash == std::string::npos) break;
        levelStart = slash + 1;
    }

    // A recursive search starts at this node itself and then repeats the same pattern from every
    // descendant.
    if (recursive)
        doEnumerateRecursive(this, pattern, callback);
    else
        doEnumerate(pattern, callback);
}

// Matches the first level against the direct children in list order. When levels remain, each
// matching child searches its own children with the rest; otherwise the callback runs. A callback
// that returns true stops the whole search, and that true is passed back up. Example: "a/b" finds
// the children matching "a", then their children matching "b".
bool Node::doEnumerate(std::string pattern, const std::function<bool(Node*)>& callback) const {
    std::string searchName = pattern;
    std::string rest;
    bool descend = false;
    const size_t slash = pattern.find('/');
    if (slash != std::string::npos) {
        searchName = pattern.substr(0, slash);
        rest = pattern.substr(slash + 1);
        descend = true;
    }
    if (_children.empty()) return false;

    NamePattern expression;
    if (!expression.assign(searchName)) return false;

    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) {
        Node* child = _children.at(i);
        if (!expression.matches(child->_name)) continue;
        if (descend) {
            if (child->doEnumerate(rest, callback)) return true;
        } else if (callback(child)) {
            return true;
        }
    }
    return false;
}

// Pre-order: the given node is searched first, then each child subtree in list order. A true from
// any level ends the walk.
bool Node::doEnumerateRecursive(const Node* node, const std::string& pattern,
                                const std::function<bool(Node*)>& callback) const {
    if (node->doEnumerate(pattern, callback)) return true;
    for (std::ptrdiff_t i = 0; i < node->_children.size(); ++i) {
        if (doEnumerateRecursive(node->_children.at(i), pattern, callback)) return true;
    }
    return false;
}

// Only the back-pointer changes; the caller keeps the child lists consistent. The transform is
// marked dirty because the model-view depends on the parent's matrix.
void Node::setParent(Node* parent) {
    assertMainThread("Node::setParent");
    _parent = parent;
    markTransformDirty();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// An empty list or a node that is not a child is ignored silently. getIndex is a linear search.
void Node::removeChild(Node* child, bool cleanup) {
    assertMainThread("Node::removeChild");
    if (_children.empty()) return;
    const std::ptrdiff_t index = _children.getIndex(child);
    if (index < 0) return;
    detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Each child exits, and is cleaned up if asked, while still in the list. The list is cleared in
// one step afterwards.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    assertMainThread("Node::removeAllChildrenWithCleanup");
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
        exitRemovedChild(_children.at(i), cleanup);
    _children.clear();
}

void Node::detachChild(Node* child, std::ptrdiff_t index, bool doCleanup) {
    exitRemovedChild(child, doCleanup);
    // The exit callbacks may have moved the child within the list.
    if (_children.at(index) != child) index = _children.getIndex(child);
    if (index >= 0) _children.erase(index);
}

// A fresh arrival stamp sends the child after its equal-z siblings. Example: siblings at z 0 with
// stamps 3 and 5 — reordering the first to z 0 gives it a new, larger stamp, so it now sorts after
// the other. Sorting waits for the next visit.
void Node::reorderChild(Node* child, int localZOrder) {
    assertMainThread("Node::reorderChild");
    if (!child) return;
    _reorderChildDirty = true;
    child->setOrderOfArrival(nextOrderOfArrival());
    child->_localZOrder = localZOrder;
}

// Lazy: the list is sorted only after an add or reorder has marked it.
void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    std::sort(_children.begin(), _children.end(), nodeComparisonLess);
    _reorderChildDirty = false;
}

// ---- Identity and user data ---------------------------------------------------------------

void Node::setName(const std::string& name) {
    // The name and its hash must change together for getChildByName to find this node, so names
    // are set only through here.
    _name = name;
    _hashOfName = std::hash<std::string>{}(name);
}

void Node::setUserObject(Ref* userObject) { _userObject = userObject; }

// ---- Shader program -----------------------------------------------------------------------

void Node::setGLProgramState(GLProgramState* state) {
    // The state is told which node it now belongs to. An equal pointer returns before any
    // rebinding.
    if (state == _glProgramState) return;
    _glProgramState = state;
    if (_glProgramState) _glProgramState->setNodeBinding(this);
}

void Node::setGLProgram(GLProgram* program) {
    if (_glProgramState && _glProgramState->getGLProgram() == program) return;
    // Node's own step, not an override's: derived nodes hook the two entries separately.
    Node::setGLProgramState(program ? GLProgramState::getOrCreateWithGLProgram(program) : nullptr);
}

GLProgram* Node::getGLProgram() const {
    return _glProgramState ? _glProgramState->getGLProgram() : nullptr;
}

// ---- Lifecycle ----------------------------------------------------------------------------

void Node::onEnter() {
    // Order: the user callback, the components, clearing the transition flag, entering every
    // child, and then resuming this node in the scheduler, actions and listeners. _running becomes
    // true last, after the children are already running. Clearing _isTransitionFinished means
    // onEnterTransitionDidFinish must follow.
    if (_onEnterCallback) _onEnterCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onEnter();
    _isTransitionFinished = false;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) _children.at(i)->onEnter();
    resume();
    _running = true;
}

// Top-down: this node's callback and flag come before the children's.
void Node::onEnterTransitionDidFinish() {
    if (_onEnterTransitionDidFinishCallback) _onEnterTransitionDidFinishCallback();
    _isTransitionFinished = true;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    if (_onExitTransitionDidStartCallback) _onExitTransitionDidStartCallback();
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->onExitTransitionDidStart();
}

// Unlike onEnter, this node pauses and stops running before its children exit.
void Node::onExit() {
    if (_onExitCallback) _onExitCallback();
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->onExit();
    pause();
    _running = false;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) _children.at(i)->onExit();
}

// Recursive, but it leaves the children and the parent links in place. It only stops actions and
// scheduled callbacks.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) _children.at(i)->cleanup();
}

// ---- Drawing ------------------------------------------------------------------------------

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// Draws with the cached model-view from the last visit and forces the transform-dirty flag.
void Node::draw() { draw(_services->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

// Uses the top of the model-view stack as the parent transform. The forced dirty flag makes the
// whole subtree recompute its matrices.
void Node::visit() {
    const Mat4& parentTransform =
        _services->getMatrix(SceneServices::MatrixStackType::MATRIX_STACK_MODELVIEW);
    visit(_services->getRenderer(), parentTransform, FLAGS_TRANSFORM_DIRTY);
}

// The camera test gates only this node's own draw. Children are still visited and apply their own
// masks. pushModelView puts this node's matrix on the stack for anything drawn below it, and the
// matching pop follows the children.
void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;

    // Must precede pushModelView, which loads the _modelViewTransform that this call may have just
    // recomputed.
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    pushModelView();
    const bool visibleByCamera = isVisitableByVisitingCamera();

    if (_children.empty()) {
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
    } else {
        sortAllChildren();
        // Relies on the sort above, which puts negative z first so that negative children form a
        // prefix of the list.
        const std::ptrdiff_t firstNonNegative = visitNegativeZ(_children, renderer, flags);
        if (visibleByCamera) draw(renderer, _modelViewTransform, flags);
        visitFrom(_children, firstNonNegative, renderer, flags);
    }
    popModelView();
}

// Visits children up to the first with z ≥ 0 and returns that index. Example: z orders [-2, -1, 0,
// 3] visit two children and return 2. An empty list returns 0.
std::ptrdiff_t Node::visitNegativeZ(const Vector<Node*>& list, Renderer* renderer, uint32_t flags) {
    std::ptrdiff_t i = 0;
    for (; i < list.size(); ++i) {
        Node* child = list.at(i);
        if (child->_localZOrder >= 0) break;
        child->visit(renderer, _modelViewTransform, flags);
    }
    return i;
}

void Node::visitFrom(const Vector<Node*>& list, std::ptrdiff_t first, Renderer* renderer,
                     uint32_t flags) {
    for (std::ptrdiff_t i = first; i < list.size(); ++i)
        list.at(i)->visit(renderer, _modelViewTransform, flags);
}

// Pushes a copy of the current top and then overwrites it with this node's model-view.
void Node::pushModelView() {
    _services->pushMatrix(SceneServices::MatrixStackType::MATRIX_STACK_MODELVIEW);
    _services->loadMatrix(SceneServices::MatrixStackType::MATRIX_STACK_MODELVIEW,
                          _modelViewTransform);
}

void Node::popModelView() {
    _services->popMatrix(SceneServices::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags) {
    // Without a parent there is no size to take fractions of: the normalized position stays
    // pending until the node is added somewhere.
    if (_usingNormalizedPosition && _parent &&
        ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) || _normalizedPositionDirty)) {
        // Example: a parent of 400×300 and a normalized (0.25, 0.5) give the position (100, 150).
        // This recomputes when the parent passes a content-size change down or when a new fraction
        // was set.
        const Size& parentSize = _parent->getContentSize();
        _position.x = _normalizedPosition.x * parentSize.width;
        _position.y = _normalizedPosition.y * parentSize.height;
        markTransformDirty();
        _normalizedPositionDirty = false;
    }

    // Dirty bits only accumulate going down, so one dirty ancestor makes every descendant
    // recompute during the same visit.
    uint32_t flags = parentFlags;
    if (_transformUpdated) flags |= FLAGS_TRANSFORM_DIRTY;
    if (_contentSizeDirty) flags |= FLAGS_CONTENT_SIZE_DIRTY;
    if (flags & FLAGS_DIRTY_MASK) _modelViewTransform = transform(parentTransform);

    // Cleared after use, so the next frame recomputes only if something changes again.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

// Parent on the left, so the local transform acts on a point first.
Mat4 Node::transform(const Mat4& parentTransform) {
    return parentTransform * getNodeToParentTransform();
}

// Without a visiting camera, everything is visitable. Otherwise the masks are ANDed. Example:
// camera flag 2 with mask 3 is visible; with mask 1 it is not.
bool Node::isVisitableByVisitingCamera() const {
    const Camera* camera = Camera::getVisitingCamera();
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

// Climbs to the root. The result is null for a node without a parent and when the root is not a
// Scene.
Scene* Node::getScene() const {
    if (!_parent) return nullptr;
    const Node* root = _parent;
    while (root->_parent) root = root->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// The axis-aligned box, in parent coordinates, around the content rectangle after the
// node-to-parent transform.
Rect Node::getBoundingBox() const {
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    return RectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

// The base version only recurses; derived nodes do their own work on top.
void Node::updateTransform() {
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i) _children.at(i)->updateTransform();
}

// ---- Matrices -----------------------------------------------------------------------------

const Mat4& Node::getNodeToParentTransform() const {
    // Builds T(position) · R · T(-scaled anchor) · S, so the anchor lands at the position and
    // rotation and scale pivot there. Example: size 100×50, anchor (0.5, 0.5), scale 2, position
    // (10, 10). The scaled anchor is (100, 50), and the local point (50, 25) scales to (100, 50),
    // shifts to 0 and ends at (10, 10). The method is const but writes the cached matrix and flag.
    if (!_transformDirty) return _transform;

    float x = _position.x;
    float y = _position.y;
    const float z = _positionZ;
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    const bool needsSkew = _skewX != 0.0f || _skewY != 0.0f;
    const bool hasAnchor = !_anchorPointInPoints.equals(Vec2::ZERO);
    const Vec2 scaledAnchor(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
    // Without skew, the scaled anchor is subtracted here and added back in the translation, so the
    // net translation is just the position. With skew, the anchor is handled after the skew
    // instead.
    if (!needsSkew && hasAnchor) {
        x -= scaledAnchor.x;
        y -= scaledAnchor.y;
    }

    // Starts from the quaternion rotation. For a rotation skew, the quaternion has no Z part, and
    // the block below turns the X and Y axes by their own angles.
    Mat4 translation;
    Mat4::createTranslation(x + scaledAnchor.x, y + scaledAnchor.y, z, &translation);
    Mat4::createRotation(_rotationQuat, &_transform);

    if (_rotationZ_X != _rotationZ_Y) {
        // The rotation skew: X and Y axes turn by different angles about Z.
        const float radiansX = -_rotationZ_X * kDegreesToRadians;
        const float radiansY = -_rotationZ_Y * kDegreesToRadians;
        const float cx = std::cos(radiansX), sx = std::sin(radiansX);
        const float cy = std::cos(radiansY), sy = std::sin(radiansY);
        float* m = _transform.m;
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m8 = m[8], m9 = m[9];
        m[0] = cy * m0 - sx * m1;
        m[4] = cy * m4 - sx * m5;
        m[8] = cy * m8 - sx * m9;
        m[1] = sy * m0 + cx * m1;
        m[5] = sy * m4 + cx * m5;
        m[9] = sy * m8 + cx * m9;
    }

    // The translation goes on the left, making it the outermost step. translate() then appends the
    // anchor shift on the right, so it acts before the rotation.
    _transform = translation * _transform;
    _transform.translate(-scaledAnchor.x, -scaledAnchor.y, 0.0f);

    float* m = _transform.m;
    // Multiplying a column equals right-multiplying by a diagonal scale, so scale acts on points
    // before the rotation. Factors of 1 are skipped.
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }

    // In this column-major layout, m[4] adds tan(skewX) × y to x, and m[1] adds tan(skewY) × x to
    // y. Example: skewX 45 maps (0, 10) to (10, 10). The pointer m still addresses _transform's
    // storage after the assignment, so the anchor correction writes into the result.
    if (needsSkew) {
        Mat4 skew;
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        _transform = _transform * skew;
        if (hasAnchor) {
            // The unscaled anchor, applied after the skew.
            m[12] += -(m[0] * _anchorPointInPoints.x + m[4] * _anchorPointInPoints.y);
            m[13] += -(m[1] * _anchorPointInPoints.x + m[5] * _anchorPointInPoints.y);
        }
    }

    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToParentAffineTransform() const {
    return Mat4ToAffineTransform(getNodeToParentTransform());
}

// Composes the parent matrices up to, but not including, the ancestor. A null ancestor, or one not
// on the chain, runs to the root and so gives the world transform.
Mat4 Node::getNodeToParentTransform(Node* ancestor) const {
    Mat4 result = getNodeToParentTransform();
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        result = p->getNodeToParentTransform() * result;
    return result;
}

AffineTransform Node::getNodeToParentAffineTransform(Node* ancestor) const {
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* p = _parent; p != nullptr && p != ancestor; p = p->getParent())
        result = AffineTransformConcat(result, p->getNodeToParentAffineTransform());
    return result;
}

// The next getNodeToParentTransform returns this matrix as it is. The first setter that marks the
// transform dirty rebuilds the matrix from the fields and discards this one.
void Node::setNodeToParentTransform(const Mat4& transform) {
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
}

// Re-inverted only when a setter or setNodeToParentTransform has marked the inverse dirty.
const Mat4& Node::getParentToNodeTransform() const {
    if (_inverseDirty) {
        _inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return _inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const {
    return Mat4ToAffineTransform(getParentToNodeTransform());
}

Mat4 Node::getNodeToWorldTransform() const { return getNodeToParentTransform(nullptr); }

AffineTransform Node::getNodeToWorldAffineTransform() const {
    return getNodeToParentAffineTransform(nullptr);
}

// Inverted on every call; this world inverse is not cached.
Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const {
    return AffineTransformInvert(getNodeToWorldAffineTransform());
}

// w = 1 makes the point take the translation. The z of the result is dropped.
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    Vec3 result;
    getWorldToNodeTransform().transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    Vec3 result;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

// Unprojects the screen point at both depth ends, moves that ray into the node's space with
// worldToLocal, and intersects it with the rect's z = 0 plane. A null camera and an empty rect
// return false, and so does a ray parallel to the plane. hitPoint is written even when the hit
// falls outside the rect.
bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec2* hitPoint) {
    if (!camera || rect.size.width <= 0.0f || rect.size.height <= 0.0f) return false;

    // The ray from the near to the far plane under the point, in the node's space.
    Vec3 nearPoint = camera->unproject(Vec3(screenPoint.x, screenPoint.y, -1.0f));
    Vec3 farPoint = camera->unproject(Vec3(screenPoint.x, screenPoint.y, 1.0f));
    worldToLocal.transformPoint(nearPoint, &nearPoint);
    worldToLocal.transformPoint(farPoint, &farPoint);

    const Vec3 a(rect.origin.x, rect.origin.y, 0.0f);
    const Vec3 b(rect.origin.x + rect.size.width, rect.origin.y, 0.0f);
    const Vec3 c(rect.origin.x, rect.origin.y + rect.size.height, 0.0f);
    Vec3 normal;
    Vec3::cross(b - a, c - a, &normal);

    const Vec3 direction = farPoint - nearPoint;
    const float along = Vec3::dot(normal, direction);
    if (along == 0.0f) return false;
    // Solves dot(n, near + t·d) = dot(n, a). Example: for a w×h rect, n = (0, 0, w·h). With near z
    // = 5 and far z = -5, t = (0 - 5wh) / (-10wh) = 0.5, which hits z = 0.
    const float t = (Vec3::dot(normal, a) - Vec3::dot(normal, nearPoint)) / along;
    const Vec3 hit = nearPoint + direction * t;
    if (hitPoint) hitPoint->set(hit.x, hit.y);
    return rect.containsPoint(Vec2(hit.x, hit.y));
}

// ---- Colour and opacity -------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    // Sets real and displayed together, then lets the cascade rescale the displayed value by a
    // cascading parent and push it into the children.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

// Example: real 255 under a parent showing 128 gives 128. updateColor lets derived nodes apply the
// new values. Children are updated only while this node cascades.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _displayedOpacity = scaleChannel(_realOpacity, parentOpacity);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
            _children.at(i)->updateDisplayedOpacity(_displayedOpacity);
    }
}

// Enabling recomputes from the parent. Disabling restores this node's own opacity and resets the
// children as if under full opacity.
void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled) {
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) return;
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled)
        updateCascadeOpacity();
    else
        disableCascadeOpacity();
}

// The parent counts only if it cascades itself; otherwise 255 leaves the real opacity unscaled.
void Node::updateCascadeOpacity() {
    uint8_t parentOpacity = 255;
    if (_parent && _parent->isCascadeOpacityEnabled())
        parentOpacity = _parent->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

// Children are recomputed against 255, so each shows its own real opacity, scaled further only by
// its own cascading descendants.
void Node::disableCascadeOpacity() {
    _displayedOpacity = _realOpacity;
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateDisplayedOpacity(255);
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

// Each channel is scaled separately. Example: real (255, 128, 0) under a parent showing (128, 255,
// 255) gives (128, 128, 0).
void Node::updateDisplayedColor(const Color3B& parentColor) {
    _displayedColor.r = scaleChannel(_realColor.r, parentColor.r);
    _displayedColor.g = scaleChannel(_realColor.g, parentColor.g);
    _displayedColor.b = scaleChannel(_realColor.b, parentColor.b);
    updateColor();
    if (_cascadeColorEnabled) {
        for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
            _children.at(i)->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeColorEnabled(bool cascadeColorEnabled) {
    if (_cascadeColorEnabled == cascadeColorEnabled) return;
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled)
        updateCascadeColor();
    else
        disableCascadeColor();
}

// White is the neutral parent colour: scaling by 255 changes nothing.
void Node::updateCascadeColor() {
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->isCascadeColorEnabled()) parentColor = _parent->getDisplayedColor();
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor() {
    for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
        _children.at(i)->updateDisplayedColor(Color3B::WHITE);
}

// ---- Cameras ------------------------------------------------------------------------------

void Node::setCameraMask(unsigned short mask, bool applyChildren) {
    // With applyChildren, the mask is written through the whole subtree; otherwise only this node
    // changes.
    _cameraMask = mask;
    if (applyChildren) {
        for (std::ptrdiff_t i = 0; i < _children.size(); ++i)
            _children.at(i)->setCameraMask(mask, true);
    }
}

// ---- Services -----------------------------------------------------------------------------

void Node::setActionManager(ActionManager* actionManager) {
    // This node's actions are removed from the old manager, not moved to the new one.
    if (actionManager == _actionManager) return;
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
    _actionManager = actionManager;
}

// Actions added while the node is not running start paused, and resume() in onEnter releases them.
// The same pointer is returned. Without a manager, nothing is registered.
Action* Node::runAction(Action* action) {
    if (_actionManager) _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) {
    if (_actionManager) _actionManager->removeAction(action);
}

void Node::stopAllActions() {
    if (_actionManager) _actionManager->removeAllActionsFromTarget(this);
}

Action* Node::getActionByTag(int tag) {
    return _actionManager ? _actionManager->getActionByTag(tag, this) : nullptr;
}

// Callbacks scheduled on the old scheduler are dropped, not carried over.
void Node::setScheduler(Scheduler* scheduler) {
    if (scheduler == _scheduler) return;
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
    _scheduler = scheduler;
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// As with actions, an update scheduled while the node is not running starts paused until onEnter
// resumes it.
void Node::scheduleUpdateWithPriority(int priority) {
    if (_scheduler) _scheduler->scheduleUpdate(this, priority, !_running);
}

void Node::unscheduleUpdate() {
    if (_scheduler) _scheduler->unscheduleUpdate(this);
}

void Node::schedule(ScheduleSelector selector) {
    schedule(selector, 0.0f, Scheduler::REPEAT_FOREVER, 0.0f);
}

void Node::schedule(ScheduleSelector selector, float interval) {
    schedule(selector, interval, Scheduler::REPEAT_FOREVER, 0.0f);
}

void Node::schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay) {
    if (_scheduler) _scheduler->schedule(selector, this, interval, repeat, delay, !_running);
}

// Passes repeat 0 with zero interval and the given delay to the general overload.
void Node::scheduleOnce(ScheduleSelector selector, float delay) {
    schedule(selector, 0.0f, 0, delay);
}

void Node::unschedule(ScheduleSelector selector) {
    if (selector && _scheduler) _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() {
    if (_scheduler) _scheduler->unscheduleAllForTarget(this);
}

// resume and pause touch the same three services. onEnter and onExit call them for every node in
// the subtree.
void Node::resume() {
    if (_scheduler) _scheduler->resumeTarget(this);
    if (_actionManager) _actionManager->resumeTarget(this);
    if (_eventDispatcher) _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause() {
    if (_scheduler) _scheduler->pauseTarget(this);
    if (_actionManager) _actionManager->pauseTarget(this);
    if (_eventDispatcher) _eventDispatcher->pauseEventListenersForTarget(this);
}

// Listeners for this node are removed from the old dispatcher, not re-registered with the new one.
void Node::setEventDispatcher(EventDispatcher* dispatcher) {
    if (dispatcher == _eventDispatcher) return;
    if (_eventDispatcher) _eventDispatcher->removeEventListenersForTarget(this);
    _eventDispatcher = dispatcher;
}

// The base update steps the components with dt. An override that skips Node::update leaves the
// components unstepped.
void Node::update(float dt) {
    if (_componentContainer && !_componentContainer->isEmpty()) _componentContainer->visit(dt);
}

// ---- Components ---------------------------------------------------------------------------

bool Node::addComponent(Component* component) {
    // The container is created on the first add. Allocation failure returns false before anything
    // is scheduled. The update is scheduled before add, so it stays scheduled even when the add
    // itself fails.
    if (!_componentContainer) {
        _componentContainer.reset(new (std::nothrow) ComponentContainer(this));
        if (!_componentContainer) return false;
    }
    // Components are stepped from the node's update.
    scheduleUpdate();
    return _componentContainer->add(component);
}

// Returns false when no container exists yet.
bool Node::removeComponent(const std::string& name) {
    return _componentContainer && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component) {
    return _componentContainer && _componentContainer->remove(component);
}

void Node::removeAllComponents() {
    if (_componentContainer) _componentContainer->removeAll();
}

Component* Node::getComponent(const std::string& name) {
    return _componentContainer ? _componentContainer->get(name) : nullptr;
}

}  // namespace engine
