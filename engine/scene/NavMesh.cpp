#include "engine/scene/NavMesh.h"

#include "engine/log/Log.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"

#include <DebugDraw.h>
#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

namespace {

constexpr unsigned short kNoIndex = 0xFFFF;
constexpr int kQueryNodes = 2048;
constexpr float kDebugLineWidth = 2.0f;

// Quantises v to cells of size from origin.
unsigned short quantise(float v, float origin, float size) {
    return static_cast<unsigned short>(std::lround((v - origin) / size));
}

// Agent colours by state (idle, walking, off the mesh).
unsigned int agentColour(NavMeshAgent::State state, unsigned char alpha) {
    switch (state) {
        case NavMeshAgent::State::WALKING:
            return duRGBA(0, 192, 255, alpha);
        case NavMeshAgent::State::OFFMESH:
            return duRGBA(255, 192, 0, alpha);
        case NavMeshAgent::State::IDLE_OR_INVALID:
            break;
    }
    return duRGBA(128, 128, 128, alpha);
}

}  // namespace

void NavMesh::DetourDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::DetourDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
void NavMesh::DetourDeleter::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }

NavMesh* NavMesh::create(const NavMeshGeometry& geometry) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (mesh && mesh->init(geometry)) {
        mesh->autorelease();
        return mesh;
    }
    delete mesh;
    return nullptr;
}

NavMesh::NavMesh() = default;

NavMesh::~NavMesh() {
    for (auto& agent : _agents) agent->setCrowd(nullptr, -1);
}

bool NavMesh::init(const NavMeshGeometry& geometry) {
    const auto& vertices = geometry.vertices;
    const auto& polygons = geometry.polygons;
    if (vertices.empty() || polygons.empty() || vertices.size() >= kNoIndex ||
        geometry.cellSize <= 0.0f || geometry.cellHeight <= 0.0f) {
        log("NavMesh: the geometry has no usable polygons");
        return false;
    }
    Vec3 low = vertices.front();
    Vec3 high = vertices.front();
    for (const Vec3& v : vertices) {
        low = Vec3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = Vec3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    }

    std::vector<unsigned short> quantised;
    for (const Vec3& v : vertices) {
        quantised.push_back(quantise(v.x, low.x, geometry.cellSize));
        quantised.push_back(quantise(v.y, low.y, geometry.cellHeight));
        quantised.push_back(quantise(v.z, low.z, geometry.cellSize));
    }

    // Each polygon: its vertex indices, then per edge the polygon across it (none: border).
    constexpr int nvp = MAX_POLYGON_VERTICES;
    std::vector<unsigned short> polys(polygons.size() * 2 * nvp, kNoIndex);
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto& polygon = polygons[i];
        if (polygon.size() < 3 || polygon.size() > static_cast<size_t>(nvp)) {
            log("NavMesh: polygon %zu has %zu vertices", i, polygon.size());
            return false;
        }
        for (size_t k = 0; k < polygon.size(); ++k) {
            if (polygon[k] >= vertices.size()) {
                log("NavMesh: polygon %zu names a missing vertex", i);
                return false;
            }
            polys[i * 2 * nvp + k] = polygon[k];
        }
    }
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto& a = polygons[i];
        for (size_t k = 0; k < a.size(); ++k) {
            const unsigned short from = a[k];
            const unsigned short to = a[(k + 1) % a.size()];
            for (size_t j = 0; j < polygons.size(); ++j) {
                const auto& b = polygons[j];
                for (size_t e = 0; j != i && e < b.size(); ++e) {
                    if (b[e] == to && b[(e + 1) % b.size()] == from)
                        polys[i * 2 * nvp + nvp + k] = static_cast<unsigned short>(j);
                }
            }
        }
    }
    std::vector<unsigned short> flags(polygons.size(), 1);
    std::vector<unsigned char> areas(polygons.size(), 0);

    dtNavMeshCreateParams params{};
    params.verts = quantised.data();
    params.vertCount = static_cast<int>(vertices.size());
    params.polys = polys.data();
    params.polyFlags = flags.data();
    params.polyAreas = areas.data();
    params.polyCount = static_cast<int>(polygons.size());
    params.nvp = nvp;
    params.walkableHeight = geometry.agentHeight;
    params.walkableRadius = geometry.agentRadius;
    params.walkableClimb = geometry.agentMaxClimb;
    params.bmin[0] = low.x;
    params.bmin[1] = low.y;
    params.bmin[2] = low.z;
    params.bmax[0] = high.x;
    params.bmax[1] = high.y;
    params.bmax[2] = high.z;
    params.cs = geometry.cellSize;
    params.ch = geometry.cellHeight;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        log("NavMesh: Detour refused the polygons");
        return false;
    }
    _navMesh.reset(dtAllocNavMesh());
    if (!_navMesh || dtStatusFailed(_navMesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        log("NavMesh: the mesh cannot be made");
        return false;
    }
    _navMeshQuery.reset(dtAllocNavMeshQuery());
    _crowd.reset(dtAllocCrowd());
    if (!_navMeshQuery || dtStatusFailed(_navMeshQuery->init(_navMesh.get(), kQueryNodes)) ||
        !_crowd ||
        !_crowd->init(MAX_AGENTS, std::max(geometry.agentRadius, 1.0f), _navMesh.get())) {
        log("NavMesh: the query or crowd cannot be made");
        return false;
    }
    return true;
}

bool NavMesh::addNavMeshAgent(NavMeshAgent* agent) {
    if (!agent || !agent->getOwner() || agent->getAgentID() >= 0) return false;
    const Mat4 world = agent->getOwner()->getNodeToWorldTransform();
    const float position[3] = {world.m[12], world.m[13], world.m[14]};
    const NavMeshAgentParam& p = agent->getParam();
    dtCrowdAgentParams params{};
    params.radius = p.radius;
    params.height = p.height;
    params.maxAcceleration = p.maxAcceleration;
    params.maxSpeed = p.maxSpeed;
    params.collisionQueryRange = p.collisionQueryRange;
    params.pathOptimizationRange = p.pathOptimizationRange;
    params.separationWeight = p.separationWeight;
    params.updateFlags = p.updateFlags;
    params.obstacleAvoidanceType = p.obstacleAvoidanceType;
    params.queryFilterType = p.queryFilterType;
    const int id = _crowd->addAgent(position, &params);
    if (id < 0) return false;
    agent->setCrowd(_crowd.get(), id);
    agent->setNavMeshQuery(_navMeshQuery.get());
    _agents.emplace_back(agent);
    return true;
}

void NavMesh::removeNavMeshAgent(NavMeshAgent* agent) {
    auto it =
        std::find_if(_agents.begin(), _agents.end(),
                     [agent](const RefPtr<NavMeshAgent>& held) { return held.get() == agent; });
    if (it == _agents.end()) return;
    _crowd->removeAgent(agent->getAgentID());
    agent->setCrowd(nullptr, -1);
    agent->setNavMeshQuery(nullptr);
    _agents.erase(it);
}

void NavMesh::update(float dt) {
    // A step's callbacks may remove agents; the pass works on the list as it began.
    const std::vector<RefPtr<NavMeshAgent>> agents = _agents;
    for (const auto& agent : agents) {
        if (agent) agent->preUpdate(dt);
    }
    _crowd->update(dt, nullptr);
    for (const auto& agent : agents) {
        if (agent) agent->postUpdate(dt);
    }
}

bool NavMesh::findNearestPoint(const Vec3& position, const Vec3& extents, Vec3* nearest) const {
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float point[3];
    if (dtStatusFailed(
            _navMeshQuery->findNearestPoly(&position.x, &extents.x, &filter, &ref, point)) ||
        ref == 0) {
        return false;
    }
    if (nearest) *nearest = Vec3(point[0], point[1], point[2]);
    return true;
}

void NavMesh::drawAgents() {
    for (const auto& held : _agents) {
        const int id = held->getAgentID();
        const dtCrowdAgent* agent = id >= 0 ? _crowd->getAgent(id) : nullptr;
        if (!agent || !agent->active) continue;
        const float* p = agent->npos;
        const float r = agent->params.radius;
        const float h = agent->params.height;
        const unsigned int colour = agentColour(held->getState(), 128);
        duDebugDrawCircle(&_debugDraw, p[0], p[1], p[2], r, colour, kDebugLineWidth);
        duDebugDrawCylinder(&_debugDraw, p[0] - r, p[1] + r * 0.1f, p[2] - r, p[0] + r, p[1] + h,
                            p[2] + r, colour);
        const unsigned int top = agentColour(held->getState(), 220);
        duDebugDrawCircle(&_debugDraw, p[0], p[1] + h, p[2], r, top, kDebugLineWidth);
        duDebugDrawArrow(&_debugDraw, p[0], p[1] + h, p[2], p[0] + agent->vel[0],
                         p[1] + h + agent->vel[1], p[2] + agent->vel[2], 0.0f, 0.4f, top,
                         kDebugLineWidth);
    }
}

void NavMesh::debugDraw(Renderer* renderer) {
    if (!_isDebugDrawEnabled) return;
    _debugDraw.clear();
    _debugDraw.depthMask(false);
    duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                     DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    _debugDraw.depthMask(true);
    drawAgents();
    _debugDrawCommand.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    _debugDrawCommand.func = [this, renderer] { _debugDraw.draw(renderer); };
    renderer->addCommand(&_debugDrawCommand);
}

}  // namespace engine
