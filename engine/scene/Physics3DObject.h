#pragma once
// A body of a 3D physics world: a rigid body (moved by the simulation) or a collider (a
// ghost that only reports what overlaps it). Each wraps one Bullet collision object it owns,
// and may carry a collision callback that the world calls with the contacts it finds.
//
// Main thread only.

#include "engine/core/Mat4.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec3.h"

#include <functional>
#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;

namespace engine {

class Physics3DObject;
class Physics3DWorld;

// The contacts between two objects found in one step.
struct Physics3DCollisionInfo {
    struct CollisionPoint {
        Vec3 localPositionOnA;
        Vec3 worldPositionOnA;
        Vec3 localPositionOnB;
        Vec3 worldPositionOnB;
        Vec3 worldNormalOnB;
    };
    Physics3DObject* objA = nullptr;
    Physics3DObject* objB = nullptr;
    std::vector<CollisionPoint> collisionPointList;
};

class Physics3DObject : public Ref {
  public:
    enum class PhysicsObjType { UNKNOWN = 0, RIGID_BODY = 1, COLLIDER = 2 };
    using CollisionCallbackFunc = std::function<void(const Physics3DCollisionInfo&)>;

    PhysicsObjType getObjType() const { return _type; }

    // The object's place in the world (rotation and translation, no scale).
    virtual Mat4 getWorldTransform() const;
    virtual void setWorldTransform(const Mat4& transform);

    // Called by the world after a step with the contacts of this object; empty = none.
    void setCollisionCallback(const CollisionCallbackFunc& callback);
    const CollisionCallbackFunc& getCollisionCallback() const { return _collisionCallback; }
    bool needCollisionCallback() const { return static_cast<bool>(_collisionCallback); }

    btCollisionObject* getCollisionObject() const { return _object.get(); }
    Physics3DWorld* getPhysicsWorld() const { return _world; }
    // Set by the world as the object joins or leaves it.
    void setPhysicsWorld(Physics3DWorld* world) { _world = world; }

  protected:
    Physics3DObject(PhysicsObjType type, std::unique_ptr<btCollisionShape> shape,
                    std::unique_ptr<btCollisionObject> object);
    ~Physics3DObject() override;

    PhysicsObjType _type;
    std::unique_ptr<btCollisionShape> _shape;  // before the object, which points at it
    std::unique_ptr<btCollisionObject> _object;
    CollisionCallbackFunc _collisionCallback;
    Physics3DWorld* _world = nullptr;  // not retained: the world retains its objects
};

// Shapes the bodies and colliders of the tests and tools are made of.
struct Physics3DShapeDesc {
    enum class Kind { BOX, SPHERE };
    Kind kind = Kind::BOX;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
    float radius = 0.5f;                 // sphere

    static Physics3DShapeDesc box(const Vec3& halfExtents);
    static Physics3DShapeDesc sphere(float radius);
    std::unique_ptr<btCollisionShape> make() const;
};

// A body the simulation moves; mass 0 makes it static.
class Physics3DRigidBody : public Physics3DObject {
  public:
    static Physics3DRigidBody* create(float mass, const Physics3DShapeDesc& shape);

    Mat4 getWorldTransform() const override;
    // Through the motion state, then as the centre of mass.
    void setWorldTransform(const Mat4& transform) override;
    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& velocity);

  protected:
    using Physics3DObject::Physics3DObject;
};

// A ghost that takes part in no collision response and reports what overlaps it.
class Physics3DCollider : public Physics3DObject {
  public:
    static Physics3DCollider* create(const Physics3DShapeDesc& shape);

  protected:
    using Physics3DObject::Physics3DObject;
};

}  // namespace engine
