#include "engine/core/ConvertUTF.h"

#include <cstddef>

namespace engine {

namespace {

constexpr uint32_t kMaxBmp = 0xFFFF;
constexpr uint32_t kSurrogateHighStart = 0xD800;
constexpr uint32_t kSurrogateLowStart = 0xDC00;

// Continuation bytes after a lead byte, by the lead byte's high bits. Leads of 5 and 6 byte
// forms (0xF8 and up) are never legal but still say how far the bad sequence reaches.
int trailingBytesFor(UTF8 lead) {
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

// The payload bits of the lead byte of a sequence of the given total length.
uint32_t leadBits(UTF8 lead, int length) {
    static constexpr UTF8 kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    return lead & kLeadMask[length];
}

}  // namespace

bool isLegalUTF8(const UTF8* source, int length) {
    if (length < 1 || length > 4) {
        return false;
    }
    for (int i = 1; i < length; ++i) {
        if (source[i] < 0x80 || source[i] > 0xBF) {
            return false;
        }
    }
    const UTF8 lead = source[0];
    if (length == 1) {
        return lead < 0x80;
    }
    if (lead < 0xC2 || lead > 0xF4) {
        return false;  // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF
    }
    // The second byte's narrower range after these leads rules out overlong forms,
    // surrogates and code points above U+10FFFF.
    const UTF8 second = source[1];
    switch (lead) {
        case 0xE0:
            return second >= 0xA0;
        case 0xED:
            return second <= 0x9F;
        case 0xF0:
            return second >= 0x90;
        case 0xF4:
            return second <= 0x8F;
        default:
            return true;
    }
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd) {
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd) {
        const int extra = trailingBytesFor(*source);
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        // Legal sequences hold neither surrogates nor code points above U+10FFFF.
        if (!isLegalUTF8(source, extra + 1)) {
            result = sourceIllegal;
            break;
        }
        uint32_t ch = leadBits(source[0], extra + 1);
        for (int i = 1; i <= extra; ++i) {
            ch = (ch << 6) | (source[i] & 0x3Fu);
        }
        const ptrdiff_t units = ch <= kMaxBmp ? 1 : 2;
        if (targetEnd - target < units) {
            result = targetExhausted;
            break;
        }
        if (units == 1) {
            *target++ = static_cast<UTF16>(ch);
        } else {
            ch -= 0x10000;
            *target++ = static_cast<UTF16>(kSurrogateHighStart + (ch >> 10));
            *target++ = static_cast<UTF16>(kSurrogateLowStart + (ch & 0x3FF));
        }
        source += extra + 1;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

}  // namespace engine
