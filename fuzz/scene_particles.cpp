// Particle lists from outside, read into a quad particle system and stepped for a few frames:
// whatever the property list holds, the reader refuses what is no effect and the simulation
// of what it takes stays inside its arrays. The texture keys are dropped first, so the fuzzer
// never opens files (embedded images have their own decoder target, image_decode).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/app/Director.h"
#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/core/PropertyList.h"
#include "engine/scene/ParticleSystemQuad.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are logged to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    engine::Director::getInstance();  // nodes take their services from it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Value value = engine::plist::parseXml(reinterpret_cast<const char*>(data), size);
    if (value.getType() != engine::Value::Type::MAP) return 0;
    engine::ValueMap& dictionary = value.asValueMap();
    dictionary.erase("textureFileName");
    dictionary.erase("textureImageData");

    std::srand(1);
    engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::createWithTotalParticles(1);
    if (system && system->initWithDictionary(dictionary)) {
        for (float dt : {0.0f, 1.0f / 60, 0.5f, 3.0f}) system->update(dt);
        system->setTotalParticles(system->getTotalParticles() / 2);
        system->update(1.0f / 60);
    }
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
