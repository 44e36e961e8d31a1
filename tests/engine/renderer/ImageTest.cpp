// engine::Image over the library formats (PNG, JPEG, TIFF, WebP) and TGA: a table of
// fixtures made in the test, detection, premultiplication, the network entry and damaged
// input.
#include "engine/renderer/Image.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "tests/support/ImageEncoders.h"
#include "tests/support/ImageHolder.h"
#include "tests/support/StandardOutputCapture.h"

namespace engine {
namespace {

using test_support::Bytes;
using test_support::ImageHolder;

// Decodes `file` through the general entry into a fresh holder and reports only success, so each
// call starts from an empty image.
bool decodes(const Bytes& file) {
    ImageHolder image;
    return image->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
}

// Takes the pixels by value and premultiplies the copy, treating every four bytes as one RGBA
// pixel; the caller's buffer is left unchanged.
Bytes premultiplied(Bytes rgba) {
    Image::premultiplyAlpha(rgba.data(), rgba.size() / 4);
    return rgba;
}

// A TGA stored top row first.
Bytes tga(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, const Bytes& body) {
    // Bit 0x20 of the TGA image descriptor marks a top-left origin, so rows in `body` run top to
    // bottom, in the same order as the expected pixel buffers.
    constexpr uint8_t kTopOrigin = 0x20;
    return test_support::makeTga(type, width, height, depth, kTopOrigin, body);
}

// One row of the fixture table: how to build the file in memory, and what the decoder must report
// for it (file type, render format, size, premultiplied flag and pixel bytes).
struct FixtureCase {
    const char* name;
    std::function<Bytes()> make;
    Image::Format type;
    PixelFormat format;
    int width, height;
    bool premultiplied;
    std::function<Bytes()> expected;
    // Each decoded byte may differ from the expected byte by at most this much; 0 requires an
    // exact match.
    int tolerance;  // per byte, for lossy codecs and library rounding
};

// Shared 5 x 3 patterns with four, three, one and two channels; they are built once and reused by
// several fixtures and tests.
const Bytes kRgba = test_support::patternPixels(5, 3, 4);
const Bytes kRgb = test_support::patternPixels(5, 3, 3);
const Bytes kGrey = test_support::patternPixels(5, 3, 1);
const Bytes kGreyAlpha = test_support::patternPixels(5, 3, 2);

// A gentle gradient that lossy JPEG keeps close.
Bytes smoothPixels(int channels) {
    // Row-major pixels with channels interleaved; with four channels the largest value is 100 + 16
    // + 6 + 60 = 182, so nothing wraps past 255.
    Bytes out;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            for (int c = 0; c < channels; ++c) {
                out.push_back(static_cast<unsigned char>(100 + x * 4 + y * 3 + c * 20));
            }
        }
    }
    return out;
}

// Four channels of stored ink values, Adobe's inverted form: 255 is no ink.
Bytes inkPixels() { return smoothPixels(4); }

// What the stored inks show: with Adobe's marker the values are inverted inks, so red is
// C * K / 255; without it they are plain amounts of ink.
Bytes rgbFromInks(const Bytes& cmyk, bool inverted) {
    // For the first ink pixel (100, 120, 140, 160), inverted gives k = 160 and red (100 * 160 +
    // 127) / 255 = 63; plain gives k = 95, ink 155 and red 58.
    Bytes out;
    for (size_t i = 0; i < cmyk.size(); i += 4) {
        // The stored fourth channel becomes the brightness factor: it is used as stored when
        // inverted and complemented otherwise.
        const int k = inverted ? cmyk[i + 3] : 255 - cmyk[i + 3];
        for (int c = 0; c < 3; ++c) {
            const int ink = inverted ? cmyk[i + c] : 255 - cmyk[i + c];
            // Adding 127 before dividing by 255 rounds to the nearest value instead of truncating.
            out.push_back(static_cast<unsigned char>((ink * k + 127) / 255));
        }
    }
    return out;
}

Bytes paletteImage() {
    test_support::PngPalette palette;
    // Three palette entries: red, blue and a green-heavy colour.
    palette.rgb = {255, 0, 0, 0, 0, 255, 10, 200, 30};
    palette.alpha = {128, 255};  // the third entry has no tRNS value: opaque
    // Three 8-bit indices, one per pixel; the red entry's alpha of 128 premultiplies to 255 * 129
    // / 256 = 128, which gives the expected 128, 0, 0, 128.
    return test_support::encodePng(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, &palette);
}

Bytes sixteenBitRgb() {
    // One pixel, samples 0xABCD 0x1234 0xFF00 (big-endian): stripped to their high bytes.
    return test_support::encodePng(1, 1, PNG_COLOR_TYPE_RGB, 16,
                                   {0xAB, 0xCD, 0x12, 0x34, 0xFF, 0x00});
}

// Swaps bytes 0 and 2 of each pixel and leaves any fourth byte in place, so it also turns BGR back
// into RGB. The `i + 2 < size` bound leaves a short trailing pixel untouched.
Bytes bgrFromRgb(const Bytes& rgb, int channels) {
    Bytes out = rgb;
    for (size_t i = 0; i + 2 < out.size(); i += channels) {
        std::swap(out[i], out[i + 2]);
    }
    return out;
}

// Appends an alpha of 255 to each three-byte pixel; the input length is taken to be a multiple of
// 3.
Bytes rgbaOpaque(const Bytes& rgb) {
    Bytes out;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        out.insert(out.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    }
    return out;
}

// Run-length TGA of the RGB pattern: each row as one literal packet.
Bytes runLengthTga() {
    // A packet byte with its top bit clear is a raw packet holding (value + 1) pixels; 4 therefore
    // announces the five pixels of one row.
    Bytes body;
    const Bytes bgr = bgrFromRgb(kRgb, 3);
    for (int y = 0; y < 3; ++y) {
        body.push_back(5 - 1);
        // Each row has 5 pixels * 3 bytes = 15 bytes.
        body.insert(body.end(), bgr.begin() + y * 15, bgr.begin() + (y + 1) * 15);
    }
    // TGA image type 10 is run-length true colour.
    return tga(10, 5, 3, 24, body);
}

// Each entry becomes one instance of the parameterised tests below, named by its first field.
const FixtureCase kFixtures[] = {
    {"PngPaletteWithTransparency", paletteImage, Image::Format::PNG, PixelFormat::RGBA8888, 3, 1,
     true, [] { return Bytes{128, 0, 0, 128, 0, 0, 255, 255, 10, 200, 30, 255}; }, 0},
    {"PngGreyAlpha",
     [] { return test_support::encodePng(5, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, kGreyAlpha); },
     Image::Format::PNG, PixelFormat::AI88, 5, 3, false, [] { return kGreyAlpha; }, 0},
    {"PngSixteenBit", sixteenBitRgb, Image::Format::PNG, PixelFormat::RGB888, 1, 1, false,
     [] {
         // The high byte of each big-endian 16-bit sample: 0xABCD, 0x1234 and 0xFF00 give 0xAB,
         // 0x12 and 0xFF.
         return Bytes{0xAB, 0x12, 0xFF};
     },
     0},
    {"PngOneBitGrey", [] { return test_support::encodePng(8, 1, PNG_COLOR_TYPE_GRAY, 1, {0xA5}); },
     Image::Format::PNG, PixelFormat::I8, 8, 1, false,
     [] { return Bytes{255, 0, 255, 0, 0, 255, 0, 255}; }, 0},
    {"PngRgb", [] { return test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb); },
     Image::Format::PNG, PixelFormat::RGB888, 5, 3, false, [] { return kRgb; }, 0},
    {"PngRgba", [] { return test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGBA, 8, kRgba); },
     Image::Format::PNG, PixelFormat::RGBA8888, 5, 3, true, [] { return premultiplied(kRgba); }, 0},
    {"PngInterlacedRgba",
     [] { return test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGBA, 8, kRgba, nullptr, true); },
     Image::Format::PNG, PixelFormat::RGBA8888, 5, 3, true, [] { return premultiplied(kRgba); }, 0},
    {"JpegGrey", [] { return test_support::encodeJpeg(5, 3, 1, smoothPixels(1), {100}); },
     Image::Format::JPG, PixelFormat::I8, 5, 3, false, [] { return smoothPixels(1); }, 4},
    {"JpegColour", [] { return test_support::encodeJpeg(5, 3, 3, smoothPixels(3), {100}); },
     Image::Format::JPG, PixelFormat::RGB888, 5, 3, false, [] { return smoothPixels(3); }, 8},
    {"JpegAdobeCmyk", [] { return test_support::encodeJpeg(5, 3, 4, inkPixels(), {100}); },
     Image::Format::JPG, PixelFormat::RGB888, 5, 3, false,
     [] { return rgbFromInks(inkPixels(), true); }, 8},
    {"JpegAdobeYcck",
     [] {
         // Quality 100; the YCCK variant keeps the Adobe marker, so its expected pixels use the
         // inverted formula as well.
         test_support::JpegOptions ycck{100};
         ycck.ycck = true;
         return test_support::encodeJpeg(5, 3, 4, inkPixels(), ycck);
     },
     Image::Format::JPG, PixelFormat::RGB888, 5, 3, false,
     [] { return rgbFromInks(inkPixels(), true); }, 8},
    {"JpegPlainCmyk",
     [] {
         // Without the Adobe marker the same stored values must be read as plain ink amounts.
         test_support::JpegOptions plain{100};
         plain.adobeMarker = false;
         return test_support::encodeJpeg(5, 3, 4, inkPixels(), plain);
     },
     Image::Format::JPG, PixelFormat::RGB888, 5, 3, false,
     [] { return rgbFromInks(inkPixels(), false); }, 8},
    {"JpegProgressive",
     [] {
         // The progressive encoding of the colour case must decode within the same tolerance as
         // the baseline one.
         test_support::JpegOptions progressive{100};
         progressive.progressive = true;
         return test_support::encodeJpeg(5, 3, 3, smoothPixels(3), progressive);
     },
     Image::Format::JPG, PixelFormat::RGB888, 5, 3, false, [] { return smoothPixels(3); }, 8},
    {"TiffLittleEndianRgba", [] { return test_support::encodeTiff(5, 3, 4, kRgba, false); },
     Image::Format::TIFF, PixelFormat::RGBA8888, 5, 3, true, [] { return premultiplied(kRgba); },
     1},
    {"TiffBigEndianRgb", [] { return test_support::encodeTiff(5, 3, 3, kRgb, true); },
     Image::Format::TIFF, PixelFormat::RGBA8888, 5, 3, true, [] { return rgbaOpaque(kRgb); }, 0},
    {"WebpWithAlpha", [] { return test_support::encodeWebp(5, 3, 4, kRgba); }, Image::Format::WEBP,
     PixelFormat::RGBA8888, 5, 3, true, [] { return premultiplied(kRgba); }, 1},
    {"WebpWithoutAlpha", [] { return test_support::encodeWebp(5, 3, 3, kRgb); },
     Image::Format::WEBP, PixelFormat::RGB888, 5, 3, false, [] { return kRgb; }, 0},
    {"TgaTrueColour", [] { return tga(2, 5, 3, 32, bgrFromRgb(kRgba, 4)); }, Image::Format::TGA,
     PixelFormat::RGBA8888, 5, 3, false, [] { return kRgba; }, 0},
    {"TgaGrey", [] { return tga(3, 5, 3, 8, kGrey); }, Image::Format::TGA, PixelFormat::I8, 5, 3,
     false, [] { return kGrey; }, 0},
    // A1 R5 G5 B5 words 0x801F and 0x7C00 of a file without alpha bits: opaque RGB5A1.
    {"TgaSixteenBit",
     [] {
         // Little-endian words: 0x1F 0x80 is 0x801F (alpha bit set, blue 31) and 0x00 0x7C is
         // 0x7C00 (red 31).
         return tga(2, 2, 1, 16, Bytes{0x1F, 0x80, 0x00, 0x7C});
     },
     Image::Format::TGA, PixelFormat::RGB5A1, 2, 1, false,
     [] {
         // In R5 G5 B5 A1 with red highest, blue 31 with alpha gives 0x003F and red 31 with alpha
         // gives 0xF801; both carry alpha 1 because the file has no alpha bits. Stored
         // little-endian.
         return Bytes{0x3F, 0x00, 0x01, 0xF8};
     },
     0},
    {"TgaRunLength", runLengthTga, Image::Format::TGA, PixelFormat::RGB888, 5, 3, false,
     [] { return kRgb; }, 0},
};

// Empty fixture; each test reads its table row through GetParam().
class ImageFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(ImageFixtures, DecodesToTheExpectedPixels) {
    const FixtureCase& c = GetParam();
    // The file is rebuilt for each test, so no test can see another's modified bytes.
    const Bytes file = c.make();
    ASSERT_FALSE(file.empty());
    ImageHolder image;
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(image->getFileType(), c.type);
    EXPECT_EQ(image->getRenderFormat(), c.format);
    EXPECT_EQ(image->getWidth(), c.width);
    EXPECT_EQ(image->getHeight(), c.height);
    EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
    const Bytes expected = c.expected();
    // This is an ASSERT so that the indexing loop below never reads past the decoded buffer.
    ASSERT_EQ(image->getDataLen(), static_cast<ssize_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // ASSERT_NEAR stops at the first byte outside the tolerance and reports its index.
        ASSERT_NEAR(image->getData()[i], expected[i], c.tolerance) << "byte " << i;
    }
}

// Every proper prefix of the file is fed to the decoder; all that is checked is that the call
// returns. The half-length prefix must also fail for all formats except TGA.
TEST_P(ImageFixtures, TruncatedFilesFailWithoutReadingPastTheirEnd) {
    const FixtureCase& c = GetParam();
    const Bytes file = c.make();
    // Every prefix is decoded (under the sanitizers a stray read shows); a file cut in half
    // must fail.
    for (size_t length = 1; length < file.size(); ++length) {
        // The prefix is copied into its own vector, so the decoder cannot reach bytes past
        // `length`.
        std::vector<unsigned char> prefix(file.begin(), file.begin() + length);
        const bool ok = decodes(prefix);
        if (length == file.size() / 2 && c.type != Image::Format::TGA) {
            EXPECT_FALSE(ok) << "length " << length;
        }
    }
    // For TGA the only truncation check is the file without its last byte, which must fail.
    if (c.type == Image::Format::TGA) {
        EXPECT_FALSE(decodes(Bytes(file.begin(), file.end() - 1)));
    }
}

// The name callback returns each row's `name`, so instances show up as, for example,
// Table/ImageFixtures.PngRgb/0.
INSTANTIATE_TEST_SUITE_P(Table, ImageFixtures, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& fixture) {
                             return fixture.param.name;
                         });

TEST(ImagePremultiply, ScalesColourByAlphaPlusOne) {
    // Three copies of one colour with alpha 128, 255 and 0.
    Bytes pixels = {200, 100, 50, 128, 200, 100, 50, 255, 200, 100, 50, 0};
    Image::premultiplyAlpha(pixels.data(), 3);
    // Each colour is scaled as c * (a + 1) / 256, truncated: 200 * 129 / 256 = 100, 100 -> 50 and
    // 50 -> 25; alpha 255 keeps 200, 100, 50 and alpha 0 gives zeros. Alpha itself is unchanged.
    EXPECT_EQ(pixels, (Bytes{100, 50, 25, 128, 200, 100, 50, 255, 0, 0, 0, 0}));
}

TEST(ImageDetection, FirstBytesDecideTheFormat) {
    // Builds a zero-filled buffer of `length` bytes whose start is `head`, so only the total
    // length differs between neighbouring cases.
    auto bytes = [](std::initializer_list<unsigned char> head, size_t length) {
        Bytes b(length, 0);
        std::copy(head.begin(), head.end(), b.begin());
        return b;
    };
    const Bytes pngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes pvr2(52, 0);
    // The tag sits at offset 44 of a 52-byte buffer.
    std::memcpy(pvr2.data() + 44, "PVR!", 4);
    Bytes pkm = bytes({'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 8, 0, 8, 0, 8, 0, 8}, 16);
    // The same header except that the 16-bit field at offset 8 reads 12 where the other size
    // fields read 8; detection must reject it.
    Bytes pkmPaddedTooFar =
        bytes({'P', 'K', 'M', ' ', '1', '0', 0, 0, 0, 12, 0, 8, 0, 8, 0, 8}, 16);
    const struct {
        const char* what;
        Bytes data;
        Image::Format expected;
    } cases[] = {
        {"png signature alone", pngSignature, Image::Format::UNKNOWN},
        {"png", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 9), Image::Format::PNG},
        {"jpeg in 4 bytes", bytes({0xFF, 0xD8}, 4), Image::Format::UNKNOWN},
        {"jpeg", bytes({0xFF, 0xD8}, 5), Image::Format::JPG},
        {"tiff little-endian", bytes({0x49, 0x49, 0x2A, 0x00}, 5), Image::Format::TIFF},
        {"tiff big-endian", bytes({0x4D, 0x4D, 0x00, 0x2A}, 5), Image::Format::TIFF},
        {"webp", bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 13),
         Image::Format::WEBP},
        {"webp in 12 bytes", bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, 12),
         Image::Format::UNKNOWN},
        {"pvr version 2", pvr2, Image::Format::PVR},
        {"pvr version 3", bytes({'P', 'V', 'R', 3}, 52), Image::Format::PVR},
        {"pvr version 3 too short", bytes({'P', 'V', 'R', 3}, 51), Image::Format::UNKNOWN},
        {"pkm", pkm, Image::Format::ETC},
        {"pkm padded by 4", pkmPaddedTooFar, Image::Format::UNKNOWN},
        {"dds", bytes({'D', 'D', 'S'}, 3), Image::Format::S3TC},
        {"ktx", bytes({0xAB, 'K', 'T', 'X'}, 4), Image::Format::ATITC},
    };
    // Each case reports its label on failure. Several pairs differ only by one byte of length,
    // which pins the minimum length each signature needs.
    for (const auto& c : cases) {
        EXPECT_EQ(Image::detectFormat(c.data.data(), static_cast<ssize_t>(c.data.size())),
                  c.expected)
            << c.what;
    }
}

using test_support::gzip;

// A gzip stream and an ECZ container around the same PNG must both decode to the plain file's
// pixels and report PNG as the file type.
TEST(ImageUnwrapping, WrappedPngDecodesLikeThePlainFile) {
    const Bytes png = test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb);
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {{"gzip", gzip(png)}, {"ECZ container", test_support::eczContainer(png)}};
    for (const auto& c : cases) {
        ImageHolder image;
        ASSERT_TRUE(image->initWithImageData(c.data.data(), static_cast<ssize_t>(c.data.size())))
            << c.what;
        EXPECT_EQ(image->getFileType(), Image::Format::PNG) << c.what;
        EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()), kRgb) << c.what;
    }
}

TEST(ImageUnwrapping, DamagedCompressedDataFails) {
    const Bytes png = test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb);
    // A hand-built container header followed by 20 filler bytes.
    Bytes unknownType = {'E', 'C', 'Z', '!', 0, 2, 0, 0, 0, 0, 0, 100, 0, 0, 0, 0};
    unknownType.insert(unknownType.end(), 20, 0x55);
    Bytes eczCutShort = test_support::eczContainer(png);
    // Keeps only the first half of the container.
    eczCutShort.resize(eczCutShort.size() / 2);
    Bytes eczCorrupted = test_support::eczContainer(png);
    // Every byte from offset 18 on is XORed with 0xA5, so the bytes before that offset stay as
    // built while everything after them is scrambled.
    for (size_t i = 18; i < eczCorrupted.size(); ++i) {
        eczCorrupted[i] ^= 0xA5;
    }
    Bytes gzCutShort = gzip(png);
    gzCutShort.resize(gzCutShort.size() / 2);
    // Each damaged input must fail through the general entry.
    for (const Bytes& damaged : {unknownType, eczCutShort, eczCorrupted, gzCutShort}) {
        EXPECT_FALSE(decodes(damaged));
    }
}

// Only plain PNG and JPEG pass this entry; gzip-wrapped PNG, TIFF, WebP and TGA are all refused.
TEST(ImageNetworkEntry, AcceptsOnlyPngAndJpeg) {
    const Bytes png = test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb);
    const Bytes jpeg = test_support::encodeJpeg(5, 3, 3, kRgb);
    const struct {
        const char* what;
        Bytes data;
        bool accepted;
    } cases[] = {
        {"png", png, true},
        {"jpeg", jpeg, true},
        {"gzip-wrapped png", gzip(png), false},
        {"tiff", test_support::encodeTiff(5, 3, 3, kRgb, false), false},
        {"webp", test_support::encodeWebp(5, 3, 3, kRgb), false},
        {"tga", tga(3, 5, 3, 8, kGrey), false},
    };
    for (const auto& c : cases) {
        ImageHolder image;
        EXPECT_EQ(image->initWithPngOrJpegData(c.data.data(), static_cast<ssize_t>(c.data.size())),
                  c.accepted)
            << c.what;
    }
}

TEST(ImageRawData, RequiresTheBytesOfEveryPixel) {
    // 4 x 3 pixels of 4 bytes each, so 48 bytes, all set to 7.
    const Bytes pixels(4 * 3 * 4, 7);
    ImageHolder image;
    // One byte short of the 48 the size needs is refused.
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 4 * 3 * 4 - 1, 4, 3, 8));
    // A width of 0 is refused.
    EXPECT_FALSE(image->initWithRawData(pixels.data(), 0, 0, 3, 8));
    // The trailing `true` marks the data as premultiplied; the next checks show it is kept as
    // 8-bit RGBA with all 48 bytes.
    ASSERT_TRUE(image->initWithRawData(pixels.data(), 4 * 3 * 4, 4, 3, 8, true));
    EXPECT_EQ(image->getRenderFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(image->getDataLen(), 48);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    // The image must hold its own buffer, not the caller's pointer.
    EXPECT_NE(image->getData(), pixels.data());
}

// Rewrites the value of a one-value LONG or SHORT tag in the first directory of a TIFF.
void setTiffTag(Bytes& tiff, uint16_t tag, uint32_t value) {
    // A TIFF whose first byte is 'M' stores its numbers big-endian; otherwise they are read as
    // little-endian.
    const bool big = tiff[0] == 'M';
    auto get16 = [&](size_t at) {
        return big ? tiff[at] << 8 | tiff[at + 1] : tiff[at] | tiff[at + 1] << 8;
    };
    auto get32 = [&](size_t at) {
        return big ? static_cast<uint32_t>(get16(at)) << 16 | get16(at + 2)
                   : static_cast<uint32_t>(get16(at + 2)) << 16 | get16(at);
    };
    // The 32-bit value at offset 4 is the offset of the first directory, which starts with a
    // 16-bit entry count.
    const size_t directory = get32(4);
    for (int i = 0; i < get16(directory); ++i) {
        // Each directory entry is 12 bytes, and the four bytes at its offset 8 hold the value.
        const size_t entry = directory + 2 + 12 * i;
        if (get16(entry) == tag) {
            for (int b = 0; b < 4; ++b) {
                tiff[entry + 8 + b] =
                    static_cast<unsigned char>(value >> (big ? 24 - 8 * b : 8 * b));
            }
            return;
        }
    }
    // FAIL() records the failure and returns from this void helper; the caller then goes on with
    // the TIFF unchanged.
    FAIL() << "tag " << tag << " not found";
}

TEST(ImageTiff, ImageWhosePixelsCannotBeReadFails) {
    Bytes tiff = test_support::encodeTiff(5, 3, 4, kRgba, false);
    ASSERT_TRUE(decodes(tiff));
    constexpr uint16_t kStripOffsets = 273;
    // The strip offset now points far beyond the end of the small file, so the pixel bytes cannot
    // be read.
    setTiffTag(tiff, kStripOffsets, 0x7FFFFF00);
    EXPECT_FALSE(decodes(tiff));
}

TEST(ImageLimits, SidesAboveTheLimitAreRefusedBeforeDecoding) {
    const Bytes png = test_support::encodePng(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
    Bytes wide = png;
    // IHDR width at offset 16 (big-endian), CRC follows the 13 data bytes: patch and redo it.
    const uint32_t width = Image::kMaxImageSide + 1;
    for (int b = 0; b < 4; ++b) {
        wide[16 + b] = static_cast<unsigned char>(width >> (24 - 8 * b));
    }
    // The CRC covers the type and the 13 data bytes, the 17 bytes from offset 12, and is stored
    // right after them at 12 + 17 = 29.
    const uLong crc = crc32(0, wide.data() + 12, 17);
    for (int b = 0; b < 4; ++b) {
        wide[29 + b] = static_cast<unsigned char>(crc >> (24 - 8 * b));
    }
    EXPECT_FALSE(decodes(wide));
    // A TGA one column over the limit is refused too, even though it carries its full pixel data.
    EXPECT_FALSE(
        decodes(tga(2, Image::kMaxImageSide + 1, 1, 24, Bytes(3 * (Image::kMaxImageSide + 1)))));
}

TEST(ImageLimits, TheDevicesLargestTextureBoundsTheSides) {
    Image::TextureSupport small;
    small.maxTextureSize = 4;
    // This changes state shared by the whole class, so the default is restored right after the
    // three decodes and before any check can fail.
    Image::setTextureSupport(small);
    const bool fiveWide = decodes(test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb));
    const bool fourWide = decodes(tga(3, 4, 3, 8, Bytes(12)));
    const bool fiveWideTga = decodes(tga(3, 5, 3, 8, kGrey));
    Image::setTextureSupport(Image::TextureSupport{});
    EXPECT_FALSE(fiveWide);
    EXPECT_TRUE(fourWide);
    EXPECT_FALSE(fiveWideTga);
    // With the default support restored, the limit is back to the compile-time maximum.
    EXPECT_EQ(Image::getMaxImageSide(), Image::kMaxImageSide);
}

TEST(ImageTga, RandomBytesFail) {
    // Three bytes that match no format.
    EXPECT_FALSE(decodes(Bytes{0x13, 0x57, 0x9B}));
    EXPECT_FALSE(decodes(tga(2, 1, 1, 8, Bytes{1})));      // true colour of 8 bits
    EXPECT_FALSE(decodes(tga(3, 1, 1, 16, Bytes{1, 2})));  // grey of 16 bits
}

TEST(ImageFiles, EveryFixtureFileDecodes) {
    // The fixture root comes from the environment; the test stops if it is unset.
    const char* root = std::getenv("DDZ_TEST_DATA");
    ASSERT_NE(root, nullptr);
    const struct {
        const char* name;
        Image::Format type;
        int width, height;
    } files[] = {
        {"rgba.png", Image::Format::PNG, 16, 16},
        {"rgb.jpg", Image::Format::JPG, 16, 16},
        {"rgb_progressive.jpg", Image::Format::JPG, 16, 16},
        {"cmyk.jpg", Image::Format::JPG, 16, 16},
        {"ycck.jpg", Image::Format::JPG, 16, 16},
        {"rgba.tif", Image::Format::TIFF, 16, 16},
        {"rgba.webp", Image::Format::WEBP, 16, 16},
        {"rgba.tga", Image::Format::TGA, 16, 16},
        {"pvrtc4.pvr", Image::Format::PVR, 16, 16},
        {"rgba8888_v3.pvr", Image::Format::PVR, 16, 16},
        {"etc1.pkm", Image::Format::ETC, 16, 16},
        {"dxt5.dds", Image::Format::S3TC, 16, 16},
        {"atc.ktx", Image::Format::ATITC, 16, 16},
        {"rgba.png.gz", Image::Format::PNG, 16, 16},
        {"rgba.png.ecz", Image::Format::PNG, 16, 16},
    };
    for (const auto& f : files) {
        ImageHolder image;
        const std::string path = std::string(root) + "/images/" + f.name;
        // The thread-safe file entry must accept every file, and each file must report its path as
        // given.
        ASSERT_TRUE(image->initWithImageFileThreadSafe(path)) << f.name;
        EXPECT_EQ(image->getFileType(), f.type) << f.name;
        EXPECT_EQ(image->getWidth(), f.width) << f.name;
        EXPECT_EQ(image->getHeight(), f.height) << f.name;
        EXPECT_EQ(image->getFilePath(), path);
    }
    ImageHolder resolved;
    const std::string png = std::string(root) + "/images/rgba.png";
    // The plain file entry must also keep the path exactly as passed.
    ASSERT_TRUE(resolved->initWithImageFile(png));
    EXPECT_EQ(resolved->getFilePath(), png);
    ImageHolder missing;
    // A file that does not exist must fail.
    EXPECT_FALSE(missing->initWithImageFileThreadSafe(std::string(root) + "/images/none.png"));
}

// What the engine logs while `run` runs.
std::string logOf(const std::function<void()>& run) {
    // The capture collects standard output only while it is alive, so the text is read before it
    // goes out of scope.
    test_support::StandardOutputCapture capture;
    run();
    return capture.text();
}

Bytes bigEndian32(uint32_t value) {
    return Bytes{static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                 static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

// A PNG chunk with its CRC.
Bytes pngChunk(const char* type, const std::string& body) {
    // The CRC covers the type and body but not the length, so those are assembled first.
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    Bytes chunk = bigEndian32(static_cast<uint32_t>(body.size()));
    chunk.insert(chunk.end(), typed.begin(), typed.end());
    const Bytes crc = bigEndian32(static_cast<uint32_t>(crc32(0, typed.data(), typed.size())));
    chunk.insert(chunk.end(), crc.begin(), crc.end());
    return chunk;
}

// `png` with `chunk` inserted at `offset`: 8 is before the header chunk, 33 just after it.
Bytes withChunkAt(const Bytes& png, size_t offset, const Bytes& chunk) {
    // A 33-byte offset is 8 signature bytes plus the 25-byte IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC).
    Bytes out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(offset));
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(offset), png.end());
    return out;
}
// Offset of the first byte after the IHDR chunk.
constexpr size_t kAfterPngHeader = 33;

TEST(ImagePng, ChunkDeclaringMoreThanTheDataFailsAtOnce) {
    const Bytes png = test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb);
    // Text and other ancillary chunks libpng would allocate in full (about 2 GB) before
    // finding the bytes missing; the critical IDAT alike.
    for (const char* type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "iCCP", "prVt", "IDAT"}) {
        // 0x7FFFFF00 is 2147483392, the figure the log line below must contain.
        Bytes huge = bigEndian32(0x7FFFFF00);
        huge.insert(huge.end(), type, type + 4);
        // Only 300 bytes follow the declared length, with no CRC, so the chunk runs past the end
        // of the file.
        huge.insert(huge.end(), 300, 'a');
        const Bytes file = withChunkAt(png, kAfterPngHeader, huge);
        const std::string expected = std::string("chunk ") + type + " declares 2147483392 bytes";
        ImageHolder fromFile, fromNetwork;
        bool fileOk = true, networkOk = true;
        // Both entries run inside one capture, so the expected message may come from either of
        // them.
        const std::string log = logOf([&] {
            fileOk = fromFile->initWithImageData(file.data(), static_cast<ssize_t>(file.size()));
            networkOk =
                fromNetwork->initWithPngOrJpegData(file.data(), static_cast<ssize_t>(file.size()));
        });
        EXPECT_FALSE(fileOk) << type;
        EXPECT_FALSE(networkOk) << type;
        EXPECT_NE(log.find(expected), std::string::npos) << log;
    }
}

TEST(ImagePng, AncillaryChunksLeaveThePixelsAsTheyAre) {
    const Bytes png = test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb);
    // The length is given explicitly so that the NUL separating keyword and text stays in the
    // body.
    const Bytes text = pngChunk("tEXt", std::string("Comment\0hello", 13));
    // Both chunks go in right after the header; the second insertion lands first, so prVt comes
    // before tEXt.
    const Bytes file = withChunkAt(withChunkAt(png, kAfterPngHeader, text), kAfterPngHeader,
                                   pngChunk("prVt", "private data"));
    ImageHolder image;
    ASSERT_TRUE(image->initWithImageData(file.data(), static_cast<ssize_t>(file.size())));
    EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLen()), kRgb);
}

// Noise keeps the scan data of a JPEG long enough to cut.
Bytes noisePixels(int width, int height) {
    Bytes out(static_cast<size_t>(width) * height);
    uint32_t state = 12345;
    for (unsigned char& value : out) {
        // A linear congruential step; the byte is taken from bits 16 to 23 of the state.
        state = state * 1103515245u + 12345u;
        value = static_cast<unsigned char>(state >> 16);
    }
    return out;
}

size_t findMarker(const Bytes& jpeg, unsigned char marker) {
    // Returns the offset of the 0xFF that starts the first matching marker.
    for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == marker) {
            return i;
        }
    }
    // The failure is recorded without stopping, and 0 is returned so the caller can continue.
    ADD_FAILURE() << "marker " << int(marker) << " not found";
    return 0;
}

constexpr unsigned char kStartOfScan = 0xDA;
const Bytes kEndOfImage = {0xFF, 0xD9};

// The file up to the end of its first scan header, then the end-of-image marker: a scan
// without data.
Bytes firstScanHeaderOnly(const Bytes& jpeg) {
    const size_t scan = findMarker(jpeg, kStartOfScan);
    // The 16-bit big-endian segment length at scan + 2 counts its own two bytes, so the header
    // ends at scan + 2 + length.
    const size_t headerEnd = scan + 2 + (jpeg[scan + 2] << 8 | jpeg[scan + 3]);
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(headerEnd));
    out.insert(out.end(), kEndOfImage.begin(), kEndOfImage.end());
    return out;
}

Bytes greyJpeg(int width, int height, bool progressive) {
    // Default options except for the scan mode; the noise pixels give enough scan data for a cut
    // to land inside it.
    test_support::JpegOptions options;
    options.progressive = progressive;
    return test_support::encodeJpeg(width, height, 1, noisePixels(width, height), options);
}

TEST(ImageJpeg, DataEndingBeforeTheImageIsCompleteFails) {
    const Bytes progressive = greyJpeg(64, 64, true);
    const Bytes baseline = greyJpeg(64, 64, false);
    ASSERT_TRUE(decodes(progressive));
    ASSERT_TRUE(decodes(baseline));
    auto halfScanThenEnd = [](const Bytes& jpeg) {
        const size_t scan = findMarker(jpeg, kStartOfScan);
        Bytes out(jpeg.begin(),
                  jpeg.begin() + static_cast<std::ptrdiff_t>(scan + (jpeg.size() - scan) / 2));
        out.insert(out.end(), kEndOfImage.begin(), kEndOfImage.end());
        return out;
    };
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"progressive scan without data", firstScanHeaderOnly(progressive)},
        {"progressive cut in its scans", halfScanThenEnd(progressive)},
        {"progressive cut without an end", Bytes(progressive.begin(), progressive.end() - 40)},
        {"baseline scan cut", halfScanThenEnd(baseline)},
        {"baseline cut without an end", Bytes(baseline.begin(), baseline.end() - 40)},
    };
    for (const auto& c : cases) {
        bool ok = true;
        const std::string log = logOf([&] { ok = decodes(c.data); });
        EXPECT_FALSE(ok) << c.what;
        // "remature end" matches the message whether it starts with "Premature" or "premature".
        EXPECT_NE(log.find("remature end"), std::string::npos) << c.what << ": " << log;
    }
}

TEST(ImageJpeg, WorkingMemoryIsBoundedBeforeDecompressing) {
    // A progressive header declaring 16384 x 16384: its coefficients alone would take 512 MB.
    Bytes file = firstScanHeaderOnly(greyJpeg(8, 8, true));
    constexpr unsigned char kProgressiveFrame = 0xC2;
    const size_t frame = findMarker(file, kProgressiveFrame);
    const Bytes side = bigEndian32(16384);
    // In a frame header the 2-byte marker and 2-byte length are followed by precision at +4,
    // height at +5 and width at +7.
    for (size_t at : {frame + 5, frame + 7}) {  // height, then width
        // The low two bytes of 16384 give 0x40 0x00.
        file[at] = side[2], file[at + 1] = side[3];
    }
    bool ok = true;
    const std::string log = logOf([&] { ok = decodes(file); });
    EXPECT_FALSE(ok);
    // The refusal is logged as a working-memory limit, and the header is all the file contains.
    EXPECT_NE(log.find("working memory"), std::string::npos) << log;
}

TEST(ImageNetworkEntry, DeclaredSizesAboveTheNetworkLimitsAreRefused) {
    // From the expected messages, the general limit is 2048 and the progressive limit is 1024.
    const int side = Image::kMaxNetworkImageSide;
    const int progressiveSide = Image::kMaxNetworkProgressiveSide;
    auto png = [](int width, int height) {
        return test_support::encodePng(width, height, PNG_COLOR_TYPE_GRAY, 8,
                                       Bytes(static_cast<size_t>(width) * height));
    };
    const struct {
        const char* what;
        Bytes data;
        const char* refusal;  // null: accepted
    } cases[] = {
        {"png at the limit", png(side, 1), nullptr},
        {"png too wide", png(side + 1, 1), "refused a 2049 x 1 PNG image from the network"},
        {"png too tall", png(1, side + 1), "refused a 1 x 2049 PNG image from the network"},
        {"jpeg too wide", greyJpeg(side + 1, 8, false),
         "refused a 2049 x 8 JPEG image from the network"},
        {"baseline jpeg above the progressive limit", greyJpeg(progressiveSide + 1, 8, false),
         nullptr},
        {"progressive jpeg at its limit", greyJpeg(progressiveSide, 8, true), nullptr},
        {"progressive jpeg too wide", greyJpeg(progressiveSide + 1, 8, true),
         "refused a 1025 x 8 progressive JPEG from the network"},
    };
    for (const auto& c : cases) {
        // The general entry accepts every case, so each refusal below comes from the network
        // entry's own limits.
        ASSERT_TRUE(decodes(c.data)) << c.what;  // files of any of these sizes are fine
        ImageHolder image;
        bool ok = false;
        const std::string log = logOf([&] {
            ok = image->initWithPngOrJpegData(c.data.data(), static_cast<ssize_t>(c.data.size()));
        });
        EXPECT_EQ(ok, c.refusal == nullptr) << c.what;
        if (c.refusal) {
            EXPECT_NE(log.find(c.refusal), std::string::npos) << c.what << ": " << log;
        }
    }
}

TEST(ImageNetworkEntry, PngWhoseFirstChunkIsNotItsHeaderIsRefused) {
    const Bytes png = test_support::encodePng(5, 3, PNG_COLOR_TYPE_RGB, 8, kRgb);
    // A private chunk placed at offset 8, right after the signature, so the header is no longer
    // the first chunk.
    const Bytes file = withChunkAt(png, 8, pngChunk("prVt", "before the header"));
    ImageHolder image;
    bool ok = true;
    const std::string log = logOf(
        [&] { ok = image->initWithPngOrJpegData(file.data(), static_cast<ssize_t>(file.size())); });
    EXPECT_FALSE(ok);
    // The refusal is logged as the size being unreadable.
    EXPECT_NE(log.find("size cannot be read"), std::string::npos) << log;
}

}  // namespace
}  // namespace engine
