#pragma once
// An array of textured quads over one texture, kept in client memory and in GL buffers, drawn
// a run at a time with one indexed draw call. Sprite batches, atlas nodes and labels keep their
// quads here and change them in place.
//
// Quads in use are always the first `getTotalQuads` slots of `getCapacity`. The index buffer
// holds the fixed two-triangle pattern for every slot; the vertex buffer is uploaded again
// only when the quads changed since the last draw, through buffer orphaning and mapping where
// the device has shareable vertex array objects. With 16-bit indices one draw reaches at most
// 16384 quads.
//
// Quad indices and counts are the caller's to keep within the capacity. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/MallocBuffer.h"
#include "engine/core/Ref.h"
#include "engine/core/RefPtr.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/GLHandle.h"
#include "engine/renderer/VertexTypes.h"

namespace engine {

class Texture2D;

class TextureAtlas : public Ref {
  public:
    // A new autoreleased atlas over `texture` with room for `capacity` quads, or null.
    static TextureAtlas* createWithTexture(Texture2D* texture, ptrdiff_t capacity);

    TextureAtlas() = default;
    ~TextureAtlas() override;
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Retains the texture, allocates zeroed quads and the index pattern for `capacity` slots
    // and creates the GL buffers. False (no arrays, no texture) when memory runs out.
    bool initWithTexture(Texture2D* texture, ptrdiff_t capacity);

    ptrdiff_t getTotalQuads() const { return _totalQuads; }
    ptrdiff_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture.get(); }
    // Retains the new texture before releasing the old one.
    void setTexture(Texture2D* texture);
    // The quad slots, for writing in place: marks the atlas dirty.
    V3F_C4B_T2F_Quad* getQuads();
    const uint16_t* getIndices() const { return _indices.get(); }
    bool isDirty() const { return _dirty; }

    // Copies the quad into slot `index` (below the capacity); the count covers it afterwards.
    void updateQuad(const V3F_C4B_T2F_Quad& quad, ptrdiff_t index);
    // Moves the quads from `index` on one slot up and stores the quad at `index`.
    void insertQuad(const V3F_C4B_T2F_Quad& quad, ptrdiff_t index);
    // Moves the quads after `index` one slot down.
    void removeQuadAtIndex(ptrdiff_t index);
    // Forgets every quad in use (slots keep their content).
    void removeAllQuads() { _totalQuads = 0; }
    // Counts in quads the caller wrote through getQuads.
    void addToTotalQuads(ptrdiff_t amount) { _totalQuads += amount; }

    // Grows or shrinks the slots, keeping the quads that still fit and zero-filling new slots.
    // False (no arrays, counts 0) when memory runs out.
    bool resizeCapacity(ptrdiff_t newCapacity);

    // Draws every quad in use.
    void drawQuads();
    // Draws `count` quads from slot `start`, uploading the quads first when dirty; adds one
    // draw call and count × 6 vertices to the frame statistics.
    void drawNumberOfQuads(ptrdiff_t count, ptrdiff_t start = 0);

    // "<TextureAtlas | totalQuads = %d>"
    virtual std::string getDescription() const;

  private:
    void setupIndices();
    void setupVBOandVAO();
    void mapBuffers();
    void freeArrays();
    void deleteGLObjects();

    MallocBuffer<uint16_t> _indices;  // six per slot
    bool _useVAO = false;
    GLVertexArrayHandle _VAOname;
    GLBufferHandle _buffersVBO[2];  // vertices, indices
    bool _dirty = false;
    ptrdiff_t _totalQuads = 0;
    ptrdiff_t _capacity = 0;
    RefPtr<Texture2D> _texture;
    MallocBuffer<V3F_C4B_T2F_Quad> _quads;
};

}  // namespace engine
