#pragma once
// Conversions between the engine's math types and Bullet's, for the physics hooks' sources.
// Includes Bullet: only the physics sources and their tests include it.

#include "engine/core/Mat4.h"
#include "engine/core/Vec3.h"

#include <LinearMath/btTransform.h>

namespace engine {
namespace physics3d {

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }

inline Vec3 toVec3(const btVector3& v) {
    return Vec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}

inline btTransform toBtTransform(const Mat4& m) {
    btScalar columns[16];
    for (int i = 0; i < 16; ++i) columns[i] = m.m[i];
    btTransform t;
    t.setFromOpenGLMatrix(columns);
    return t;
}

inline Mat4 toMat4(const btTransform& t) {
    btScalar columns[16];
    t.getOpenGLMatrix(columns);
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(columns[i]);
    return Mat4(m);
}

// The matrix with its first three columns made unit length (the scale taken out).
inline Mat4 withoutScale(Mat4 m) {
    for (int column = 0; column < 3; ++column) {
        Vec3 axis(m.m[column * 4], m.m[column * 4 + 1], m.m[column * 4 + 2]);
        axis.normalize();
        m.m[column * 4] = axis.x;
        m.m[column * 4 + 1] = axis.y;
        m.m[column * 4 + 2] = axis.z;
    }
    return m;
}

}  // namespace physics3d
}  // namespace engine
