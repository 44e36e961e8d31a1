/*
 * Checks the engine's color structs and blend-function constants. It covers default values and
 * conversions between three- and four-channel byte colors and float colors. It also covers the
 * float-to-byte channel rule, equality between byte and float colors, and the named constants.
 */
#include "engine/core/BlendFunc.h"
#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::Color4F;

TEST(Color, DefaultsAndByteConversions) {
    EXPECT_EQ(Color3B(), Color3B(0, 0, 0));
    EXPECT_EQ(Color4B(), Color4B(0, 0, 0, 0));  // transparent black
    // Widening from three channels sets alpha to 255; narrowing drops alpha.
    EXPECT_EQ(Color4B(Color3B(1, 2, 3)), Color4B(1, 2, 3, 255));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
    EXPECT_EQ(Color4F(), Color4F(0, 0, 0, 0));
    // Byte to float divides by 255, so 51 / 255 = 0.2.
    EXPECT_EQ(Color4F(Color3B(255, 0, 51)), Color4F(1, 0, 0.2f, 1));
}

// Float channels scale by 255, truncate and keep the low 8 bits; values beyond the int range
// saturate instead of being undefined.
TEST(Color, FloatChannelToByteTable) {
    struct Case {
        float channel;
        uint8_t expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Worked values: 0.5 * 255 = 127.5 truncates to 127, and 1.2 * 255 = 306 keeps its low 8 bits,
    // 306 - 256 = 50. Also, -0.001 * 255 truncates to 0, and NaN gives 0.
    const std::vector<Case> cases = {
        {0.0f, 0},    {0.5f, 127}, {1.0f, 255}, {1.2f, 50},
        {-0.001f, 0}, {-1.0f, 1},  // -255 keeps its low 8 bits
        {1e20f, 255}, {inf, 255},  {-inf, 0},   {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        // Each case goes through both the three-channel and the four-channel conversion, on the
        // red and alpha channels.
        EXPECT_EQ(Color3B(Color4F(c.channel, 0, 0, 0)).r, c.expected) << c.channel;
        EXPECT_EQ(Color4B(Color4F(0, 0, 0, c.channel)).a, c.expected) << c.channel;
    }
    EXPECT_EQ(Color3B(Color4F(0.5f, 1, 0, 1)), Color3B(127, 255, 0));
}

TEST(Color, MixedComparisons) {
    // With the byte color on the left, each float is scaled by 255 and truncated, so 0.5 matches
    // 127 and not 128.
    EXPECT_TRUE(Color4B(127, 127, 127, 127) == Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(Color4B(127, 127, 127, 128) != Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(Color4B(50, 0, 0, 0) == Color4F(1.2f, 0, 0, 0));  // 306 is compared whole
    const Color4B bytes(12, 34, 56, 78);
    // A float color built from bytes compares equal to those bytes.
    EXPECT_TRUE(Color4F(bytes) == bytes);
    // With the float color on the left, 0.5 and byte 127 compare unequal, so operand order changes
    // the result.
    EXPECT_TRUE(Color4F(0.5f, 0, 0, 0) != Color4B(127, 0, 0, 0));
    EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
}

TEST(Color, NamedConstants) {
    EXPECT_EQ(Color3B::ORANGE, Color3B(255, 127, 0));
    EXPECT_EQ(Color3B::GRAY, Color3B(166, 166, 166));
    EXPECT_EQ(Color4B::BLACK, Color4B(0, 0, 0, 255));
    EXPECT_EQ(Color4B::WHITE, Color4B(255, 255, 255, 255));
    EXPECT_EQ(Color4F::ORANGE, Color4F(1, 0.5f, 0, 1));
    EXPECT_EQ(Color4F::GRAY, Color4F(0.65f, 0.65f, 0.65f, 1));
    EXPECT_EQ(Color4F::MAGENTA, Color4F(1, 0, 1, 1));
}

TEST(BlendFunc, ConstantsHoldTheirGlFactors) {
    struct Case {
        BlendFunc func;
        uint32_t src, dst;
    };
    // Each case pairs a constant with the source and destination factors it must equal.
    const std::vector<Case> cases = {
        {BlendFunc::DISABLE, 1, 0},
        {BlendFunc::ALPHA_PREMULTIPLIED, 1, 0x0303},
        {BlendFunc::ALPHA_NON_PREMULTIPLIED, 0x0302, 0x0303},
        {BlendFunc::ADDITIVE, 0x0302, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.func, (BlendFunc{c.src, c.dst}));
    }
    // These two share a source factor, so this checks that they differ in the destination factor.
    EXPECT_NE(BlendFunc::ADDITIVE, BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

}  // namespace
