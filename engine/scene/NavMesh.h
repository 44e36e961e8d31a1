#pragma once
// A navigation mesh a scene can carry: a Detour mesh built from convex polygons, its query
// object and a crowd that walks the agents attached to nodes. update(dt) runs once a frame:
// agents' pre-steps, the crowd, agents' post-steps. With debug drawing on, debugDraw queues
// the mesh and the agents as lines and triangles. The game never gives a scene a navigation
// mesh; the tests and tools make small ones.
//
// Main thread only.

#include "engine/core/RefPtr.h"
#include "engine/core/Vec3.h"
#include "engine/renderer/CustomCommand.h"
#include "engine/scene/NavMeshAgent.h"
#include "engine/scene/NavMeshDebugDraw.h"

#include <memory>
#include <vector>

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

class Renderer;

// Walkable ground as convex polygons (at most six vertices each) over shared vertices.
struct NavMeshGeometry {
    std::vector<Vec3> vertices;
    std::vector<std::vector<unsigned short>> polygons;
    float cellSize = 0.1f;    // horizontal quantisation of the vertices
    float cellHeight = 0.1f;  // vertical quantisation
    float agentHeight = 2.0f;
    float agentRadius = 0.6f;
    float agentMaxClimb = 0.9f;
};

class NavMesh : public Ref {
  public:
    static constexpr int MAX_AGENTS = 128;
    static constexpr int MAX_POLYGON_VERTICES = 6;

    // Autoreleased; null with a log line when the geometry cannot be made into a mesh.
    static NavMesh* create(const NavMeshGeometry& geometry);

    // Agents join the crowd at their node's world position (the node must be set as owner).
    bool addNavMeshAgent(NavMeshAgent* agent);
    void removeNavMeshAgent(NavMeshAgent* agent);
    size_t getAgentCount() const { return _agents.size(); }

    void update(float dt);

    void setDebugDrawEnable(bool enabled) { _isDebugDrawEnabled = enabled; }
    bool isDebugDrawEnabled() const { return _isDebugDrawEnabled; }
    void debugDraw(Renderer* renderer);
    const NavMeshDebugDraw& getDebugDraw() const { return _debugDraw; }

    // The nearest point on the mesh to position within extents; false when none is near.
    bool findNearestPoint(const Vec3& position, const Vec3& extents, Vec3* nearest) const;

  protected:
    NavMesh();
    ~NavMesh() override;
    bool init(const NavMeshGeometry& geometry);
    void drawAgents();

    struct DetourDeleter {
        void operator()(dtNavMesh* mesh) const;
        void operator()(dtNavMeshQuery* query) const;
        void operator()(dtCrowd* crowd) const;
    };
    std::unique_ptr<dtNavMesh, DetourDeleter> _navMesh;
    std::unique_ptr<dtNavMeshQuery, DetourDeleter> _navMeshQuery;
    std::unique_ptr<dtCrowd, DetourDeleter> _crowd;
    std::vector<RefPtr<NavMeshAgent>> _agents;
    bool _isDebugDrawEnabled = false;
    NavMeshDebugDraw _debugDraw;
    CustomCommand _debugDrawCommand;
};

}  // namespace engine
