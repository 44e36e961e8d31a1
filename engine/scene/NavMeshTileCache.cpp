/*
 * Builds the compressed layers of one tile and supplies the hooks Detour's tile cache calls
 * afterwards. buildNavMeshTileLayers voxelises the input triangles over the tile plus a border,
 * filters and erodes the walkable spans, and splits them into height layers. Each layer goes to
 * dtBuildTileCacheLayer through the copying compressor. When the tile cache later rebuilds a tile,
 * it takes scratch memory from the allocator and runs process, which flags walkable polygons and
 * attaches the off-mesh connection arrays.
 */
#include "engine/scene/NavMeshTileCache.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cstring>
#include <new>

namespace engine {

namespace {

// Recast's scratch objects, freed with the calls Recast pairs with their allocation.
struct RecastDeleter {
    // Overloads are picked by pointer type, so one deleter serves all three RecastPtr kinds.
    void operator()(rcHeightfield* field) const { rcFreeHeightField(field); }
    void operator()(rcCompactHeightfield* field) const { rcFreeCompactHeightfield(field); }
    void operator()(rcHeightfieldLayerSet* set) const { rcFreeHeightfieldLayerSet(set); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastDeleter>;

// Layer sides are stored in a byte.
constexpr int kMaxLayerSide = 255;

// Spans solid over walkable ground, with the ledges and low ceilings an agent cannot use
// marked unwalkable.
RecastPtr<rcHeightfield> rasterise(rcContext* context, const NavMeshTileInput& input,
                                   const float* low, const float* high, int side) {
    // The heightfield covers side × side cells in x and z, spanning the box from low to high.
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(context, *solid, side, side, low, high, input.cellSize,
                                       input.cellHeight)) {
        return nullptr;
    }
    // Every triangle starts unwalkable. rcMarkWalkableTriangles marks those no steeper than
    // walkableSlopeAngle, and only those rasterise as walkable spans.
    std::vector<unsigned char> areas(static_cast<size_t>(input.triangleCount), RC_NULL_AREA);
    rcMarkWalkableTriangles(context, input.walkableSlopeAngle, input.vertices, input.vertexCount,
                            input.triangles, input.triangleCount, areas.data());
    if (!rcRasterizeTriangles(context, input.vertices, input.vertexCount, input.triangles,
                              areas.data(), input.triangleCount, *solid, input.walkableClimb)) {
        return nullptr;
    }
    // Low obstacles within climb are made walkable first. Ledges and spans without enough headroom
    // are removed after that, so those two filters see the widened ground.
    rcFilterLowHangingWalkableObstacles(context, input.walkableClimb, *solid);
    rcFilterLedgeSpans(context, input.walkableHeight, input.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(context, input.walkableHeight, *solid);
    return solid;
}

bool compressLayer(const rcHeightfieldLayer& layer, int tx, int ty, int index,
                   dtTileCacheCompressor* compressor, std::vector<NavMeshTileLayer>* layers) {
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    header.tlayer = index;
    std::memcpy(header.bmin, layer.bmin, sizeof header.bmin);
    std::memcpy(header.bmax, layer.bmax, sizeof header.bmax);
    // The byte casts lose nothing because buildNavMeshTileLayers rejects any side over 255.
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    NavMeshTileLayer built;
    // Detour allocates built.data, and the layer is appended only when the build succeeds.
    if (dtStatusFailed(dtBuildTileCacheLayer(compressor, &header, layer.heights, layer.areas,
                                             layer.cons, &built.data, &built.size))) {
        return false;
    }
    layers->push_back(built);
    return true;
}

}  // namespace

void* NavMeshTileAllocator::alloc(const size_t size) {
    // The tile builder keeps floats and ints in these blocks: new[] of a byte array is
    // aligned for any fundamental type.
    auto* block = new (std::nothrow) unsigned char[size];
    // Blocks are owned until reset or destruction; free() does nothing, so no block is released in
    // the middle of a build.
    if (block) _blocks.emplace_back(block);
    return block;
}

dtStatus NavMeshTileCompressor::compress(const unsigned char* buffer, const int bufferSize,
                                         unsigned char* compressed, const int maxCompressedSize,
                                         int* compressedSize) {
    // maxCompressedSize returns bufferSize, so a plain copy needs no more room than the tile cache
    // is told to provide.
    if (bufferSize < 0 || bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
}

dtStatus NavMeshTileCompressor::decompress(const unsigned char* compressed,
                                           const int compressedSize, unsigned char* buffer,
                                           const int maxBufferSize, int* bufferSize) {
    if (compressedSize < 0 || compressedSize > maxBufferSize) {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
}

void NavMeshConnectionArrays::add(const float* start, const float* end, float radius,
                                  bool bidirectional) {
    // Six floats per connection: start x, y, z, then end x, y, z.
    vertices.insert(vertices.end(), start, start + 3);
    vertices.insert(vertices.end(), end, end + 3);
    radii.push_back(radius);
    directions.push_back(bidirectional ? static_cast<unsigned char>(DT_OFFMESH_CON_BIDIR) : 0);
    areas.push_back(0);
    flags.push_back(NavMeshTileMeshProcess::WALKABLE_FLAG);
    // The id is the count before appending, so the third connection gets id 2.
    ids.push_back(static_cast<unsigned int>(ids.size()));
}

// Only pointers are stored, so they hold only until a later add reallocates a vector.
void NavMeshConnectionArrays::fill(dtNavMeshCreateParams* params) const {
    params->offMeshConVerts = vertices.data();
    params->offMeshConRad = radii.data();
    params->offMeshConDir = directions.data();
    params->offMeshConAreas = areas.data();
    params->offMeshConFlags = flags.data();
    params->offMeshConUserID = ids.data();
    params->offMeshConCount = static_cast<int>(ids.size());
}

void NavMeshTileMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
                                     unsigned short* polyFlags) {
    for (int i = 0; i < params->polyCount; ++i) {
        // Only polygons the tile cache marked walkable change; every other polygon keeps its area
        // and flags.
        if (polyAreas[i] != DT_TILECACHE_WALKABLE_AREA) continue;
        polyAreas[i] = 0;
        polyFlags[i] = WALKABLE_FLAG;
    }
    // Runs on every tile rebuild, so a rebuilt tile sees the connection arrays as they are at that
    // moment.
    if (_connections) _connections->fill(params);
}

bool buildNavMeshTileLayers(const NavMeshTileInput& input, int tx, int ty,
                            dtTileCacheCompressor* compressor,
                            std::vector<NavMeshTileLayer>* layers) {
    // The border lets erosion and the layer partition see the ground just outside the tile,
    // so neighbouring tiles meet along their shared edges.
    const int border = input.walkableRadius + 3;
    // For example, tileSize 48 and walkableRadius 2 give a border of 5 and a side of 58. A side
    // over 255 cannot fit the layer header's byte fields, so such a tile fails.
    const int side = input.tileSize + 2 * border;
    if (side > kMaxLayerSide) return false;
    const float tileWidth = static_cast<float>(input.tileSize) * input.cellSize;
    const float borderWidth = static_cast<float>(border) * input.cellSize;
    // With cellSize 0.3 the tile is 14.4 wide and the border 1.5 wide, so tile (1,0) spans x from
    // origin+12.9 to origin+30.3, which is 58 cells. Heights run from the origin's y up to top.
    const float low[3] = {input.origin[0] + static_cast<float>(tx) * tileWidth - borderWidth,
                          input.origin[1],
                          input.origin[2] + static_cast<float>(ty) * tileWidth - borderWidth};
    const float high[3] = {low[0] + static_cast<float>(side) * input.cellSize, input.top,
                           low[2] + static_cast<float>(side) * input.cellSize};

    // A context with logging and timers turned off.
    rcContext context(false);
    RecastPtr<rcHeightfield> solid = rasterise(&context, input, low, high, side);
    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!solid || !compact ||
        !rcBuildCompactHeightfield(&context, input.walkableHeight, input.walkableClimb, *solid,
                                   *compact) ||
        !rcErodeWalkableArea(&context, input.walkableRadius, *compact)) {
        return false;
    }
    // The solid heightfield is freed as soon as it is compacted, which lowers peak memory.
    solid.reset();
    RecastPtr<rcHeightfieldLayerSet> set(rcAllocHeightfieldLayerSet());
    // Passing the border keeps the border cells out of the layers, so each layer covers only the
    // tile's own cells.
    if (!set || !rcBuildHeightfieldLayers(&context, *compact, border, input.walkableHeight, *set)) {
        return false;
    }
    for (int i = 0; i < set->nlayers; ++i) {
        // Each layer's position in the set becomes its tlayer. On a failure the function returns
        // false, and the layers appended before it remain in the vector.
        if (!compressLayer(set->layers[i], tx, ty, i, compressor, layers)) return false;
    }
    return true;
}

}  // namespace engine
