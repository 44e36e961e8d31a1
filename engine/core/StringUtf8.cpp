#include "engine/core/StringUtf8.h"

#include "engine/core/ConvertUTF.h"

#include <utility>

namespace engine {
namespace StringUtils {

namespace {

// Runs a conversion over the whole input into a working buffer big enough for any result,
// then hands over exactly the units produced. The output is touched only on success.
template <typename From, typename To, typename Converter>
bool utfConvert(const From& from, To& to, Converter convert) {
    if (from.empty()) {
        to.clear();
        return true;
    }
    To working(from.size() * 2, 0);
    const auto* source = reinterpret_cast<const UTF8*>(from.data());
    const auto* sourceEnd = source + from.size();
    auto* target = &working[0];
    auto* targetBegin = target;
    if (convert(&source, sourceEnd, &target, target + working.size()) != conversionOK) {
        return false;
    }
    working.resize(static_cast<size_t>(target - targetBegin));
    to = std::move(working);
    return true;
}

}  // namespace

bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16) {
    return utfConvert(utf8, outUtf16, ConvertUTF8toUTF16);
}

bool isUnicodeSpace(char16_t ch) {
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
           ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
           ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char16_t ch) {
    return (ch >= 0x4E00 && ch <= 0x9FBF)      // CJK unified ideographs
           || (ch >= 0x2E80 && ch <= 0x2FDF)   // radicals supplement, Kangxi radicals
           || (ch >= 0x2FF0 && ch <= 0x30FF)   // description characters, punctuation, kana
           || (ch >= 0x3100 && ch <= 0x31BF)   // bopomofo, hangul compatibility jamo, kanbun
           || (ch >= 0xAC00 && ch <= 0xD7AF)   // hangul syllables
           || (ch >= 0xF900 && ch <= 0xFAFF)   // compatibility ideographs
           || (ch >= 0xFE30 && ch <= 0xFE4F)   // compatibility forms
           || (ch >= 0x31C0 && ch <= 0x4DFF);  // strokes, katakana extensions, extension A
}

}  // namespace StringUtils
}  // namespace engine
