/*
 * Runs a Bullet dynamics world for the engine's objects and components. init builds the Bullet
 * pieces in the order each needs the last, and add and remove keep the retained object list and
 * Bullet's world in step while marking two cached checks stale. stepSimulate settles those checks,
 * wraps Bullet's step in the components' preSimulate and postSimulate calls, and then passes
 * contacts to collision callbacks. The object list is also the only way back from a Bullet
 * collision object to its wrapper.
 */
#include "engine/scene/Physics3DWorld.h"

#include "engine/scene/Physics3DComponent.h"
#include "engine/scene/Physics3DConversions.h"
#include "engine/scene/Physics3DDebugDrawer.h"
#include "engine/scene/Physics3DObject.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <new>

namespace engine {

namespace {

// Passed to stepSimulation as the sub-step cap: with Bullet's default fixed step of 1/60 s, a dt
// of 0.1 s would need six sub-steps, but only three run, so the world advances 0.05 s and the rest
// of dt is dropped.
constexpr int kMaxSubSteps = 3;

}  // namespace

// Null when allocation or init fails; deleting a null world does nothing.
Physics3DWorld* Physics3DWorld::create(const Vec3& gravity) {
    auto* world = new (std::nothrow) Physics3DWorld();
    if (world && world->init(gravity)) {
        world->autorelease();
        return world;
    }
    delete world;
    return nullptr;
}

Physics3DWorld::Physics3DWorld() = default;

// Objects leave first, while _world still exists, so each is taken out of Bullet's world and has
// its world pointer cleared before the Bullet pieces go.
Physics3DWorld::~Physics3DWorld() {
    removeAllPhysics3DObjects();
    _components.clear();
    // Bullet's world points at the drawer; it goes first.
    _world.reset();
}

// Each piece must exist before the ones built from it, and the dynamics world comes last. The
// ghost callback is only built here; stepSimulate installs it.
bool Physics3DWorld::init(const Vec3& gravity) {
    _configuration = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(),
                                                       _solver.get(), _configuration.get());
    _world->setGravity(physics3d::toBt(gravity));
    _ghostCallback = std::make_unique<btGhostPairCallback>();
    return true;
}

// Refused when null or already in any world, so an object is never in two lists or added to Bullet
// twice. upcast gives null for a collision object that is not a rigid body, so colliders join as
// plain collision objects.
void Physics3DWorld::addPhysics3DObject(Physics3DObject* object) {
    if (!object || object->getPhysicsWorld()) return;
    object->setPhysicsWorld(this);
    _objects.emplace_back(object);
    if (auto* body = btRigidBody::upcast(object->getCollisionObject()))
        _world->addRigidBody(body);
    else
        _world->addCollisionObject(object->getCollisionObject());
    // Both cached answers may change with a new object, so the next step recomputes them.
    _collisionCheckingStale = true;
    _needGhostPairCallbackChecking = true;
}

// An object not in this world's list is ignored. Bullet lets go of it before the list drops its
// reference.
void Physics3DWorld::removePhysics3DObject(Physics3DObject* object) {
    auto it = std::find(_objects.begin(), _objects.end(), object);
    if (it == _objects.end()) return;
    if (auto* body = btRigidBody::upcast(object->getCollisionObject()))
        _world->removeRigidBody(body);
    else
        _world->removeCollisionObject(object->getCollisionObject());
    // Held until the world is done with it: the list may hold its only reference.
    const RefPtr<Physics3DObject> leaving = std::move(*it);
    _objects.erase(it);
    // Cleared last, so the object can be added to a world again.
    object->setPhysicsWorld(nullptr);
    _collisionCheckingStale = true;
    _needGhostPairCallbackChecking = true;
}

// Each pass erases one entry from the back, so the loop ends and nothing is shifted.
void Physics3DWorld::removeAllPhysics3DObjects() {
    while (!_objects.empty()) removePhysics3DObject(_objects.back().get());
}

// Null and duplicate components are ignored.
void Physics3DWorld::addPhysics3DComponent(Physics3DComponent* component) {
    if (!component ||
        std::find(_components.begin(), _components.end(), component) != _components.end())
        return;
    _components.emplace_back(component);
}

void Physics3DWorld::removePhysics3DComponent(Physics3DComponent* component) {
    auto it = std::find(_components.begin(), _components.end(), component);
    if (it == _components.end()) return;
    _components.erase(it);
}

// The any_of scan runs only after an add, a remove or setCollisionCheckingStale marked the answer
// stale. Otherwise the cached flag is returned.
bool Physics3DWorld::needCollisionChecking() {
    if (_collisionCheckingStale) {
        _needCollisionChecking =
            std::any_of(_objects.begin(), _objects.end(),
                        [](const auto& object) { return object->needCollisionCallback(); });
        _collisionCheckingStale = false;
    }
    return _needCollisionChecking;
}

void Physics3DWorld::stepSimulate(float dt) {
    if (!_world) return;
    // Bullet's ghost objects track their overlaps only through this pair-cache callback. It is
    // installed while any collider is present and removed (null) when none is.
    if (_needGhostPairCallbackChecking) {
        const bool anyCollider =
            std::any_of(_objects.begin(), _objects.end(), [](const auto& object) {
                return object->getObjType() == Physics3DObject::PhysicsObjType::COLLIDER;
            });
        btOverlappingPairCache* cache = _world->getPairCache();
        cache->setInternalGhostPairCallback(anyCollider ? _ghostCallback.get() : nullptr);
        _needGhostPairCallbackChecking = false;
    }
    for (const RefPtr<Physics3DComponent>& component : _components) component->preSimulate();
    _world->stepSimulation(dt, kMaxSubSteps);
    for (const RefPtr<Physics3DComponent>& component : _components) component->postSimulate();
    if (needCollisionChecking()) collisionChecking();
}

Physics3DObject* Physics3DWorld::getPhysicsObject(const void* btObject) const {
    for (const RefPtr<Physics3DObject>& object : _objects) {
        if (object->getCollisionObject() == btObject) return object.get();
    }
    return nullptr;
}

// Reads every contact manifold after a step and builds one info per pair with contacts. A manifold
// with 0 contacts is skipped. A manifold of two points between A, which has a callback, and B,
// which has none, yields one info with two points, passed to A only.
void Physics3DWorld::collisionChecking() {
    // A callback that removes a body releases its manifolds, so the count is read again on
    // every pass rather than once.
    for (int i = 0; i < _dispatcher->getNumManifolds(); ++i) {
        btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
        const int contacts = manifold->getNumContacts();
        if (contacts <= 0) continue;
        Physics3DObject* a = getPhysicsObject(manifold->getBody0());
        Physics3DObject* b = getPhysicsObject(manifold->getBody1());
        // A body without a wrapper in this world, or a pair with no callback on either side, is
        // skipped.
        if (!a || !b || (!a->needCollisionCallback() && !b->needCollisionCallback())) continue;
        Physics3DCollisionInfo info;
        info.objA = a;
        info.objB = b;
        for (int c = 0; c < contacts; ++c) {
            const btManifoldPoint& point = manifold->getContactPoint(c);
            info.collisionPointList.push_back({physics3d::toVec3(point.m_localPointA),
                                               physics3d::toVec3(point.getPositionWorldOnA()),
                                               physics3d::toVec3(point.m_localPointB),
                                               physics3d::toVec3(point.getPositionWorldOnB()),
                                               physics3d::toVec3(point.m_normalWorldOnB)});
        }
        // A callback may change the world's lists; the objects live until it returns.
        RefPtr<Physics3DObject> holdA(a);
        RefPtr<Physics3DObject> holdB(b);
        if (a->needCollisionCallback()) a->getCollisionCallback()(info);
        // Checked again just before the call, so if A's callback cleared B's, B's callback is not
        // run.
        if (b->needCollisionCallback()) b->getCollisionCallback()(info);
    }
}

// The drawer is made once and kept while debug drawing is off, so turning it back on reuses it.
// Turning it off only detaches it from Bullet.
void Physics3DWorld::setDebugDrawEnable(bool enabled) {
    if (enabled && !_debugDrawer) _debugDrawer = std::make_unique<Physics3DDebugDrawer>();
    _world->setDebugDrawer(enabled ? _debugDrawer.get() : nullptr);
}

bool Physics3DWorld::isDebugDrawEnabled() const { return _world && _world->getDebugDrawer(); }

// Clearing first leaves the drawer with only the lines Bullet emits in this call.
void Physics3DWorld::debugDraw(Renderer* renderer) {
    if (!isDebugDrawEnabled() || !_debugDrawer) return;
    _debugDrawer->clear();
    _world->debugDrawWorld();
    _debugDrawer->draw(renderer);
}

}  // namespace engine
