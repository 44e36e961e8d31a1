#include "engine/renderer/TGAReader.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ImageEncoders.h"

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr uint8_t kTopOrigin = 0x20;

using test_support::makeTga;

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::unique_ptr<TgaRecord> read(const Bytes& file) {
    return readTgaBuffer(file.data(), file.size());
}

Bytes pixels(const TgaRecord& tga) {
    const unsigned char* first = tga.pixels.get();
    return Bytes(first, first + static_cast<size_t>(tga.width) * tga.height * (tga.pixelDepth / 8));
}

TEST(TGAReader, TrueColourPixelsComeOutRedGreenBlue) {
    const auto tga = read(makeTga(2, 1, 1, 24, kTopOrigin, Bytes{0x10, 0x20, 0x30}));
    ASSERT_EQ(tga->status, TgaRecord::OK);
    EXPECT_EQ(pixels(*tga), (Bytes{0x30, 0x20, 0x10}));
}

TEST(TGAReader, BottomOriginRowsAreReversedSoTheTopRowComesFirst) {
    const Bytes grey = {1, 2, 3, 4, 5, 6};  // 2 x 3, stored bottom row first
    const auto bottom = read(makeTga(3, 2, 3, 8, 0, grey));
    ASSERT_EQ(bottom->status, TgaRecord::OK);
    EXPECT_TRUE(bottom->flipped);
    EXPECT_EQ(pixels(*bottom), (Bytes{5, 6, 3, 4, 1, 2}));

    const auto top = read(makeTga(3, 2, 3, 8, kTopOrigin, grey));
    EXPECT_FALSE(top->flipped);
    EXPECT_EQ(pixels(*top), grey);
}

TEST(TGAReader, ImageIdAndColourMapAreSkipped) {
    Bytes file = makeTga(2, 1, 1, 32, kTopOrigin,
                         Bytes{'i', 'd', '!'} + Bytes(6, 0x77) + Bytes{1, 2, 3, 4}, 3);
    file[1] = 1;               // a colour map is present
    file[5] = 2, file[6] = 0;  // two entries
    file[7] = 24;              // of three bytes
    const auto tga = read(file);
    ASSERT_EQ(tga->status, TgaRecord::OK);
    EXPECT_EQ(pixels(*tga), (Bytes{3, 2, 1, 4}));
}

TEST(TGAReader, RunLengthPacketsAreClampedToThePixels) {
    // 2 x 2 image: a run of 128 pixels and then a literal packet of 3 that no longer fit.
    const Bytes file =
        makeTga(10, 2, 2, 24, kTopOrigin, Bytes{0xFF, 1, 2, 3, 0x02, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    const auto tga = read(file);
    ASSERT_EQ(tga->status, TgaRecord::OK);
    EXPECT_EQ(pixels(*tga), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1}));
}

TEST(TGAReader, SixteenBitPixelsBecomeRGB5A1) {
    // A1 R5 G5 B5: alpha set, blue 31 -> RGB5A1 word 0x003F; without alpha bits in the
    // descriptor the pixel is opaque anyway.
    const auto withAlpha = read(makeTga(2, 1, 1, 16, kTopOrigin | 1, Bytes{0x1F, 0x80}));
    EXPECT_EQ(pixels(*withAlpha), (Bytes{0x3F, 0x00}));
    const auto noAlpha = read(makeTga(2, 1, 1, 16, kTopOrigin, Bytes{0x00, 0x7C}));
    EXPECT_EQ(pixels(*noAlpha), (Bytes{0x01, 0xF8}));
}

TEST(TGAReader, Refusals) {
    const struct {
        const char* what;
        Bytes file;
        int32_t status;
    } cases[] = {
        {"short header", Bytes{0, 0, 2}, TgaRecord::ERROR_MEMORY},
        {"colour mapped", makeTga(1, 1, 1, 8, 0, Bytes{0}), TgaRecord::ERROR_INDEXED},
        {"run-length colour mapped", makeTga(9, 1, 1, 8, 0, Bytes{0}),
         TgaRecord::ERROR_UNSUPPORTED},
        {"zero width", makeTga(2, 0, 1, 24, 0, {}), TgaRecord::ERROR_READING},
        {"odd depth", makeTga(2, 1, 1, 15, 0, Bytes{0, 0}), TgaRecord::ERROR_UNSUPPORTED},
        {"pixels missing", makeTga(2, 2, 2, 32, 0, Bytes(15, 0)), TgaRecord::ERROR_READING},
        {"huge sides", makeTga(2, 65535, 65535, 32, 0, {}), TgaRecord::ERROR_READING},
        // Run-length data that ends before the last pixel: a literal packet of 4 with one
        // pixel present, and a run header without its value after one literal pixel.
        {"run-length literal cut short", makeTga(10, 2, 2, 24, 0, Bytes{0x03, 1, 2, 3, 4, 5}),
         TgaRecord::ERROR_READING},
        {"run-length run cut short", makeTga(10, 2, 2, 24, 0, Bytes{0x00, 1, 2, 3, 0x82, 7}),
         TgaRecord::ERROR_READING},
        {"run-length packets ending early",
         makeTga(10, 2, 2, 24, 0, Bytes{0x80, 1, 2, 3, 0x80, 4, 5, 6}), TgaRecord::ERROR_READING},
        // A header alone cannot cover a 16384 x 16384 image; nor can a packet of 128 pixels
        // cover 129 of them.
        {"run-length without data", makeTga(10, 16384, 16384, 32, 0, {}), TgaRecord::ERROR_READING},
        {"run-length too short to cover", makeTga(10, 129, 1, 24, 0, Bytes{0xFF, 1, 2, 3}),
         TgaRecord::ERROR_READING},
    };
    for (const auto& c : cases) {
        const auto tga = read(c.file);
        ASSERT_NE(tga, nullptr) << c.what;
        EXPECT_EQ(tga->status, c.status) << c.what;
        EXPECT_EQ(tga->pixels, nullptr) << c.what;
    }
    EXPECT_EQ(readTgaBuffer(nullptr, 10), nullptr);
}

}  // namespace
}  // namespace engine
