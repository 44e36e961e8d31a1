#pragma once
// What a tile-cached navigation mesh hands Detour's tile cache: the scratch allocator it builds
// tiles with, the compressor of its stored layers (a plain copy: the worlds are small and the
// layers stay in memory), and the step that gives the built polygons their flags. Also the
// Recast pass that voxelises walkable triangles into the layers of one tile.
//
// Main thread only.

#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

// Hands out blocks until the tile cache resets it before each tile build; everything handed
// out is freed then (or with the allocator).
class NavMeshTileAllocator : public dtTileCacheAlloc {
  public:
    void reset() override { _blocks.clear(); }
    void* alloc(const size_t size) override;
    void free(void*) override {}

  private:
    std::vector<std::unique_ptr<unsigned char[]>> _blocks;
};

// Stores layers as they are.
class NavMeshTileCompressor : public dtTileCacheCompressor {
  public:
    int maxCompressedSize(const int bufferSize) override { return bufferSize; }
    dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                      const int maxCompressedSize, int* compressedSize) override;
    dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                        unsigned char* buffer, const int maxBufferSize, int* bufferSize) override;
};

// Off-mesh connections as the arrays Detour's mesh builder reads; every connection walkable
// (flag 1, area 0), its id its index.
struct NavMeshConnectionArrays {
    std::vector<float> vertices;  // start x, y, z, then end x, y, z, per connection
    std::vector<float> radii;
    std::vector<unsigned char> directions;  // DT_OFFMESH_CON_BIDIR or 0
    std::vector<unsigned char> areas;
    std::vector<unsigned short> flags;
    std::vector<unsigned int> ids;

    void add(const float* start, const float* end, float radius, bool bidirectional);
    // Points the builder's parameters at the arrays (which must outlive the build).
    void fill(struct dtNavMeshCreateParams* params) const;
};

// Every polygon the tile cache builds on walkable ground becomes walkable (flag 1, area 0),
// the same as the polygons of a mesh made from polygons directly; the tiles get the off-mesh
// connections (each tile keeps those that start in it).
class NavMeshTileMeshProcess : public dtTileCacheMeshProcess {
  public:
    static constexpr unsigned short WALKABLE_FLAG = 1;
    explicit NavMeshTileMeshProcess(const NavMeshConnectionArrays* connections)
        : _connections(connections) {}
    void process(struct dtNavMeshCreateParams* params, unsigned char* polyAreas,
                 unsigned short* polyFlags) override;

  private:
    const NavMeshConnectionArrays* _connections;  // the navigation mesh's
};

// Walkable triangles and the voxel settings of the tiles made from them.
struct NavMeshTileInput {
    const float* vertices = nullptr;  // x, y, z each
    int vertexCount = 0;
    const int* triangles = nullptr;  // three vertex indices each
    int triangleCount = 0;
    float origin[3] = {};  // the low corner of the first tile
    float top = 0.0f;      // the highest y the heightfield holds
    float cellSize = 0.0f;
    float cellHeight = 0.0f;
    int tileSize = 0;        // cells per tile side
    int walkableHeight = 0;  // in cells
    int walkableClimb = 0;   // in cells
    int walkableRadius = 0;  // in cells
    float walkableSlopeAngle = 0.0f;
};

// Detour-allocated compressed layer data, freed with dtFree unless handed to the tile cache.
struct NavMeshTileLayer {
    unsigned char* data = nullptr;
    int size = 0;
};

// Voxelises the input over tile (tx, ty) and appends its compressed layers to layers (a tile
// without walkable ground has none). False when Recast or Detour fail.
bool buildNavMeshTileLayers(const NavMeshTileInput& input, int tx, int ty,
                            dtTileCacheCompressor* compressor,
                            std::vector<NavMeshTileLayer>* layers);

}  // namespace engine
