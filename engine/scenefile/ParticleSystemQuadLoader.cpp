/*
 * Maps named properties from a scene file onto a ParticleSystemQuad. The reader's typed callbacks
 * arrive one property at a time. Each handler casts the node with nodeAs, applies the few names it
 * knows, and hands every other call to the matching NodeLoader handler so that shared node
 * properties still land. A call also goes to NodeLoader when nodeAs does not yield a
 * ParticleSystemQuad. Paired values, a float or colour with its variance, arrive as two-element
 * pairs: element 0 is the base value and element 1 is the variance.
 */
#include "engine/scenefile/ParticleSystemQuadLoader.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scenefile/NodeLoaderHelpers.h"

namespace scenefile {

using engine::ParticleSystem;
using engine::ParticleSystemQuad;

// Built through the shared createLoader helper, the same way the nine-slice loader builds its own.
ParticleSystemQuadLoader* ParticleSystemQuadLoader::create() {
    return createLoader<ParticleSystemQuadLoader>();
}

// The parent and reader are ignored; the emitter starts as ParticleSystemQuad::create leaves it,
// and the handlers below fill it in.
engine::Node* ParticleSystemQuadLoader::createNode(engine::Node*, SceneReader*) {
    return ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::onHandlePropTypePoint(engine::Node* node, engine::Node* parent,
                                                     const char* propertyName,
                                                     const engine::Vec2& point,
                                                     SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    const std::string name = propertyName;
    // Only posVar and gravity are taken here; a shared point property such as position still goes
    // to NodeLoader.
    if (system && name == "posVar")
        system->setPosVar(point);
    else if (system && name == "gravity")
        system->setGravity(point);
    else
        NodeLoader::onHandlePropTypePoint(node, parent, propertyName, point, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeFloat(engine::Node* node, engine::Node* parent,
                                                     const char* propertyName, float value,
                                                     SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    const std::string name = propertyName;
    // emissionRate and duration go straight to their setters with no range check; any other float
    // name falls through.
    if (system && name == "emissionRate")
        system->setEmissionRate(value);
    else if (system && name == "duration")
        system->setDuration(value);
    else
        NodeLoader::onHandlePropTypeFloat(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeInteger(engine::Node* node, engine::Node* parent,
                                                       const char* propertyName, int value,
                                                       SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    // The count from the file is passed on unchanged, with no check on zero or negative values
    // here.
    if (system && std::string(propertyName) == "totalParticles")
        system->setTotalParticles(value);
    else
        NodeLoader::onHandlePropTypeInteger(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeIntegerLabeled(engine::Node* node,
                                                              engine::Node* parent,
                                                              const char* propertyName, int value,
                                                              SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    if (system && std::string(propertyName) == "emitterMode") {
        // Only the two modes exist; another number from a file is no mode at all.
        if (value != static_cast<int>(ParticleSystem::Mode::GRAVITY) &&
            value != static_cast<int>(ParticleSystem::Mode::RADIUS)) {
            engine::log("SceneReader: Unknown emitter mode %d", value);
            // Returning here drops the property: NodeLoader never sees it and the emitter keeps
            // the mode it already had.
            return;
        }
        // The cast happens only after the check, so only the two enumerators ever reach
        // setEmitterMode.
        system->setEmitterMode(static_cast<ParticleSystem::Mode>(value));
    } else {
        NodeLoader::onHandlePropTypeIntegerLabeled(node, parent, propertyName, value, reader);
    }
}

void ParticleSystemQuadLoader::onHandlePropTypeFloatVar(engine::Node* node, engine::Node* parent,
                                                        const char* propertyName,
                                                        const FloatPair& value,
                                                        SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    if (!system) {
        NodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, value, reader);
        return;
    }
    using Setter = void (ParticleSystem::*)(float);
    // Each row ties a file name to the setter for the base value and the setter for its variance;
    // both setters take one float.
    struct Pair {
        const char* name;
        Setter value;
        Setter variance;
    };
    // Built once on the first call and only read after that; a new paired float property needs
    // only a new row here.
    static const Pair kPairs[] = {
        {"life", &ParticleSystem::setLife, &ParticleSystem::setLifeVar},
        {"startSize", &ParticleSystem::setStartSize, &ParticleSystem::setStartSizeVar},
        {"endSize", &ParticleSystem::setEndSize, &ParticleSystem::setEndSizeVar},
        {"startSpin", &ParticleSystem::setStartSpin, &ParticleSystem::setStartSpinVar},
        {"endSpin", &ParticleSystem::setEndSpin, &ParticleSystem::setEndSpinVar},
        {"angle", &ParticleSystem::setAngle, &ParticleSystem::setAngleVar},
        {"speed", &ParticleSystem::setSpeed, &ParticleSystem::setSpeedVar},
        {"tangentialAccel", &ParticleSystem::setTangentialAccel,
         &ParticleSystem::setTangentialAccelVar},
        {"radialAccel", &ParticleSystem::setRadialAccel, &ParticleSystem::setRadialAccelVar},
        {"startRadius", &ParticleSystem::setStartRadius, &ParticleSystem::setStartRadiusVar},
        {"endRadius", &ParticleSystem::setEndRadius, &ParticleSystem::setEndRadiusVar},
        {"rotatePerSecond", &ParticleSystem::setRotatePerSecond,
         &ParticleSystem::setRotatePerSecondVar},
    };
    const std::string name = propertyName;
    // Linear scan over distinct names, so at most one row matches. For "life" with the pair (2.0,
    // 0.5), setLife(2.0) runs, then setLifeVar(0.5), and the function returns.
    for (const Pair& pair : kPairs) {
        if (name != pair.name) continue;
        (system->*pair.value)(value[0]);
        (system->*pair.variance)(value[1]);
        return;
    }
    // Reached only when no row matched, so unknown paired names still get to NodeLoader.
    NodeLoader::onHandlePropTypeFloatVar(node, parent, propertyName, value, reader);
}

void ParticleSystemQuadLoader::onHandlePropTypeTexture(engine::Node* node, engine::Node* parent,
                                                       const char* propertyName,
                                                       engine::Texture2D* texture,
                                                       SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    if (system && std::string(propertyName) == "texture") {
        system->setTexture(texture);
        // A null texture is still stored, but the additive flag is set only when a texture exists,
        // so clearing the texture leaves the additive setting untouched.
        if (texture) system->setBlendAdditive(true);
    } else {
        NodeLoader::onHandlePropTypeTexture(node, parent, propertyName, texture, reader);
    }
}

void ParticleSystemQuadLoader::onHandlePropTypeColor4FVar(engine::Node* node, engine::Node* parent,
                                                          const char* propertyName,
                                                          const ColorVariance& value,
                                                          SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    const std::string name = propertyName;
    // value[0] is the colour and value[1] its variance; startColor and endColor are handled the
    // same way.
    if (system && name == "startColor") {
        system->setStartColor(value[0]);
        system->setStartColorVar(value[1]);
    } else if (system && name == "endColor") {
        system->setEndColor(value[0]);
        system->setEndColorVar(value[1]);
    } else {
        NodeLoader::onHandlePropTypeColor4FVar(node, parent, propertyName, value, reader);
    }
}

void ParticleSystemQuadLoader::onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                                         const char* propertyName,
                                                         const engine::BlendFunc& blendFunc,
                                                         SceneReader* reader) {
    auto* system = nodeAs<ParticleSystemQuad>(node);
    if (system && std::string(propertyName) == "blendFunc")
        system->setBlendFunc(blendFunc);
    else
        NodeLoader::onHandlePropTypeBlendFunc(node, parent, propertyName, blendFunc, reader);
}

}  // namespace scenefile
