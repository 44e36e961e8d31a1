/*
 * Exercises the Linux system font renderer end to end through drawText, reading back each RGBA
 * bitmap it returns and checking pixel properties rather than exact images. SetUpTestSuite creates
 * one renderer before the first test and TearDownTestSuite deletes it after the last, so every
 * test draws through that one instance. The draw helper fills a Render with the bitmap, its
 * reported size and its premultiplied flag, and checks that the byte count is width * height * 4.
 * InkBox measures where pixels at or above kInk land, so tests can compare placement across
 * alignments, boxes and strokes. Other tests cover font-file lookup through fontFileFor, rejected
 * inputs that must leave the outputs untouched, line wrapping, and the Device entry point with and
 * without an installed text drawer.
 */
#include "engine/platform/linux/SystemFontRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/platform/linux/Device.h"
#include "tests/support/ScratchDirectory.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::Device;
using engine::FontDefinition;
using Align = engine::Device::TextAlign;

constexpr int kFontSize = 20;
constexpr unsigned char kInk = 128;  // alpha from which a pixel counts as drawn
// Ideographs, Latin letters, spaces and digits in one line, so a single drawing covers both
// scripts.
constexpr const char* kMixedLine = "斗地主 Landlord 123";

// Holds one drawText result. Width and height start at -1, so a call that never writes them stays
// distinguishable from a real size.
struct Render {
    engine::Data pixels;
    int width = -1;
    int height = -1;
    bool premultiplied = false;

    // Each pixel is 4 bytes and rows are packed width pixels long. The row offset is computed in
    // long so that y * width cannot overflow int. For example, (3, 2) in a 10-wide bitmap starts
    // at byte (2 * 10 + 3) * 4 = 92.
    const unsigned char* at(int x, int y) const {
        return pixels.getBytes() + (static_cast<long>(y) * width + x) * 4;
    }
    unsigned char alpha(int x, int y) const { return at(x, y)[3]; }
};

// The smallest rectangle holding every drawn pixel; empty (right < left) without any.
struct InkBox {
    // Starting left and top at INT_MAX and right and bottom at -1 lets the first inked pixel set
    // all four, and keeps right < left when nothing is inked.
    int left = std::numeric_limits<int>::max();
    int top = std::numeric_limits<int>::max();
    int right = -1;
    int bottom = -1;
    bool empty() const { return right < left; }
    int centreX2() const { return left + right; }
    int centreY2() const { return top + bottom; }
};

// Scans every row but only the columns from fromX up to, but not including, toX; a negative toX
// means the full width. Only pixels whose alpha reaches kInk grow the box, so faint antialiased
// edges below 128 do not count.
InkBox inkBox(const Render& r, int fromX = 0, int toX = -1) {
    InkBox box;
    if (toX < 0) toX = r.width;
    for (int y = 0; y < r.height; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (r.alpha(x, y) >= kInk) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// Sets only the font name and size; colour, alpha, stroke and dimensions keep FontDefinition's
// defaults.
FontDefinition definitionOf(const std::string& fontName, int size = kFontSize) {
    FontDefinition definition;
    definition._fontName = fontName;
    definition._fontSize = size;
    return definition;
}

class SystemFontRendererTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { renderer = new engine::SystemFontRenderer(); }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
    }

    static Render draw(const char* text, const FontDefinition& definition,
                       Align align = Align::TOP_LEFT) {
        Render r;
        // drawText writes width, height and premultiplied through references straight into r.
        r.pixels = renderer->drawText(text, definition, align, r.width, r.height, r.premultiplied);
        if (!r.pixels.isNull()) {
            // Checked only when a bitmap came back; callers assert non-null themselves before
            // reading pixels.
            EXPECT_EQ(r.pixels.getSize(), static_cast<ssize_t>(r.width) * r.height * 4);
        }
        return r;
    }

    static engine::SystemFontRenderer* renderer;
};

engine::SystemFontRenderer* SystemFontRendererTest::renderer = nullptr;

// In premultiplied output each colour byte is the channel value scaled by alpha, so no colour byte
// may exceed alpha. The cases mix fill and stroke colours and alphas, including a fully
// transparent fill under a visible stroke.
TEST_F(SystemFontRendererTest, NoColourChannelEverExceedsAlpha) {
    struct Case {
        const char* what;
        engine::Color3B fill;
        uint8_t fillAlpha;
        bool stroke;
        engine::Color3B strokeColour;
        uint8_t strokeAlpha;
        float strokeSize;
    };
    const Case cases[] = {
        {"white opaque", {255, 255, 255}, 255, false, {0, 0, 0}, 0, 0},
        {"yellow half", {255, 255, 0}, 128, false, {0, 0, 0}, 0, 0},
        {"white on a black stroke", {255, 255, 255}, 255, true, {0, 0, 0}, 255, 2},
        {"faint fill, strong red stroke", {10, 200, 30}, 40, true, {255, 0, 0}, 255, 1.5f},
        {"transparent fill, half blue stroke", {255, 255, 255}, 0, true, {0, 0, 255}, 128, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontDefinition definition = definitionOf("Helvetica");
        definition._fontFillColor = c.fill;
        definition._fontAlpha = c.fillAlpha;
        definition._stroke._strokeEnabled = c.stroke;
        definition._stroke._strokeColor = c.strokeColour;
        definition._stroke._strokeAlpha = c.strokeAlpha;
        definition._stroke._strokeSize = c.strokeSize;
        const Render r = draw(kMixedLine, definition, Align::CENTER);
        ASSERT_FALSE(r.pixels.isNull());
        EXPECT_TRUE(r.premultiplied);
        int drawn = 0;
        unsigned char maxAlpha = 0;
        for (int y = 0; y < r.height; ++y) {
            for (int x = 0; x < r.width; ++x) {
                const unsigned char* p = r.at(x, y);
                ASSERT_LE(p[0], p[3]) << x << "," << y;
                ASSERT_LE(p[1], p[3]) << x << "," << y;
                ASSERT_LE(p[2], p[3]) << x << "," << y;
                drawn += p[3] > 0 ? 1 : 0;
                maxAlpha = std::max(maxAlpha, p[3]);
            }
        }
        EXPECT_GT(drawn, 0);
        // The most opaque pixel equals the larger of the fill alpha and, when stroking, the stroke
        // alpha. For example, fill 40 with stroke 255 gives 255, and fill 0 with stroke 128 gives
        // 128.
        EXPECT_EQ(maxAlpha, std::max(c.fillAlpha, c.stroke ? c.strokeAlpha : uint8_t{0}));
    }
}

// Pure red at alpha 128, premultiplied, puts red equal to alpha and zero in green and blue at
// every pixel. This also shows that byte 0 is red rather than blue.
TEST_F(SystemFontRendererTest, FillColourArrivesPremultipliedRedFirst) {
    FontDefinition definition = definitionOf("Arial", 40);
    definition._fontFillColor = {255, 0, 0};
    definition._fontAlpha = 128;
    const Render r = draw("H", definition);
    ASSERT_FALSE(r.pixels.isNull());
    int full = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const unsigned char* p = r.at(x, y);
            EXPECT_EQ(p[0], p[3]);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 0);
            full += p[3] == 128 ? 1 : 0;
        }
    }
    // Solid interior pixels reach exactly the fill alpha while antialiased edges fall below it, so
    // only a count of full pixels is checked.
    EXPECT_GT(full, 20) << "the stems of H are solid";
}

// Draws the text once without a box to learn its own bitmap size and ink box. It then draws it
// inside a 240 x 120 box for each alignment and expects the ink shifted by the free room times 0,
// 1/2 or 1 on each axis.
TEST_F(SystemFontRendererTest, InkSitsWhereTheAlignmentPutsIt) {
    constexpr int kBoxWidth = 240;
    constexpr int kBoxHeight = 120;
    const FontDefinition free = definitionOf("Helvetica");
    const Render alone = draw("Hi 斗", free);
    ASSERT_FALSE(alone.pixels.isNull());
    const InkBox own = inkBox(alone);
    ASSERT_FALSE(own.empty());

    struct Case {
        Align align;
        int x;  // where the text box starts: 0 left, 1 centre, 2 right
        int y;  // 0 top, 1 centre, 2 bottom
    };
    const Case cases[] = {
        {Align::TOP_LEFT, 0, 0},    {Align::TOP, 1, 0},    {Align::TOP_RIGHT, 2, 0},
        {Align::LEFT, 0, 1},        {Align::CENTER, 1, 1}, {Align::RIGHT, 2, 1},
        {Align::BOTTOM_LEFT, 0, 2}, {Align::BOTTOM, 1, 2}, {Align::BOTTOM_RIGHT, 2, 2},
    };
    FontDefinition boxed = free;
    boxed._dimensions = engine::Size(kBoxWidth, kBoxHeight);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        const Render r = draw("Hi 斗", boxed, c.align);
        ASSERT_EQ(r.width, kBoxWidth);
        ASSERT_EQ(r.height, kBoxHeight);
        const InkBox box = inkBox(r);
        // dx divides by 2.0, so the half is kept as a fraction and compared with a pixel of slack.
        // dy divides in int, so an odd room truncates: a room of 95 gives 47, which matches the
        // exact checks on top and bottom.
        const double dx = (kBoxWidth - alone.width) * c.x / 2.0;
        const double dy = (kBoxHeight - alone.height) * c.y / 2;
        // A centred line may land on another sub-pixel position: one pixel of slack.
        EXPECT_NEAR(box.left, own.left + dx, 1.0);
        EXPECT_NEAR(box.right, own.right + dx, 1.0);
        EXPECT_EQ(box.top, own.top + static_cast<int>(dy));
        EXPECT_EQ(box.bottom, own.bottom + static_cast<int>(dy));
    }
}

TEST_F(SystemFontRendererTest, ChineseAndLatinGlyphsAreBothInked) {
    // DejaVu Sans (what "Helvetica" is here) has no Chinese: those come from the CJK font.
    for (const char* font : {"Helvetica", "Arial", "Thonburi", "", "WenQuanYi Micro Hei"}) {
        for (const char* text : {"斗", "地", "主", "，", "A", "g", "1", "é"}) {
            SCOPED_TRACE(std::string(font) + " / " + text);
            const Render r = draw(text, definitionOf(font));
            ASSERT_FALSE(r.pixels.isNull());
            EXPECT_FALSE(inkBox(r).empty());
        }
    }
    // In one line, both ends are drawn.
    const Render line = draw("地主AB", definitionOf("Helvetica"));
    ASSERT_FALSE(line.pixels.isNull());
    // The first quarter of the width holds the ideographs and the last quarter the Latin letters,
    // so ink in each shows that neither script was dropped from the mixed line.
    EXPECT_FALSE(inkBox(line, 0, line.width / 4).empty()) << "Chinese start";
    EXPECT_FALSE(inkBox(line, line.width * 3 / 4, line.width).empty()) << "Latin end";
}

TEST_F(SystemFontRendererTest, UnknownFontNamesUseTheSystemFontAndStillDraw) {
    // An empty name yields the system font's file. Unknown family names, and unknown file names
    // under a folder, must resolve to that same path.
    const std::string system = renderer->fontFileFor("");
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(renderer->fontFileFor("No Such Font Anywhere"), system);
    EXPECT_EQ(renderer->fontFileFor("fonts/No Such Font.ttf"), system);
    const Render r = draw(kMixedLine, definitionOf("No Such Font Anywhere"));
    ASSERT_FALSE(r.pixels.isNull());
    EXPECT_FALSE(inkBox(r).empty());
}

TEST_F(SystemFontRendererTest, FontNamesWithFoldersAndExtensionsFindTheFont) {
    // A family name resolves to a DejaVuSerif file, and a folder-and-extension name must reach the
    // same file through its bare file name.
    const std::string serif = renderer->fontFileFor("DejaVu Serif");
    ASSERT_NE(serif.find("DejaVuSerif"), std::string::npos) << serif;
    EXPECT_EQ(renderer->fontFileFor("fonts/DejaVuSerif.ttf"), serif) << "by its bare name";

    // A font file shipped with the program is drawn from that file, whatever its name.
    test_support::ScratchDirectory scratch;
    const std::string shipped = scratch.path("fonts/Shipped Round.ttf");
    std::filesystem::create_directories(scratch.path("fonts"));
    // Copies a real font file under a name that no family lookup knows. fontFileFor must return
    // that existing path itself, and drawing from it must still leave ink.
    std::filesystem::copy_file(renderer->fontFileFor("DejaVu Sans Mono"), shipped);
    EXPECT_EQ(renderer->fontFileFor(shipped), shipped);
    const Render r = draw("Round 圆", definitionOf(shipped));
    ASSERT_FALSE(r.pixels.isNull());
    EXPECT_FALSE(inkBox(r).empty());
}

// Each rejected input must return null Data and leave width, height and premultiplied exactly as
// the caller set them. The values -7 and -8 are sentinels that a real drawing would never report.
TEST_F(SystemFontRendererTest, NothingToDrawGivesTheEmptyResultAndLeavesTheOutputs) {
    struct Case {
        const char* what;
        const char* text;
        int fontSize;
        float width;
        float height;
    };
    // 0xC3 opens a two-byte UTF-8 sequence, but '(' is not a continuation byte, so the string is
    // invalid.
    const char malformed[] = {'A', static_cast<char>(0xC3), '(', 0};
    const Case cases[] = {
        {"null text", nullptr, kFontSize, 0, 0},
        {"empty text", "", kFontSize, 100, 50},
        {"malformed UTF-8", malformed, kFontSize, 0, 0},
        {"font size 0", "A", 0, 0, 0},
        {"negative font size", "A", -12, 0, 0},
        {"absurd font size", "A", 1 << 20, 0, 0},
        {"box wider than any bitmap", "A", kFontSize, 1e9f, 10},
        {"box of infinite height", "A", kFontSize, 10, std::numeric_limits<float>::infinity()},
        {"box whose bitmap would be too large in all", "A", kFontSize, 16000, 16000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FontDefinition definition = definitionOf("Helvetica", c.fontSize);
        definition._dimensions = engine::Size(c.width, c.height);
        int width = -7;
        int height = -8;
        bool premultiplied = false;
        engine::Data pixels;
        {
            // Captures standard output for the call, so anything the renderer prints for these
            // inputs stays out of the test log.
            test_support::StandardOutputCapture capture;
            pixels =
                renderer->drawText(c.text, definition, Align::CENTER, width, height, premultiplied);
        }
        EXPECT_TRUE(pixels.isNull());
        EXPECT_EQ(width, -7);
        EXPECT_EQ(height, -8);
        EXPECT_FALSE(premultiplied);
    }
}

// A negative or NaN box side must behave like no box at all, so the bitmap matches the size of the
// unconstrained drawing.
TEST_F(SystemFontRendererTest, NegativeAndNotANumberBoxesAreUnconstrained) {
    const FontDefinition free = definitionOf("Helvetica");
    const Render expected = draw("Hi", free);
    ASSERT_FALSE(expected.pixels.isNull());
    for (float side : {-50.0f, std::nanf("")}) {
        FontDefinition definition = free;
        definition._dimensions = engine::Size(side, side);
        const Render r = draw("Hi", definition);
        ASSERT_FALSE(r.pixels.isNull());
        EXPECT_EQ(r.width, expected.width);
        EXPECT_EQ(r.height, expected.height);
    }
}

// The stroke's padding is on every side: the text moves in by the padding horizontally as
// well as vertically, so the stroke around the first column is not cut off.
TEST_F(SystemFontRendererTest, StrokePaddingMovesTheTextInOnBothAxes) {
    const FontDefinition plain = definitionOf("Helvetica", 32);
    FontDefinition stroked = plain;
    stroked._stroke._strokeEnabled = true;
    stroked._stroke._strokeSize = 2.5f;  // pad 3
    stroked._stroke._strokeAlpha = 0;    // an invisible stroke leaves the fill alone
    // Stroke size 2.5 rounds up to this pad, and the unboxed stroked bitmap grows by pad on every
    // side.
    const int pad = 3;
    for (Align align : {Align::TOP_LEFT, Align::CENTER, Align::BOTTOM_RIGHT}) {
        SCOPED_TRACE(static_cast<int>(align));
        const Render a = draw("Hj 斗", plain, align);
        const Render b = draw("Hj 斗", stroked, align);
        ASSERT_FALSE(a.pixels.isNull());
        ASSERT_FALSE(b.pixels.isNull());
        ASSERT_EQ(b.width, a.width + 2 * pad);
        ASSERT_EQ(b.height, a.height + 2 * pad);
        int differing = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                // Every pixel of the plain bitmap must reappear byte for byte at (x + pad, y +
                // pad) in the stroked one. Because the stroke alpha is 0, only the shift can
                // differ.
                differing += std::equal(a.at(x, y), a.at(x, y) + 4, b.at(x + pad, y + pad)) ? 0 : 1;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

// White fill over a red stroke of size 4. Opaque pixels with green 255 can only be fill, and
// strongly red pixels with low green can only be stroke, so the two counts show the stroke beneath
// and around the fill.
TEST_F(SystemFontRendererTest, StrokeIsDrawnUnderTheFillAndAroundIt) {
    FontDefinition definition = definitionOf("Helvetica", 32);
    definition._fontFillColor = {255, 255, 255};
    definition._stroke._strokeEnabled = true;
    definition._stroke._strokeColor = {255, 0, 0};
    definition._stroke._strokeSize = 4;
    const Render r = draw("I", definition);
    ASSERT_FALSE(r.pixels.isNull());
    int white = 0;
    int red = 0;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            const unsigned char* p = r.at(x, y);
            white += p[3] == 255 && p[1] == 255 ? 1 : 0;
            red += p[3] >= 200 && p[0] >= 200 && p[1] <= 40 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 20) << "the fill stays on top";
    EXPECT_GT(red, 20) << "the stroke shows around it";
}

TEST_F(SystemFontRendererTest, LinesWrapAtSpacesBetweenChineseCharactersAndInsideLongWords) {
    const FontDefinition free = definitionOf("Helvetica");
    // Heights are checked in multiples of one line's height, taken from an unconstrained "Hi".
    const int lineHeight = draw("Hi", free).height;
    ASSERT_GT(lineHeight, kFontSize / 2);
    EXPECT_EQ(draw("a\nb", free).height, 2 * lineHeight) << "line feeds break";
    // The empty middle line still takes a full line height.
    EXPECT_EQ(draw("a\n\nb", free).height, 3 * lineHeight);

    const int wordWidth = draw("abcd", free).width;
    const int ideographWidth = draw("斗", free).width;
    struct Case {
        const char* text;
        int boxWidth;
        int lines;
    };
    // Box widths come from measured widths. wordWidth + 2 fits one word per line (3 lines), and
    // two word widths plus an ideograph fit two words (2 lines). Three or two ideograph widths
    // plus one split the six ideographs into 2 or 3 lines. The 26-letter word has no space to
    // break at, so in 1.5 word widths it must be split mid-word.
    const Case cases[] = {
        {"abcd abcd abcd", wordWidth + 2, 3},
        {"abcd abcd abcd", 2 * wordWidth + ideographWidth, 2},
        {"斗地主斗地主", 3 * ideographWidth + 1, 2},
        {"斗地主斗地主", 2 * ideographWidth + 1, 3},
        {"abcdefghijklmnopqrstuvwxyz", 3 * wordWidth / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.boxWidth));
        FontDefinition definition = free;
        // Height 0 constrains only the width, so the bitmap is exactly the box width and as tall
        // as its lines need.
        definition._dimensions = engine::Size(c.boxWidth, 0);
        const Render r = draw(c.text, definition);
        ASSERT_FALSE(r.pixels.isNull());
        EXPECT_EQ(r.width, c.boxWidth) << "every line fits the box";
        if (c.lines > 0) {
            EXPECT_EQ(r.height, c.lines * lineHeight);
        } else {
            EXPECT_GT(r.height, lineHeight) << "a word longer than the line is cut";
        }
    }
}

// Without an installed drawer, Device renders through the system font. An installed drawer
// replaces it, and its one-pixel result comes back unchanged.
TEST_F(SystemFontRendererTest, DeviceDrawsWithTheSystemFontUnlessADrawerIsInstalled) {
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    engine::Data pixels = Device::getTextureDataForText(
        kMixedLine, definitionOf("Helvetica"), Align::CENTER, width, height, premultiplied);
    ASSERT_FALSE(pixels.isNull());
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_TRUE(premultiplied);

    Device::setTextDrawer([](const char*, const FontDefinition&, Align, int& w, int& h, bool&) {
        w = 1;
        h = 1;
        engine::Data one;
        const unsigned char bytes[4] = {1, 2, 3, 4};
        one.copy(bytes, sizeof bytes);
        return one;
    });
    pixels = Device::getTextureDataForText("x", definitionOf("Helvetica"), Align::CENTER, width,
                                           height, premultiplied);
    // Resets the drawer before the checks, so later Device calls in the process are not served by
    // the one-pixel lambda.
    Device::setTextDrawer(nullptr);
    EXPECT_EQ(pixels.getSize(), 4);
    EXPECT_EQ(width, 1);
}

}  // namespace
