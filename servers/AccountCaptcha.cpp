/*
 * Draws a verification code into an RGB pixel buffer and encodes it as a PNG with libpng.
 * drawCaptchaPng checks the digits and fills a Canvas with a random light ground. It then draws
 * noise lines, then each digit as a 5 x 7 glyph scaled three times with a small random shift, then
 * noise dots over everything. writePng finally streams the pixels row by row into a string. Canvas
 * clips every pixel to the picture, so shifted digits and random lines never write outside the
 * buffer.
 */
#include "servers/AccountCaptcha.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "servers/AccountRandom.h"

namespace servers {

namespace {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;
constexpr int kGlyphScale = 3;  // a digit is 15 x 21 pixels
constexpr int kMaxDigits = 4;
constexpr int kDigitPitch = 22;
constexpr int kLeftMargin = 8;
// Gives a shift of -3 to 3 pixels, horizontally and vertically.
constexpr int kJitter = 3;  // each digit moves up to this many pixels either way
constexpr int kNoiseLines = 3;
constexpr int kNoiseDots = 80;

// The digits 0 to 9 on a 5 x 7 grid, one row a byte, the left column in bit 4.
constexpr std::uint8_t kGlyphs[10][kGlyphRows] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

using Colour = std::array<std::uint8_t, 3>;

class Canvas {
  public:
    explicit Canvas(Colour ground) : _pixels(kCaptchaWidth * kCaptchaHeight * 3) {
        for (std::size_t i = 0; i < _pixels.size(); i += 3)
            std::copy(ground.begin(), ground.end(), _pixels.begin() + static_cast<long>(i));
    }

    void plot(int x, int y, Colour colour) {
        // Points off the picture are dropped silently, which lets lines and shifted digits run
        // past the edges.
        if (x < 0 || y < 0 || x >= kCaptchaWidth || y >= kCaptchaHeight) return;
        const std::size_t at = (static_cast<std::size_t>(y) * kCaptchaWidth + x) * 3;
        std::copy(colour.begin(), colour.end(), _pixels.begin() + static_cast<long>(at));
    }

    void line(int x0, int y0, int x1, int y1, Colour colour) {
        // Steps along the longer axis with integer division: (0,0) to (4,2) plots y = 0, 0, 1, 1,
        // 2. The max with 1 keeps a zero-length line from dividing by zero, so it plots its single
        // point.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i)
            plot(x0 + (x1 - x0) * i / std::max(steps, 1), y0 + (y1 - y0) * i / std::max(steps, 1),
                 colour);
    }

    void digit(int value, int left, int top, Colour colour) {
        // Each set bit becomes a 3 x 3 block; column 0 tests mask 0x10, and column 4 tests 0x01.
        for (int row = 0; row < kGlyphRows; ++row)
            for (int column = 0; column < kGlyphColumns; ++column)
                if (kGlyphs[value][row] & (0x10 >> column))
                    for (int dy = 0; dy < kGlyphScale; ++dy)
                        for (int dx = 0; dx < kGlyphScale; ++dx)
                            plot(left + column * kGlyphScale + dx, top + row * kGlyphScale + dy,
                                 colour);
    }

    const std::vector<std::uint8_t>& pixels() const { return _pixels; }

  private:
    std::vector<std::uint8_t> _pixels;  // RGB rows, top first
};

std::uint8_t between(int low, int high) {
    // The offset is randomBelow(high - low + 1), so the channel spans low to high inclusive when
    // that draw stays below its bound.
    return static_cast<std::uint8_t>(low + static_cast<int>(randomBelow(high - low + 1)));
}

Colour lightColour() { return {between(220, 255), between(220, 255), between(220, 255)}; }
Colour darkColour() { return {between(0, 90), between(0, 90), between(0, 110)}; }
Colour noiseColour() { return {between(120, 200), between(120, 200), between(120, 200)}; }

int jitter() { return static_cast<int>(randomBelow(2 * kJitter + 1)) - kJitter; }

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

void flushNothing(png_structp) {}

// The canvas as PNG into `out`; false when libpng fails. Only plain data lives in this frame,
// since libpng leaves it through longjmp.
bool writePng(const std::vector<std::uint8_t>& pixels, std::string* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    // Output goes through appendBytes into the caller's string; since nothing is buffered outside
    // it, the flush does nothing.
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, kCaptchaWidth, kCaptchaHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kCaptchaHeight; ++y)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + y * kCaptchaWidth * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string drawCaptchaPng(const std::string& digits) {
    if (digits.empty() || digits.size() > kMaxDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    Canvas canvas(lightColour());
    for (int i = 0; i < kNoiseLines; ++i)
        canvas.line(static_cast<int>(randomBelow(kCaptchaWidth)),
                    static_cast<int>(randomBelow(kCaptchaHeight)),
                    static_cast<int>(randomBelow(kCaptchaWidth)),
                    static_cast<int>(randomBelow(kCaptchaHeight)), noiseColour());
    // The glyph is 21 pixels high, so top is (40 - 21) / 2 = 9. The digits start at x = 8, 30, 52
    // and 74, and the last ends by x = 92 even at the largest shift.
    const int top = (kCaptchaHeight - kGlyphRows * kGlyphScale) / 2;
    for (std::size_t i = 0; i < digits.size(); ++i)
        canvas.digit(digits[i] - '0', kLeftMargin + static_cast<int>(i) * kDigitPitch + jitter(),
                     top + jitter(), darkColour());
    // Dots are drawn after the digits so that they speckle the digits too.
    for (int i = 0; i < kNoiseDots; ++i)
        canvas.plot(static_cast<int>(randomBelow(kCaptchaWidth)),
                    static_cast<int>(randomBelow(kCaptchaHeight)), noiseColour());
    std::string png;
    // A failed write may have left part of a file in `png`, so it is dropped and an empty result
    // is returned.
    if (!writePng(canvas.pixels(), &png)) return {};
    return png;
}

}  // namespace servers
