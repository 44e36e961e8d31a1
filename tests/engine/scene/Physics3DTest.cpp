/*
 * Tests a 3D physics world against the scene graph. Rigid bodies and colliders are wrapped in
 * components attached to nodes, registered with a world, and the world is stepped in fixed 1/60 s
 * ticks. Depending on the component's sync flag, positions flow from body to node after a step,
 * from node to body before it, or both ways. The tests check free-fall distances, stepping through
 * a scene, contact callbacks, colliders that report overlap without pushing, debug line drawing,
 * and removing objects from the world.
 */
#include "engine/core/Configuration.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Physics3DComponent.h"
#include "engine/scene/Physics3DDebugDrawer.h"
#include "engine/scene/Physics3DObject.h"
#include "engine/scene/Physics3DWorld.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/GLEngineTest.h"

using namespace engine;

namespace {

// One tick of 1/60 s: 60 calls make one simulated second and 30 make half a second.
constexpr float kStep = 1.0f / 60.0f;

class Physics3DTest : public test_support::GLConfiguredTest {
  protected:
    // A node carrying object through a component registered with world.
    static Node* bodyNode(Physics3DWorld* world, Physics3DObject* object, const Vec3& at,
                          unsigned flags = Physics3DComponent::NODE_AND_NODE) {
        // The node is not added to any parent here; each test attaches it where needed, or leaves
        // it detached when only the body matters.
        Node* node = Node::create();
        node->setPosition3D(at);
        auto* component = Physics3DComponent::create(object);
        component->setSyncFlag(flags);
        node->addComponent(component);
        // Both the object and its component are registered with the world, and the tests then rely
        // on stepping that world alone to move bodies and nodes.
        world->addPhysics3DObject(object);
        world->addPhysics3DComponent(component);
        return node;
    }
};

TEST_F(Physics3DTest, FallingBodyCarriesItsNodeAlong) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3(0, -10, 0));
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(100, 0, 0));
    auto* ball = Physics3DRigidBody::create(1.0f, Physics3DShapeDesc::sphere(1));
    Node* node = bodyNode(world, ball, Vec3(0, 50, 0));
    // The parent sits at x = 100, so the node's local position and the body's world position
    // differ by that offset.
    parent->addChild(node);
    for (int i = 0; i < 60; ++i) world->stepSimulate(kStep);
    // One second of free fall from rest: about 5 units, in the parent's space.
    EXPECT_NEAR(node->getPosition3D().y, 45.0f, 0.2f);
    // The node is read in its parent's space, so local x stays 0, while the body's world
    // translation (element 12 of the matrix) is 100.
    EXPECT_NEAR(node->getPosition3D().x, 0.0f, 1e-3f);
    EXPECT_NEAR(ball->getWorldTransform().m[12], 100.0f, 1e-3f);
    EXPECT_EQ(node->getComponent("PhysicsBody") != nullptr, true);
}

TEST_F(Physics3DTest, SceneStepsItsWorldOncePerCall) {
    Scene* scene = Scene::create();
    Physics3DWorld* world = Physics3DWorld::create(Vec3(0, -10, 0));
    scene->setPhysics3DWorld(world);
    auto* ball = Physics3DRigidBody::create(1.0f, Physics3DShapeDesc::sphere(1));
    Node* node = bodyNode(world, ball, Vec3(0, 0, 0));
    scene->addChild(node);
    for (int i = 0; i < 30; ++i) scene->stepPhysicsAndNavigation(kStep);
    // Gravity of -10 over 30 ticks is half a second: 0.5 × 10 × 0.5² = 1.25 units down from the
    // origin, which matches one world step per scene call.
    EXPECT_NEAR(node->getPosition3D().y, -1.25f, 0.1f);
    EXPECT_FALSE(world->isDebugDrawEnabled());
}

// Zero gravity and zero mass keep the box still, so any change in its transform comes only from
// the node; NODE_TO_PHYSICS copies node to body and not back.
TEST_F(Physics3DTest, NodeMovedByTheGameMovesTheBodyBeforeTheStep) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3(0, 0, 0));
    auto* box = Physics3DRigidBody::create(0.0f, Physics3DShapeDesc::box(Vec3(1, 1, 1)));
    Node* node = bodyNode(world, box, Vec3(0, 0, 0), Physics3DComponent::NODE_TO_PHYSICS);
    // The move happens after the node was created and registered, so the body must pick it up at
    // the next step rather than at creation.
    node->setPosition3D(Vec3(3, 4, 5));
    node->setScale(2.0f);  // the scale never reaches the body
    world->stepSimulate(kStep);
    const Mat4 placed = box->getWorldTransform();
    EXPECT_NEAR(placed.m[12], 3.0f, 1e-4f);
    EXPECT_NEAR(placed.m[13], 4.0f, 1e-4f);
    EXPECT_NEAR(placed.m[14], 5.0f, 1e-4f);
    // m[0] stays 1 even though the node is scaled by 2, because scale is not carried over to the
    // body.
    EXPECT_NEAR(placed.m[0], 1.0f, 1e-4f);
}

// A static ground box lies under a falling ball; only the ball sets a callback, and the ball may
// be either objA or objB in each report.
TEST_F(Physics3DTest, ContactsReachTheCallbacksOfTheObjectsThatHaveOne) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3(0, -10, 0));
    auto* ground = Physics3DRigidBody::create(0.0f, Physics3DShapeDesc::box(Vec3(10, 1, 10)));
    bodyNode(world, ground, Vec3(0, -1, 0), Physics3DComponent::NODE_TO_PHYSICS);
    auto* ball = Physics3DRigidBody::create(1.0f, Physics3DShapeDesc::sphere(0.5f));
    bodyNode(world, ball, Vec3(0, 1, 0));
    int calls = 0;
    Vec3 normal;
    ball->setCollisionCallback([&](const Physics3DCollisionInfo& info) {
        ++calls;
        ASSERT_FALSE(info.collisionPointList.empty());
        EXPECT_TRUE(info.objA == ball || info.objB == ball);
        normal = info.collisionPointList.front().worldNormalOnB;
    });
    for (int i = 0; i < 60; ++i) world->stepSimulate(kStep);
    EXPECT_GT(calls, 0);
    // The ball rests on a horizontal face, so the normal is vertical; abs is used because its sign
    // depends on which object is B.
    EXPECT_NEAR(std::abs(normal.y), 1.0f, 1e-3f);
}

// The zone is a collider rather than a rigid body, yet its callback still fires while the ball
// overlaps it.
TEST_F(Physics3DTest, ColliderSeesWhatOverlapsItWithoutPushingIt) {
    Physics3DWorld* world = Physics3DWorld::create(Vec3(0, -10, 0));
    auto* zone = Physics3DCollider::create(Physics3DShapeDesc::box(Vec3(2, 2, 2)));
    bodyNode(world, zone, Vec3(0, 0, 0), Physics3DComponent::NODE_TO_PHYSICS);
    auto* ball = Physics3DRigidBody::create(1.0f, Physics3DShapeDesc::sphere(0.5f));
    Node* node = bodyNode(world, ball, Vec3(0, 1, 0));
    int touches = 0;
    zone->setCollisionCallback([&](const Physics3DCollisionInfo&) { ++touches; });
    for (int i = 0; i < 60; ++i) world->stepSimulate(kStep);
    // Starting at y = 1, one second of unhindered fall takes the ball to about 1 - 5 = -4.
    EXPECT_GT(touches, 0);
    // The ball falls through the zone as if it were not there: about 5 units in a second.
    EXPECT_NEAR(node->getPosition3D().y, -4.0f, 0.2f);
}

// Debug drawing is off by default; once enabled, debugDraw collects lines for the renderer, and
// render() issues them.
TEST_F(Physics3DTest, DebugDrawingCollectsLinesAndDrawsThemOnce) {
    Physics3DWorld* world = Physics3DWorld::create();
    auto* box = Physics3DRigidBody::create(0.0f, Physics3DShapeDesc::box(Vec3(1, 1, 1)));
    world->addPhysics3DObject(box);
    EXPECT_FALSE(world->isDebugDrawEnabled());
    world->setDebugDrawEnable(true);
    ASSERT_TRUE(world->isDebugDrawEnabled());
    Renderer renderer;
    renderer.initGLView();
    GLRecorder recorder;
    world->debugDraw(&renderer);
    renderer.render();
    // A wire box: twelve edges.
    EXPECT_EQ(world->getDebugDrawer()->getVertices().size(), 24u);
    // Twelve edges at two vertices each make the 24 vertices, and they are sent in a single draw
    // call.
    EXPECT_EQ(recorder.count("glDrawArrays"), 1);
    world->setDebugDrawEnable(false);
    EXPECT_FALSE(world->isDebugDrawEnabled());
}

// Adding the same object twice keeps one entry. Removing it clears both the world's list and the
// object's link back to the world, and stepping the now-empty world afterwards must still succeed.
TEST_F(Physics3DTest, RemovedObjectsLeaveTheSimulation) {
    Physics3DWorld* world = Physics3DWorld::create();
    auto* ball = Physics3DRigidBody::create(1.0f, Physics3DShapeDesc::sphere(1));
    world->addPhysics3DObject(ball);
    world->addPhysics3DObject(ball);
    EXPECT_EQ(world->getPhysicsObjects().size(), 1u);
    world->removePhysics3DObject(ball);
    EXPECT_TRUE(world->getPhysicsObjects().empty());
    EXPECT_EQ(ball->getPhysicsWorld(), nullptr);
    world->stepSimulate(kStep);
}

}  // namespace
