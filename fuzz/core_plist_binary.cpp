// Binary ("bplist00") property lists from outside.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/core/PropertyList.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are logged to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::plist::parseBinary(data, size);
    return 0;
}
