#pragma once
// Keeps a node and a physics object in step: before each step the node's world place is
// written into the object (sync flag NODE_TO_PHYSICS), after it the object's place is written
// back into the node's position and rotation (PHYSICS_TO_NODE). An offset places the object
// relative to the node.
//
// Main thread only.

#include "engine/core/Mat4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Component.h"
#include "engine/scene/Physics3DObject.h"

namespace engine {

class Physics3DComponent : public Component {
  public:
    enum PhysicsSyncFlag : unsigned {
        NONE = 0,
        NODE_TO_PHYSICS = 1,
        PHYSICS_TO_NODE = 2,
        NODE_AND_NODE = NODE_TO_PHYSICS | PHYSICS_TO_NODE,
    };

    // The component name every physics body is added under.
    static const char* const PHYSICS_COMPONENT_NAME;  // "PhysicsBody"

    // Autoreleased; the object is retained; both flags set.
    static Physics3DComponent* create(Physics3DObject* object,
                                      const Vec3& translateInNode = Vec3::ZERO,
                                      const Quaternion& rotInNode = Quaternion(0, 0, 0, 1));

    Physics3DObject* getPhysics3DObject() const { return _physics3DObj.get(); }
    void setSyncFlag(unsigned flag) { _syncFlag = flag; }
    unsigned getSyncFlag() const { return _syncFlag; }
    // The object's place relative to the node.
    void setTransformInPhysics(const Vec3& translateInNode, const Quaternion& rotInNode);

    // Node to physics, before the world steps (when NODE_TO_PHYSICS is set).
    void preSimulate();
    // Physics to node, after the world steps (when PHYSICS_TO_NODE is set).
    void postSimulate();

  protected:
    Physics3DComponent() = default;
    ~Physics3DComponent() override = default;

    Mat4 _transformInPhysics;  // the object relative to the node
    Mat4 _invTransformInPhysics;
    RefPtr<Physics3DObject> _physics3DObj;
    unsigned _syncFlag = NODE_AND_NODE;
};

}  // namespace engine
