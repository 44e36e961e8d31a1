#include "engine/renderer/NinePatchImageParser.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/renderer/Image.h"

namespace engine {
namespace {

// A width x height RGBA image, transparent but for opaque markers along the top row
// (columns [x0, x1)) and the left column (rows [y0, y1)).
Image* markedImage(int width, int height, int x0, int x1, int y0, int y1) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int x = x0; x < x1; ++x) {
        pixels[static_cast<size_t>(x) * 4 + 3] = 255;
    }
    for (int y = y0; y < y1; ++y) {
        pixels[static_cast<size_t>(y) * width * 4 + 3] = 255;
    }
    auto* image = new Image();
    image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8);
    return image;
}

void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

TEST(NinePatchImageParser, MarkersGiveInsetsInPoints) {
    Image* image = markedImage(10, 10, 3, 7, 2, 8);
    const NinePatchImageParser parser(image, Rect(0, 0, 10, 10), false);
    expectRect(parser.parseCapInset(), Rect(3, 2, 4, 6));
    expectRect(parser.parseCapInset(2.0f), Rect(1.5f, 1, 2, 3));
    image->release();
}

TEST(NinePatchImageParser, WithoutMarkersTheInsetsAreZero) {
    Image* image = markedImage(10, 10, 0, 0, 0, 0);
    expectRect(NinePatchImageParser(image, Rect(0, 0, 10, 10), false).parseCapInset(), Rect());
    image->release();
}

TEST(NinePatchImageParser, MarkerFromTheFirstPixelIsNoChange) {
    Image* image = markedImage(10, 10, 0, 5, 0, 0);
    // The top row is opaque from x = 0: no change to opaque, so the start stays 0; the end
    // is where it turns transparent. The corner pixel also starts the left column opaque.
    expectRect(NinePatchImageParser(image, Rect(0, 0, 10, 10), false).parseCapInset(),
               Rect(0, 0, 5, 1));
    image->release();
}

TEST(NinePatchImageParser, RotatedFrameReadsItsLastStoredColumn) {
    // A frame stored 6 x 4 at (2, 1), turned a quarter: the top-row scan covers stored
    // columns 2..6 (opaque 3..4: start 1, end 3), the column scan runs down stored column 7
    // (opaque rows 3..5: start 2, end 5).
    constexpr int kSide = 10;
    std::vector<unsigned char> pixels(kSide * kSide * 4, 0);
    auto opaque = [&](int x, int y) { pixels[(static_cast<size_t>(y) * kSide + x) * 4 + 3] = 255; };
    opaque(3, 1), opaque(4, 1);
    opaque(7, 3), opaque(7, 4), opaque(7, 5);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSide,
                                       kSide, 8));
    const NinePatchImageParser parser(image, Rect(2, 1, 6, 4), true);
    expectRect(parser.parseCapInset(1.0f), Rect(5, 4 - 3, 5 - 2, 3 - 1));
    image->release();
}

TEST(NinePatchImageParser, FramesReachingPastTheImageStopAtItsEdge) {
    Image* image = markedImage(10, 10, 3, 10, 2, 10);
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(image, Rect(0, 0, 40, 40), false);
    expectRect(parser.parseCapInset(), Rect(3, 2, -3, -2));
    parser.setSpriteFrameInfo(image, Rect(12, 3, 4, 4), false);
    expectRect(parser.parseCapInset(), Rect());
    image->release();
}

TEST(NinePatchImageParser, ImagesOtherThanRGBA8888AreNotRead) {
    // A 2 x 2 grey TGA (I8): one byte per pixel, far fewer than the parser's four.
    const unsigned char tga[] = {0, 0, 3, 0, 0, 0, 0,    0,   0,   0,   0,
                                 0, 2, 0, 2, 0, 8, 0x20, 255, 255, 255, 255};
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(tga, sizeof(tga)));
    ASSERT_EQ(image->getRenderFormat(), PixelFormat::I8);
    expectRect(NinePatchImageParser(image, Rect(0, 0, 2, 2), false).parseCapInset(), Rect());
    image->release();
    expectRect(NinePatchImageParser(nullptr, Rect(0, 0, 2, 2), false).parseCapInset(), Rect());
}

TEST(NinePatchImageParser, NamesEndingInDotNinePng) {
    const struct {
        const char* path;
        bool expected;
    } cases[] = {
        {"a.9.png", true},  {"ui/button.9.png", true}, {".9.png", false},
        {"a.9.PNG", false}, {"a.png", false},          {"a.9.png.bak", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NinePatchImageParser::isNinePatchImage(c.path), c.expected) << c.path;
    }
}

}  // namespace
}  // namespace engine
