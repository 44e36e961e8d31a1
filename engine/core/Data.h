#pragma once
// An owning byte buffer: a block allocated with malloc and its size. Every whole-file read
// arrives in one; image, texture and font loading consume them. The empty buffer has null
// bytes and size 0, and is the failure result of file reads (a copy of Data::Null).
//
// A plain value: copies are deep, moves hand the block over and leave the source empty.

#include <sys/types.h>

#include "engine/core/MallocBuffer.h"

namespace engine {

class Data {
  public:
    // The shared empty buffer.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    // Frees the held bytes, takes the other's block and leaves the other empty.
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes.get(); }
    ssize_t getSize() const { return _size; }

    // Replaces the contents with a copy of size bytes. A size of 0 or below (or null bytes)
    // leaves the buffer empty; so does a failed allocation. The source may lie inside this
    // buffer's own block.
    void copy(const unsigned char* bytes, ssize_t size);

    // Adopts a block allocated with malloc, without copying; the buffer frees it from now on.
    // Any block held before is freed first.
    void fastSet(unsigned char* bytes, ssize_t size);

    // Frees the bytes and becomes empty.
    void clear();

    // True when there are no bytes (null block or size 0).
    bool isNull() const { return _bytes == nullptr || _size == 0; }

  private:
    MallocBuffer<unsigned char> _bytes;
    ssize_t _size = 0;
};

}  // namespace engine
