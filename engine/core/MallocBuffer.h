#pragma once
// A C buffer with one owner: memory from malloc, calloc or realloc, freed with free() when the
// owner lets go. Engine interfaces that hand buffers across as raw pointers (to be freed by the
// receiver) keep doing so; inside, the buffer lives in a MallocBuffer until release() gives
// it away, so no early return can leak it.
//
//   MallocBuffer<unsigned char> block(static_cast<unsigned char*>(std::malloc(n)));
//   if (!fill(block.get())) return false;  // freed here
//   *out = block.release();                // the caller frees it now

#include <cstdlib>
#include <memory>

namespace engine {

struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};

template <class T = unsigned char>
using MallocBuffer = std::unique_ptr<T, FreeDeleter>;

// A buffer of bytes bytes from malloc; empty when memory runs out.
inline MallocBuffer<unsigned char> mallocBytes(size_t bytes) {
    return MallocBuffer<unsigned char>(static_cast<unsigned char*>(std::malloc(bytes)));
}

}  // namespace engine
