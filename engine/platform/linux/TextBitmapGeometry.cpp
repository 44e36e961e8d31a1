#include "engine/platform/linux/TextBitmapGeometry.h"

#include <cmath>

namespace engine {
namespace {

constexpr uint8_t kVerticalTop = 1;
constexpr uint8_t kVerticalCentre = 3;

int verticalStart(int measuredHeight, int constraintHeight, uint8_t verticalAlign) {
    if (constraintHeight <= measuredHeight) {
        return 0;
    }
    const int room = constraintHeight - measuredHeight;
    switch (verticalAlign) {
        case kVerticalTop:
            return 0;
        case kVerticalCentre:
            return room / 2;
        default:
            return room;
    }
}

}  // namespace

TextBitmapGeometry computeTextBitmapGeometry(int measuredWidth, int measuredHeight,
                                             int constraintWidth, int constraintHeight,
                                             uint8_t verticalAlign, bool strokeEnabled,
                                             float strokeSize) {
    TextBitmapGeometry geometry;
    const int textWidth = constraintWidth > measuredWidth ? constraintWidth : measuredWidth;
    const int textHeight = constraintHeight > measuredHeight ? constraintHeight : measuredHeight;
    // A negative or absurd stroke size pads nothing rather than shrinking or overflowing.
    if (strokeEnabled && strokeSize > 0.0f && strokeSize < 1024.0f) {
        geometry.pad = static_cast<int>(std::ceil(strokeSize));
    }
    geometry.width = textWidth + 2 * geometry.pad;
    geometry.height = textHeight + 2 * geometry.pad;
    // The text box sits inside the padding on both axes, so the stroke around the first
    // column and the first line is not cut off.
    geometry.boxX = geometry.pad;
    geometry.boxY = geometry.pad + verticalStart(measuredHeight, constraintHeight, verticalAlign);
    geometry.boxWidth = textWidth;
    return geometry;
}

}  // namespace engine
