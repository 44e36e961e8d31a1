// ETC1 and PVRTC software decoding against hand-built blocks.
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/ETC1Decoder.h"
#include "engine/renderer/PVRTCDecoder.h"

namespace engine {
namespace {

using Bytes = std::vector<uint8_t>;
using Rgb = std::array<int, 3>;
using Rgba = std::array<int, 4>;

Rgb rgbAt(const Bytes& pixels, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
}

Rgba rgbaAt(const Bytes& pixels, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Individual mode, both halves grey 0x88, table 0 (steps 2 and 8). Pixel (1, 0) takes the
// large step, pixel (0, 1) the negative small one; the rest +2.
const Bytes kIndividualBlock = {0x88, 0x88, 0x88, 0x00, 0x00, 0x02, 0x00, 0x10};

// Differential mode, flipped (top and bottom halves): red 31 and 31 - 1, table 7 in both,
// every pixel -183 (clamped at 0).
const Bytes kDifferentialBlock = {0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(ETC1Decoder, IndividualModeAddsTheModifierOfEachPixel) {
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(
        etc1DecodeImage(kIndividualBlock.data(), kIndividualBlock.size(), out.data(), 4, 4, 3, 12),
        0);
    EXPECT_EQ(rgbAt(out, 4, 0, 0), (Rgb{138, 138, 138}));
    EXPECT_EQ(rgbAt(out, 4, 1, 0), (Rgb{144, 144, 144}));
    EXPECT_EQ(rgbAt(out, 4, 0, 1), (Rgb{134, 134, 134}));
    EXPECT_EQ(rgbAt(out, 4, 3, 3), (Rgb{138, 138, 138}));
}

TEST(ETC1Decoder, DifferentialFlippedBlockUsesTheDeltaForTheBottomHalfAndClamps) {
    Bytes out(4 * 4 * 3);
    ASSERT_EQ(etc1DecodeImage(kDifferentialBlock.data(), kDifferentialBlock.size(), out.data(), 4,
                              4, 3, 12),
              0);
    EXPECT_EQ(rgbAt(out, 4, 3, 1), (Rgb{255 - 183, 0, 0}));
    EXPECT_EQ(rgbAt(out, 4, 0, 2), (Rgb{247 - 183, 0, 0}));
}

TEST(ETC1Decoder, WritesRGB565WordsAtTheCallersStride) {
    const int stride = 10;  // 4 pixels of 2 bytes and 2 bytes of padding
    Bytes out(static_cast<size_t>(stride) * 4, 0xEE);
    ASSERT_EQ(etc1DecodeImage(kDifferentialBlock.data(), kDifferentialBlock.size(), out.data(), 4,
                              4, 2, stride),
              0);
    // (72, 0, 0) -> red 9 in bits 11-15.
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0x48);
    EXPECT_EQ(out[8], 0xEE);  // padding untouched
}

TEST(ETC1Decoder, ClipsBlocksToTheImage) {
    // 5 x 3: two blocks across, one down; only the image's pixels are written.
    Bytes blocks = kIndividualBlock;
    blocks.insert(blocks.end(), kDifferentialBlock.begin(), kDifferentialBlock.end());
    Bytes out(5 * 3 * 3 + 1, 0xEE);
    ASSERT_EQ(etc1DecodeImage(blocks.data(), blocks.size(), out.data(), 5, 3, 3, 15), 0);
    EXPECT_EQ(rgbAt(out, 5, 4, 0), (Rgb{72, 0, 0}));
    EXPECT_EQ(out.back(), 0xEE);
}

TEST(ETC1Decoder, RefusesBadArgumentsWithoutWriting) {
    Bytes out(4 * 4 * 4, 0xEE);
    EXPECT_EQ(etc1DecodeImage(kIndividualBlock.data(), 8, out.data(), 4, 4, 4, 16), -1);
    EXPECT_EQ(etc1DecodeImage(kIndividualBlock.data(), 7, out.data(), 4, 4, 3, 12), -1);
    EXPECT_EQ(etc1DecodeImage(kIndividualBlock.data(), 8, out.data(), 4, 4, 3, 11), -1);
    EXPECT_EQ(etc1DecodeImage(kIndividualBlock.data(), 8, out.data(), 8, 4, 3, 24), -1);
    EXPECT_EQ(out, Bytes(out.size(), 0xEE));
}

// PVRTC blocks: modulation word, then colour word (both little-endian).
void putBlock(Bytes& data, size_t index, uint32_t modulation, uint32_t colours) {
    for (int i = 0; i < 4; ++i) {
        data[index * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
        data[index * 8 + 4 + i] = static_cast<uint8_t>(colours >> (8 * i));
    }
}

// Colour A opaque black, colour B opaque white.
constexpr uint32_t kBlackToWhite = 0xFFFF8000u;
constexpr uint32_t kOpaqueRed = 0xFC00FC00u;

Bytes uniformPvrtc(size_t blocks, uint32_t modulation, uint32_t colours) {
    Bytes data(blocks * 8);
    for (size_t i = 0; i < blocks; ++i) {
        putBlock(data, i, modulation, colours);
    }
    return data;
}

TEST(PVRTCDecoder, FourBitModulationWeights) {
    const struct {
        uint32_t modulation;
        uint32_t colours;
        Rgba expected;
    } cases[] = {
        {0x00000000, kBlackToWhite, {0, 0, 0, 255}},
        {0xFFFFFFFF, kBlackToWhite, {255, 255, 255, 255}},
        {0x55555555, kBlackToWhite, {96, 96, 96, 255}},     // 3/8
        {0xAAAAAAAA, kBlackToWhite, {159, 159, 159, 255}},  // 5/8
        // Punch-through mode (colour bit 0): code 2 is half way and transparent.
        {0xAAAAAAAA, kBlackToWhite | 1, {128, 128, 128, 0}},
        {0x55555555, kBlackToWhite | 1, {128, 128, 128, 255}},
    };
    for (const auto& c : cases) {
        const Bytes data = uniformPvrtc(4, c.modulation, c.colours);
        Bytes out(8 * 8 * 4);
        ASSERT_TRUE(pvrtcDecode(data.data(), data.size(), 8, 8, out.data(), false));
        EXPECT_EQ(rgbaAt(out, 8, 5, 6), c.expected) << std::hex << c.modulation;
    }
}

TEST(PVRTCDecoder, TwoBitDirectModeTakesOneBitPerPixel) {
    // Each row byte 0x0F: the left four pixels of a block are white, the right four black.
    const Bytes data = uniformPvrtc(4, 0x0F0F0F0F, kBlackToWhite);
    Bytes out(16 * 8 * 4);
    ASSERT_TRUE(pvrtcDecode(data.data(), data.size(), 16, 8, out.data(), true));
    EXPECT_EQ(rgbaAt(out, 16, 2, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(rgbaAt(out, 16, 6, 1), (Rgba{0, 0, 0, 255}));
}

TEST(PVRTCDecoder, TwoBitInterpolatedModeFillsPixelsFromNeighbours) {
    // Checkerboard mode; every stored value is the full weight, so the pixels between them
    // average to it as well.
    const Bytes data = uniformPvrtc(4, 0xFFFFFFFE, kBlackToWhite | 1);
    Bytes out(16 * 8 * 4);
    ASSERT_TRUE(pvrtcDecode(data.data(), data.size(), 16, 8, out.data(), true));
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(rgbaAt(out, 16, x, 1), (Rgba{255, 255, 255, 255})) << x;
    }
}

TEST(PVRTCDecoder, BlocksAreReadInTwiddledOrder) {
    // 16 x 8 pixels: 4 x 2 blocks. Block (3, 0) is stored sixth (row bit 0, column bits 1
    // and 2); the pixel at its centre takes its colour alone.
    Bytes data = uniformPvrtc(8, 0, kBlackToWhite);
    putBlock(data, 6, 0, kOpaqueRed);
    Bytes out(16 * 8 * 4);
    ASSERT_TRUE(pvrtcDecode(data.data(), data.size(), 16, 8, out.data(), false));
    EXPECT_EQ(rgbaAt(out, 16, 3 * 4 + 2, 2), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(rgbaAt(out, 16, 2 * 4 + 2, 2), (Rgba{0, 0, 0, 255}));
}

TEST(PVRTCDecoder, SizesThatAreNotPowersOfTwoStayInsideTheBuffers) {
    for (const auto& size : {std::array<int, 2>{24, 12}, {12, 20}, {10, 6}, {3, 3}, {40, 8}}) {
        for (bool twoBit : {false, true}) {
            const size_t length = pvrtcDataLength(size[0], size[1], twoBit);
            Bytes data(length, 0x5A);
            Bytes out(static_cast<size_t>(size[0]) * size[1] * 4);
            EXPECT_TRUE(
                pvrtcDecode(data.data(), data.size(), size[0], size[1], out.data(), twoBit));
        }
    }
}

TEST(PVRTCDecoder, RefusesInputShorterThanTheBlocks) {
    const Bytes data(pvrtcDataLength(8, 8, false) - 1);
    Bytes out(8 * 8 * 4, 0xEE);
    EXPECT_FALSE(pvrtcDecode(data.data(), data.size(), 8, 8, out.data(), false));
    EXPECT_EQ(out, Bytes(out.size(), 0xEE));
    // Small images still take two blocks each way.
    EXPECT_EQ(pvrtcDataLength(4, 4, false), 32u);
    EXPECT_EQ(pvrtcDataLength(8, 4, true), 32u);
}

}  // namespace
}  // namespace engine
