/*
 * Makes a component that holds a physics object and an offset matrix, and copies transforms
 * between the owner node and that object around each physics step. preSimulate writes the node's
 * unscaled world transform, times the inverse offset, into the object. postSimulate brings the
 * object's world transform into the parent's space, reapplies the offset, and sets the node's
 * position and rotation from it. Each hook does nothing unless its sync flag is set, the object is
 * a rigid body or collider, and the component has an owner.
 */
#include "engine/scene/Physics3DComponent.h"

#include "engine/scene/Node.h"
#include "engine/scene/Physics3DConversions.h"

#include <new>

namespace engine {

const char* const Physics3DComponent::PHYSICS_COMPONENT_NAME = "PhysicsBody";

Physics3DComponent* Physics3DComponent::create(Physics3DObject* object, const Vec3& translateInNode,
                                               const Quaternion& rotInNode) {
    auto* component = new (std::nothrow) Physics3DComponent();
    if (!component) return nullptr;
    component->setName(PHYSICS_COMPONENT_NAME);
    component->_physics3DObj = object;
    component->setTransformInPhysics(translateInNode, rotInNode);
    component->autorelease();
    return component;
}

void Physics3DComponent::setTransformInPhysics(const Vec3& translateInNode,
                                               const Quaternion& rotInNode) {
    // The rotation is written first. The translation then goes into elements 12 to 14, the fourth
    // column in this column-major layout, so the rotation does not overwrite it. The inverse is
    // cached so preSimulate does not invert on every step.
    Mat4::createRotation(rotInNode, &_transformInPhysics);
    _transformInPhysics.m[12] = translateInNode.x;
    _transformInPhysics.m[13] = translateInNode.y;
    _transformInPhysics.m[14] = translateInNode.z;
    _invTransformInPhysics = _transformInPhysics.getInversed();
}

namespace {

// A null object, or any type other than these two, makes both hooks return early.
bool movable(const Physics3DObject* object) {
    return object && (object->getObjType() == Physics3DObject::PhysicsObjType::RIGID_BODY ||
                      object->getObjType() == Physics3DObject::PhysicsObjType::COLLIDER);
}

}  // namespace

void Physics3DComponent::preSimulate() {
    if (!(_syncFlag & NODE_TO_PHYSICS) || !movable(_physics3DObj.get()) || !_owner) return;
    // The scale is stripped so only rotation and translation reach the object. Multiplying by the
    // inverse offset moves from the node's frame into the object's.
    const Mat4 world = physics3d::withoutScale(_owner->getNodeToWorldTransform());
    _physics3DObj->setWorldTransform(world * _invTransformInPhysics);
}

void Physics3DComponent::postSimulate() {
    if (!(_syncFlag & PHYSICS_TO_NODE) || !movable(_physics3DObj.get()) || !_owner) return;
    Mat4 parentToWorld;
    if (Node* parent = _owner->getParent()) parentToWorld = parent->getNodeToWorldTransform();
    Mat4 local = parentToWorld.getInversed() * _physics3DObj->getWorldTransform();
    // This yields the node's local transform: the object's world transform in parent space, with
    // scale removed and the offset reapplied, undoing the inverse used in preSimulate.
    local = physics3d::withoutScale(local) * _transformInPhysics;
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    local.decompose(&scale, &rotation, &translation);
    // The decomposed rotation is normalized in case it is not unit length. The decomposed scale is
    // discarded, so the node's own scale is never changed here.
    rotation.normalize();
    _owner->setPosition3D(translation);
    _owner->setRotationQuat(rotation);
}

}  // namespace engine
