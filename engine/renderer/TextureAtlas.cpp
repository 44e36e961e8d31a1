/*
 * Keeps textured quads in two client arrays (quads, indices) and mirrors them in a vertex buffer
 * and an index buffer. Init allocates zeroed arrays, fills the index pattern and creates the
 * buffers, recorded in a vertex array object when the configuration reports shareable VAOs. Edits
 * change client memory only and set _dirty; the next draw uploads the quads and clears it.
 * resizeCapacity reallocates both arrays and rebuilds the buffer stores. Destruction frees the
 * arrays, then deletes the GL objects.
 */
#include "engine/renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Configuration.h"
#include "engine/core/DirectorServices.h"
#include "engine/core/StringUtils.h"
#include "engine/gl/GLStateCache.h"
#include "engine/renderer/Texture2D.h"

namespace engine {

namespace {
constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Six 16-bit indices per quad: two triangles.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(uint16_t);
constexpr int kIndicesPerQuad = 6;

// With an element buffer bound, drawElements takes a byte offset into it, passed as a pointer.
const void* offsetPointer(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }
}  // namespace

// On failure the atlas is not yet autoreleased, so it is deleted directly.
TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ptrdiff_t capacity) {
    auto* atlas = new TextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::~TextureAtlas() {
    freeArrays();
    deleteGLObjects();
}

// Drops the vertex and index buffers first, then the vertex array.
void TextureAtlas::deleteGLObjects() {
    _buffersVBO[0].reset();
    _buffersVBO[1].reset();
    if (_VAOname) {
        _VAOname.reset();
        // The state cache may still name the deleted array as bound.
        GL::bindVAO(0);
    }
}

void TextureAtlas::freeArrays() {
    _quads.reset();
    _indices.reset();
}

// A capacity of 0 is accepted; each array still gets one slot, so a null pointer means only a
// failed allocation.
bool TextureAtlas::initWithTexture(Texture2D* texture, ptrdiff_t capacity) {
    if (capacity < 0) {
        return false;
    }
    _capacity = capacity;
    _totalQuads = 0;
    _texture = texture;

    freeArrays();
    const auto slots = static_cast<size_t>(capacity);
    _quads.reset(static_cast<V3F_C4B_T2F_Quad*>(std::calloc(slots > 0 ? slots : 1, kQuadBytes)));
    _indices.reset(static_cast<uint16_t*>(std::calloc(slots > 0 ? slots : 1, kIndexBytesPerQuad)));
    if (_quads == nullptr || _indices == nullptr) {
        freeArrays();
        _texture = nullptr;
        _capacity = 0;
        return false;
    }

    // The indices must be filled before the buffers are created, because creation uploads them.
    setupIndices();
    // A second init replaces the GL objects of the first.
    deleteGLObjects();
    // Picks between a vertex array that records the attribute setup once and plain buffers whose
    // attributes are set again on every draw.
    _useVAO = Configuration::getInstance()->supportsShareableVAO();
    if (_useVAO) {
        setupVBOandVAO();
    } else {
        genBuffers(_buffersVBO);
        mapBuffers();
    }
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture) { _texture = texture; }

// The caller may write any slot through the pointer, so the whole array is treated as changed.
V3F_C4B_T2F_Quad* TextureAtlas::getQuads() {
    _dirty = true;
    return _quads.get();
}

void TextureAtlas::setupIndices() { fillQuadIndices(_indices.get(), _capacity); }

// The attribute pointers and the element buffer binding are set while the new vertex array is
// bound, so both are recorded in it.
void TextureAtlas::setupVBOandVAO() {
    gles::genVertexArraysOES(1, _VAOname.receive());
    GL::bindVAO(_VAOname.get());
    genBuffers(_buffersVBO);

    gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
    // The store spans the whole capacity, unused zeroed slots included.
    gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads.get(),
                     GL_DYNAMIC_DRAW);
    enableAndPointVertexAttribsForV3F_C4B_T2F();

    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1].get());
    gles::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(kIndexBytesPerQuad * _capacity), _indices.get(),
                     GL_STATIC_DRAW);

    // The vertex array is unbound before the element buffer, so unbinding that buffer does not
    // clear the array's record of it.
    GL::bindVAO(0);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
}

// Binding vertex array 0 first keeps the element-buffer changes below out of any vertex array
// still bound. The buffer names stay the same, so a vertex array made earlier keeps using the
// resized stores.
void TextureAtlas::mapBuffers() {
    GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
    gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity), _quads.get(),
                     GL_DYNAMIC_DRAW);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1].get());
    gles::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(kIndexBytesPerQuad * _capacity), _indices.get(),
                     GL_STATIC_DRAW);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Example: with 3 quads in use, writing slot 7 makes the count 8; slots 3 to 6 count with whatever
// they hold.
void TextureAtlas::updateQuad(const V3F_C4B_T2F_Quad& quad, ptrdiff_t index) {
    _totalQuads = std::max(index + 1, _totalQuads);
    _quads.get()[index] = quad;
    _dirty = true;
}

// Example: total 5, index 2 moves slots 2–4 to 3–5; an index equal to the total appends.
void TextureAtlas::insertQuad(const V3F_C4B_T2F_Quad& quad, ptrdiff_t index) {
    const ptrdiff_t after = _totalQuads - index;
    if (after > 0) {
        std::memmove(&_quads.get()[index + 1], &_quads.get()[index],
                     kQuadBytes * static_cast<size_t>(after));
    }
    _quads.get()[index] = quad;
    ++_totalQuads;
    _dirty = true;
}

// Example: total 5, index 2 moves slots 3–4 down to 2–3; removing the last quad moves nothing.
void TextureAtlas::removeQuadAtIndex(ptrdiff_t index) {
    const ptrdiff_t after = _totalQuads - 1 - index;
    if (after > 0) {
        std::memmove(&_quads.get()[index], &_quads.get()[index + 1],
                     kQuadBytes * static_cast<size_t>(after));
    }
    --_totalQuads;
    _dirty = true;
}

bool TextureAtlas::resizeCapacity(ptrdiff_t newCapacity) {
    if (newCapacity == _capacity) {
        return true;
    }
    if (newCapacity < 0) {
        return false;
    }
    const ptrdiff_t oldCapacity = _capacity;
    // Shrinking drops the quads past the new end: 10 in use, new capacity 4 leaves 4.
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    // realloc of 0 bytes may free the block; keep at least one slot's worth allocated.
    const auto slots = static_cast<size_t>(newCapacity > 0 ? newCapacity : 1);
    // A failed realloc leaves the old block where it was, still ours.
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads.get(), slots * kQuadBytes));
    if (quads != nullptr) {
        (void)_quads.release();
        _quads.reset(quads);
    }
    auto* indices =
        static_cast<uint16_t*>(std::realloc(_indices.get(), slots * kIndexBytesPerQuad));
    if (indices != nullptr) {
        (void)_indices.release();
        _indices.reset(indices);
    }
    // If either realloc failed, both arrays are freed and the atlas is left empty.
    if (quads == nullptr || indices == nullptr) {
        freeArrays();
        _capacity = 0;
        _totalQuads = 0;
        return false;
    }
    // Only new quad slots need zeroing; the index array is rewritten whole just below.
    if (newCapacity > oldCapacity) {
        std::fill(_quads.get() + oldCapacity, _quads.get() + newCapacity, V3F_C4B_T2F_Quad{});
    }

    setupIndices();
    // The buffer stores are recreated at the new size.
    mapBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::drawQuads() { drawNumberOfQuads(_totalQuads, 0); }

void TextureAtlas::drawNumberOfQuads(ptrdiff_t count, ptrdiff_t start) {
    // Nothing is drawn for a zero count or after a failed resize left no arrays; without a
    // texture, texture 0 is bound.
    if (count <= 0 || _quads == nullptr) {
        return;
    }
    GL::bindTexture2D(_texture != nullptr ? _texture->getName() : 0);

    // Example: count 3, start 2 draws 18 indices from byte offset 24 of the index buffer.
    const auto indexCount = static_cast<GLsizei>(count * kIndicesPerQuad);
    const void* firstIndex = offsetPointer(kIndexBytesPerQuad * static_cast<size_t>(start));
    if (_useVAO) {
        if (_dirty) {
            gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
            // A fresh store lets the driver keep drawing from the old one without a stall.
            gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * _capacity),
                             nullptr, GL_DYNAMIC_DRAW);
            // Only the quads in use are copied into the new store.
            const auto bytes = static_cast<GLsizeiptr>(kQuadBytes * _totalQuads);
            void* mapped = gles::mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (mapped != nullptr) {
                std::memcpy(mapped, _quads.get(), static_cast<size_t>(bytes));
                gles::unmapBufferOES(GL_ARRAY_BUFFER);
            } else {
                // When mapping fails, the same bytes are uploaded with a plain copy call.
                gles::bufferSubData(GL_ARRAY_BUFFER, 0, bytes, _quads.get());
            }
            gles::bindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        // The vertex array supplies the attribute pointers and the element buffer.
        GL::bindVAO(_VAOname.get());
        gles::drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        GL::bindVAO(0);
    } else {
        // The vertex buffer is bound before the attribute pointers are set, because they are taken
        // relative to the bound buffer.
        gles::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0].get());
        if (_dirty) {
            gles::bufferSubData(GL_ARRAY_BUFFER, 0,
                                static_cast<GLsizeiptr>(kQuadBytes * _totalQuads), _quads.get());
            _dirty = false;
        }
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexAttribPointersForV3F_C4B_T2F();
        gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1].get());
        gles::drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, firstIndex);
        gles::bindBuffer(GL_ARRAY_BUFFER, 0);
        gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    DirectorServices::get().addDrawnBatches(1, indexCount);
}

std::string TextureAtlas::getDescription() const {
    return StringUtils::format("<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
}

}  // namespace engine
