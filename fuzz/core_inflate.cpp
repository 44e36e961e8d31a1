// Inflating, gzip and ECZ detection and ECZ decoding (plain and scrambled) over arbitrary
// bytes: compressed images arrive from servers.

#include "engine/core/ZipUtils.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A key of the fuzzer's own, so scrambled containers get past the key check.
void setFuzzScrambleKey() {
    std::vector<uint32_t> table(engine::ZipUtils::kScrambleTableWords);
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint32_t>(i * 2654435761u);
    }
    engine::ZipUtils::setECZScrambleKey({0x11111111, 0x22222222, 0x33333333, 0x44444444}, table);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every rejected input logs a line; keep libFuzzer's own output readable.
    std::freopen("/dev/null", "w", stdout);
    setFuzzScrambleKey();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte picks a small first buffer so the doubling path runs often.
    const ssize_t hint = size > 0 ? 1 + data[0] : 1;

    unsigned char* out = nullptr;
    ssize_t length = 0;
    const int status = engine::ZipUtils::inflateMemoryWithHint(data, size, &out, &length, hint);
    if ((status == Z_OK) != (out != nullptr) || length < 0 ||
        length > engine::ZipUtils::kMaxInflatedSize) {
        std::abort();
    }
    if (out) {
        volatile unsigned char last = length > 0 ? out[length - 1] : 0;
        (void)last;
        std::free(out);
    }

    engine::ZipUtils::isGZipBuffer(data, size);
    if (engine::ZipUtils::isECZBuffer(data, size)) {
        std::vector<unsigned char> copy(data, data + size);  // decoding may descramble in place
        out = nullptr;
        const int n = engine::ZipUtils::inflateECZBuffer(copy.data(), copy.size(), &out);
        if ((n >= 0) != (out != nullptr)) {
            std::abort();
        }
        if (out && n > 0) {
            volatile unsigned char last = out[n - 1];
            (void)last;
        }
        std::free(out);
    }
    return 0;
}
