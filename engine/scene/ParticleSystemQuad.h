#pragma once
// The particle system drawn as textured quads: after every simulation step one quad per live
// particle (centre, size, rotation, colour) is written into a quad array, and the live quads
// are drawn with one quad command. The scene-file reader makes these, and the particle-list
// reader (ParticleSystemQuad::create with a file) loads an effect from a property list.
//
// Main thread only.

#include "engine/core/Geometry.h"
#include "engine/core/MallocBuffer.h"
#include "engine/core/Value.h"
#include "engine/renderer/GLHandle.h"
#include "engine/renderer/QuadCommand.h"
#include "engine/renderer/VertexTypes.h"
#include "engine/scene/ParticleSystem.h"

#include <cstdint>
#include <string>

namespace engine {

class ParticleSystemQuad : public ParticleSystem {
  public:
    // Room for 150 particles; autoreleased, null when it cannot be made.
    static ParticleSystemQuad* create();
    // An effect read from a particle property list (see initWithDictionary); null when the file
    // cannot be read or is not one.
    static ParticleSystemQuad* create(const std::string& plistFile);
    // Room for n particles.
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

    bool initWithTotalParticles(int numberOfParticles) override;
    // Reads an effect: "maxParticles", emitter type, lives, angles, sizes, colours, spins,
    // blend factors, mode properties and a texture named by "textureFileName" (relative to the
    // list's directory, dirname) or embedded as "textureImageData" (base64 of a gzipped image).
    // False with one log line when the list is not a particle effect.
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname = "");

    // "<ParticleSystemQuad | Tag = %d, Total Particles = %d>".
    std::string getDescription() const override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The whole texture; setTextureWithRect a part of it (in points).
    void setTexture(Texture2D* texture) override;
    void setTextureWithRect(Texture2D* texture, const Rect& rect);
    // Reallocates when n exceeds the room; either way the emission rate becomes n / life and
    // the system restarts.
    void setTotalParticles(int totalParticles) override;

    const V3F_C4B_T2F_Quad* getQuads() const { return _quads.get(); }
    const uint16_t* getIndices() const { return _indices.get(); }

  protected:
    ParticleSystemQuad() = default;
    ~ParticleSystemQuad() override;

    void updateParticleQuads() override;
    void postStep() override;

    bool allocMemory();
    void initIndices();
    // The GL buffers (and the vertex array, when supported) for the current room.
    void setupBuffers();
    void initTexCoordsWithRect(const Rect& pointRect);
    // The list's texture: the named file (beside the list, then as resolved), else the
    // embedded image; none when neither can be had.
    void loadTexture(const std::string& name, const std::string& embedded,
                     const std::string& dirname);
    void updateTexCoords();

    MallocBuffer<V3F_C4B_T2F_Quad> _quads;  // one per particle slot
    MallocBuffer<uint16_t> _indices;        // six per particle slot
    GLVertexArrayHandle _vao;
    GLBufferHandle _vertexBuffer;
    GLBufferHandle _indexBuffer;
    QuadCommand _quadCommand;
};

}  // namespace engine
