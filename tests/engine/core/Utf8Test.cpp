/*
 * Checks UTF-8 to UTF-16 conversion at two levels: the string wrapper UTF8ToUTF16, which reports
 * whether the whole input was well formed, and the pointer-based ConvertUTF8toUTF16, which returns
 * a result code and advances its source and target pointers. It also checks isLegalUTF8 on single
 * sequences and the two character-class predicates for spaces and CJK ranges.
 */
#include "engine/core/ConvertUTF.h"
#include "engine/core/StringUtf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::StringUtils::isCJKUnicode;
using engine::StringUtils::isUnicodeSpace;
using engine::StringUtils::UTF8ToUTF16;

TEST(Utf8ToUtf16, WellFormedTable) {
    struct Case {
        std::string utf8;
        std::u16string expected;
    };
    // Cases sit on both sides of each boundary the decoder must honour: the one- to four-byte
    // forms, the surrogate gap and the highest code point, where four-byte input yields a
    // surrogate pair. An embedded zero byte converts like any other character.
    const std::vector<Case> cases = {
        {"", u""},
        {"abc", u"abc"},
        {"\xE4\xB8\xAD", {0x4E2D}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xC2\x80", {0x0080}},
        {"\xDF\xBF", {0x07FF}},
        {"\xE0\xA0\x80", {0x0800}},
        {"\xED\x9F\xBF", {0xD7FF}},
        {"\xEE\x80\x80", {0xE000}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {std::string("a\0b", 3), {u'a', 0, u'b'}},
        {"\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB", u"斗地主"},
    };
    for (const Case& c : cases) {
        // out starts non-empty, so a passing case shows the result replaces it rather than being
        // appended.
        std::u16string out = u"stale";
        EXPECT_TRUE(UTF8ToUTF16(c.utf8, out)) << c.utf8;
        EXPECT_EQ(out, c.expected) << c.utf8;
    }
}

TEST(Utf8ToUtf16, IllFormedInputFailsAndLeavesOutputUnchanged) {
    const std::vector<std::string> cases = {
        "\xC0\x80",          // overlong
        "\xC1\xBF",          // overlong
        "\xE0\x9F\xBF",      // overlong three-byte
        "\xF0\x8F\xBF\xBF",  // overlong four-byte
        "\xED\xA0\x80",      // encoded surrogate
        "\xED\xBF\xBF",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",  // five-byte form
        "\x80",                  // lone continuation
        "\xE4\xB8",              // truncated
        "ok\xE4",                // truncated at the end
        "\xE4\x41\xAD",          // continuation missing
        "\xFF",
    };
    for (const std::string& c : cases) {
        // On failure the output keeps its old contents; nothing partial is written.
        std::u16string out = u"kept";
        EXPECT_FALSE(UTF8ToUTF16(c, out)) << testing::PrintToString(c);
        EXPECT_EQ(out, u"kept");
    }
}

TEST(ConvertUtf8ToUtf16, ResultCodesLeaveSourceAtTheStoppingSequence) {
    struct Case {
        std::string in;
        size_t targetUnits;
        engine::ConversionResult result;
        size_t sourceStop;  // bytes consumed
        size_t written;     // units written
    };
    // Worked trace: "ab" and then a truncated sequence converts the two letters, returns
    // sourceExhausted and leaves source at byte 2, where that sequence starts. With one unit of
    // room left after "a", a four-byte character needs two units, so none of it is written:
    // targetExhausted, source 1, written 1; three units fit it all.
    const std::vector<Case> cases = {
        {"ab\xE4\xB8\xAD", 8, engine::conversionOK, 5, 3},
        {"ab\xE4\xB8", 8, engine::sourceExhausted, 2, 2},
        {"ab\xC0\x80", 8, engine::sourceIllegal, 2, 2},
        {"ab\xE4\xB8\xAD", 2, engine::targetExhausted, 2, 2},
        {"a\xF0\x9F\x98\x80", 2, engine::targetExhausted, 1, 1},
        {"a\xF0\x9F\x98\x80", 3, engine::conversionOK, 5, 3},
    };
    for (const Case& c : cases) {
        // The target is sized to the case's room and its end pointer marks exactly that size,
        // which is how targetExhausted is reached.
        std::u16string target(c.targetUnits, 0);
        const auto* begin = reinterpret_cast<const engine::UTF8*>(c.in.data());
        const engine::UTF8* source = begin;
        engine::UTF16* out = &target[0];
        const auto result =
            engine::ConvertUTF8toUTF16(&source, begin + c.in.size(), &out, out + target.size());
        EXPECT_EQ(result, c.result) << testing::PrintToString(c.in);
        EXPECT_EQ(static_cast<size_t>(source - begin), c.sourceStop)
            << testing::PrintToString(c.in);
        EXPECT_EQ(static_cast<size_t>(out - &target[0]), c.written) << testing::PrintToString(c.in);
    }
}

TEST(ConvertUtf8ToUtf16, IsLegalUtf8ChecksOneSequence) {
    struct Case {
        std::string bytes;
        bool legal;
    };
    const std::vector<Case> cases = {
        {"A", true},
        {"\x80", false},
        {"\xC2\x80", true},
        {"\xC2\xC0", false},
        {"\xE0\xA0\x80", true},
        {"\xE0\x80\x80", false},
        {"\xED\x9F\xBF", true},
        {"\xED\xA0\x80", false},
        {"\xF0\x90\x80\x80", true},
        {"\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) {
        // isLegalUTF8 judges one sequence of exactly the given length, so a valid lead byte with a
        // bad continuation fails.
        EXPECT_EQ(engine::isLegalUTF8(reinterpret_cast<const engine::UTF8*>(c.bytes.data()),
                                      static_cast<int>(c.bytes.size())),
                  c.legal)
            << testing::PrintToString(c.bytes);
    }
}

TEST(CharacterClasses, UnicodeSpaces) {
    // Each list holds values just inside and just outside the accepted set, such as 0x200A in and
    // 0x200B out, or 0x2028 in and 0x2027 out.
    for (char16_t ch : {0x0009, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x200A, 0x2028,
                        0x2029, 0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(isUnicodeSpace(ch)) << std::hex << ch;
    }
    for (char16_t ch : {0x0008, 0x000E, 0x0041, 0x200B, 0x2027, 0x4E2D, 0xFEFF}) {
        EXPECT_FALSE(isUnicodeSpace(ch)) << std::hex << ch;
    }
}

TEST(CharacterClasses, CjkRangesWithInclusiveBounds) {
    // Each range is checked at both ends, which count as inside, and the rejected list holds
    // values right past them, such as 0x9FBF in and 0x9FC0 out, or 0xFE30 in and 0xFE2F out.
    for (char16_t ch : {0x4E00, 0x4E2D, 0x9FBF, 0x2E80, 0x2FDF, 0x2FF0, 0x3042, 0x30FF, 0x3100,
                        0x31BF, 0x31C0, 0x4DFF, 0xAC00, 0xD7AF, 0xF900, 0xFAFF, 0xFE30, 0xFE4F}) {
        EXPECT_TRUE(isCJKUnicode(ch)) << std::hex << ch;
    }
    for (char16_t ch :
         {0x0041, 0x9FC0, 0x2E7F, 0x2FE0, 0x2FEF, 0xD7B0, 0xFB00, 0xFE2F, 0xFE50, 0xFF01}) {
        EXPECT_FALSE(isCJKUnicode(ch)) << std::hex << ch;
    }
}

}  // namespace
