#pragma once
// UTF-8 to UTF-16 conversion for text layout, and the character classes labels break and
// wrap lines by.

#include <string>

namespace engine {
namespace StringUtils {

// Converts well-formed UTF-8 into UTF-16 (surrogate pairs above U+FFFF). Returns false and
// leaves outUtf16 unchanged when the input is not well-formed (overlong forms, encoded
// surrogates, code points above U+10FFFF, truncated sequences). Empty input gives empty
// output.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);

// U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029,
// U+202F, U+205F and U+3000.
bool isUnicodeSpace(char16_t ch);

// CJK ideographs, radicals, kana, bopomofo, hangul syllables, compatibility ideographs and
// CJK compatibility forms: characters a line may break before or after without a space.
bool isCJKUnicode(char16_t ch);

}  // namespace StringUtils
}  // namespace engine
