// UTF-8 to UTF-16 conversion over arbitrary bytes: label texts come from servers and files.

#include "engine/core/ConvertUTF.h"
#include "engine/core/StringUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::u16string out = u"unchanged";
    const bool ok = engine::StringUtils::UTF8ToUTF16(text, out);
    if (!ok && out != u"unchanged") {
        std::abort();
    }
    if (ok) {
        // Never more units than bytes; no unpaired surrogate.
        if (out.size() > size) {
            std::abort();
        }
        for (size_t i = 0; i < out.size(); ++i) {
            const char16_t u = out[i];
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 >= out.size() || out[i + 1] < 0xDC00 || out[i + 1] > 0xDFFF) {
                    std::abort();
                }
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                std::abort();
            }
        }
        for (char16_t u : out) {
            engine::StringUtils::isUnicodeSpace(u);
            engine::StringUtils::isCJKUnicode(u);
        }
    }

    // A target one unit short of need must stop cleanly at a sequence boundary.
    if (ok && !out.empty()) {
        std::u16string small(out.size() - 1, 0);
        const auto* begin = reinterpret_cast<const engine::UTF8*>(data);
        const engine::UTF8* source = begin;
        engine::UTF16* target = small.empty() ? nullptr : &small[0];
        const auto result =
            engine::ConvertUTF8toUTF16(&source, begin + size, &target, target + small.size());
        if (result != engine::targetExhausted || source > begin + size) {
            std::abort();
        }
    }
    return 0;
}
