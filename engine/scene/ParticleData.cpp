/*
 * Allocates, frees and copies the per-property particle arrays. One macro lists every float array,
 * so init, release and copyParticle visit the same arrays in the same order, with the atlas index
 * array handled by hand beside them.
 */
#include "engine/scene/ParticleData.h"

#include <cstdlib>

namespace engine {

namespace {

template <class T>
bool allocate(MallocBuffer<T>& array, uint32_t count) {
    // A count of zero still asks for one element, so an empty system gets non-null arrays.
    array.reset(static_cast<T*>(std::malloc(sizeof(T) * (count ? count : 1))));
    return array != nullptr;
}

}  // namespace

// Applies f to every float array, in the record's order.
#define ENGINE_PARTICLE_FLOAT_ARRAYS(f)                                                  \
    f(posx) f(posy) f(startPosX) f(startPosY) f(colorR) f(colorG) f(colorB) f(colorA)    \
        f(deltaColorR) f(deltaColorG) f(deltaColorB) f(deltaColorA) f(size) f(deltaSize) \
            f(rotation) f(deltaRotation) f(timeToLive) f(dirX) f(dirY) f(radialAccel)    \
                f(tangentialAccel) f(angle) f(degreesPerSecond) f(radius) f(deltaRadius)

bool ParticleData::init(uint32_t count) {
    maxCount = count;
    bool ok = allocate(atlasIndex, count);
// allocate comes first in the && so every array is attempted even after a failure, and release
// then frees whichever ones were obtained.
#define ENGINE_ALLOCATE(name) ok = allocate(name, count) && ok;
    ENGINE_PARTICLE_FLOAT_ARRAYS(ENGINE_ALLOCATE)
#undef ENGINE_ALLOCATE
    if (!ok) release();
    return ok;
}

void ParticleData::release() {
#define ENGINE_RELEASE(name) name.reset();
    ENGINE_PARTICLE_FLOAT_ARRAYS(ENGINE_RELEASE)
#undef ENGINE_RELEASE
    atlasIndex.reset();
    maxCount = 0;
}

void ParticleData::copyParticle(uint32_t to, uint32_t from) {
#define ENGINE_COPY(name) name.get()[to] = name.get()[from];
    ENGINE_PARTICLE_FLOAT_ARRAYS(ENGINE_COPY)
#undef ENGINE_COPY
    atlasIndex.get()[to] = atlasIndex.get()[from];
}

#undef ENGINE_PARTICLE_FLOAT_ARRAYS

}  // namespace engine
