// Image decoding over arbitrary bytes: format detection, the container and gzip unwrapping,
// every reader (PNG, JPEG, TIFF, WebP, PVR, PKM, DDS, KTX, TGA), and the PNG/JPEG-only entry
// used for bytes from the network.
#include <cstdint>
#include <cstdio>

#include <sys/types.h>

#include "engine/renderer/Image.h"

// Every refused input logs a line; keep the fuzzer's own output readable.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return std::freopen("/dev/null", "w", stdout) ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* image = new engine::Image();
    image->initWithImageData(data, static_cast<ssize_t>(size));
    image->release();

    auto* network = new engine::Image();
    network->initWithPngOrJpegData(data, static_cast<ssize_t>(size));
    network->release();
    return 0;
}
