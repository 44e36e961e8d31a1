/*
 * Keeps RGBA pixels four bytes each in rows, fills images from glReadPixels, writes them through
 * libpng, and compares two images channel by channel, writing both to a failure directory when
 * they differ.
 */
#include "tests/support/gl/PixelImage.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/gl/GLDispatch.h"

namespace test_support {

RgbaImage::RgbaImage(int w, int h, Rgba fill)
    : width(w), height(h), bytes(static_cast<size_t>(w) * h * 4) {
    this->fill(0, 0, w, h, fill);
}

Rgba RgbaImage::at(int x, int y) const {
    // Pixel (x, y) starts at byte (y × width + x) × 4: (1, 2) in a 64-wide image is 129 × 4 = 516.
    // x and y must lie inside the image.
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void RgbaImage::set(int x, int y, Rgba colour) {
    uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    p[3] = colour.a;
}

// Half-open: nothing is filled when x1 ≤ x0 or y1 ≤ y0.
void RgbaImage::fill(int x0, int y0, int x1, int y1, Rgba colour) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            set(x, y, colour);
        }
    }
}

RgbaImage readPixels(int x, int y, int width, int height) {
    RgbaImage image(width, height);
    // Rows are packed without padding, matching the image's byte layout.
    engine::gles::pixelStorei(GL_PACK_ALIGNMENT, 1);
    engine::gles::readPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.bytes.data());
    return image;
}

bool writePng(const std::string& path, const RgbaImage& image) {
    // fclose runs on every return path, after the libpng structs are destroyed.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Either libpng allocation failing ends the write with false.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here; the structs are freed and false is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first; the image keeps GL's bottom-up order.
    for (int row = image.height - 1; row >= 0; --row) {
        // Row `row` starts at row × width × 4 bytes.
        png_write_row(png, &image.bytes[static_cast<size_t>(row) * image.width * 4]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string pixelFailureDirectory() {
    const char* configured = std::getenv("DDZ_TEST_OUTPUT_DIR");
    // An empty DDZ_TEST_OUTPUT_DIR counts as unset.
    std::string dir = configured && *configured ? configured : "pixel-failures";
    // The result is not checked, so a directory that already exists is fine.
    mkdir(dir.c_str(), 0755);
    return dir;
}

::testing::AssertionResult pixelsMatch(const RgbaImage& actual, const RgbaImage& expected,
                                       int tolerance, const std::string& name) {
    std::string difference;
    // With sizes that differ, no pixel is compared.
    if (actual.width != expected.width || actual.height != expected.height) {
        difference = "sizes differ: " + std::to_string(actual.width) + "x" +
                     std::to_string(actual.height) + " against " + std::to_string(expected.width) +
                     "x" + std::to_string(expected.height);
    } else {
        // Once a difference is found, the row loop stops too, so only the first differing pixel,
        // scanning bottom row first, is reported.
        for (int y = 0; y < actual.height && difference.empty(); ++y) {
            for (int x = 0; x < actual.width; ++x) {
                const Rgba a = actual.at(x, y);
                const Rgba e = expected.at(x, y);
                // The uint8_t channels promote to int, so a difference can go negative before abs:
                // with tolerance 2, 128 against 130 passes and 131 fails.
                if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance ||
                    std::abs(a.b - e.b) > tolerance || std::abs(a.a - e.a) > tolerance) {
                    char text[160];
                    std::snprintf(text, sizeof text,
                                  "pixel (%d, %d) is (%d, %d, %d, %d), expected (%d, %d, %d, %d) "
                                  "within %d",
                                  x, y, a.r, a.g, a.b, a.a, e.r, e.g, e.b, e.a, tolerance);
                    difference = text;
                    break;
                }
            }
        }
    }
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    // The files are named only by `name`, so comparisons sharing a name write over each other's
    // images; write failures do not change the result.
    const std::string base = pixelFailureDirectory() + "/" + name;
    writePng(base + ".expected.png", expected);
    writePng(base + ".actual.png", actual);
    return ::testing::AssertionFailure() << name << ": " << difference << "; images written to "
                                         << base << ".{expected,actual}.png";
}

}  // namespace test_support
