#pragma once
// The vertex layout of textured 2D drawing: texture atlases, quad commands, sprites and labels
// all hand the GL this 24-byte vertex, and quads as four of them.

#include <cstdint>

#include "engine/core/Color.h"
#include "engine/core/Vec2.h"
#include "engine/core/Vec3.h"

namespace engine {

// A texture coordinate.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// Position (bytes 0-11), colour (bytes 12-15), texture coordinate (bytes 16-23).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Four vertices in the order the shared index patterns expect: two triangles
// (top-left, bottom-left, top-right) and (bottom-right, top-right, bottom-left).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// Position (bytes 0-7), colour (bytes 8-11), texture coordinate (bytes 12-19): the draw
// node's immediate-mode geometry.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

static_assert(sizeof(V2F_C4B_T2F) == 20, "the draw node's buffers assume a 20-byte vertex");
static_assert(sizeof(V3F_C4B_T2F) == 24, "the batch buffers assume a 24-byte vertex");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four packed vertices");

// Byte offsets of the attributes inside V3F_C4B_T2F, for glVertexAttribPointer.
constexpr uintptr_t kVertexPositionOffset = 0;
constexpr uintptr_t kVertexColorOffset = 12;
constexpr uintptr_t kVertexTexCoordOffset = 16;

// Points the position (0), colour (1) and texture-coordinate (2) attributes at V3F_C4B_T2F
// vertices in the bound GL_ARRAY_BUFFER, from its start.
void setVertexAttribPointersForV3F_C4B_T2F();
// The same, after enabling the three attribute arrays directly (not through the GL state
// cache): for setting up a vertex array object, which records both.
void enableAndPointVertexAttribsForV3F_C4B_T2F();

// Writes the six indices of `quadCount` quads (two triangles per quad) from quad 0 on.
void fillQuadIndices(uint16_t* indices, int64_t quadCount);

}  // namespace engine
