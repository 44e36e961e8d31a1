/*
 * Manages who owns a PolygonInfo's vertex and index arrays. Copying always allocates new arrays of
 * the source's counts. setQuad and setTriangles point at arrays held elsewhere and mark the record
 * as not owning them. Every path releases the old arrays first, and releaseVertsAndIndices frees
 * only owned ones.
 */
#include "engine/scene/PolygonInfo.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace engine {

namespace {

constexpr int kQuadVertexCount = 4;
constexpr int kQuadIndexCount = 6;
// Read-only: quad polygons hand out a non-const pointer because the triangles record holds
// one, but nothing writes through it.
uint16_t s_quadIndices[kQuadIndexCount] = {0, 1, 2, 3, 2, 1};

}  // namespace

const uint16_t* quadIndices() { return s_quadIndices; }

PolygonInfo::PolygonInfo(const PolygonInfo& other) { *this = other; }

PolygonInfo& PolygonInfo::operator=(const PolygonInfo& other) {
    // Without this guard, releasing would free the source's arrays before they are copied.
    if (this == &other) return *this;
    releaseVertsAndIndices();
    filename = other.filename;
    rect = other.rect;
    isVertsOwner = true;
    // Negative counts become 0. new[] of size 0 still yields a pointer, so a copy of an empty
    // polygon does not take the failure path.
    const int vertCount = std::max(other.triangles.vertCount, 0);
    const int indexCount = std::max(other.triangles.indexCount, 0);
    triangles.verts = new (std::nothrow) V3F_C4B_T2F[vertCount];
    triangles.indices = new (std::nothrow) uint16_t[indexCount];
    // On allocation failure the record ends empty: null arrays, zero counts, still marked as
    // owner.
    if (triangles.verts == nullptr || triangles.indices == nullptr) {
        releaseVertsAndIndices();
        triangles.vertCount = 0;
        triangles.indexCount = 0;
        return *this;
    }
    triangles.vertCount = vertCount;
    triangles.indexCount = indexCount;
    if (other.triangles.verts) std::copy_n(other.triangles.verts, vertCount, triangles.verts);
    if (other.triangles.indices)
        std::copy_n(other.triangles.indices, indexCount, triangles.indices);
    return *this;
}

PolygonInfo::~PolygonInfo() { releaseVertsAndIndices(); }

void PolygonInfo::releaseVertsAndIndices() {
    if (!isVertsOwner) return;
    delete[] triangles.verts;
    delete[] triangles.indices;
    triangles.verts = nullptr;
    triangles.indices = nullptr;
}

// Not owning means neither the destructor nor a later setter deletes the quad or the shared index
// table.
void PolygonInfo::setQuad(V3F_C4B_T2F_Quad* quad) {
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles.verts = &quad->tl;
    triangles.indices = s_quadIndices;
    triangles.vertCount = kQuadVertexCount;
    triangles.indexCount = kQuadIndexCount;
}

void PolygonInfo::setTriangles(const TrianglesCommand::Triangles& other) {
    releaseVertsAndIndices();
    isVertsOwner = false;
    triangles = other;
}

}  // namespace engine
