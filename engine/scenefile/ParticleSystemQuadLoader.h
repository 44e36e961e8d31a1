/*
 * Declares the particle emitter's loader as a NodeLoader subclass that overrides node creation and
 * eight typed property callbacks. Each override handles its own names and passes the rest to
 * NodeLoader. Adding a particle property therefore means extending the override for that
 * property's value type.
 */
#pragma once
// The loader of "ParticleSystemQuad": the emitter's fields as the file stores them, written
// straight into the system (the plain field setters, not the ones with side effects), plus
// gravity, particle count, blend function and texture.

#include "engine/scenefile/NodeLoader.h"

namespace scenefile {

class ParticleSystemQuadLoader : public NodeLoader {
  public:
    static ParticleSystemQuadLoader* create();

  protected:
    // Builds a fresh ParticleSystemQuad; the parent and reader are not used.
    engine::Node* createNode(engine::Node* parent, SceneReader* reader) override;
    void onHandlePropTypePoint(engine::Node* node, engine::Node* parent, const char* propertyName,
                               const engine::Vec2& point, SceneReader* reader) override;
    void onHandlePropTypeFloat(engine::Node* node, engine::Node* parent, const char* propertyName,
                               float value, SceneReader* reader) override;
    void onHandlePropTypeInteger(engine::Node* node, engine::Node* parent, const char* propertyName,
                                 int value, SceneReader* reader) override;
    // Handles emitterMode and rejects numbers that match neither mode.
    void onHandlePropTypeIntegerLabeled(engine::Node* node, engine::Node* parent,
                                        const char* propertyName, int value,
                                        SceneReader* reader) override;
    // Takes the base value and the variance of one paired float, such as life or speed, from a
    // two-element pair.
    void onHandlePropTypeFloatVar(engine::Node* node, engine::Node* parent,
                                  const char* propertyName, const FloatPair& value,
                                  SceneReader* reader) override;
    // Sets the texture and, when the texture is not null, additive blending.
    void onHandlePropTypeTexture(engine::Node* node, engine::Node* parent, const char* propertyName,
                                 engine::Texture2D* texture, SceneReader* reader) override;
    void onHandlePropTypeColor4FVar(engine::Node* node, engine::Node* parent,
                                    const char* propertyName, const ColorVariance& value,
                                    SceneReader* reader) override;
    void onHandlePropTypeBlendFunc(engine::Node* node, engine::Node* parent,
                                   const char* propertyName, const engine::BlendFunc& blendFunc,
                                   SceneReader* reader) override;
};

}  // namespace scenefile
