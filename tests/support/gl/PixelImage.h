#pragma once
// Read-back pixels and their comparison for pixel tests.
//
// An RgbaImage keeps rows in GL order: row 0 is the bottom row, so `at(x, y)` takes the same
// window coordinates as glViewport and glReadPixels. `pixelsMatch` compares with a per-channel
// tolerance; when they differ it writes both images as PNG files side by side
// (<dir>/<name>.expected.png and <name>.actual.png) so a person can look.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct Rgba {
    uint8_t r, g, b, a;
};

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;  // width × height × 4, red first

    RgbaImage() = default;
    RgbaImage(int w, int h, Rgba fill = {0, 0, 0, 0});

    Rgba at(int x, int y) const;
    void set(int x, int y, Rgba colour);
    // Fills the rectangle [x0, x1) × [y0, y1).
    void fill(int x0, int y0, int x1, int y1, Rgba colour);
};

// glReadPixels of the rectangle from the bound frame buffer, as RGBA bytes.
RgbaImage readPixels(int x, int y, int width, int height);

// Writes the image as an 8-bit RGBA PNG, top row first. False when the file cannot be written.
bool writePng(const std::string& path, const RgbaImage& image);

// Where failing comparisons leave their images: $DDZ_TEST_OUTPUT_DIR, else "pixel-failures"
// under the working directory (the test's build directory under CTest).
std::string pixelFailureDirectory();

// Success when both images have one size and every channel differs by at most `tolerance`.
// Otherwise the failure names the first differing pixel and the two files written.
::testing::AssertionResult pixelsMatch(const RgbaImage& actual, const RgbaImage& expected,
                                       int tolerance, const std::string& name);

}  // namespace test_support
