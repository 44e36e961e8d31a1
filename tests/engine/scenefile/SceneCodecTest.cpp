// The value encodings of scene files: integers, floats and strings as the writer makes them
// and the reader takes them, field by field and over many values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/scenefile/SceneReader.h"
#include "tests/engine/scenefile/SceneFileTestSupport.h"
#include "tools/scenefile/SceneWriter.h"

namespace scenefile {
namespace {

using testing_support::readerOver;

// A byte after every field, so a test sees that the field took exactly its bytes.
constexpr unsigned char kMarker = 0xA5;

// Builds a byte string from ints. Values above 127, such as the marker, are kept through the char
// cast.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) out.push_back(static_cast<char>(value));
    return out;
}

class SceneCodecTest : public testing_support::SceneFileTest {};

struct IntegerCase {
    bool isSigned;
    int32_t value;
    std::string encoded;
};

TEST_F(SceneCodecTest, IntegersHaveTheirKnownCodes) {
    const std::vector<IntegerCase> cases = {
        {false, 0, bytes({0x01})},
        {false, 1, bytes({0x02})},
        {false, 2, bytes({0x06})},
        {false, 4, bytes({0x14})},
        {false, 5, bytes({0x0C})},
        {false, 30, bytes({0xF0, 0x01})},
        {false, 255, bytes({0x00, 0x01, 0x00})},
        {true, 0, bytes({0x01})},
        {true, 1, bytes({0x06})},
        {true, -1, bytes({0x02})},
        {true, 5, bytes({0x68})},
        {true, -5, bytes({0x28})},
        {true, 100, bytes({0x80, 0x49})},
    };
    // Each case checks both directions: the writer produces exactly these bytes, and the reader
    // recovers the value and stops right before the marker.
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE((c.isSigned ? "signed " : "unsigned ") + std::to_string(c.value));
        const std::string written = c.isSigned
                                        ? scenetool::encodeSigned(c.value)
                                        : scenetool::encodeUnsigned(static_cast<uint32_t>(c.value));
        EXPECT_EQ(written, c.encoded);
        // The marker sits right after the field, so reading one byte too many or too few shows up
        // as a wrong marker.
        auto codec = readerOver(c.encoded + static_cast<char>(kMarker));
        EXPECT_EQ(codec->readInt(c.isSigned), c.value);
        EXPECT_EQ(codec->readByte(), kMarker);
        EXPECT_FALSE(codec->hasFailed());
    }
}

struct FloatCase {
    std::string encoded;
    float value;
};

TEST_F(SceneCodecTest, FloatsFollowTheirTypeByte) {
    const std::vector<FloatCase> cases = {
        {bytes({0x00}), 0.0f},
        {bytes({0x01}), 1.0f},
        {bytes({0x02}), -1.0f},
        {bytes({0x03}), 0.5f},
        {bytes({0x04, 0x28}), -5.0f},
        {bytes({0x05, 0x00, 0x00, 0x80, 0x3F}), 1.0f},
        // Any type above 4 is followed by the 4 bytes of a single.
        {bytes({0x09, 0x00, 0x00, 0x20, 0xC1}), -10.0f},
    };
    for (const FloatCase& c : cases) {
        auto codec = readerOver(c.encoded + static_cast<char>(kMarker));
        // The comparison is exact, because each value here is exactly representable as a float.
        EXPECT_EQ(codec->readFloat(), c.value);
        EXPECT_EQ(codec->readByte(), kMarker);
    }
}

TEST_F(SceneCodecTest, StringsEndAtAZeroByteButTakeTheirWholeLength) {
    // Each string is a two-byte length followed by that many bytes. The second one declares 3
    // bytes ('a', 0, 'b'): the text stops at the zero, but all three bytes are consumed, so the
    // marker comes next.
    auto codec = readerOver(bytes({0x00, 0x00, 0x00, 0x03, 'a', 0x00, 'b', kMarker}));
    EXPECT_EQ(codec->readUTF8(), "");
    EXPECT_EQ(codec->readUTF8(), "a");
    EXPECT_EQ(codec->readByte(), kMarker);
    EXPECT_FALSE(codec->hasFailed());
}

TEST_F(SceneCodecTest, EveryWrittenValueReadsBack) {
    std::vector<uint32_t> unsignedValues = {0u,          1u,          2u,         3u,     127u,
                                            128u,        255u,        256u,       65535u, 65536u,
                                            0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu};
    std::vector<int32_t> signedValues = {0,
                                         1,
                                         -1,
                                         63,
                                         -64,
                                         1000,
                                         -1000,
                                         std::numeric_limits<int32_t>::max(),
                                         std::numeric_limits<int32_t>::min() + 1};
    std::vector<float> floats = {0.0f,
                                 1.0f,
                                 -1.0f,
                                 0.5f,
                                 3.0f,
                                 -123456.0f,
                                 0.1f,
                                 1e-40f,
                                 1e30f,
                                 -1e30f,
                                 std::numeric_limits<float>::infinity()};
    // The seed is fixed, so every run builds the same stream.
    std::mt19937 random(24);
    for (int i = 0; i < 500; ++i) {
        // Shifting right by 0 to 31 bits spreads the values from full width down to small ones,
        // which reaches codes of every length.
        unsignedValues.push_back(static_cast<uint32_t>(random()) >> (random() % 32));
        signedValues.push_back(static_cast<int32_t>(random()) >> (random() % 32));
        floats.push_back(std::uniform_real_distribution<float>(-1e6f, 1e6f)(random));
        // Whole numbers from -1000 to 999 are added alongside the spread-out reals.
        floats.push_back(static_cast<float>(static_cast<int>(random() % 2000) - 1000));
    }

    // All values are written back to back in one stream. A read that takes the wrong number of
    // bytes throws off every later read, and ASSERT stops at the first mismatch.
    std::string stream;
    for (uint32_t v : unsignedValues) stream += scenetool::encodeUnsigned(v);
    for (int32_t v : signedValues) stream += scenetool::encodeSigned(v);
    for (float v : floats) stream += scenetool::encodeFloat(v);
    stream.push_back(static_cast<char>(kMarker));

    auto codec = readerOver(stream);
    // The cast back is needed because `readInt` returns a signed value.
    for (uint32_t v : unsignedValues) ASSERT_EQ(static_cast<uint32_t>(codec->readInt(false)), v);
    for (int32_t v : signedValues) ASSERT_EQ(codec->readInt(true), v);
    for (float v : floats) ASSERT_EQ(codec->readFloat(), v);
    EXPECT_EQ(codec->readByte(), kMarker);
    EXPECT_FALSE(codec->hasFailed());

    // NaN never compares equal to itself, so only `isnan` can check it.
    auto nan = readerOver(scenetool::encodeFloat(std::nan("")));
    EXPECT_TRUE(std::isnan(nan->readFloat()));
}

TEST_F(SceneCodecTest, ReadsPastTheEndGiveNothingAndEndTheRead) {
    auto codec = readerOver(bytes({0x00, 0x00}));  // 16 zero bits: an unfinished integer
    EXPECT_EQ(codec->readInt(false), 0);
    EXPECT_TRUE(codec->hasFailed());
    // Once the read has failed, later reads give zero or an empty string.
    EXPECT_EQ(codec->readByte(), 0);
    EXPECT_EQ(codec->readUTF8(), "");

    // The declared length is 5, but only 2 bytes follow.
    auto cut = readerOver(bytes({0x00, 0x05, 'a', 'b'}));
    EXPECT_EQ(cut->readUTF8(), "");
    EXPECT_TRUE(cut->hasFailed());

    // Type 5 needs four more bytes, and only two are present.
    auto shortFloat = readerOver(bytes({0x05, 0x00, 0x00}));
    EXPECT_EQ(shortFloat->readFloat(), 0.0f);
    EXPECT_TRUE(shortFloat->hasFailed());
}

TEST_F(SceneCodecTest, IntegerCodesOfSixtyFourZeroBitsAreRefused) {
    // The trailing eight zero bytes give the read something to consume after the code, so this
    // case tests only the code's length.
    const std::string sixtyThree = std::string(7, '\0') + bytes({0x80}) + std::string(8, '\0');
    // 63 zero bits and a one: the largest code there is, read in 64 bits.
    auto longest = readerOver(sixtyThree);
    longest->readInt(false);
    EXPECT_FALSE(longest->hasFailed());

    // Captures standard output so the printed damage message can be checked word for word.
    test_support::StandardOutputCapture capture;
    // Eight zero bytes make 64 zero bits, one more than the longest accepted code.
    auto tooLong = readerOver(std::string(8, '\0') + bytes({0x01}) + std::string(8, '\0'));
    EXPECT_EQ(tooLong->readInt(false), 0);
    EXPECT_TRUE(tooLong->hasFailed());
    EXPECT_EQ(capture.text(), "Damaged scene file: integer code too long\n");
}

}  // namespace
}  // namespace scenefile
