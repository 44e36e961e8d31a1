/*
 * Points the three vertex attributes at interleaved 24-byte V3F_C4B_T2F vertices in the bound
 * array buffer, and fills the index pattern that draws each quad as two triangles.
 */
#include "engine/renderer/VertexTypes.h"

#include "engine/gl/GLDispatch.h"
#include "engine/renderer/GLProgram.h"

namespace engine {

namespace {
constexpr GLsizei kVertexStride = sizeof(V3F_C4B_T2F);

// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer.
const void* offsetPointer(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }
}  // namespace

void setVertexAttribPointersForV3F_C4B_T2F() {
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE,
                              kVertexStride, offsetPointer(kVertexPositionOffset));
    // GL_TRUE maps the colour bytes 0-255 to 0.0-1.0 in the shader.
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                              kVertexStride, offsetPointer(kVertexColorOffset));
    gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE,
                              kVertexStride, offsetPointer(kVertexTexCoordOffset));
}

void enableAndPointVertexAttribsForV3F_C4B_T2F() {
    gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
    gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
    gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
    setVertexAttribPointersForV3F_C4B_T2F();
}

// The array needs 6 * quadCount entries; quad 1 has base 4 and gets 4,5,6,7,6,5, that is
// (tl,bl,tr) and (br,tr,bl).
void fillQuadIndices(uint16_t* indices, int64_t quadCount) {
    for (int64_t q = 0; q < quadCount; ++q) {
        const auto base = static_cast<uint16_t>(q * 4);
        uint16_t* out = indices + q * 6;
        out[0] = base;
        out[1] = static_cast<uint16_t>(base + 1);
        out[2] = static_cast<uint16_t>(base + 2);
        out[3] = static_cast<uint16_t>(base + 3);
        out[4] = static_cast<uint16_t>(base + 2);
        out[5] = static_cast<uint16_t>(base + 1);
    }
}

}  // namespace engine
