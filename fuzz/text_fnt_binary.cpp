// Bitmap-font files of the binary form: "BMF", a version byte, then blocks. The input is
// everything after "BMF", in a buffer of exactly its size so any read past a block shows.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/renderer/text/BMFontConfiguration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!freopen("/dev/null", "w", stdout)) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> file = {'B', 'M', 'F'};
    file.insert(file.end(), data, data + size);
    file.shrink_to_fit();
    auto* configuration = new engine::BMFontConfiguration();
    auto characters = configuration->parseBinaryConfigFile(file.data(), file.size(), "/f.fnt");
    if (characters == nullptr) __builtin_trap();
    configuration->release();
    return 0;
}
