#pragma once
// The element of the scene graph. Every visible or logical thing on screen is a node or
// derives from one: it has one parent, an ordered list of children, a tag and a name, a
// local and a global z order, a transform, a colour and an opacity, and shortcuts into the
// director's scheduler, action manager and event dispatcher.
//
// Ownership: a parent retains its children; a child does not retain its parent. A node
// retains its scheduler, action manager, event dispatcher, user object and program state,
// and owns its component container.
//
// Child order: ascending local z, then ascending order of arrival. The arrival order comes
// from one process-wide counter taken at every add and every reorder, so among equal z the
// child added (or reordered) last comes last. Sorting happens lazily, at most once per visit.
//
// Lifecycle: a node in the running scene is "running" between onEnter and onExit. Enter
// passes down before the node itself becomes running (running turns true bottom-up); exit
// marks the node not running before telling its children (false top-down).
//
// Main thread only.

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Geometry.h"
#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Timer.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"
#include "engine/core/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentContainer;
class SceneServices;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Scheduler;
class Touch;

class Node : public Ref {
  public:
    // A node whose tag was never set.
    static constexpr int INVALID_TAG = -1;

    // Bits of the flag word a visit passes from parent to child.
    enum {
        FLAGS_TRANSFORM_DIRTY = 1u << 0,     // this node or an ancestor moved since the last visit
        FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,  // this node or an ancestor changed its content size
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    // A new autoreleased node; null when it cannot be allocated or init fails.
    static Node* create();

    // The order a sibling list is kept in: local z, then order of arrival.
    static bool nodeComparisonLess(Node* a, Node* b);

    // The process-wide arrival counter (the value the next added or reordered child takes).
    static int getGlobalOrderOfArrival();

    // "<Node | Tag = %d" (no closing bracket).
    virtual std::string getDescription() const;

    // ---- Z order --------------------------------------------------------------------------

    // Stores z and, when the node has a parent, asks the parent to re-sort it (the node takes
    // a fresh arrival order); tells the event dispatcher. Nothing when z is unchanged.
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }
    // Stores z only: no re-sort, no notice.
    virtual void assignLocalZOrder(int localZOrder);
    virtual int getLocalZOrder() const { return _localZOrder; }
    virtual int getZOrder() const { return getLocalZOrder(); }
    // Renderer-wide drawing order; tells the event dispatcher when it changes.
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const { return _globalZOrder; }

    // ---- Transform: scale, position, skew, anchor, size, rotation -------------------------
    // Setters store the value and mark the matrices dirty; unchanged values change nothing.

    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const { return _scaleX; }
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const { return _scaleY; }
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const { return _scaleZ; }
    // All three factors.
    virtual void setScale(float scale);
    // scaleX.
    virtual float getScale() const { return _scaleX; }
    // X and Y; Z is left alone.
    virtual void setScale(float scaleX, float scaleY);

    // Positions are in the parent's space, in points. Setting a position switches normalized
    // positioning off.
    virtual void setPosition(const Vec2& position);
    // The position as fractions of the parent's content size, applied at the next visit and
    // again whenever the parent's size changes. Ignored while the node has no parent.
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const { return _position; }
    virtual const Vec2& getNormalizedPosition() const { return _normalizedPosition; }
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const { return _position.x; }
    virtual void setPositionY(float y);
    virtual float getPositionY() const { return _position.y; }
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float positionZ);
    virtual void setZ(float positionZ) { setPositionZ(positionZ); }
    virtual float getPositionZ() const { return _positionZ; }
    virtual float getZ() const { return getPositionZ(); }

    // Skew angles in degrees.
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const { return _skewX; }
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const { return _skewY; }

    // The anchor as fractions of the content size: the point that sits at the position and
    // about which the node rotates and scales.
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    virtual const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }

    // The untransformed size in points.
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const { return _contentSize; }

    // An invisible node is not visited: neither it nor its subtree draws.
    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }

    // Rotations in degrees, clockwise for positive Z angles on screen.
    virtual void setRotation(float rotation);
    virtual float getRotation() const { return _rotationZ_X; }
    // (X, Y, Z): Z sets both Z angles.
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const;
    // Takes the rotation as a quaternion and derives the three angles from it.
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const { return _rotationQuat; }
    // Rotates the X axis only (a skewing rotation when it differs from the Y one).
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX) { setRotationSkewX(rotationX); }
    virtual float getRotationSkewX() const { return _rotationZ_X; }
    virtual float getRotationX() const { return getRotationSkewX(); }
    // Rotates the Y axis only.
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY) { setRotationSkewY(rotationY); }
    virtual float getRotationSkewY() const { return _rotationZ_Y; }
    virtual float getRotationY() const { return getRotationSkewY(); }

    // When set, the position places the node's origin instead of its anchor.
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    // ---- Children -------------------------------------------------------------------------

    // Adds child with its own local z and name.
    virtual void addChild(Node* child);
    // Adds child with the given z and its own name.
    virtual void addChild(Node* child, int localZOrder);
    // Adds child with the given z and tag (its name is left as it is).
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Adds child with the given z and name (its tag is left as it is).
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    // A null child, the node itself, or a child that already has a parent is refused with a
    // log line. A child joining a running node enters at once.

    // The first child, in the current order, with that tag / name; null when none has it.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <class T>
    T getChildByName(const std::string& name) const {
        return static_cast<T>(getChildByName(name));
    }

    // Hands every descendant whose name matches the pattern to callback until it returns
    // true. The pattern is a chain of regular expressions separated by '/', each matched
    // against a whole name one level down: "a/b" finds children named b of children named a.
    // A leading "//" searches at every depth; a trailing "/.." searches the parent's
    // children instead. A pattern that is not a valid regular expression matches nothing.
    virtual void enumerateChildren(const std::string& name,
                                   std::function<bool(Node* node)> callback) const;

    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual std::ptrdiff_t getChildrenCount() const { return _children.size(); }

    // Stores the parent (not retained) and marks the transform dirty. Used by the tree
    // operations; calling it directly does not move the node between child lists.
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }

    // Removes the node from its parent, with cleanup; nothing without a parent.
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    // Removes child; nothing when it is not a child of this node. A running child exits
    // first; with cleanup its actions and scheduled callbacks are dropped.
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);

    // Gives child a fresh arrival order and the z, and marks the list for sorting. Reordering
    // to the same z moves the child behind its siblings of equal z.
    virtual void reorderChild(Node* child, int localZOrder);
    // Sorts the children when an add or reorder asked for it.
    virtual void sortAllChildren();

    // ---- Identity and user data -----------------------------------------------------------

    virtual int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    virtual const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name);

    // Opaque pointer, not owned.
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData) { _userData = userData; }
    // Retained object.
    virtual Ref* getUserObject() { return _userObject.get(); }
    virtual const Ref* getUserObject() const { return _userObject.get(); }
    virtual void setUserObject(Ref* userObject);

    // ---- Shader program -------------------------------------------------------------------

    // Takes the shared state of program (retained) and binds it to this node; nothing when
    // the current state already uses program.
    virtual void setGLProgram(GLProgram* program);
    // Retains state, releases the old one and binds the new one to this node.
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _glProgramState.get(); }
    // The program of the state; null without a state.
    GLProgram* getGLProgram() const;

    // ---- Lifecycle ------------------------------------------------------------------------

    virtual bool isRunning() const { return _running; }
    // The node joins the running scene: components, then children, enter; then the node's
    // callbacks, actions and listeners resume and it becomes running.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    // The node leaves the running scene: it pauses and stops running, then its children exit.
    virtual void onExit();
    // Drops every action and scheduled callback of the node and of its subtree.
    virtual void cleanup();

    // Runs at the start of the matching notification.
    void setOnEnterCallback(const std::function<void()>& callback) { _onEnterCallback = callback; }
    const std::function<void()>& getOnEnterCallback() const { return _onEnterCallback; }
    void setOnExitCallback(const std::function<void()>& callback) { _onExitCallback = callback; }
    const std::function<void()>& getOnExitCallback() const { return _onExitCallback; }
    void setOnEnterTransitionDidFinishCallback(const std::function<void()>& callback) {
        _onEnterTransitionDidFinishCallback = callback;
    }
    const std::function<void()>& getOnEnterTransitionDidFinishCallback() const {
        return _onEnterTransitionDidFinishCallback;
    }
    void setOnExitTransitionDidStartCallback(const std::function<void()>& callback) {
        _onExitTransitionDidStartCallback = callback;
    }
    const std::function<void()>& getOnExitTransitionDidStartCallback() const {
        return _onExitTransitionDidStartCallback;
    }

    // ---- Drawing --------------------------------------------------------------------------

    // Adds the node's render commands; empty in Node.
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // Draws with the director's renderer and the model-view transform of the last visit, as
    // if that transform had just changed.
    virtual void draw();
    // Brings the model-view transform up to date and draws the subtree: negative-z children,
    // the node itself (when the visiting camera may see it), then the other children.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // Visits under the director's current model-view matrix with its renderer, as if that
    // matrix had just changed.
    virtual void visit();

    // The scene at the root of the node's tree; null when the root is not a scene, when the
    // node has no parent, and for a scene itself.
    virtual Scene* getScene() const;

    // The content rectangle's axis-aligned bounds in the parent's space.
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const { return getBoundingBox(); }

    // ---- Services -------------------------------------------------------------------------
    // Replacing a service first withdraws the node from the old one.

    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager.get(); }
    virtual const ActionManager* getActionManager() const { return _actionManager.get(); }
    // Starts action on this node (paused while the node is not running); returns it.
    virtual Action* runAction(Action* action);
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler.get(); }
    virtual const Scheduler* getScheduler() const { return _scheduler.get(); }

    // Resume / pause the node's timers, actions and event listeners (not the children's).
    virtual void resume();
    virtual void pause();

    // The per-frame update; passes dt on to the components in Node.
    virtual void update(float dt);

    // Runs updateTransform on every child; batched sprites override it.
    virtual void updateTransform();

    // ---- Matrices -------------------------------------------------------------------------

    // Node space to the parent's space; rebuilt when a setter dirtied it.
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    // Node space to ancestor's space (to the world when ancestor is null or not an ancestor).
    virtual Mat4 getNodeToParentTransform(Node* ancestor) const;
    virtual AffineTransform getNodeToParentAffineTransform(Node* ancestor) const;
    // Replaces the node-to-parent matrix until the next setter dirties it.
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentAffine() const { return getNodeToParentAffineTransform(); }
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeAffine() const { return getParentToNodeAffineTransform(); }
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldAffine() const { return getNodeToWorldAffineTransform(); }
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeAffine() const { return getWorldToNodeAffineTransform(); }

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The touch's location (GL coordinates) in node space.
    Vec2 convertTouchToNodeSpace(Touch* touch) const;

    // ---- Components -----------------------------------------------------------------------

    // Adds component (retained) under its name; false when the name is taken. Schedules the
    // node's update so components are stepped.
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();
    // The component under name; null when there is none.
    Component* getComponent(const std::string& name);

    // ---- Colour and opacity ---------------------------------------------------------------
    // The displayed value is this node's real value scaled by its parent's displayed value
    // when the parent cascades.

    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // ---- Cameras --------------------------------------------------------------------------

    // The camera flags this node is drawn by; also on the whole subtree when applyChildren.
    virtual void setCameraMask(unsigned short mask, bool applyChildren = true);
    unsigned short getCameraMask() const { return _cameraMask; }

    virtual bool init() { return true; }

    // ---- Colour cascade steps (drawing classes override updateColor) ----------------------

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Pushes the displayed colour and opacity into the node's vertices; empty in Node.
    virtual void updateColor() {}

    // ---- Non-virtual helpers --------------------------------------------------------------

    // Stores the arrival order directly (protected child lists take it from the counter).
    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    int getOrderOfArrival() const { return _orderOfArrival; }

    // Scheduling shortcuts: the node is the target, paused while the node is not running.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // selector every frame / every interval seconds, forever.
    void schedule(ScheduleSelector selector);
    void schedule(ScheduleSelector selector, float interval);
    // selector every interval seconds, repeat + 1 times, the first after delay seconds.
    void schedule(ScheduleSelector selector, float interval, unsigned int repeat, float delay);
    // selector once, after delay seconds.
    void scheduleOnce(ScheduleSelector selector, float delay);
    // Nothing for a null selector.
    void unschedule(ScheduleSelector selector);
    // Every timer and the per-frame update of the node.
    void unscheduleAllCallbacks();

    // Action shortcuts.
    void stopAction(Action* action);
    void stopAllActions();
    // The first action of this node with that tag, or null.
    Action* getActionByTag(int tag);

    // The visit's first step: applies a pending normalized position, brings the model-view
    // transform up to date when the node or an ancestor changed, and returns the node's flags.
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    // parentTransform × the node-to-parent matrix.
    Mat4 transform(const Mat4& parentTransform);
    // True when no camera is rendering, or the node's mask shares a bit with its flag.
    bool isVisitableByVisitingCamera() const;

    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

  protected:
    Node();
    ~Node() override;

    // Takes the arrival counter's value for a child being added or reordered.
    static int nextOrderOfArrival();

    // Push the director's model-view stack and load the model-view transform / pop it again.
    void pushModelView();
    void popModelView();

    // The tree step shared by the addChild forms.
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name,
                        bool setTag);
    // Tells child it leaves (exit, cleanup, unparent) and erases it from index.
    void detachChild(Node* child, std::ptrdiff_t index, bool doCleanup);

    // Steps shared by this node's child list and the lists of derived nodes.
    // The refusals of every add, logged under caller: a null child, a child that already has
    // a parent, the node itself. A second parent would leave the child in two lists, released
    // twice; a node that is its own child would never be freed.
    bool acceptsChild(Node* child, const char* caller) const;
    // The end of every add, once child is in its list and parented: the enter notifications
    // when this node runs, then the cascaded colour and opacity.
    void enterAddedChild(Node* child);
    // Tells a child that is being removed that it leaves: the exit notifications when this
    // node runs, its cleanup when asked, then no parent.
    void exitRemovedChild(Node* child, bool doCleanup);
    // Visits the nodes of list (sorted) from the front while their local z is negative;
    // returns the position of the first one left.
    std::ptrdiff_t visitNegativeZ(const Vector<Node*>& list, Renderer* renderer, uint32_t flags);
    // Visits the nodes of list from position first to the end.
    void visitFrom(const Vector<Node*>& list, std::ptrdiff_t first, Renderer* renderer,
                   uint32_t flags);
    // Marks the node-to-parent matrix, its inverse and the visit flag dirty.
    void markTransformDirty();
    void updateRotationQuat();
    void updateRotation3D();

    // Hands every child matching pattern (one path of levels) to callback; true = stopped.
    bool doEnumerate(std::string pattern, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& pattern,
                              const std::function<bool(Node*)>& callback) const;

    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    float _rotationZ_X = 0.0f;  // the 2D rotation and the rotation skew on X
    float _rotationZ_Y = 0.0f;  // the rotation skew on Y
    Quaternion _rotationQuat;   // kept in step with the three angles

    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _scaleZ = 1.0f;

    Vec2 _position;
    float _positionZ = 0.0f;
    Vec2 _normalizedPosition;
    bool _usingNormalizedPosition = false;
    bool _normalizedPositionDirty = false;

    float _skewX = 0.0f;
    float _skewY = 0.0f;

    Vec2 _anchorPointInPoints;
    Vec2 _anchorPoint;
    Size _contentSize;
    bool _contentSizeDirty = true;

    Mat4 _modelViewTransform;  // node to world as of the last visit
    mutable Mat4 _transform;   // node to parent, rebuilt lazily
    mutable bool _transformDirty = true;
    mutable Mat4 _inverse;  // parent to node, rebuilt lazily
    mutable bool _inverseDirty = true;
    bool _transformUpdated = true;  // a setter ran since the last visit

    int _localZOrder = 0;
    float _globalZOrder = 0.0f;

    Vector<Node*> _children;             // retained
    Node* _parent = nullptr;             // not retained
    SceneServices* _services = nullptr;  // the director's; not retained

    int _tag = INVALID_TAG;
    std::string _name;
    size_t _hashOfName = 0;

    void* _userData = nullptr;  // not owned

    int _orderOfArrival = 0;

    // Declared so that the node lets go of them in the order it always has: user object,
    // program state, action manager, scheduler, then the event dispatcher, which the node's
    // destructor still uses.
    RefPtr<EventDispatcher> _eventDispatcher;
    RefPtr<Scheduler> _scheduler;
    RefPtr<ActionManager> _actionManager;
    RefPtr<GLProgramState> _glProgramState;
    RefPtr<Ref> _userObject;

    bool _running = false;
    bool _visible = true;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    bool _isTransitionFinished = false;

    std::unique_ptr<ComponentContainer> _componentContainer;  // made by the first addComponent

    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B::WHITE;
    Color3B _realColor = Color3B::WHITE;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;

    unsigned short _cameraMask = 1;

    std::function<void()> _onEnterCallback;
    std::function<void()> _onExitCallback;
    std::function<void()> _onEnterTransitionDidFinishCallback;
    std::function<void()> _onExitTransitionDidStartCallback;

  private:
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Whether the screen point, cast as a ray through camera, meets rect (in the node's space,
// reached from the world through worldToLocal). The hit point in node space goes to hitPoint
// when given. False without a camera, for an empty rectangle and for a ray parallel to the
// node's plane.
bool isScreenPointInRect(const Vec2& screenPoint, const Camera* camera, const Mat4& worldToLocal,
                         const Rect& rect, Vec2* hitPoint);

}  // namespace engine
