/*
 * Tests a NavMesh that is stepped directly through update, with no scene or director, on a
 * GL-configured fixture. Agents sit on nodes under a parent that is not in any scene. The tests
 * check that each node follows its agent, respects its parent's translation, can push a hand-set
 * position back into the agent through the sync flags, and stops once its agent is removed. The
 * remaining tests cover nearest-point queries, the log lines for refused geometry, and the debug
 * view's primitives matched against recorded draw calls.
 */
#include "engine/core/Configuration.h"
#include "engine/gl/GLRecorder.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/NavMesh.h"
#include "engine/scene/NavMeshAgent.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include "tests/support/EngineContext.h"
#include "tests/support/GLEngineTest.h"
#include "tests/support/StandardOutputCapture.h"

using namespace engine;

namespace {

constexpr float kStep = 0.1f;

class NavMeshTest : public test_support::GLConfiguredTest {
  protected:
    // Two 10 × 10 squares side by side on the ground (y = 0), sharing the edge x = 10.
    static NavMeshGeometry twoSquares() {
        NavMeshGeometry geometry;
        geometry.vertices = {{0, 0, 0},  {0, 0, 10},  {10, 0, 10},
                             {10, 0, 0}, {20, 0, 10}, {20, 0, 0}};
        // Vertices 2 and 3 are shared, so the squares join along x = 10.
        geometry.polygons = {{0, 1, 2, 3}, {3, 2, 4, 5}};
        return geometry;
    }

    // A node at position under parent with an agent added to mesh.
    static NavMeshAgent* agentAt(NavMesh* mesh, Node* parent, const Vec3& position) {
        Node* node = Node::create();
        node->setPosition3D(position);
        // The parent is not in any scene, so positions are relative to the parent alone.
        parent->addChild(node);
        NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam{});
        node->addComponent(agent);
        EXPECT_TRUE(mesh->addNavMeshAgent(agent));
        return agent;
    }
};

TEST_F(NavMeshTest, AgentWalksAcrossBothPolygonsAndCarriesItsNode) {
    NavMesh* mesh = NavMesh::create(twoSquares());
    ASSERT_NE(mesh, nullptr);
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(0, 0, 0));
    NavMeshAgent* agent = agentAt(mesh, parent, Vec3(2, 0, 5));
    float lastCallback = -1.0f;
    // The callback receives the time since the move. After 10 time units its last value should
    // exceed 5.
    agent->move(Vec3(18, 0, 5), [&](NavMeshAgent*, float time) { lastCallback = time; });
    // The first update turns the requested move into a walk.
    mesh->update(kStep);
    EXPECT_EQ(agent->getState(), NavMeshAgent::State::WALKING);
    for (int frame = 0; frame < 100; ++frame) mesh->update(kStep);
    const Vec3 at = agent->getOwner()->getPosition3D();
    EXPECT_NEAR(at.x, 18.0f, 0.3f);
    EXPECT_NEAR(at.z, 5.0f, 0.3f);
    EXPECT_GT(lastCallback, 5.0f);
    // Walking +x turned the node's forward axis (+z) towards +x: a quarter turn about +y.
    const Quaternion turned = agent->getOwner()->getRotationQuat();
    // For a turn about +y the y component carries the rotation, and a quarter turn gives about
    // 0.707, so 0.1 is a loose bound.
    EXPECT_GT(std::abs(turned.y), 0.1f);
}

TEST_F(NavMeshTest, NodeInATranslatedParentStaysInItsParentsSpace) {
    NavMesh* mesh = NavMesh::create(twoSquares());
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(5, 0, 0));
    NavMeshAgent* agent = agentAt(mesh, parent, Vec3(0, 0, 5));  // world (5, 0, 5)
    // Orientation is turned off so only the position is checked.
    agent->setAutoOrientation(false);
    agent->move(Vec3(15, 0, 5));
    for (int frame = 0; frame < 100; ++frame) mesh->update(kStep);
    // The world target x = 15 minus the parent's 5 gives a local x of 10.
    EXPECT_NEAR(agent->getOwner()->getPosition3D().x, 10.0f, 0.3f);
}

TEST_F(NavMeshTest, NodeMovedByHandMovesTheAgent) {
    NavMesh* mesh = NavMesh::create(twoSquares());
    Node* parent = Node::create();
    NavMeshAgent* agent = agentAt(mesh, parent, Vec3(2, 0, 5));
    // With NODE_TO_AGENT the hand-set node position places the agent there. No move was requested,
    // so the velocity stays about zero.
    agent->setSyncFlag(NavMeshAgent::NODE_TO_AGENT);
    agent->getOwner()->setPosition3D(Vec3(12, 0, 3));
    mesh->update(kStep);
    EXPECT_NEAR(agent->getVelocity().x, 0.0f, 1e-4f);
    agent->setSyncFlag(NavMeshAgent::NODE_AND_NODE);
    mesh->update(kStep);
    // With two-way sync the update keeps the node at the hand-set spot (12,3) instead of pulling
    // it back.
    EXPECT_NEAR(agent->getOwner()->getPosition3D().x, 12.0f, 0.05f);
    EXPECT_NEAR(agent->getOwner()->getPosition3D().z, 3.0f, 0.05f);
}

TEST_F(NavMeshTest, RemovedAgentIsNoLongerStepped) {
    NavMesh* mesh = NavMesh::create(twoSquares());
    Node* parent = Node::create();
    NavMeshAgent* agent = agentAt(mesh, parent, Vec3(2, 0, 5));
    agent->move(Vec3(18, 0, 5));
    mesh->update(kStep);
    mesh->removeNavMeshAgent(agent);
    EXPECT_EQ(mesh->getAgentCount(), 0u);
    const Vec3 before = agent->getOwner()->getPosition3D();
    for (int frame = 0; frame < 10; ++frame) mesh->update(kStep);
    // After removal the node stays put and the agent reports IDLE_OR_INVALID.
    EXPECT_EQ(agent->getOwner()->getPosition3D(), before);
    EXPECT_EQ(agent->getState(), NavMeshAgent::State::IDLE_OR_INVALID);
}

TEST_F(NavMeshTest, NearestPointLandsOnTheMesh) {
    NavMesh* mesh = NavMesh::create(twoSquares());
    Vec3 nearest;
    // The query point is 1 above the mesh, and half-extents of (2,4,2) reach down to y = 0, so the
    // nearest point lands on the floor.
    ASSERT_TRUE(mesh->findNearestPoint(Vec3(7, 1, 4), Vec3(2, 4, 2), &nearest));
    EXPECT_NEAR(nearest.y, 0.0f, 0.2f);
    // A far point with small extents finds nothing, and a nullptr output is accepted on this miss.
    EXPECT_FALSE(mesh->findNearestPoint(Vec3(50, 0, 50), Vec3(1, 1, 1), nullptr));
}

TEST_F(NavMeshTest, BadGeometryIsRefusedWithALogLine) {
    struct Case {
        const char* name;
        NavMeshGeometry geometry;
        const char* line;
    };
    NavMeshGeometry missing = twoSquares();
    missing.polygons[1][2] = 40;
    NavMeshGeometry tiny = twoSquares();
    // A two-vertex polygon encloses no area and is refused with its index and vertex count.
    tiny.polygons = {{0, 1}};
    const Case cases[] = {
        {"empty", NavMeshGeometry{}, "NavMesh: the geometry has no usable polygons"},
        {"missing vertex", missing, "NavMesh: polygon 1 names a missing vertex"},
        {"two vertices", tiny, "NavMesh: polygon 0 has 2 vertices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::StandardOutputCapture capture;
        EXPECT_EQ(NavMesh::create(c.geometry), nullptr);
        EXPECT_NE(capture.text().find(c.line), std::string::npos) << capture.text();
    }
}

TEST_F(NavMeshTest, DebugViewDrawsTheMeshAndTheAgentsButNoPoints) {
    NavMesh* mesh = NavMesh::create(twoSquares());
    Node* parent = Node::create();
    agentAt(mesh, parent, Vec3(2, 0, 5));
    Renderer renderer;
    renderer.initGLView();
    // With debug drawing still disabled, debugDraw leaves the primitives empty.
    mesh->debugDraw(&renderer);
    EXPECT_TRUE(mesh->getDebugDraw().getPrimitives().empty());
    mesh->setDebugDrawEnable(true);
    GLRecorder recorder;
    mesh->debugDraw(&renderer);
    renderer.render();
    int drawable = 0;
    for (const auto& primitive : mesh->getDebugDraw().getPrimitives()) {
        // Only line and triangle primitives count, and there must be one glDrawArrays for each.
        if (primitive.type == GL_LINES || primitive.type == GL_TRIANGLES) ++drawable;
    }
    EXPECT_GT(drawable, 3);
    EXPECT_EQ(recorder.count("glDrawArrays"), drawable);
}

}  // namespace
