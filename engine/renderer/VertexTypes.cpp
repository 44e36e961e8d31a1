#include "engine/renderer/VertexTypes.h"

namespace engine {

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
