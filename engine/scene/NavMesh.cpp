/*
 * Builds and runs a navigation mesh on Detour. create feeds the convex polygons straight to
 * dtCreateNavMeshData as a single tile. createTiled fans them into triangles and has a tile cache
 * voxelise each tile of a grid, so that obstacles can later be stamped into it. Both paths check
 * the geometry and copy the off-mesh connections first, then finish in initQueryAndCrowd, so every
 * mesh they return has a query object and a crowd over the same dtNavMesh. Agents and obstacles
 * are held in _agents and _obstacles, handed the crowd or tile cache when they join, and detached
 * when they leave or the mesh dies.
 */
#include "engine/scene/NavMesh.h"

#include "engine/log/Log.h"
#include "engine/renderer/RenderCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/NavMeshTileCache.h"
#include "engine/scene/Node.h"

#include <DebugDraw.h>
#include <DetourAlloc.h>
#include <DetourCrowd.h>
#include <DetourDebugDraw.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace engine {

namespace {

// Marks unused vertex slots and border edges in the polygon array, so no vertex index may reach
// it; checkGeometry rejects 0xFFFF or more vertices for that reason.
constexpr unsigned short kNoIndex = 0xFFFF;
// Search nodes given to dtNavMeshQuery::init; this bounds how much of the mesh one path search can
// expand.
constexpr int kQueryNodes = 2048;
// Width passed to every debug circle, line batch and arrow.
constexpr float kDebugLineWidth = 2.0f;
// Detour's polygon references share 22 bits between the tile and the polygon index.
constexpr int kTileAndPolygonBits = 22;
// With kTileAndPolygonBits this sets maxPolys in initTiled: whatever bits the tile count does not
// need go to polygons, up to 14.
constexpr int kMaxPolygonBits = 14;
// Room in the tile cache per tile: ground in one or two storeys, with space to spare.
constexpr int kLayersPerTile = 4;
// A bound on the tile grid, so that absurd bounds fail instead of exhausting memory.
constexpr int kMaxTiles = 4096;
// A layer keeps its sides and heights in bytes.
constexpr float kMaxLayerCells = 255.0f;
// Cells around the ground a tile voxelises: eroding and partitioning need at least this.
constexpr int kMinTileSize = 8;
// The off-mesh connections' debug marks: ticks up from the ends, circles just above them, and
// the arc between them.
constexpr float kConnectionTickHeight = 0.2f;
// The lift and arc values are world units above the connection's end points.
constexpr float kConnectionCircleLift = 0.1f;
constexpr float kConnectionArcHeight = 0.25f;
constexpr float kConnectionArrowSize = 0.6f;
// How far path queries look around their ends for the mesh.
const Vec3 kPathQueryExtents(2.0f, 4.0f, 2.0f);
// Capacity of both path buffers in findPath: the polygon corridor and the straight path's corners.
constexpr int kMaxPathPolygons = 256;
// Contours of the rebuilt tiles may stray this far (in cells) from the voxel edges.
constexpr float kMaxSimplificationError = 1.3f;

// Quantises v to cells of size from origin.
unsigned short quantise(float v, float origin, float size) {
    // Rounds to the nearest cell: v = 1.26, origin 1.0, size 0.1 gives 2.6, so cell 3. Callers
    // pass the bounds' low corner as origin, so the quotient is never negative.
    return static_cast<unsigned short>(std::lround((v - origin) / size));
}

// Agent colours by state (idle, walking, off the mesh).
unsigned int agentColour(NavMeshAgent::State state, unsigned char alpha) {
    // IDLE_OR_INVALID breaks out to the grey shared with any value the switch does not list.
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

// Obstacle colours by tile-cache state: waiting for its tiles, built into them, leaving.
unsigned int obstacleColour(unsigned char state) {
    // Other states, such as an empty slot, fall back to white, though drawObstacles skips empty
    // slots.
    switch (state) {
        case DT_OBSTACLE_PROCESSING:
            return duRGBA(255, 255, 0, 128);
        case DT_OBSTACLE_PROCESSED:
            return duRGBA(255, 0, 0, 128);
        case DT_OBSTACLE_REMOVING:
            return duRGBA(0, 255, 255, 128);
        default:
            return duRGBA(255, 255, 255, 128);
    }
}

// Smallest bits with 2^bits >= value: 6 gives 3, 4 gives 2, and 1 gives 0.
int nextPowerOfTwoBits(int value) {
    int bits = 0;
    while ((1 << bits) < value) ++bits;
    return bits;
}

// Elements 12 to 14 of the node's world matrix are read as its translation; addNavMeshAgent reads
// the same elements inline.
Vec3 worldTranslation(const Node* node) {
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

// The checks both kinds of mesh make of the geometry; logs the first fault it finds.
bool checkGeometry(const NavMeshGeometry& geometry) {
    // Requires at least one vertex and one polygon, positive cell sizes (the negated test also
    // rejects NaN), 3 to MAX_POLYGON_VERTICES vertices per polygon, and indices inside the vertex
    // list. Convexity and winding are not checked.
    const auto& vertices = geometry.vertices;
    const auto& polygons = geometry.polygons;
    if (vertices.empty() || polygons.empty() || vertices.size() >= kNoIndex ||
        !(geometry.cellSize > 0.0f) || !(geometry.cellHeight > 0.0f)) {
        log("NavMesh: the geometry has no usable polygons");
        return false;
    }
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto& polygon = polygons[i];
        if (polygon.size() < 3 ||
            polygon.size() > static_cast<size_t>(NavMesh::MAX_POLYGON_VERTICES)) {
            log("NavMesh: polygon %zu has %zu vertices", i, polygon.size());
            return false;
        }
        for (unsigned short index : polygon) {
            if (index >= vertices.size()) {
                log("NavMesh: polygon %zu names a missing vertex", i);
                return false;
            }
        }
    }
    return true;
}

// Reads front() without a check; both callers run checkGeometry first, which rejects an empty
// vertex list.
void bounds(const std::vector<Vec3>& vertices, Vec3* low, Vec3* high) {
    *low = vertices.front();
    *high = vertices.front();
    for (const Vec3& v : vertices) {
        *low = Vec3(std::min(low->x, v.x), std::min(low->y, v.y), std::min(low->z, v.z));
        *high = Vec3(std::max(high->x, v.x), std::max(high->y, v.y), std::max(high->z, v.z));
    }
}

}  // namespace

// Each Detour object is released with the free function matching its dtAlloc call, so the
// unique_ptr members can own them.
void NavMesh::DetourDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::DetourDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
void NavMesh::DetourDeleter::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
void NavMesh::DetourDeleter::operator()(dtTileCache* tileCache) const {
    dtFreeTileCache(tileCache);
}

// On failure the half-made mesh is deleted directly rather than autoreleased; its destructor then
// has no agents or obstacles to detach.
NavMesh* NavMesh::create(const NavMeshGeometry& geometry) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (mesh && mesh->init(geometry)) {
        mesh->autorelease();
        return mesh;
    }
    delete mesh;
    return nullptr;
}

NavMesh* NavMesh::createTiled(const NavMeshGeometry& geometry) {
    auto* mesh = new (std::nothrow) NavMesh();
    if (mesh && mesh->initTiled(geometry)) {
        mesh->autorelease();
        return mesh;
    }
    delete mesh;
    return nullptr;
}

NavMesh::NavMesh() = default;

// Agents and obstacles may outlive the mesh. Clearing their crowd, query and cache pointers here,
// before the unique_ptr members free those objects, leaves them holding nothing that dies.
NavMesh::~NavMesh() {
    for (auto& agent : _agents) {
        agent->setCrowd(nullptr, -1);
        agent->setNavMeshQuery(nullptr);
    }
    for (auto& obstacle : _obstacles) obstacle->setTileCache(nullptr, 0);
}

// Rebuilds the connection arrays from scratch. A radius that is zero, negative or NaN fails the
// whole mesh. The copy in _connections is kept for drawConnections.
bool NavMesh::setConnections(const NavMeshGeometry& geometry) {
    _connectionArrays = std::make_unique<NavMeshConnectionArrays>();
    for (size_t i = 0; i < geometry.offMeshConnections.size(); ++i) {
        const NavMeshOffMeshConnection& connection = geometry.offMeshConnections[i];
        if (!(connection.radius > 0.0f)) {
            log("NavMesh: off-mesh connection %zu has no radius", i);
            return false;
        }
        // &start.x and &end.x are passed as three-float points, taking x, y and z as consecutive
        // floats.
        _connectionArrays->add(&connection.start.x, &connection.end.x, connection.radius,
                               connection.bidirectional);
    }
    _connections = geometry.offMeshConnections;
    return true;
}

// Detour takes this polygon mesh as one tile. Its vertices are in cells from the low corner, its
// polygons are vertex indices plus neighbour links, and every polygon gets flag 1 and area 0.
bool NavMesh::init(const NavMeshGeometry& geometry) {
    if (!checkGeometry(geometry) || !setConnections(geometry)) return false;
    const auto& vertices = geometry.vertices;
    const auto& polygons = geometry.polygons;
    Vec3 low;
    Vec3 high;
    bounds(vertices, &low, &high);

    // Three shorts per vertex, x and z in cellSize units and y in cellHeight units, all measured
    // from low.
    std::vector<unsigned short> quantised;
    for (const Vec3& v : vertices) {
        quantised.push_back(quantise(v.x, low.x, geometry.cellSize));
        quantised.push_back(quantise(v.y, low.y, geometry.cellHeight));
        quantised.push_back(quantise(v.z, low.z, geometry.cellSize));
    }

    // Each polygon: its vertex indices, then per edge the polygon across it (none: border).
    constexpr int nvp = MAX_POLYGON_VERTICES;
    // Each polygon takes 2 × nvp slots. A square takes slots 0 to 3 for its vertices, 4 to 5
    // unused, 6 to 9 for the polygons across its edges, and 10 to 11 unused; unused slots and
    // border edges keep kNoIndex.
    std::vector<unsigned short> polys(polygons.size() * 2 * nvp, kNoIndex);
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto& polygon = polygons[i];
        for (size_t k = 0; k < polygon.size(); ++k) polys[i * 2 * nvp + k] = polygon[k];
    }
    // Edge from→to of polygon i borders polygon j when j has the same edge reversed (to→from), as
    // a shared edge between consistently wound polygons does. Square 0 = [0,1,2,3] and square 1 =
    // [1,4,5,2]: edge 1→2 of square 0 meets b[3] = 2, b[0] = 1 of square 1, so neighbour 1. If
    // several polygons match, the last one wins.
    for (size_t i = 0; i < polygons.size(); ++i) {
        const auto& a = polygons[i];
        for (size_t k = 0; k < a.size(); ++k) {
            const unsigned short from = a[k];
            const unsigned short to = a[(k + 1) % a.size()];
            for (size_t j = 0; j < polygons.size(); ++j) {
                const auto& b = polygons[j];
                // The j != i test in the loop condition stops a polygon from matching its own
                // edges.
                for (size_t e = 0; j != i && e < b.size(); ++e) {
                    if (b[e] == to && b[(e + 1) % b.size()] == from)
                        polys[i * 2 * nvp + nvp + k] = static_cast<unsigned short>(j);
                }
            }
        }
    }
    // Flag 1 on every polygon, which the default dtQueryFilter used by findPath and
    // findNearestPoint includes.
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
    // A bounding-volume tree speeds up finding polygons by position, as findNearestPoly does.
    params.buildBvTree = true;
    _connectionArrays->fill(&params);

    unsigned char* data = nullptr;
    int dataSize = 0;
    // dtCreateNavMeshData allocates data. With DT_TILE_FREE_DATA the mesh frees it once init
    // succeeds; if init fails, it is still ours and is freed just below.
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
    return initQueryAndCrowd(geometry.agentRadius);
}

// Voxelises the polygons into a grid of tiles through a tile cache. Any failing check, allocation
// or tile fails the whole mesh.
bool NavMesh::initTiled(const NavMeshGeometry& geometry) {
    if (!checkGeometry(geometry) || !setConnections(geometry)) return false;
    const float cs = geometry.cellSize;
    const float ch = geometry.cellHeight;
    // In cells, as Recast counts them; a layer stores heights and sides in bytes.
    const float heightCells = std::ceil(geometry.agentHeight / ch);
    const float climbCells = std::floor(geometry.agentMaxClimb / ch);
    const float radiusCells = std::ceil(geometry.agentRadius / cs);
    // Each side of a tile holds tileSize cells plus a border of radius + 3 cells on each side.
    // With cellSize 0.25 and agentRadius 0.5 the radius is 2 cells, so the side is 32 + 2 × (2 +
    // 3) = 42 cells, which must fit in a byte.
    const float sideCells = static_cast<float>(geometry.tileSize) + 2.0f * (radiusCells + 3.0f);
    // The negated comparisons also reject NaN. A tile smaller than kMinTileSize cells, or room for
    // no obstacles, fails too.
    if (!(heightCells >= 1.0f && heightCells <= kMaxLayerCells) ||
        !(climbCells >= 0.0f && climbCells <= kMaxLayerCells) ||
        !(radiusCells >= 0.0f && sideCells <= kMaxLayerCells) || geometry.maxObstacles < 1 ||
        geometry.tileSize < kMinTileSize) {
        log("NavMesh: the tile settings do not fit the agents");
        return false;
    }
    NavMeshTileInput input;
    input.cellSize = cs;
    input.cellHeight = ch;
    input.tileSize = geometry.tileSize;
    input.walkableHeight = static_cast<int>(heightCells);
    input.walkableClimb = static_cast<int>(climbCells);
    input.walkableRadius = static_cast<int>(radiusCells);
    input.walkableSlopeAngle = geometry.agentMaxSlope;

    // Recast rasterises triangles: each convex polygon becomes a fan.
    std::vector<float> vertices;
    // Recast wants a flat float array: three floats per vertex.
    for (const Vec3& v : geometry.vertices) vertices.insert(vertices.end(), {v.x, v.y, v.z});
    std::vector<int> triangles;
    // Fans each convex polygon from its first vertex: [a,b,c,d,e] gives (a,b,c), (a,c,d) and
    // (a,d,e). The fan is valid only because the polygons are convex.
    for (const auto& polygon : geometry.polygons) {
        for (size_t k = 1; k + 1 < polygon.size(); ++k) {
            triangles.insert(triangles.end(), {polygon[0], polygon[k], polygon[k + 1]});
        }
    }
    // input points into these local vectors; every tile is built before this function returns, so
    // they stay valid throughout.
    input.vertices = vertices.data();
    input.vertexCount = static_cast<int>(geometry.vertices.size());
    input.triangles = triangles.data();
    input.triangleCount = static_cast<int>(triangles.size() / 3);

    Vec3 low;
    Vec3 high;
    bounds(geometry.vertices, &low, &high);
    input.origin[0] = low.x;
    input.origin[1] = low.y;
    input.origin[2] = low.z;
    // Room above the highest ground for an agent to stand.
    input.top = high.y + geometry.agentHeight;
    // Tiles cover tileWidth world units: 32 cells of 0.25 make 8 units, so bounds 20 units wide
    // need ceil(2.5) = 3 tiles. Flat or zero-width bounds still get one tile.
    const float tileWidth = static_cast<float>(geometry.tileSize) * cs;
    const float spanX = std::max(1.0f, std::ceil((high.x - low.x) / tileWidth));
    const float spanZ = std::max(1.0f, std::ceil((high.z - low.z) / tileWidth));
    // Checked in float before converting to int, so huge spans fail here instead of overflowing. A
    // 3 × 3 grid reserves 3 × 3 × 4 = 36 tiles.
    if (!(spanX * spanZ * kLayersPerTile <= kMaxTiles)) {
        log("NavMesh: the geometry spans too many tiles");
        return false;
    }
    const int tilesX = static_cast<int>(spanX);
    const int tilesZ = static_cast<int>(spanZ);
    const int maxTiles = tilesX * tilesZ * kLayersPerTile;

    dtNavMeshParams meshParams{};
    meshParams.orig[0] = low.x;
    meshParams.orig[1] = low.y;
    meshParams.orig[2] = low.z;
    meshParams.tileWidth = tileWidth;
    meshParams.tileHeight = tileWidth;
    meshParams.maxTiles = maxTiles;
    // With 36 tiles the tile part takes 6 bits, so polygons get min(14, 16) = 14 bits and maxPolys
    // is 16384; with 4096 tiles the tile part takes 12 bits, leaving 1024 polygons per tile.
    meshParams.maxPolys =
        1 << std::min(kMaxPolygonBits, kTileAndPolygonBits - nextPowerOfTwoBits(maxTiles));
    _navMesh.reset(dtAllocNavMesh());
    if (!_navMesh || dtStatusFailed(_navMesh->init(&meshParams))) {
        log("NavMesh: the mesh cannot be made");
        return false;
    }

    // Unlike the cell counts in input, the cache takes the agent sizes in world units.
    dtTileCacheParams cacheParams{};
    cacheParams.orig[0] = low.x;
    cacheParams.orig[1] = low.y;
    cacheParams.orig[2] = low.z;
    cacheParams.cs = cs;
    cacheParams.ch = ch;
    cacheParams.width = geometry.tileSize;
    cacheParams.height = geometry.tileSize;
    cacheParams.walkableHeight = geometry.agentHeight;
    cacheParams.walkableRadius = geometry.agentRadius;
    cacheParams.walkableClimb = geometry.agentMaxClimb;
    cacheParams.maxSimplificationError = kMaxSimplificationError;
    cacheParams.maxTiles = maxTiles;
    cacheParams.maxObstacles = geometry.maxObstacles;
    // The cache keeps pointers to these helpers. Being declared before _tileCache, they are
    // destroyed after it.
    _tileAllocator = std::make_unique<NavMeshTileAllocator>();
    _tileCompressor = std::make_unique<NavMeshTileCompressor>();
    _tileMeshProcess = std::make_unique<NavMeshTileMeshProcess>(_connectionArrays.get());
    _tileCache.reset(dtAllocTileCache());
    if (!_tileCache ||
        dtStatusFailed(_tileCache->init(&cacheParams, _tileAllocator.get(), _tileCompressor.get(),
                                        _tileMeshProcess.get()))) {
        log("NavMesh: the tile cache cannot be made");
        return false;
    }

    // Tiles are built row by row; the first failing tile abandons the mesh.
    for (int tz = 0; tz < tilesZ; ++tz) {
        for (int tx = 0; tx < tilesX; ++tx) {
            if (!addTile(input, tx, tz)) return false;
        }
    }
    return initQueryAndCrowd(geometry.agentRadius);
}

// Voxelises one grid cell into compressed layers, gives them to the cache, then builds the cell's
// nav-mesh tiles. The cache takes ownership of each layer it accepts. After a failed build or a
// refused layer, every later layer is freed here.
bool NavMesh::addTile(const NavMeshTileInput& input, int tx, int tz) {
    std::vector<NavMeshTileLayer> layers;
    const bool built = buildNavMeshTileLayers(input, tx, tz, _tileCompressor.get(), &layers);
    bool added = built;
    for (const NavMeshTileLayer& layer : layers) {
        // The tile cache frees the layers it takes; the rest are ours to free.
        if (!added || dtStatusFailed(_tileCache->addTile(layer.data, layer.size,
                                                         DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(layer.data);
            added = false;
        }
    }
    if (!built) {
        log("NavMesh: tile (%d, %d) cannot be voxelised", tx, tz);
        return false;
    }
    // buildNavMeshTilesAt turns every layer at (tx, tz) into a tile of _navMesh.
    if (!added || dtStatusFailed(_tileCache->buildNavMeshTilesAt(tx, tz, _navMesh.get()))) {
        log("NavMesh: tile (%d, %d) cannot be built", tx, tz);
        return false;
    }
    return true;
}

// The crowd is told the largest agent radius is at least 1.0, so an agentRadius of 0.6 still
// passes 1.0. dtCrowd::init returns a bool, unlike the other Detour calls, which return a status.
bool NavMesh::initQueryAndCrowd(float maxAgentRadius) {
    _navMeshQuery.reset(dtAllocNavMeshQuery());
    _crowd.reset(dtAllocCrowd());
    if (!_navMeshQuery || dtStatusFailed(_navMeshQuery->init(_navMesh.get(), kQueryNodes)) ||
        !_crowd || !_crowd->init(MAX_AGENTS, std::max(maxAgentRadius, 1.0f), _navMesh.get())) {
        log("NavMesh: the query or crowd cannot be made");
        return false;
    }
    return true;
}

// Rejects a null agent, one with no owner, and one whose agent id is already zero or more.
// addAgent returns a negative id when all MAX_AGENTS slots are taken, which fails the call.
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
    // The agent learns its crowd slot and the query object; the RefPtr in _agents keeps it alive
    // while it belongs.
    agent->setCrowd(_crowd.get(), id);
    agent->setNavMeshQuery(_navMeshQuery.get());
    _agents.emplace_back(agent);
    return true;
}

// Only agents this mesh holds are removed, matched by pointer. The crowd slot is freed before the
// agent's id is cleared, because removeAgent needs that id.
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

// Each failure logs a line except a repeated add, which just returns false. The obstacle is placed
// at its owner's world translation with its own radius and height.
bool NavMesh::addNavMeshObstacle(NavMeshObstacle* obstacle) {
    if (!obstacle) {
        log("NavMesh: no obstacle to add");
        return false;
    }
    if (!_tileCache) {
        log("NavMesh: obstacles need a mesh made through a tile cache");
        return false;
    }
    if (!obstacle->getOwner()) {
        log("NavMesh: an obstacle needs a node before it joins the mesh");
        return false;
    }
    if (std::find(_obstacles.begin(), _obstacles.end(), obstacle) != _obstacles.end()) {
        return false;
    }
    const Vec3 position = worldTranslation(obstacle->getOwner());
    dtObstacleRef ref = 0;
    if (dtStatusFailed(_tileCache->addObstacle(&position.x, obstacle->getRadius(),
                                               obstacle->getHeight(), &ref))) {
        log("NavMesh: the tile cache takes no more obstacles");
        return false;
    }
    obstacle->setTileCache(_tileCache.get(), ref);
    _obstacles.emplace_back(obstacle);
    return true;
}

// Obstacles this mesh does not hold are ignored. A zero ref means there is nothing in the cache to
// remove; otherwise the cache acts on the removal in a later update.
void NavMesh::removeNavMeshObstacle(NavMeshObstacle* obstacle) {
    auto it = std::find(_obstacles.begin(), _obstacles.end(), obstacle);
    if (it == _obstacles.end()) return;
    if (obstacle->getObstacleRef()) _tileCache->removeObstacle(obstacle->getObstacleRef());
    obstacle->setTileCache(nullptr, 0);
    _obstacles.erase(it);
}

// The copies also hold references, so anything removed during the pass stays alive until the pass
// ends.
void NavMesh::update(float dt) {
    // A step's callbacks may remove agents and obstacles; the pass works on the lists as they
    // began.
    const std::vector<RefPtr<NavMeshAgent>> agents = _agents;
    const std::vector<RefPtr<NavMeshObstacle>> obstacles = _obstacles;
    for (const auto& agent : agents) {
        if (agent) agent->preUpdate(dt);
    }
    for (const auto& obstacle : obstacles) {
        if (obstacle) obstacle->preUpdate(dt);
    }
    // Agents and obstacles have pushed their changes in the pre-steps. The crowd then moves, the
    // tile cache rebuilds tiles for obstacle changes, and the post-steps read the results.
    _crowd->update(dt, nullptr);
    if (_tileCache) _tileCache->update(dt, _navMesh.get());
    for (const auto& agent : agents) {
        if (agent) agent->postUpdate(dt);
    }
    for (const auto& obstacle : obstacles) {
        if (obstacle) obstacle->postUpdate(dt);
    }
}

// Snaps both ends to the nearest polygon within kPathQueryExtents, finds the polygon corridor
// between them, then pulls it into straight-line corners.
bool NavMesh::findPath(const Vec3& start, const Vec3& end, std::vector<Vec3>* corners) const {
    const dtQueryFilter filter;
    dtPolyRef startRef = 0;
    dtPolyRef endRef = 0;
    float from[3];
    float to[3];
    // findNearestPoly can succeed yet return ref 0 when nothing lies within the extents, so the
    // refs are checked as well.
    if (dtStatusFailed(_navMeshQuery->findNearestPoly(&start.x, &kPathQueryExtents.x, &filter,
                                                      &startRef, from)) ||
        dtStatusFailed(
            _navMeshQuery->findNearestPoly(&end.x, &kPathQueryExtents.x, &filter, &endRef, to)) ||
        startRef == 0 || endRef == 0) {
        return false;
    }
    dtPolyRef path[kMaxPathPolygons];
    int pathCount = 0;
    if (dtStatusFailed(_navMeshQuery->findPath(startRef, endRef, from, to, &filter, path,
                                               &pathCount, kMaxPathPolygons)) ||
        pathCount == 0) {
        return false;
    }
    // Short of the end polygon, the path ends at the point of its last polygon nearest the end.
    if (path[pathCount - 1] != endRef) {
        _navMeshQuery->closestPointOnPoly(path[pathCount - 1], &end.x, to, nullptr);
    }
    // At most kMaxPathPolygons corners, three floats each.
    float straight[kMaxPathPolygons * 3];
    int straightCount = 0;
    if (dtStatusFailed(_navMeshQuery->findStraightPath(from, to, path, pathCount, straight, nullptr,
                                                       nullptr, &straightCount,
                                                       kMaxPathPolygons))) {
        return false;
    }
    // corners may be null, in which case the call only reports whether a path exists.
    if (corners) {
        corners->clear();
        for (int i = 0; i < straightCount; ++i) {
            corners->emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
        }
    }
    return true;
}

// extents are half-sizes of the search box around position, as Detour takes them. As in findPath,
// a zero ref with a successful status means nothing was found.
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

// Draws only agents with a live crowd slot, at the crowd's position rather than their node's. Each
// gets a circle at the feet, a cylinder from a tenth of the radius up to the agent's height, a
// brighter circle on top, and a velocity arrow from the top: a velocity of (1, 0, 0) draws an
// arrow one unit along x.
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

// Walks every obstacle slot the cache has, skipping empty ones. Each obstacle is drawn as a
// translucent solid with a darker wire outline.
void NavMesh::drawObstacles() {
    if (!_tileCache) return;
    for (int i = 0; i < _tileCache->getObstacleCount(); ++i) {
        const dtTileCacheObstacle* obstacle = _tileCache->getObstacle(i);
        if (obstacle->state == DT_OBSTACLE_EMPTY) continue;
        float low[3];
        float high[3];
        _tileCache->getObstacleBounds(obstacle, low, high);
        const unsigned int colour = obstacleColour(obstacle->state);
        duDebugDrawCylinder(&_debugDraw, low[0], low[1], low[2], high[0], high[1], high[2], colour);
        duDebugDrawCylinderWire(&_debugDraw, low[0], low[1], low[2], high[0], high[1], high[2],
                                duDarkenCol(colour), kDebugLineWidth);
    }
}

// Each connection is its own line batch: a tick up from each end, a circle of its radius around
// each end, and an arc whose end always has a head.
void NavMesh::drawConnections() {
    const unsigned int colour = duRGBA(255, 196, 0, 192);
    for (const NavMeshOffMeshConnection& connection : _connections) {
        const Vec3& a = connection.start;
        const Vec3& b = connection.end;
        _debugDraw.begin(DU_DRAW_LINES, kDebugLineWidth);
        _debugDraw.vertex(a.x, a.y, a.z, colour);
        _debugDraw.vertex(a.x, a.y + kConnectionTickHeight, a.z, colour);
        _debugDraw.vertex(b.x, b.y, b.z, colour);
        _debugDraw.vertex(b.x, b.y + kConnectionTickHeight, b.z, colour);
        duAppendCircle(&_debugDraw, a.x, a.y + kConnectionCircleLift, a.z, connection.radius,
                       colour);
        duAppendCircle(&_debugDraw, b.x, b.y + kConnectionCircleLift, b.z, connection.radius,
                       colour);
        // A one-way link shows its direction with a head at its end only.
        duAppendArc(&_debugDraw, a.x, a.y, a.z, b.x, b.y, b.z, kConnectionArcHeight,
                    connection.bidirectional ? kConnectionArrowSize : 0.0f, kConnectionArrowSize,
                    colour);
        _debugDraw.end();
    }
}

// Rebuilds the debug geometry on every call. The mesh is drawn with depth writes off so that the
// agents and connections drawn after it are not hidden by its surface; the closed-list flag
// highlights polygons the query object's last search visited.
void NavMesh::debugDraw(Renderer* renderer) {
    if (!_isDebugDrawEnabled) return;
    _debugDraw.clear();
    drawObstacles();
    _debugDraw.depthMask(false);
    duDebugDrawNavMeshWithClosedList(&_debugDraw, *_navMesh, *_navMeshQuery,
                                     DU_DRAWNAVMESH_OFFMESHCONS | DU_DRAWNAVMESH_CLOSEDLIST);
    _debugDraw.depthMask(true);
    drawAgents();
    drawConnections();
    _debugDrawCommand.init(0.0f, Mat4::IDENTITY, RenderCommand::FLAGS_RENDER_AS_3D);
    // The command runs after this function returns and captures this, so _debugDraw must stay
    // unchanged until the renderer has drawn it.
    _debugDrawCommand.func = [this, renderer] { _debugDraw.draw(renderer); };
    renderer->addCommand(&_debugDrawCommand);
}

}  // namespace engine
