#pragma once
// How the process's allocator treats the blocks a frame frees, set once before the first GL
// context. Safe to call again; only the first call acts.

namespace engine {

// Keeps freed memory in the heap instead of handing it back to the system after every frame
// (see MallocTuning.cpp for why).
void keepFrameMemoryInHeap();

}  // namespace engine
