#pragma once
// A navigation mesh a scene can carry: a Detour mesh, its query object and a crowd that walks
// the agents attached to nodes. Made from convex polygons (create), the mesh is exactly those
// polygons; made through a tile cache (createTiled), the polygons are voxelised into tiles the
// cache rebuilds around the obstacles attached to nodes, and agents walk around them.
// update(dt) runs once a frame: agents' and obstacles' pre-steps, the crowd, the tile cache,
// agents' and obstacles' post-steps. With debug drawing on, debugDraw queues the obstacles,
// the mesh, the agents and the off-mesh connections as lines and triangles. The game never gives a
// scene a navigation mesh; the tests and tools make small ones.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/NavMeshAgent.h"
#include "engine/scene/NavMeshDebugDraw.h"
#include "engine/scene/NavMeshObstacle.h"

#include <memory>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtTileCache;

namespace engine {

class Renderer;

class NavMeshTileAllocator;
class NavMeshTileCompressor;
class NavMeshTileMeshProcess;
struct NavMeshConnectionArrays;
struct NavMeshTileInput;

// A link agents may take between two points on the ground that the polygons do not join (a
// jump, a ladder): from start to end, or both ways.
struct NavMeshOffMeshConnection {
    Vec3 start;
    Vec3 end;
    float radius = 0.5f;  // how near start (or end) the link is found
    bool bidirectional = true;
};

// Walkable ground as convex polygons (at most six vertices each) over shared vertices, each
// wound so that (v1 - v0) × (v2 - v0) points up.
struct NavMeshGeometry {
    std::vector<Vec3> vertices;
    std::vector<std::vector<unsigned short>> polygons;
    std::vector<NavMeshOffMeshConnection> offMeshConnections;
    float cellSize = 0.1f;    // horizontal quantisation of the vertices (the voxel side, tiled)
    float cellHeight = 0.1f;  // vertical quantisation
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;  // a tiled mesh keeps this far from its edges
    float agentMaxClimb = 0.9f;
    // Tiled meshes only: ground steeper than this is not walkable; cells per tile side; how
    // many obstacles the tile cache holds at once.
    float agentMaxSlope = 45.0f;
    int tileSize = 32;
    int maxObstacles = 128;
};

class NavMesh : public Ref {
  public:
    static constexpr int MAX_AGENTS = 128;
    static constexpr int MAX_POLYGON_VERTICES = 6;

    // Autoreleased; null with a log line when the geometry cannot be made into a mesh. A mesh
    // made by create takes no obstacles.
    static NavMesh* create(const NavMeshGeometry& geometry);
    static NavMesh* createTiled(const NavMeshGeometry& geometry);

    // Agents join the crowd at their node's world position (the node must be set as owner).
    bool addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    size_t getAgentCount() const { return _agents.size(); }

    // Obstacles join the tile cache at their node's world position (the node must be set as
    // owner); false with a log line for a missing obstacle or owner, or a mesh without a tile
    // cache. Paths change once the tile cache has rebuilt the tiles, over the next updates.
    bool addNavMeshObstacle(NavMeshObstacle* obstacle);
    void removeNavMeshObstacle(NavMeshObstacle* obstacle);
    size_t getObstacleCount() const { return _obstacles.size(); }
    bool hasTileCache() const { return _tileCache != nullptr; }

    // Once a frame, from the scene that carries the mesh.
    virtual void update(float dt);

    void setDebugDrawEnable(bool enabled) { _isDebugDrawEnabled = enabled; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }
    // During the pass of the scene's navigation debug camera.
    virtual void debugDraw(Renderer* renderer);
    const NavMeshDebugDraw& getDebugDraw() const { return _debugDraw; }

    // The nearest point on the mesh to position within extents; false when none is near.
    bool findNearestPoint(const Vec3& position, const Vec3& extents, Vec3* nearest) const;
    // The corners of the shortest path from start to end, both ends included; a path to a
    // place it cannot reach ends at the nearest point it can. False when start or end is not
    // near the mesh.
    bool findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>* corners) const;

  protected:
    NavMesh();
    ~NavMesh() override;
    bool init(const NavMeshGeometry& geometry);
    bool initTiled(const NavMeshGeometry& geometry);
    bool addTile(const NavMeshTileInput& input, int tx, int tz);
    bool initQueryAndCrowd(float maxAgentRadius);
    bool setConnections(const NavMeshGeometry& geometry);
    void drawObstacles();
    void drawAgents();
    void drawConnections();

    struct DetourDeleter {
        void operator()(dtNavMesh* mesh) const;
        void operator()(dtNavMeshQuery* query) const;
        void operator()(dtCrowd* crowd) const;
        void operator()(dtTileCache* tileCache) const;
    };
    std::vector<NavMeshOffMeshConnection> _connections;
    // The tile cache's helpers and the connections' arrays outlive it.
    std::unique_ptr<NavMeshConnectionArrays> _connectionArrays;
    std::unique_ptr<NavMeshTileAllocator> _tileAllocator;
    std::unique_ptr<NavMeshTileCompressor> _tileCompressor;
    std::unique_ptr<NavMeshTileMeshProcess> _tileMeshProcess;
    std::unique_ptr<dtNavMesh, DetourDeleter> _navMesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> _navMeshQuery;
    std::unique_ptr<dtCrowd, DetourDeleter> _crowd;
    std::unique_ptr<dtTileCache, DetourDeleter> _tileCache;  // null for a mesh of polygons
    std::vector<RefPtr<NavMeshAgent>> _agents;
    std::vector<RefPtr<NavMeshObstacle>> _obstacles;
    bool _isDebugDrawEnabled = false;
    NavMeshDebugDraw _debugDraw;
    CustomCommand _debugDrawCommand;
};

}  // namespace engine
