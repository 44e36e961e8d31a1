#pragma once
// Reads the cap insets of a nine-patch image: a PNG named "*.9.png" whose transparent
// one-pixel border carries opaque markers in the top row (the stretchable columns) and the
// left column (the stretchable rows). Works on a whole decoded image or on one sprite frame
// inside a sprite sheet, possibly stored rotated by a quarter turn.
//
// The parser borrows the image; it reads RGBA8888 pixels only. One thread at a time.

#include <string>

#include "engine/core/Geometry.h"

namespace engine {

class Image;

class NinePatchImageParser {
  public:
    NinePatchImageParser() = default;
    // `image` is not retained and must outlive the parsing. `frame` is in pixels, origin at
    // the image's top-left corner, size as stored in the image.
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser() = default;

    void setSpriteFrameInfo(Image* image, const Rect& frame, bool rotated);

    // The stretchable rectangle in points: pixels divided by the director's content scale
    // factor. Zero when there are no markers, no image, or the image is not RGBA8888. Main
    // thread (it asks the director).
    Rect parseCapInset() const;
    // The same with the content scale factor given; any thread.
    Rect parseCapInset(float contentScaleFactor) const;

    // True for paths of at least 7 characters ending in ".9.png" (case-sensitive).
    static bool isNinePatchImage(const std::string& path);

  private:
    // Where a marker line changes to opaque (start) and back to transparent (end).
    struct Span {
        int start = 0;
        int end = 0;
    };
    Span scan(int x, int y, int dx, int dy, int pixels) const;

    Image* _image = nullptr;  // not owned
    Rect _imageFrame;
    bool _isRotated = false;
};

}  // namespace engine
