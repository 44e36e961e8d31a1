// base64 decoding over arbitrary text: base64 images and settings come from files and servers.

#include "engine/core/Base64.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Failures are reported on stdout and stderr; libFuzzer's own reports go to stderr.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char* out = nullptr;
    const int n = engine::base64Decode(data, static_cast<unsigned int>(size), &out);
    if (n < 0 || (n > 0) != (out != nullptr) || static_cast<size_t>(n) > size * 3 / 4 + 1) {
        std::abort();
    }
    if (n > 0) {
        volatile unsigned char last = out[n - 1];
        (void)last;
    }
    std::free(out);
    return 0;
}
