#include "engine/platform/linux/MallocTuning.h"

#include <malloc.h>

#include <mutex>

namespace engine {

namespace {
// Blocks below this come from the heap; only very large ones (a decoded image of many
// megabytes) get a mapping of their own.
constexpr int kMmapThreshold = 32 * 1024 * 1024;
// Free memory at the top of the heap is returned to the system only beyond this.
constexpr int kTrimThreshold = 64 * 1024 * 1024;
}  // namespace

// Mesa's software rasteriser allocates its transformed vertices and its binned scene afresh
// for every draw and frees them when the frame is done: a few megabytes per frame at ten
// thousand sprites, tens of megabytes at fifty thousand. With glibc's adaptive defaults the
// freed top of the heap is trimmed back to the system at once, so the next frame faults
// every page of it in again (thousands of page faults per frame), which cost as much as the
// drawing. Fixed thresholds keep that memory in the heap; the price is that up to
// kTrimThreshold of freed memory stays with the process.
void keepFrameMemoryInHeap() {
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    });
}

}  // namespace engine
