#include "engine/renderer/BlockTextureDecoders.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;
using Texel = std::array<int, 4>;

Texel texelAt(const Bytes& pixels, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

using Decoder = void (*)(const uint8_t*, size_t, uint8_t*, int, int, BlockKind);

// Decodes into a zeroed width x height RGBA buffer, as the image readers do.
Bytes decodeWith(Decoder decoder, const Bytes& blocks, int width, int height, BlockKind kind) {
    Bytes out(static_cast<size_t>(width) * height * 4, 0);
    decoder(blocks.data(), blocks.size(), out.data(), width, height, kind);
    return out;
}

TEST(S3TCDecoder, DXT1FourColourPaletteRoundsByTwentyOneSixtyFourths) {
    // White over black; texels 0..3 take palette entries 0..3.
    const Bytes block = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0x00, 0x00, 0x00};
    const Bytes out = decodeWith(s3tcDecode, block, 4, 4, BlockKind::ColourOnly);
    EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{248, 255, 248, 255}));
    EXPECT_EQ(texelAt(out, 4, 1, 0), (Texel{0, 0, 0, 255}));
    EXPECT_EQ(texelAt(out, 4, 2, 0), (Texel{162, 167, 162, 255}));
    EXPECT_EQ(texelAt(out, 4, 3, 0), (Texel{81, 83, 81, 255}));
}

TEST(S3TCDecoder, DXT1EqualColoursUseThreeColourModeWithTransparentBlack) {
    const Bytes block = {0x1F, 0x00, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00};
    const Bytes out = decodeWith(s3tcDecode, block, 4, 4, BlockKind::ColourOnly);
    EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{0, 0, 248, 255}));
    EXPECT_EQ(texelAt(out, 4, 3, 0), (Texel{0, 0, 0, 0}));
}

TEST(S3TCDecoder, DXT3NibbleTimesSeventeenIsTheAlpha) {
    Bytes block(16, 0);
    block[0] = 0x0A;                   // texel 0 alpha nibble 0xA
    block[8] = 0x00, block[9] = 0xF8;  // colour 0 pure red
    const Bytes out = decodeWith(s3tcDecode, block, 4, 4, BlockKind::ExplicitAlpha);
    EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{248, 0, 0, 170}));
    EXPECT_EQ(texelAt(out, 4, 1, 0)[3], 0);
}

TEST(S3TCDecoder, DXT5AlphaPalettes) {
    struct Case {
        uint8_t a0, a1, indexBits;  // indices of texels 0 and 1 (3 bits each)
        int alpha0, alpha1;
    } cases[] = {
        // Equal end points: six-value mode, indices 6 and 7 are 0 and 255.
        {100, 100, 6 | 7 << 3, 0, 255},
        // Eight-value mode: index 7 is (a0 + 6 a1) / 7, index 2 (6 a0 + a1) / 7.
        {200, 10, 7 | 2 << 3, (200 + 60) / 7, (1200 + 10) / 7},
    };
    for (const Case& c : cases) {
        Bytes block(16, 0);
        block[0] = c.a0;
        block[1] = c.a1;
        block[2] = c.indexBits;
        const Bytes out = decodeWith(s3tcDecode, block, 4, 4, BlockKind::InterpolatedAlpha);
        EXPECT_EQ(texelAt(out, 4, 0, 0)[3], c.alpha0);
        EXPECT_EQ(texelAt(out, 4, 1, 0)[3], c.alpha1);
        EXPECT_EQ(texelAt(out, 4, 2, 0)[3], c.a0);  // index 0
    }
}

TEST(S3TCDecoder, PartialBlockRowsStayZero) {
    // 8 x 6: two blocks across, one block row; rows 4 and 5 are a partial block.
    const Bytes blocks = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    const Bytes out = decodeWith(s3tcDecode, blocks, 8, 6, BlockKind::ColourOnly);
    EXPECT_NE(texelAt(out, 8, 7, 3), (Texel{0, 0, 0, 0}));
    for (int y = 4; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(texelAt(out, 8, x, y), (Texel{0, 0, 0, 0})) << x << "," << y;
        }
    }
}

TEST(S3TCDecoder, StopsAtTheEndOfTheInput) {
    // Four blocks needed, one given: the rest is left alone.
    const Bytes one = {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const Bytes out = decodeWith(s3tcDecode, one, 8, 8, BlockKind::ColourOnly);
    EXPECT_EQ(texelAt(out, 8, 0, 0), (Texel{248, 255, 248, 255}));
    EXPECT_EQ(texelAt(out, 8, 4, 0), (Texel{0, 0, 0, 0}));
    EXPECT_EQ(texelAt(out, 8, 0, 4), (Texel{0, 0, 0, 0}));
}

TEST(ATITCDecoder, WritesRedGreenBlueAlphaInThatOrder) {
    // Colour 0 (5-5-5) pure red, colour 1 (5-6-5) pure blue; texels take entries 0, 3, 1.
    const Bytes block = {0x00, 0x7C, 0x1F, 0x00, 0x0C | 1 << 4, 0x00, 0x00, 0x00};
    const Bytes out = decodeWith(atitcDecode, block, 4, 4, BlockKind::ColourOnly);
    EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{248, 0, 0, 255}));
    EXPECT_EQ(texelAt(out, 4, 1, 0), (Texel{0, 0, 248, 255}));
    EXPECT_EQ(texelAt(out, 4, 2, 0), (Texel{162, 0, 81, 255}));
}

TEST(ATITCDecoder, ModeBitGivesTransparentBlackAndAQuarterStepBelowColourZero) {
    // Colour 0 red with the mode bit, colour 1 blue: entry 1 = colour 0 - colour 1 / 4 per
    // channel, blue going below zero and borrowing one from red.
    const Bytes block = {0x00, 0xFC, 0x1F, 0x00, 0x00 | 1 << 2 | 2 << 4 | 3 << 6, 0, 0, 0};
    const Bytes out = decodeWith(atitcDecode, block, 4, 4, BlockKind::ColourOnly);
    EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{0, 0, 0, 0}));
    EXPECT_EQ(texelAt(out, 4, 1, 0), (Texel{247, 0, 194, 255}));
    EXPECT_EQ(texelAt(out, 4, 2, 0), (Texel{248, 0, 0, 255}));
    EXPECT_EQ(texelAt(out, 4, 3, 0), (Texel{0, 0, 248, 255}));
}

TEST(ATITCDecoder, ExplicitAlphaSharesTheAlphaHalf) {
    Bytes block(16, 0);
    block[0] = 0x0F;
    block[8] = 0x00, block[9] = 0x7C;  // colour 0 red
    const Bytes out = decodeWith(atitcDecode, block, 4, 4, BlockKind::ExplicitAlpha);
    EXPECT_EQ(texelAt(out, 4, 0, 0), (Texel{248, 0, 0, 255}));
    EXPECT_EQ(texelAt(out, 4, 1, 0), (Texel{248, 0, 0, 0}));
}

TEST(BlockTextureDecoders, DataLengthCountsWholeBlocks) {
    EXPECT_EQ(blockDataLength(8, 6, BlockKind::ColourOnly), 16u);
    EXPECT_EQ(blockDataLength(8, 8, BlockKind::InterpolatedAlpha), 64u);
    EXPECT_EQ(blockDataLength(3, 3, BlockKind::ColourOnly), 0u);
}

}  // namespace
}  // namespace engine
