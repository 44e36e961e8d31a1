/*
 * Wraps Bullet collision objects. A base class holds the object type, the owned shape and the
 * owned Bullet object, and factories build two subclasses: a rigid body and a collider backed by a
 * ghost object. A box-or-sphere descriptor builds the shape through make(). Each factory moves the
 * shape and the Bullet object into the wrapper, which stores itself as the Bullet object's user
 * pointer. Transforms are converted to or from engine matrices on each get and set.
 */
#include "engine/scene/Physics3DObject.h"

#include "engine/scene/Physics3DConversions.h"
#include "engine/scene/Physics3DWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>

#include <new>

namespace engine {

Physics3DObject::Physics3DObject(PhysicsObjType type, std::unique_ptr<btCollisionShape> shape,
                                 std::unique_ptr<btCollisionObject> object)
    : _type(type), _shape(std::move(shape)), _object(std::move(object)) {
    // The object must not be null, because it is dereferenced here. The back pointer lets code
    // holding only the Bullet object reach this wrapper.
    _object->setUserPointer(this);
}

Physics3DObject::~Physics3DObject() {
    // A rigid body owns its motion state through Bullet's plain pointer.
    if (auto* body = btRigidBody::upcast(_object.get())) delete body->getMotionState();
}

Mat4 Physics3DObject::getWorldTransform() const {
    return physics3d::toMat4(_object->getWorldTransform());
}

void Physics3DObject::setWorldTransform(const Mat4& transform) {
    // Bullet advances the object's update revision with the new transform.
    _object->setWorldTransform(physics3d::toBtTransform(transform));
}

void Physics3DObject::setCollisionCallback(const CollisionCallbackFunc& callback) {
    _collisionCallback = callback;
    // The world is notified only while the object belongs to one.
    if (_world) _world->setCollisionCheckingStale();
}

Physics3DShapeDesc Physics3DShapeDesc::box(const Vec3& halfExtents) {
    Physics3DShapeDesc desc;
    desc.kind = Kind::BOX;
    desc.halfExtents = halfExtents;
    return desc;
}

Physics3DShapeDesc Physics3DShapeDesc::sphere(float radius) {
    Physics3DShapeDesc desc;
    desc.kind = Kind::SPHERE;
    desc.radius = radius;
    return desc;
}

// Any kind other than SPHERE gives a box built from halfExtents.
std::unique_ptr<btCollisionShape> Physics3DShapeDesc::make() const {
    if (kind == Kind::SPHERE) return std::make_unique<btSphereShape>(radius);
    return std::make_unique<btBoxShape>(physics3d::toBt(halfExtents));
}

Physics3DRigidBody* Physics3DRigidBody::create(float mass, const Physics3DShapeDesc& desc) {
    std::unique_ptr<btCollisionShape> shape = desc.make();
    btVector3 inertia(0, 0, 0);
    // A mass of zero or less leaves the inertia at zero, and Bullet treats a zero-mass body as
    // static.
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    // Held only through the body's raw pointer and deleted in ~Physics3DObject.
    auto* motion = new btDefaultMotionState();
    btRigidBody::btRigidBodyConstructionInfo info(mass, motion, shape.get(), inertia);
    auto body = std::make_unique<btRigidBody>(info);
    // Moving the unique_ptrs keeps the shape at the same address, so the body's shape pointer
    // taken from the construction info stays valid.
    auto* object = new (std::nothrow)
        Physics3DRigidBody(PhysicsObjType::RIGID_BODY, std::move(shape), std::move(body));
    if (!object) return nullptr;
    object->autorelease();
    return object;
}

Mat4 Physics3DRigidBody::getWorldTransform() const {
    // create builds a btRigidBody, so for objects made by it this upcast is not null.
    return physics3d::toMat4(btRigidBody::upcast(_object.get())->getWorldTransform());
}

void Physics3DRigidBody::setWorldTransform(const Mat4& transform) {
    auto* body = btRigidBody::upcast(_object.get());
    const btTransform t = physics3d::toBtTransform(transform);
    // This places the body directly at the new transform. Setting the motion state as well keeps
    // what it reports in line with the body.
    body->getMotionState()->setWorldTransform(t);
    body->setCenterOfMassTransform(t);
}

Vec3 Physics3DRigidBody::getLinearVelocity() const {
    return physics3d::toVec3(btRigidBody::upcast(_object.get())->getLinearVelocity());
}

void Physics3DRigidBody::setLinearVelocity(const Vec3& velocity) {
    auto* body = btRigidBody::upcast(_object.get());
    // The body is woken first, because a deactivated Bullet body is not integrated and would sit
    // still despite the new velocity.
    body->activate(true);
    body->setLinearVelocity(physics3d::toBt(velocity));
}

Physics3DCollider* Physics3DCollider::create(const Physics3DShapeDesc& desc) {
    std::unique_ptr<btCollisionShape> shape = desc.make();
    // A pair-caching ghost keeps its own list of overlapping pairs. CF_NO_CONTACT_RESPONSE makes
    // it detect overlaps without pushing other bodies.
    auto ghost = std::make_unique<btPairCachingGhostObject>();
    ghost->setCollisionShape(shape.get());
    ghost->setCollisionFlags(ghost->getCollisionFlags() |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    auto* object = new (std::nothrow)
        Physics3DCollider(PhysicsObjType::COLLIDER, std::move(shape), std::move(ghost));
    if (!object) return nullptr;
    object->autorelease();
    return object;
}

}  // namespace engine
