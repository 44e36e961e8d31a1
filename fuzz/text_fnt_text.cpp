// Bitmap-font files of the text form, as packaged resources or downloads may bring them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/renderer/text/BMFontConfiguration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are logged to standard output; the fuzzer reports on standard error.
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 3 && std::memcmp(data, "BMF", 3) == 0) return 0;  // the binary target's
    auto* configuration = new engine::BMFontConfiguration();
    auto characters = configuration->parseConfigData(data, size, "/fonts/fuzz.fnt");
    if (characters != nullptr && characters->size() > configuration->getDefinitionOrder().size()) {
        __builtin_trap();
    }
    configuration->release();
    return 0;
}
