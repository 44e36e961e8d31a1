#pragma once
// Text for the art generator: lines drawn with FreeType from Debian's fonts. Chinese text is
// set in WenQuanYi Micro Hei (fonts-wqy-microhei); Latin text and digits in DejaVu
// (fonts-dejavu-core). A line is rendered into a coverage mask, which can be thickened for an
// outline, and painted onto a canvas centred in a box or on a baseline.

#include <memory>
#include <string>
#include <vector>

#include "tools/art/Canvas.h"

namespace art {

enum class Font {
    Sans,       // DejaVu Sans Bold (Latin), Micro Hei (Chinese)
    Serif,      // DejaVu Serif Bold (Latin), Micro Hei emboldened (Chinese)
    Condensed,  // DejaVu Sans Condensed Bold, for narrow digits such as "10"
};

struct TextStyle {
    Font font = Font::Sans;
    float size = 24;  // pixel size of the em
    Paint fill = solid(Color{1, 1, 1, 1});
    float outline = 0;  // outline width in pixels (0: none)
    Color outlineColor{0, 0, 0, 1};
    float shadowOffset = 0;  // a shadow moved down and right by this many pixels (0: none)
    Color shadowColor{0, 0, 0, 0.5f};
    float embolden = 0;  // extra stroke weight in pixels
};

// A rendered line: coverage per pixel, the baseline's row and the ink box inside the mask.
struct TextMask {
    int width = 0, height = 0;
    int baseline = 0;  // row of the baseline
    int originX = 0;   // column of the pen's start
    std::vector<float> coverage;
    int inkX0 = 0, inkY0 = 0, inkX1 = 0, inkY1 = 0;  // ink box, [x0, x1) x [y0, y1)
    float advance = 0;                               // pen advance of the whole line
};

class TextRenderer {
  public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Opens the fonts; fails (false) when one of them is missing.
    bool open(std::string* error);

    TextMask render(const std::string& utf8, Font font, float size, float embolden) const;

    // Draws the line with its ink centred in the box.
    void drawCentered(Canvas& canvas, const std::string& utf8, const TextStyle& style,
                      const Box& box) const;
    // Draws the line with its pen starting at (x, baseline y).
    void drawAt(Canvas& canvas, const std::string& utf8, const TextStyle& style, float x,
                float y) const;
    // The pen advance of the line in pixels.
    float measure(const std::string& utf8, Font font, float size) const;

  private:
    void paint(Canvas& canvas, const TextMask& mask, const TextStyle& style, int x, int y) const;

    struct Faces;
    std::unique_ptr<Faces> _faces;
};

// Grows a mask by `radius` pixels in every direction (a disc), for outlines.
std::vector<float> dilate(const std::vector<float>& mask, int width, int height, float radius);

}  // namespace art
