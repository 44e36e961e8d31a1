#pragma once
// The particles of one particle system as a structure of arrays: one array per property,
// indexed by particle slot, so each simulation step runs a tight loop over one property.
//
// Main thread only.

#include "engine/core/MallocBuffer.h"

#include <cstdint>

namespace engine {

struct ParticleData {
    MallocBuffer<float> posx, posy;
    MallocBuffer<float> startPosX, startPosY;
    MallocBuffer<float> colorR, colorG, colorB, colorA;
    MallocBuffer<float> deltaColorR, deltaColorG, deltaColorB, deltaColorA;
    MallocBuffer<float> size, deltaSize;
    MallocBuffer<float> rotation, deltaRotation;
    MallocBuffer<float> timeToLive;
    MallocBuffer<uint32_t> atlasIndex;
    // Gravity mode.
    MallocBuffer<float> dirX, dirY;
    MallocBuffer<float> radialAccel, tangentialAccel;
    // Radius mode.
    MallocBuffer<float> angle, degreesPerSecond;
    MallocBuffer<float> radius, deltaRadius;

    uint32_t maxCount = 0;

    // Room for count particles in every array (contents undefined); false, with every array
    // released, when memory runs out.
    bool init(uint32_t count);
    // Frees every array.
    void release();
    // Copies particle from into slot to, in every array.
    void copyParticle(uint32_t to, uint32_t from);
};

}  // namespace engine
