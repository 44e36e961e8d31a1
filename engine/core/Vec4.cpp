/*
 * Uniform in-place scaling of all four components, w included.
 */
#include "engine/core/Vec4.h"

namespace engine {

void Vec4::scale(float s) {
    x *= s;
    y *= s;
    z *= s;
    w *= s;
}

}  // namespace engine
