/*
 * Checks convertDataToFormat byte by byte against a table of source and target format pairs, then
 * checks the pairs it refuses and the per-format traits table. A supported conversion returns the
 * target format and a new buffer, which the caller frees with std::free. A refused conversion
 * returns the source format and hands back the input pointer and length unchanged. Expected bytes
 * hold 16-bit words low byte first, and only whole source pixels are converted.
 */
#include "engine/renderer/PixelFormatConversion.h"

#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// One row of the table; name becomes the generated test's suffix, so it must be unique and made
// only of letters, digits and underscores, as gtest requires.
struct ConversionCase {
    const char* name;
    PixelFormat source;
    PixelFormat target;
    Bytes input;
    Bytes expected;
};

class PixelFormatConversion : public ::testing::TestWithParam<ConversionCase> {};

// Every row runs through this body. For RGB888 {0xFF, 0x00, 0xFF} to RGB565, red and blue each
// keep their top five bits (31) and green keeps none, giving 0xF81F, stored as {0x1F, 0xF8}.
TEST_P(PixelFormatConversion, ConvertsEveryWholePixel) {
    const ConversionCase& c = GetParam();
    unsigned char* out = nullptr;
    size_t outLength = 0;
    // The output length comes back through outLength; a trailing partial source pixel is dropped
    // rather than padded, as the seven-byte RGB888 row shows, where two pixels come out.
    const PixelFormat produced =
        convertDataToFormat(c.input.data(), c.input.size(), c.source, c.target, &out, &outLength);
    ASSERT_EQ(produced, c.target);
    // A real conversion never returns the input itself; since the test frees out with std::free,
    // the converter's buffer must come from the malloc family.
    ASSERT_NE(out, c.input.data());
    // The grey rows agree with luma weights 0.299, 0.587 and 0.114 plus rounding: green 255 gives
    // 149.7, expected 150, and RGB {10, 20, 30} gives 18.15, expected 18. RGB5A1 sets its low bit
    // only for an alpha of 128 or more, as the 127 and 128 rows show.
    EXPECT_EQ(Bytes(out, out + outLength), c.expected);
    std::free(out);
}

// 16-bit words are written little-endian: low byte first.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelFormatConversion,
    ::testing::Values(
        ConversionCase{"I8ToRGBA8888",
                       PixelFormat::I8,
                       PixelFormat::RGBA8888,
                       {0x80, 0x10},
                       {0x80, 0x80, 0x80, 0xFF, 0x10, 0x10, 0x10, 0xFF}},
        ConversionCase{"I8ToRGB565", PixelFormat::I8, PixelFormat::RGB565, {0xFF}, {0xFF, 0xFF}},
        ConversionCase{
            "I8ToRGBA4444", PixelFormat::I8, PixelFormat::RGBA4444, {0x90}, {0x9F, 0x99}},
        ConversionCase{"I8ToAI88", PixelFormat::I8, PixelFormat::AI88, {0x42}, {0x42, 0xFF}},
        ConversionCase{"AI88ToA8", PixelFormat::AI88, PixelFormat::A8, {10, 20, 30, 40}, {20, 40}},
        ConversionCase{"AI88ToRGB5A1ClearsAlphaBelowHalf",
                       PixelFormat::AI88,
                       PixelFormat::RGB5A1,
                       {0xFF, 127},
                       {0xFE, 0xFF}},
        ConversionCase{
            "AI88ToRGBA8888", PixelFormat::AI88, PixelFormat::RGBA8888, {7, 9}, {7, 7, 7, 9}},
        ConversionCase{
            "RGB888ToA8GivesGrey", PixelFormat::RGB888, PixelFormat::A8, {255, 0, 0}, {76}},
        ConversionCase{"RGB888ToRGB5A1SetsAlphaBit",
                       PixelFormat::RGB888,
                       PixelFormat::RGB5A1,
                       {0, 0, 0},
                       {0x01, 0x00}},
        ConversionCase{"RGB888ToRGB565",
                       PixelFormat::RGB888,
                       PixelFormat::RGB565,
                       {0xFF, 0x00, 0xFF},
                       {0x1F, 0xF8}},
        ConversionCase{"RGB888DropsTrailingPartialPixel",
                       PixelFormat::RGB888,
                       PixelFormat::RGBA8888,
                       {1, 2, 3, 4, 5, 6, 7},
                       {1, 2, 3, 255, 4, 5, 6, 255}},
        ConversionCase{"RGBA8888ToRGB5A1Alpha127ClearsBit",
                       PixelFormat::RGBA8888,
                       PixelFormat::RGB5A1,
                       {0, 0, 0, 127},
                       {0x00, 0x00}},
        ConversionCase{"RGBA8888ToRGB5A1Alpha128SetsBit",
                       PixelFormat::RGBA8888,
                       PixelFormat::RGB5A1,
                       {0, 0, 0, 128},
                       {0x01, 0x00}},
        ConversionCase{
            "RGBA8888ToAI88", PixelFormat::RGBA8888, PixelFormat::AI88, {10, 20, 30, 40}, {18, 40}},
        ConversionCase{"RGBA8888ToRGBA4444",
                       PixelFormat::RGBA8888,
                       PixelFormat::RGBA4444,
                       {0xF0, 0xE0, 0xD0, 0xC0},
                       {0xDC, 0xFE}},
        ConversionCase{"RGBA8888ToA8", PixelFormat::RGBA8888, PixelFormat::A8, {1, 2, 3, 4}, {4}},
        ConversionCase{"RGBA8888ToRGB888",
                       PixelFormat::RGBA8888,
                       PixelFormat::RGB888,
                       {1, 2, 3, 4},
                       {1, 2, 3}},
        ConversionCase{
            "I8ToRGB888", PixelFormat::I8, PixelFormat::RGB888, {0x80}, {0x80, 0x80, 0x80}},
        // 0x90 >> 3 = 18 in each 5-bit field: 0x9000 | 0x0480 | 0x0024 | 1.
        ConversionCase{"I8ToRGB5A1", PixelFormat::I8, PixelFormat::RGB5A1, {0x90}, {0xA5, 0x94}},
        ConversionCase{"AI88ToRGB888", PixelFormat::AI88, PixelFormat::RGB888, {7, 9}, {7, 7, 7}},
        // Green keeps six bits of the intensity: 0x90 >> 2 = 36.
        ConversionCase{
            "AI88ToRGB565", PixelFormat::AI88, PixelFormat::RGB565, {0x90, 0}, {0x92, 0x94}},
        ConversionCase{"AI88ToI8", PixelFormat::AI88, PixelFormat::I8, {10, 20, 30, 40}, {10, 30}},
        ConversionCase{
            "AI88ToRGBA4444", PixelFormat::AI88, PixelFormat::RGBA4444, {0x90, 0x70}, {0x97, 0x99}},
        ConversionCase{
            "RGB888ToI8RoundsTheGrey", PixelFormat::RGB888, PixelFormat::I8, {0, 0, 255}, {29}},
        ConversionCase{"RGB888ToAI88IsOpaque",
                       PixelFormat::RGB888,
                       PixelFormat::AI88,
                       {0, 255, 0},
                       {150, 255}},
        ConversionCase{"RGB888ToRGBA4444IsOpaque",
                       PixelFormat::RGB888,
                       PixelFormat::RGBA4444,
                       {0x10, 0x20, 0x30},
                       {0x3F, 0x12}},
        ConversionCase{"RGBA8888ToRGB565",
                       PixelFormat::RGBA8888,
                       PixelFormat::RGB565,
                       {0x08, 0xFC, 0x10, 0x00},
                       {0xE2, 0x0F}},
        ConversionCase{
            "RGBA8888ToI8", PixelFormat::RGBA8888, PixelFormat::I8, {10, 20, 30, 40}, {18}}),
    [](const ::testing::TestParamInfo<ConversionCase>& paramInfo) { return paramInfo.param.name; });

// For a refused pair, out points at the caller's own input, so nothing here is freed; a caller
// that frees out without comparing it with its input would free its own data.
TEST(PixelFormatConversionUnchanged, UnsupportedPairsReturnTheInputAndItsFormat) {
    const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        PixelFormat source, target;
    } cases[] = {
        {PixelFormat::I8, PixelFormat::A8},  // intensity has no alpha to keep
        {PixelFormat::RGBA8888, PixelFormat::AUTO},
        {PixelFormat::RGBA8888, PixelFormat::RGBA8888},
        {PixelFormat::RGBA8888, PixelFormat::BGRA8888},  // never a target
        {PixelFormat::RGB565, PixelFormat::RGBA8888},    // not a source
        {PixelFormat::RGBA8888, PixelFormat::PVRTC4},
    };
    for (const auto& c : cases) {
        unsigned char* out = nullptr;
        size_t outLength = 0;
        EXPECT_EQ(
            convertDataToFormat(input.data(), input.size(), c.source, c.target, &out, &outLength),
            c.source);
        // The unchanged pointer and length, together with the source format returned, let the
        // caller go on treating out as data in the format it already had.
        EXPECT_EQ(out, input.data());
        EXPECT_EQ(outLength, input.size());
    }
}

// pixelFormatTraits returns a pointer, and it is null for formats without an entry: NONE and AUTO,
// and also ETC, S3TC_DXT1 and ATC_RGB. Callers must therefore check it before reading a field. A8
// reports no alpha while AI88 does.
TEST(PixelFormatTraits, OnlyUploadableFormatsHaveTraits) {
    EXPECT_EQ(pixelFormatTraits(PixelFormat::RGBA8888)->bitsPerPixel, 32);
    EXPECT_TRUE(pixelFormatTraits(PixelFormat::PVRTC2A)->compressed);
    EXPECT_FALSE(pixelFormatTraits(PixelFormat::A8)->alpha);
    EXPECT_TRUE(pixelFormatTraits(PixelFormat::AI88)->alpha);
    for (PixelFormat none : {PixelFormat::NONE, PixelFormat::AUTO, PixelFormat::ETC,
                             PixelFormat::S3TC_DXT1, PixelFormat::ATC_RGB}) {
        EXPECT_EQ(pixelFormatTraits(none), nullptr);
    }
}

}  // namespace
}  // namespace engine
