#pragma once
// Where a measured system-font text goes in the bitmap it is drawn into: the bitmap's size
// (the constraint box where the text fits inside it, the text's own size where it does not,
// grown on every side by the stroke's padding) and the origin of the text box inside it.
//
// Kept apart from the drawing so the sizes can be checked without fonts.

#include <cstdint>

namespace engine {

struct TextBitmapGeometry {
    int width = 0;   // whole bitmap, padding included
    int height = 0;  // whole bitmap, padding included
    int pad = 0;     // stroke padding on every side
    int boxX = 0;    // text box origin (left, top) inside the bitmap
    int boxY = 0;
    int boxWidth = 0;  // lines are aligned horizontally inside this width
};

// measuredWidth/measuredHeight: the text's size, in whole pixels. constraintWidth/Height: the
// dimensions the caller asked for (0: unconstrained). verticalAlign: the high nibble of the
// alignment byte (1 top, 3 centre, anything else bottom).
TextBitmapGeometry computeTextBitmapGeometry(int measuredWidth, int measuredHeight,
                                             int constraintWidth, int constraintHeight,
                                             uint8_t verticalAlign, bool strokeEnabled,
                                             float strokeSize);

}  // namespace engine
