/*
 * Checks the text helpers of the network code. These are an MD5 digest with one-shot and
 * incremental forms, a Base64 encoder that writes into a bounded buffer or works in chunks with
 * carried state, and charset conversion between the Chinese national encodings and UTF-8. hexOf
 * prints digests as lowercase hex. encoded() wraps the bounded encoder and also checks that the
 * returned length matches the text and that the rest of the buffer is zero-filled.
 */
#include "game/Net/Base64.h"
#include "game/Net/Charset.h"
#include "game/Net/MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string hexOf(const std::uint8_t* bytes, std::size_t count) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        // High nibble first, so the byte 0x9a prints as "9a".
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

std::string encoded(const std::string& input, int outputSize = 512) {
    // Pre-filled with 'Z' so that any byte the encoder leaves unwritten would show.
    std::vector<char> output(outputSize, 'Z');
    const int length = base64EncodeToBuffer(input.data(), static_cast<int>(input.size()),
                                            output.data(), outputSize);
    // The returned length equals the string length, so a terminator is written right after the
    // text.
    EXPECT_EQ(static_cast<std::size_t>(length), strnlen(output.data(), output.size()));
    for (int i = length; i < outputSize; ++i) EXPECT_EQ('\0', output[i]);
    return std::string(output.data(), length);
}

// "中文" in the Chinese national encodings and in UTF-8.
const char kChineseGbk[] = "\xD6\xD0\xCE\xC4";
const char kChineseUtf8[] = "\xE4\xB8\xAD\xE6\x96\x87";

}  // namespace

TEST(MD5, DigestsOfTheReferenceSuite) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : cases) {
        std::uint8_t out[MD5_DIGEST_SIZE];
        // Known digests for short and block-crossing inputs, starting with the empty message.
        md5Digest(message, std::strlen(message), out);
        EXPECT_EQ(digest, hexOf(out, sizeof out)) << '"' << message << '"';
    }
}

TEST(MD5, PiecewiseUpdatesAcrossBlockEdgesGiveTheOneShotDigest) {
    std::string message;
    for (int i = 0; i < 1000; ++i) message += static_cast<char>('a' + i % 26);
    std::uint8_t whole[MD5_DIGEST_SIZE];
    md5Digest(message.data(), message.size(), whole);
    // The piece sizes straddle the 64-byte block and the 56-byte point where padding no longer
    // fits in the block.
    for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 200u}) {
        MD5Context context;
        md5Init(&context);
        for (std::size_t at = 0; at < message.size(); at += piece)
            md5Update(&context, message.data() + at, std::min(piece, message.size() - at));
        std::uint8_t pieces[MD5_DIGEST_SIZE];
        md5Final(pieces, &context);
        EXPECT_EQ(hexOf(whole, 16), hexOf(pieces, 16)) << "pieces of " << piece;
        const MD5Context cleared{};
        // md5Final leaves the context all zero.
        EXPECT_EQ(0, std::memcmp(&cleared, &context, sizeof context));
    }
}

TEST(MD5, PasswordDigestTextIsLowerCaseHexWithATerminatingZero) {
    char text[MD5_TEXT_SIZE];
    // 'Z' fill shows that the terminator after the 32 digits is written.
    std::memset(text, 'Z', sizeof text);
    passwordDigestText("abc", 3, text);
    EXPECT_STREQ("900150983cd24fb0d6963f7d28e17f72", text);
}

TEST(Base64, EncodingsWithPaddingAndLineFeeds) {
    // Every 3 bytes "MMM" encode to "TU1N", so 54 bytes make exactly one 72-character line.
    const std::string fiftyFour(54, 'M');  // "TU1N" per group
    std::string line;
    for (int i = 0; i < 18; ++i) line += "TU1N";
    const std::pair<std::string, std::string> cases[] = {
        {"", "\n"},
        {"a", "YQ==\n"},
        {"ab", "YWI=\n"},
        {"abc", "YWJj\n"},
        {std::string("\xFB\xFF\xBF", 3), "+/+/\n"},
        // Every 72 characters a line feed; a whole last line is followed by the final one.
        {fiftyFour, line + "\n\n"},
        {fiftyFour + "M", line + "\nTQ==\n"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(expected, encoded(input)) << input;
}

// 7-byte chunks never line up with 3-byte groups, so the state must carry one or two leftover
// bytes and the line position between calls.
TEST(Base64, ChunksCarryIncompleteGroupsAndLinePosition) {
    std::string input;
    // i * 13 truncated to a char spreads the 200 bytes over many values.
    for (int i = 0; i < 200; ++i) input += static_cast<char>(i * 13);
    Base64EncodeState state;
    base64InitEncodeState(&state);
    std::vector<char> out(400);
    int length = 0;
    for (std::size_t at = 0; at < input.size(); at += 7)
        length += base64EncodeChunk(input.data() + at,
                                    static_cast<int>(std::min<std::size_t>(7, input.size() - at)),
                                    out.data() + length, &state);
    // Finish flushes the last partial group with its padding and line feed. Its output must then
    // equal the one-shot encoding.
    length += base64EncodeFinish(out.data() + length, &state);
    EXPECT_EQ(encoded(input), std::string(out.data(), length));
}

TEST(Base64, OutputIsCutToItsSizeLessOneAndZeroFilled) {
    // A 4-byte buffer keeps 3 characters and a terminator, cutting "YWJj" to "YWJ".
    EXPECT_EQ("YWJ", encoded("abc", 4));
    // A 1-byte buffer holds only the terminator.
    EXPECT_EQ("", encoded("abc", 1));
    char untouched = 'Q';
    // A 0-byte buffer is not written at all.
    EXPECT_EQ(0, base64EncodeToBuffer("abc", 3, &untouched, 0));
    EXPECT_EQ('Q', untouched);
    // Value 64 is the padding character.
    EXPECT_EQ('=', base64ValueToChar(64));
}

TEST(Charset, ConvertsBetweenTheNationalEncodingsAndUtf8) {
    char out[32];
    std::memset(out, 'Z', sizeof out);
    // Four GBK bytes become six UTF-8 bytes, and the rest of the 32-byte buffer is zero-filled.
    ASSERT_EQ(0, gbkToUtf8(kChineseGbk, 4, out, sizeof out));
    EXPECT_EQ(0, std::memcmp(kChineseUtf8, out, 6));
    for (std::size_t i = 6; i < sizeof out; ++i) EXPECT_EQ('\0', out[i]);

    ASSERT_EQ(0, gb2312ToUtf8(kChineseGbk, 4, out, sizeof out));
    EXPECT_STREQ(kChineseUtf8, out);

    ASSERT_EQ(0, utf8ToGb2312(kChineseUtf8, 6, out, sizeof out));
    EXPECT_STREQ(kChineseGbk, out);
}

TEST(Charset, StopsAtAnUnconvertibleCharacterKeepingWhatCameBefore) {
    // "中" then U+1F600, which no Chinese national encoding has.
    const char input[] = "\xE4\xB8\xAD\xF0\x9F\x98\x80";
    char out[16];
    std::memset(out, 'Z', sizeof out);
    // Fails with -1 and keeps the 2-byte conversion of the first character, terminated.
    EXPECT_EQ(-1, utf8ToGb2312(input, sizeof input - 1, out, sizeof out));
    EXPECT_STREQ("\xD6\xD0", out);

    // A GBK byte pair that GB2312 lacks ("丂", 0x8140).
    EXPECT_EQ(-1, gb2312ToUtf8("\x81\x40", 2, out, sizeof out));
    EXPECT_EQ(0, gbkToUtf8("\x81\x40", 2, out, sizeof out));
    EXPECT_STREQ("\xE4\xB8\x82", out);
}

TEST(Charset, ExactFillHasNoTerminatorAndIsReadWithABoundedLength) {
    char field[6];
    // Six UTF-8 bytes fill the 6-byte field exactly, leaving no room for a terminator, and still
    // count as success.
    ASSERT_EQ(0, gbkToUtf8(kChineseGbk, 4, field, sizeof field));
    // textOfField bounds the read by the field size, so the missing terminator does not matter.
    EXPECT_EQ(std::string(kChineseUtf8), textOfField(field, sizeof field));

    char small[5];
    // A 5-byte field fits only the first 3-byte character, so the call returns -1 with that
    // character kept.
    EXPECT_EQ(-1, gbkToUtf8(kChineseGbk, 4, small, sizeof small));
    EXPECT_EQ(std::string(kChineseUtf8, 3), textOfField(small, sizeof small));

    char untouched[4] = {'a', 'b', 'c', 'd'};
    // An unknown charset name fails before anything is written.
    EXPECT_EQ(-1, convertCharset("no-such-charset", "utf-8", "x", 1, untouched, sizeof untouched));
    EXPECT_EQ('a', untouched[0]);
}
