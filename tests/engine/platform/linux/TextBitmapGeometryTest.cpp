/*
 * Checks computeTextBitmapGeometry, the pure size and placement arithmetic for a text bitmap,
 * against a table of measured sizes, box constraints, vertical codes and stroke settings. Each row
 * gives the expected bitmap size, stroke pad, text-box origin and box width. The rows spell out
 * the rules: a zero constraint uses the measured size, text larger than the box keeps its own
 * size, and the pad of a valid stroke surrounds everything.
 */
#include "engine/platform/linux/TextBitmapGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Vertical alignment codes passed to computeTextBitmapGeometry; the table shows that any other
// value, such as 0, is placed like bottom.
constexpr uint8_t kTop = 1;
constexpr uint8_t kBottom = 2;
constexpr uint8_t kCentre = 3;

TEST(TextBitmapGeometry, SizesOriginsAndStrokePaddingFollowTheBoxAndTheMeasuredText) {
    struct Case {
        const char* what;
        int measuredWidth, measuredHeight, constraintWidth, constraintHeight;
        uint8_t vertical;
        bool stroke;
        float strokeSize;
        int width, height, pad, boxX, boxY, boxWidth;
    };
    // Worked examples: 120 x 41 centred in a 200 x 100 box leaves 59 rows of room, and 59 / 2
    // truncates to boxY 29. With stroke 1.0 in the same box the pad is 1, the bitmap is 202 x 102,
    // and boxY is 1 + (100 - 20) / 2 = 41.
    const Case cases[] = {
        {"unconstrained centre: the text's own size", 100, 40, 0, 0, kCentre, false, 0, 100, 40, 0,
         0, 0, 100},
        {"one line in 200 x 100, top", 120, 40, 200, 100, kTop, false, 0, 200, 100, 0, 0, 0, 200},
        {"one line in 200 x 100, centre", 120, 40, 200, 100, kCentre, false, 0, 200, 100, 0, 0, 30,
         200},
        {"one line in 200 x 100, bottom", 120, 40, 200, 100, kBottom, false, 0, 200, 100, 0, 0, 60,
         200},
        {"an unknown vertical code is bottom", 120, 40, 200, 100, 0, false, 0, 200, 100, 0, 0, 60,
         200},
        {"centre room truncates", 120, 41, 200, 100, kCentre, false, 0, 200, 100, 0, 0, 29, 200},
        {"text larger than the box keeps its size", 300, 140, 200, 100, kBottom, false, 0, 300, 140,
         0, 0, 0, 300},
        {"width constrained, height free", 80, 40, 200, 0, kCentre, false, 0, 200, 40, 0, 0, 0,
         200},
        {"stroke 1.5 pads 2 on every side", 50, 20, 0, 0, kTop, true, 1.5f, 54, 24, 2, 2, 2, 50},
        {"stroke in a box: inside the padding", 50, 20, 200, 100, kCentre, true, 1.0f, 202, 102, 1,
         1, 41, 200},
        {"stroke size without the stroke pads nothing", 50, 20, 0, 0, kTop, false, 3.0f, 50, 20, 0,
         0, 0, 50},
        {"negative stroke size pads nothing", 50, 20, 0, 0, kTop, true, -2.0f, 50, 20, 0, 0, 0, 50},
        {"not-a-number stroke size pads nothing", 50, 20, 0, 0, kTop, true, std::nanf(""), 50, 20,
         0, 0, 0, 50},
        {"absurd stroke size pads nothing", 50, 20, 0, 0, kTop, true, 1e9f, 50, 20, 0, 0, 0, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::TextBitmapGeometry g = engine::computeTextBitmapGeometry(
            c.measuredWidth, c.measuredHeight, c.constraintWidth, c.constraintHeight, c.vertical,
            c.stroke, c.strokeSize);
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_EQ(g.pad, c.pad);
        EXPECT_EQ(g.boxX, c.boxX);
        EXPECT_EQ(g.boxY, c.boxY);
        EXPECT_EQ(g.boxWidth, c.boxWidth);
    }
}

}  // namespace
