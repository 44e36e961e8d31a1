/*
 * Finds the stretchable area of a nine-patch image by scanning the alpha channel along its marker
 * row and marker column. A parser gets an image and a frame through the constructor or
 * setSpriteFrameInfo. parseCapInset then runs scan along the frame's top row and down its marker
 * column, and turns the two spans into a rectangle in points. scan reads the RGBA8888 bytes
 * directly, so parseCapInset checks the format and data length first.
 */
#include "engine/renderer/NinePatchImageParser.h"

#include "engine/core/DirectorServices.h"
#include "engine/log/Log.h"
#include "engine/renderer/Image.h"

namespace engine {

namespace {
constexpr char kNinePatchSuffix[] = ".9.png";
constexpr size_t kNinePatchSuffixLength = sizeof(kNinePatchSuffix) - 1;
constexpr int kBytesPerPixel = 4;
constexpr int kAlphaByte = 3;
}  // namespace

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated) {}

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated) {
    _image = image;
    _imageFrame = frame;
    _isRotated = rotated;
}

// The strict > rejects ".9.png" itself, so a matching path has at least one character before the
// suffix.
bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    return path.size() > kNinePatchSuffixLength &&
           path.compare(path.size() - kNinePatchSuffixLength, kNinePatchSuffixLength,
                        kNinePatchSuffix) == 0;
}

// Walks `pixels` + 1 positions from (x, y) in steps of (dx, dy), comparing each alpha with
// the previous one: every change to an opaque value restarts the span, the first change to
// transparent ends it. The walk stops at the image's edge.
NinePatchImageParser::Span NinePatchImageParser::scan(int x, int y, int dx, int dy,
                                                      int pixels) const {
    Span span;
    const int width = _image->getWidth();
    const int height = _image->getHeight();
    const unsigned char* data = _image->getData();
    // Pixel (px, py) sits at byte (py * width + px) * 4, with alpha at offset 3; the arithmetic is
    // done in size_t.
    auto alphaAt = [&](int px, int py) {
        return data[(static_cast<size_t>(py) * static_cast<size_t>(width) +
                     static_cast<size_t>(px)) *
                        kBytesPerPixel +
                    kAlphaByte];
    };
    // Only the start is checked against all four edges; the calls here step by 0 or 1, so the loop
    // only has to check the far edges.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return span;
    }
    unsigned char previous = alphaAt(x, y);
    for (int i = 1; i <= pixels; ++i) {
        const int px = x + i * dx;
        const int py = y + i * dy;
        if (px >= width || py >= height) {
            break;
        }
        const unsigned char alpha = alphaAt(px, py);
        // For example, alphas 0, 0, 255, 255, 0 from the start give start 2 and end 4, a span two
        // pixels long; if no transparent pixel follows the markers, end stays 0.
        if (alpha != previous) {
            if (alpha != 0) {
                span.start = i;
            } else {
                span.end = i;
                break;
            }
        }
        previous = alpha;
    }
    return span;
}

Rect NinePatchImageParser::parseCapInset() const {
    return parseCapInset(DirectorServices::get().getContentScaleFactor());
}

Rect NinePatchImageParser::parseCapInset(float contentScaleFactor) const {
    if (!_image || !_image->getData()) {
        return Rect();
    }
    const int width = _image->getWidth();
    const int height = _image->getHeight();
    if (_image->getRenderFormat() != PixelFormat::RGBA8888 ||
        _image->getDataLen() < static_cast<ssize_t>(width) * height * kBytesPerPixel) {
        log("NinePatchImageParser: the image is not RGBA8888, its cap insets are not read");
        return Rect();
    }
    const int storedWidth = static_cast<int>(_imageFrame.size.width);
    const int storedHeight = static_cast<int>(_imageFrame.size.height);
    // A rotated frame is stored with its sides swapped, so its own width is the stored height.
    const int frameWidth = _isRotated ? storedHeight : storedWidth;
    const int frameHeight = _isRotated ? storedWidth : storedHeight;
    const int x = static_cast<int>(_imageFrame.origin.x);
    const int y = static_cast<int>(_imageFrame.origin.y);

    const Span horizontal = scan(x, y, 1, 0, frameWidth);
    // A rotated frame keeps its left-column markers in its last stored column.
    const Span vertical = scan(_isRotated ? x + storedWidth - 1 : x, y, 0, 1, frameHeight);

    Rect insets;
    if (_isRotated) {
        // For a rotated frame the vertical span gives x and width, the horizontal span gives
        // height, and y is measured back from the stored height.
        insets = Rect(static_cast<float>(vertical.end),
                      static_cast<float>(storedHeight - horizontal.end),
                      static_cast<float>(vertical.end - vertical.start),
                      static_cast<float>(horizontal.end - horizontal.start));
    } else {
        insets = Rect(static_cast<float>(horizontal.start), static_cast<float>(vertical.start),
                      static_cast<float>(horizontal.end - horizontal.start),
                      static_cast<float>(vertical.end - vertical.start));
    }
    // A factor of 0 or below counts as 1; with 2.0, a 10-pixel inset becomes 5 points.
    const float scale = contentScaleFactor > 0.0f ? contentScaleFactor : 1.0f;
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

}  // namespace engine
