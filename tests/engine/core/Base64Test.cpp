/*
 * Drives engine::base64Decode over a table of inputs and over its failure paths. Standard output
 * and standard error are both captured, so each case can check exactly what was printed. The
 * decode helper reports the length, the bytes, whether a buffer was left and the captured text,
 * and frees the buffer itself.
 */
#include "engine/core/Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/StandardOutputCapture.h"

namespace {

using test_support::StandardOutputCapture;

struct Decoded {
    int length;
    std::string bytes;
    bool hasBuffer;
    std::string out, err;
};

Decoded decode(const std::string& text) {
    StandardOutputCapture out;
    StandardOutputCapture err(StandardOutputCapture::Stream::error);
    // Seeded with a non-null value so the failure cases can see that the decoder writes null back.
    unsigned char* buffer = reinterpret_cast<unsigned char*>(1);
    const int n = engine::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<unsigned int>(text.size()), &buffer);
    Decoded d;
    d.out = out.text();
    d.err = err.text();
    d.length = n;
    d.hasBuffer = buffer != nullptr;
    // Bytes are copied only for a positive length; free of a null pointer does nothing.
    if (buffer && n > 0) {
        d.bytes.assign(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    std::free(buffer);
    return d;
}

TEST(Base64Decode, Table) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Line breaks and characters outside the alphabet, such as '!', are skipped.
    const std::vector<Case> cases = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TW\nFu\r\n", "Man"},
        {"TWFuTWFu", "ManMan"},
        {"TWFuTQ==TWFu", "ManM"},  // the first '=' ends the text
        {"//79", "\xFF\xFE\xFD"},
        {"+/+/", "\xFB\xFF\xBF"},
        {"AAAA", std::string(3, '\0')},
        {"TW!Fu", "Man"},
    };
    for (const Case& c : cases) {
        const Decoded d = decode(c.text);
        EXPECT_EQ(d.length, static_cast<int>(c.expected.size())) << c.text;
        EXPECT_EQ(d.bytes, c.expected) << c.text;
        // Successful decodes print nothing on either stream.
        EXPECT_EQ(d.out + d.err, "") << c.text;
    }
}

TEST(Base64Decode, LonePaddedCharacterFailsWithBothMessages) {
    // A group of one character plus padding cannot form a byte, so the whole decode fails even
    // though the valid 'TWFu' comes first.
    const Decoded d = decode("TWFuT===");
    EXPECT_EQ(d.length, 0);
    EXPECT_FALSE(d.hasBuffer);
    EXPECT_EQ(d.err, "base64Decode: encoding incomplete: at least 2 bits missing");
    // One message lands on each stream.
    EXPECT_EQ(d.out, "Base64Utils: error decoding");

    EXPECT_EQ(decode("T===").length, 0);
}

TEST(Base64Decode, UnfinishedGroupWithoutPaddingIsDroppedSilently) {
    // Without padding, an unfinished trailing group is discarded, so each of these yields nothing,
    // no buffer and no message.
    for (const std::string text : {"TWE", "T", "", "===", "!!!!"}) {
        const Decoded d = decode(text);
        EXPECT_EQ(d.length, 0) << text;
        EXPECT_FALSE(d.hasBuffer) << text;
        EXPECT_EQ(d.out + d.err, "") << text;
    }
    // Complete groups before the unfinished one are still returned.
    EXPECT_EQ(decode("TWFuTW").bytes, "Man");
}

}  // namespace
