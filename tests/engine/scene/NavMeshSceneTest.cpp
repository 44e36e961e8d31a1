// A navigation mesh carried by a scene: stepped by the director's frames, drawn in its debug
// camera's pass only; and the tile-cached mesh whose obstacles bend the agents' paths.

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/RefPtr.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/NavMesh.h"
#include "engine/scene/NavMeshAgent.h"
#include "engine/scene/NavMeshObstacle.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "tests/support/GLEngineTest.h"
#include "tests/support/StandardOutputCapture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace engine {
namespace {

// Exercises a navigation mesh attached to a scene, using gtest fixtures built on a director-backed
// GL test base. A spy subclass of NavMesh records the delta of each update and the visiting camera
// at each debug draw, so tests can compare them with the director's frame deltas and the scene's
// camera passes. The fixture's helpers put agents and obstacles on fresh scene nodes and step the
// scene by a fixed 0.1 through stepPhysicsAndNavigation. After every obstacle change, the obstacle
// tests wait kSettleFrames steps before querying. Path shape is judged by corner count, where two
// corners means a straight line, and by the path's closest approach to the obstacle centre in the
// x–z plane.
constexpr float kStep = 0.1f;
// Frames enough for the tile cache to rebuild the few tiles an obstacle covers (one a frame).
constexpr int kSettleFrames = 20;
// Sets the size of each obstacleAt cylinder. Path tests expect a clearance of 0.9 × this radius,
// so a bent path must stay more than 1.35 from the obstacle's centre.
constexpr float kObstacleRadius = 1.5f;
constexpr float kObstacleHeight = 2.0f;

// A 20 × 10 floor on the ground (y = 0) as two squares sharing the edge x = 10, in tiles of
// 6.4 × 6.4 when tiled.
NavMeshGeometry floorGeometry() {
    NavMeshGeometry geometry;
    // Vertices 0–3 span x from 0 to 10, and vertices 4 and 5 extend the floor to x = 20. Vertex 2
    // (10,0,10) and vertex 3 (10,0,0) lie on the shared edge.
    geometry.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {20, 0, 10}, {20, 0, 0}};
    // Polygon 1 reuses vertices 3 and 2, so the two squares join along their common edge into one
    // walkable region from x = 0 to x = 20.
    geometry.polygons = {{0, 1, 2, 3}, {3, 2, 4, 5}};
    geometry.cellSize = 0.2f;
    geometry.cellHeight = 0.2f;
    return geometry;
}

// Notes each update's step and the camera being rendered at each debug draw.
class SpyNavMesh : public NavMesh {
  public:
    // Returns an autoreleased mesh. If init rejects the floor geometry, it deletes the mesh and
    // returns nullptr. A caller that needs the mesh beyond the current pool must hold it, for
    // example in a RefPtr.
    static SpyNavMesh* create() {
        auto* mesh = new SpyNavMesh();
        if (!mesh->init(floorGeometry())) {
            delete mesh;
            return nullptr;
        }
        mesh->autorelease();
        return mesh;
    }
    void update(float dt) override {
        // Records dt before delegating, so updates lists exactly the deltas the mesh was stepped
        // with, in order.
        updates.push_back(dt);
        NavMesh::update(dt);
    }
    void debugDraw(Renderer* renderer) override {
        // Records the camera whose pass is being rendered before drawing, so passes gains one
        // entry per debug draw.
        passes.push_back(Camera::getVisitingCamera());
        NavMesh::debugDraw(renderer);
    }

    std::vector<float> updates;
    std::vector<Camera*> passes;
};

// Each test must set scene before calling agentAt or obstacleAt, because both helpers add their
// node to it.
class NavMeshScene : public test_support::DirectorViewTest {
  protected:
    // A node at position in the scene with an agent added to mesh.
    NavMeshAgent* agentAt(NavMesh* mesh, const Vec3& position) {
        Node* node = Node::create();
        node->setPosition3D(position);
        scene->addChild(node);
        NavMeshAgent* agent = NavMeshAgent::create(NavMeshAgentParam{});
        node->addComponent(agent);
        // Uses EXPECT rather than ASSERT so the helper can still return a value. A refused
        // registration is reported, but the agent is returned anyway.
        EXPECT_TRUE(mesh->addNavMeshAgent(agent));
        return agent;
    }

    // A node at position in the scene with an obstacle added to mesh.
    NavMeshObstacle* obstacleAt(NavMesh* mesh, const Vec3& position) {
        Node* node = Node::create();
        node->setPosition3D(position);
        scene->addChild(node);
        NavMeshObstacle* obstacle = NavMeshObstacle::create(kObstacleRadius, kObstacleHeight);
        // The component goes onto the node before registration, because addNavMeshObstacle refuses
        // an obstacle that has no node, as BadInputsLogAndFailWithoutHarm shows.
        node->addComponent(obstacle);
        EXPECT_TRUE(mesh->addNavMeshObstacle(obstacle));
        return obstacle;
    }

    void steps(int count) {
        // Steps the scene directly rather than through the director, so every step is exactly
        // kStep whatever the wall-clock time.
        for (int i = 0; i < count; ++i) scene->stepPhysicsAndNavigation(kStep);
    }

    Scene* scene = nullptr;
};

TEST_F(NavMeshScene, DirectorFramesUpdateTheRunningScenesMeshWithTheirDeltaTime) {
    scene = Scene::create();
    // Held here too: the scene and its mesh go when the director lets the scene go.
    const RefPtr<SpyNavMesh> mesh(SpyNavMesh::create());
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh.get());
    EXPECT_EQ(scene->getNavMesh(), mesh.get());
    NavMeshAgent* agent = agentAt(mesh.get(), Vec3(2, 0, 5));
    // Running the scene makes it the one whose mesh director->mainLoop steps.
    director->runWithScene(scene);
    // move only records the request. The agent's state changes at the next mesh update.
    agent->move(Vec3(18, 0, 5));

    std::vector<float> deltas;
    for (int frame = 0; frame < 5; ++frame) {
        director->mainLoop();
        // Reading getDeltaTime after each frame gives the dt that frame passed down to the mesh.
        deltas.push_back(director->getDeltaTime());
    }
    // Equal vectors mean one update per frame with that frame's dt, with no extra or missing
    // steps.
    EXPECT_EQ(mesh->updates, deltas);
    // The first update turned the move into a walk; every later one counted its step.
    EXPECT_EQ(agent->getState(), NavMeshAgent::State::WALKING);
    float walked = 0.0f;
    // Starting at index 1 skips the first frame, which turned the move into a walk. For deltas
    // d0..d4, walked = d1 + d2 + d3 + d4.
    for (size_t i = 1; i < deltas.size(); ++i) walked += deltas[i];
    EXPECT_FLOAT_EQ(agent->getTotalTimeAfterMove(), walked);

    // Off the stage, the scene's mesh rests.
    director->replaceScene(Scene::create());
    director->mainLoop();
    director->mainLoop();
    // The two frames after the replacement must add nothing, so the count stays at five.
    EXPECT_EQ(mesh->updates.size(), deltas.size());
}

TEST_F(NavMeshScene, SceneStepsWalkTheAgentToItsTarget) {
    scene = Scene::create();
    // runSceneNow makes the scene current without a director frame, so the test steps it itself.
    test_support::runSceneNow(scene);
    // Each pass sets a new mesh on the same scene, so the plain-polygon mesh and the tiled mesh
    // must both bring the agent to the same target.
    for (bool tiled : {false, true}) {
        SCOPED_TRACE(tiled ? "tiled" : "polygons");
        NavMesh* mesh =
            tiled ? NavMesh::createTiled(floorGeometry()) : NavMesh::create(floorGeometry());
        ASSERT_NE(mesh, nullptr);
        scene->setNavMesh(mesh);
        NavMeshAgent* agent = agentAt(mesh, Vec3(2, 0, 5));
        agent->move(Vec3(18, 0, 5));
        // 100 steps of 0.1 give 10 time units for the 16-unit walk. The end point must land within
        // 0.3 of the target.
        steps(100);
        const Vec3 at = agent->getOwner()->getPosition3D();
        EXPECT_NEAR(at.x, 18.0f, 0.3f);
        EXPECT_NEAR(at.z, 5.0f, 0.3f);
    }
    scene->setNavMesh(nullptr);
    EXPECT_EQ(scene->getNavMesh(), nullptr);
    // A step with no mesh set must still work; the test only requires it to return.
    scene->stepPhysicsAndNavigation(kStep);
}

TEST_F(NavMeshScene, DebugViewIsDrawnOnlyInTheDebugCamerasPass) {
    scene = Scene::create();
    Camera* first = Camera::create();
    first->setDepth(-1);
    Camera* last = Camera::create();
    last->setDepth(1);
    Camera* hidden = Camera::create();
    hidden->setVisible(false);
    Camera* outside = Camera::create();  // never added to the scene
    scene->addChild(first);
    scene->addChild(last);
    scene->addChild(hidden);
    SpyNavMesh* mesh = SpyNavMesh::create();
    ASSERT_NE(mesh, nullptr);
    // Debug drawing is enabled up front, so only the choice of debug camera decides whether
    // debugDraw runs in a pass.
    mesh->setDebugDrawEnable(true);
    scene->setNavMesh(mesh);
    test_support::runSceneNow(scene);

    struct Case {
        const char* name;
        Camera* debugCamera;
        std::vector<Camera*> passes;
    };
    // Each case expects at most one pass: the debug camera's own, and only if that camera is
    // visible and in the scene. nullptr turns the view off.
    const Case cases[] = {
        {"no debug camera", nullptr, {}},
        {"first of three", first, {first}},
        {"default camera", scene->getDefaultCamera(), {scene->getDefaultCamera()}},
        {"last of three", last, {last}},
        {"invisible camera", hidden, {}},
        {"camera outside the scene", outside, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->setNavMeshDebugCamera(c.debugCamera);
        EXPECT_EQ(scene->getNavMeshDebugCamera(), c.debugCamera);
        // Cleared before each case so passes reflects only this render.
        mesh->passes.clear();
        scene->render(director->getRenderer());
        EXPECT_EQ(mesh->passes, c.passes);
    }

    // The pass really draws the mesh: its lines and triangles reach the renderer's statistics.
    scene->setNavMeshDebugCamera(last);
    Renderer* renderer = director->getRenderer();
    // Cleared so the batch count covers only this render.
    renderer->clearDrawStats();
    scene->render(renderer);
    // Non-empty primitives show the debug geometry was built, and a positive batch count shows it
    // was submitted.
    EXPECT_FALSE(mesh->getDebugDraw().getPrimitives().empty());
    EXPECT_GT(renderer->getDrawnBatches(), 0);
}

// The path from one end of the floor to the other, in the plane (x, z).
std::vector<Vec3> acrossTheFloor(const NavMesh* mesh) {
    std::vector<Vec3> corners;
    // On the open floor the path from (2,0,5) to (18,0,5) is just its start and end, so a size of
    // 2 means a straight line.
    EXPECT_TRUE(mesh->findPath(Vec3(2, 0, 5), Vec3(18, 0, 5), &corners));
    return corners;
}

// The distance in the plane (x, z) from point p to the segment a–b.
float distanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    const float length2 = dx * dx + dz * dz;
    // t is where p projects onto the line through a and b. A zero-length segment falls back to
    // point a. Example: p=(10,0,7), a=(0,0,5), b=(20,0,5) gives dx=20, dz=0, length2=400 and
    // t=200/400=0.5. The foot is (10,5), so the distance is 2.
    float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / length2 : 0.0f;
    // Clamping t to [0,1] measures to the nearer end point when the projection falls outside the
    // segment.
    t = std::max(0.0f, std::min(1.0f, t));
    return std::hypot(a.x + t * dx - p.x, a.z + t * dz - p.z);
}

float closestApproach(const std::vector<Vec3>& corners, const Vec3& p) {
    // With fewer than two corners there is no segment, and INFINITY is returned, which passes any
    // greater-than check.
    float closest = INFINITY;
    for (size_t i = 1; i < corners.size(); ++i) {
        closest = std::min(closest, distanceToSegment(p, corners[i - 1], corners[i]));
    }
    return closest;
}

TEST_F(NavMeshScene, ObstacleInTheCorridorBendsThePathAndLeavingRestoresIt) {
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* mesh = NavMesh::createTiled(floorGeometry());
    ASSERT_NE(mesh, nullptr);
    // Obstacles only join meshes built through a tile cache, so this test needs one.
    ASSERT_TRUE(mesh->hasTileCache());
    scene->setNavMesh(mesh);
    const Vec3 centre(10, 0, 5);
    // This is the straight baseline before any obstacle exists.
    EXPECT_EQ(acrossTheFloor(mesh).size(), 2u);

    NavMeshObstacle* obstacle = obstacleAt(mesh, centre);
    EXPECT_EQ(mesh->getObstacleCount(), 1u);
    steps(kSettleFrames);
    std::vector<Vec3> around = acrossTheFloor(mesh);
    EXPECT_GT(around.size(), 2u);
    // The bent path must keep more than 1.35 from the centre, so it goes around the obstacle
    // rather than through it.
    EXPECT_GT(closestApproach(around, centre), kObstacleRadius * 0.9f);

    // Moving the node along one axis only (out of the corridor) moves the obstacle too.
    obstacle->getOwner()->setPosition3D(Vec3(10, 0, 9.5f));
    steps(kSettleFrames);
    EXPECT_EQ(acrossTheFloor(mesh).size(), 2u);
    // Moving back to the centre must bend the path again, showing the obstacle follows its node
    // both ways.
    obstacle->getOwner()->setPosition3D(centre);
    steps(kSettleFrames);
    EXPECT_GT(acrossTheFloor(mesh).size(), 2u);

    mesh->removeNavMeshObstacle(obstacle);
    EXPECT_EQ(mesh->getObstacleCount(), 0u);
    // Removal resets the reference to 0, the same value an obstacle that never joined reports.
    EXPECT_EQ(obstacle->getObstacleRef(), 0u);
    steps(kSettleFrames);
    EXPECT_EQ(acrossTheFloor(mesh).size(), 2u);
}

TEST_F(NavMeshScene, ObstacleSyncedBothWaysStaysInItsParentsSpace) {
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* mesh = NavMesh::createTiled(floorGeometry());
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    Node* parent = Node::create();
    parent->setPosition3D(Vec3(5, 0, 0));
    scene->addChild(parent);
    Node* node = Node::create();
    node->setPosition3D(Vec3(5, 0, 5));  // world (10, 0, 5)
    parent->addChild(node);
    NavMeshObstacle* obstacle = NavMeshObstacle::create(kObstacleRadius, kObstacleHeight);
    // Two-way sync writes the obstacle's position back to the node. The checks below show this
    // keeps the node's local (5,0,5) rather than the world (10,0,5).
    obstacle->setSyncFlag(NavMeshObstacle::NODE_AND_NODE);
    node->addComponent(obstacle);
    ASSERT_TRUE(mesh->addNavMeshObstacle(obstacle));
    // The radius changes after registration. The 1.8 clearance checked below is 0.9 × 2.0, so the
    // new radius must reach the tile cache.
    obstacle->setRadius(2.0f);
    steps(kSettleFrames);
    const Vec3 at = node->getPosition3D();
    EXPECT_NEAR(at.x, 5.0f, 1e-4f);
    EXPECT_NEAR(at.z, 5.0f, 1e-4f);
    EXPECT_FLOAT_EQ(obstacle->getRadius(), 2.0f);
    EXPECT_GT(closestApproach(acrossTheFloor(mesh), Vec3(10, 0, 5)), 2.0f * 0.9f);
}

TEST_F(NavMeshScene, AgentWalksAroundAnObstacleInItsWay) {
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* mesh = NavMesh::createTiled(floorGeometry());
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    const Vec3 centre(10, 0, 5);
    obstacleAt(mesh, centre);
    // The obstacle settles before the agent exists, so the agent's first plan already faces the
    // bent corridor.
    steps(kSettleFrames);

    NavMeshAgent* agent = agentAt(mesh, Vec3(2, 0, 5));
    agent->move(Vec3(18, 0, 5));
    float closest = INFINITY;
    // 150 steps give 15 time units. The closest distance to the centre in x–z is tracked at every
    // step.
    for (int frame = 0; frame < 150; ++frame) {
        steps(1);
        const Vec3 at = agent->getOwner()->getPosition3D();
        closest = std::min(closest, std::hypot(at.x - centre.x, at.z - centre.z));
    }
    // The obstacle's edge holds the agent's centre off; straight through it would pass at 0.
    EXPECT_GT(closest, kObstacleRadius * 0.9f);
    const Vec3 at = agent->getOwner()->getPosition3D();
    EXPECT_NEAR(at.x, 18.0f, 0.3f);
    EXPECT_NEAR(at.z, 5.0f, 0.3f);
}

TEST_F(NavMeshScene, ObstaclesAreDrawnInTheDebugView) {
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* mesh = NavMesh::createTiled(floorGeometry());
    ASSERT_NE(mesh, nullptr);
    mesh->setDebugDrawEnable(true);
    scene->setNavMesh(mesh);
    // The default camera becomes the debug camera, so render draws the debug view in its pass.
    scene->setNavMeshDebugCamera(scene->getDefaultCamera());
    scene->render(director->getRenderer());
    // Records the vertex count for the bare mesh. The obstacle added next must raise it.
    const size_t bare = mesh->getDebugDraw().getVertices().size();
    obstacleAt(mesh, Vec3(10, 0, 5));
    steps(kSettleFrames);
    scene->render(director->getRenderer());
    EXPECT_GT(mesh->getDebugDraw().getVertices().size(), bare);
}

// Two 8 × 10 floors with a gap of 4 between them, joined by a link across the gap when given.
NavMeshGeometry twoFloors(bool linked) {
    NavMeshGeometry geometry = floorGeometry();
    // The copy keeps floorGeometry's cell sizes. Vertices 0–3 span x from 0 to 8 and vertices 4–7
    // span x from 12 to 20, with no shared vertex, so the two polygons do not touch.
    geometry.vertices = {{0, 0, 0},  {0, 0, 10},  {8, 0, 10},  {8, 0, 0},
                         {12, 0, 0}, {12, 0, 10}, {20, 0, 10}, {20, 0, 0}};
    geometry.polygons = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    // The link's ends, at x = 7 and x = 13, each lie 1 inside their floor's edge.
    if (linked) geometry.offMeshConnections.push_back({Vec3(7, 0, 5), Vec3(13, 0, 5)});
    return geometry;
}

TEST_F(NavMeshScene, OffMeshConnectionJoinsFloorsThePolygonsDoNot) {
    for (bool tiled : {false, true}) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(tiled ? "tiled" : "polygons") + (linked ? ", linked" : ""));
            NavMesh* mesh = tiled ? NavMesh::createTiled(twoFloors(linked))
                                  : NavMesh::create(twoFloors(linked));
            ASSERT_NE(mesh, nullptr);
            std::vector<Vec3> corners;
            // findPath succeeds even when the target cannot be reached, so the last corner is what
            // tells the linked case from the unlinked one.
            ASSERT_TRUE(mesh->findPath(Vec3(2, 0, 5), Vec3(18, 0, 5), &corners));
            // Without the link the path stops at the near floor's edge.
            EXPECT_EQ(corners.back().x > 17.0f, linked);
            mesh->setDebugDrawEnable(true);
            mesh->debugDraw(director->getRenderer());
            director->getRenderer()->render();
            // Every combination of mesh kind and link must still produce debug primitives.
            EXPECT_FALSE(mesh->getDebugDraw().getPrimitives().empty());
        }
    }
    // An agent crosses the gap along the link, the crowd carrying it while it is on it.
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* mesh = NavMesh::createTiled(twoFloors(true));
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    NavMeshAgent* agent = agentAt(mesh, Vec3(2, 0, 5));
    agent->move(Vec3(18, 0, 5));
    bool onTheLink = false;
    // 200 steps give 20 time units for the walk, including the crossing.
    for (int frame = 0; frame < 200; ++frame) {
        steps(1);
        // The flag sticks once set, because the OFFMESH state lasts only while the agent is on the
        // link.
        onTheLink = onTheLink || agent->getState() == NavMeshAgent::State::OFFMESH;
    }
    EXPECT_TRUE(onTheLink);
    EXPECT_NEAR(agent->getOwner()->getPosition3D().x, 18.0f, 0.3f);

    NavMeshGeometry pointLink = twoFloors(true);
    // A link with zero radius must make create fail and log the link's index.
    pointLink.offMeshConnections[0].radius = 0.0f;
    test_support::StandardOutputCapture capture;
    EXPECT_EQ(NavMesh::create(pointLink), nullptr);
    EXPECT_NE(capture.text().find("NavMesh: off-mesh connection 0 has no radius"),
              std::string::npos);
}

TEST_F(NavMeshScene, BadInputsLogAndFailWithoutHarm) {
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* polygons = NavMesh::create(floorGeometry());
    NavMesh* tiled = NavMesh::createTiled(floorGeometry());
    ASSERT_NE(polygons, nullptr);
    ASSERT_NE(tiled, nullptr);
    // loose never gets a node. placed gets a node, but the mesh without a tile cache refuses it.
    NavMeshObstacle* loose = NavMeshObstacle::create(1.0f, 1.0f);
    NavMeshObstacle* placed = NavMeshObstacle::create(1.0f, 1.0f);
    Node* node = Node::create();
    scene->addChild(node);
    node->addComponent(placed);

    struct Case {
        const char* name;
        NavMesh* mesh;
        NavMeshObstacle* obstacle;
        const char* line;
    };
    // Each refusal must log its own line and leave the obstacle count at zero.
    const Case cases[] = {
        {"no obstacle", tiled, nullptr, "NavMesh: no obstacle to add"},
        {"mesh without a tile cache", polygons, placed,
         "NavMesh: obstacles need a mesh made through a tile cache"},
        {"obstacle without a node", tiled, loose,
         "NavMesh: an obstacle needs a node before it joins the mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::StandardOutputCapture capture;
        EXPECT_FALSE(c.mesh->addNavMeshObstacle(c.obstacle));
        EXPECT_NE(capture.text().find(c.line), std::string::npos) << capture.text();
        EXPECT_EQ(c.mesh->getObstacleCount(), 0u);
    }
    // Stepping what was refused, or removing it, does nothing.
    placed->preUpdate(kStep);
    placed->postUpdate(kStep);
    polygons->removeNavMeshObstacle(placed);
    tiled->removeNavMeshObstacle(nullptr);
    EXPECT_EQ(placed->getObstacleRef(), 0u);

    // A zero radius or a negative height is refused at creation.
    EXPECT_EQ(NavMeshObstacle::create(0.0f, 1.0f), nullptr);
    EXPECT_EQ(NavMeshObstacle::create(1.0f, -1.0f), nullptr);

    struct GeometryCase {
        const char* name;
        NavMeshGeometry geometry;
        const char* line;
    };
    NavMeshGeometry tinyTiles = floorGeometry();
    // Tile sizes of 2 and 250 are both rejected, with the same log line.
    tinyTiles.tileSize = 2;
    NavMeshGeometry hugeTiles = floorGeometry();
    hugeTiles.tileSize = 250;
    NavMeshGeometry missing = floorGeometry();
    // Index 40 is beyond the six vertices.
    missing.polygons[1][2] = 40;
    const GeometryCase geometries[] = {
        {"empty", NavMeshGeometry{}, "NavMesh: the geometry has no usable polygons"},
        {"missing vertex", missing, "NavMesh: polygon 1 names a missing vertex"},
        {"tiles too small", tinyTiles, "NavMesh: the tile settings do not fit the agents"},
        {"tiles too large", hugeTiles, "NavMesh: the tile settings do not fit the agents"},
    };
    for (const GeometryCase& c : geometries) {
        SCOPED_TRACE(c.name);
        test_support::StandardOutputCapture capture;
        EXPECT_EQ(NavMesh::createTiled(c.geometry), nullptr);
        EXPECT_NE(capture.text().find(c.line), std::string::npos) << capture.text();
    }
}

TEST_F(NavMeshScene, MeshGoneBeforeItsObstacleLeavesTheObstacleInert) {
    scene = Scene::create();
    test_support::runSceneNow(scene);
    NavMesh* mesh = NavMesh::createTiled(floorGeometry());
    ASSERT_NE(mesh, nullptr);
    scene->setNavMesh(mesh);
    NavMeshObstacle* obstacle = obstacleAt(mesh, Vec3(10, 0, 5));
    // A non-zero reference shows the obstacle joined the tile cache.
    EXPECT_NE(obstacle->getObstacleRef(), 0u);
    // Drops the scene's reference, leaving the autorelease pool with the mesh's last one.
    scene->setNavMesh(nullptr);
    PoolManager::getInstance()->getCurrentPool()->clear();  // the mesh's last reference
    // Destroying the mesh must reset the obstacle's reference, so the obstacle no longer points
    // into the mesh.
    EXPECT_EQ(obstacle->getObstacleRef(), 0u);
    // Moving and updating the orphaned obstacle afterwards must do nothing.
    obstacle->getOwner()->setPosition3D(Vec3(12, 0, 5));
    obstacle->preUpdate(kStep);
    obstacle->postUpdate(kStep);
}

}  // namespace
}  // namespace engine
