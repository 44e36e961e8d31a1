#pragma once
// UTF-8 to UTF-16 conversion with the classic result codes, checking every sequence strictly:
// overlong forms, encoded surrogates (U+D800 to U+DFFF) and code points above U+10FFFF are
// illegal. Code points above U+FFFF become surrogate pairs.

#include <cstdint>

namespace engine {

using UTF8 = unsigned char;
using UTF16 = char16_t;

enum ConversionResult {
    conversionOK = 0,     // the whole input converted
    sourceExhausted = 1,  // a sequence runs past the end of the input
    targetExhausted = 2,  // no room for the next unit(s)
    sourceIllegal = 3,    // an ill-formed sequence
};

// Converts [*sourceStart, sourceEnd) into [*targetStart, targetEnd), advancing both pointers
// past what was converted. On any result but conversionOK, *sourceStart is left at the start
// of the sequence that stopped the conversion.
ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd,
                                    UTF16** targetStart, UTF16* targetEnd);

// Whether the length bytes at source form one well-formed UTF-8 sequence (length 1 to 4).
bool isLegalUTF8(const UTF8* source, int length);

}  // namespace engine
