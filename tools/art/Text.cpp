/*
 * Turns UTF-8 strings into pixel coverage masks with FreeType and paints them on a canvas with an
 * optional shadow and outline. `open` loads four font faces and must succeed before any drawing.
 * `render` picks one face for the whole string and lays its glyphs on a mask that records the
 * baseline, pen origin and ink box. `drawCentered` and `drawAt` place that mask, and `paint` draws
 * the shadow, then the outline grown by `dilate`, then the fill.
 */
#include "tools/art/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

namespace art {
namespace {

// Debian's font files (packages fonts-dejavu-core and fonts-wqy-microhei).
constexpr const char* kSansBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kSerifBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
constexpr const char* kCondensedBoldPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
constexpr const char* kChinesePath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Micro Hei has no bold face: its outlines are thickened by this share of the em instead.
constexpr float kChineseBoldShare = 0.045f;

// The lead byte's high bits give the number of continuation bytes, and each of those adds six
// bits. For "斗" (E6 96 97), the lead gives 6, then 6<<6|0x16 = 0x196, then 0x196<<6|0x17 = 0x6597.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        out.push_back(cp);
    }
    return out;
}

// One code point at or above this value anywhere in a string sends the whole string to the Chinese
// face.
bool isChinese(uint32_t cp) { return cp >= 0x2E80; }

}  // namespace

// Owns the FreeType handles. Faces are freed before the library that made them, and null ones are
// skipped, so a set left half open by a failed `open` is still released.
struct TextRenderer::Faces {
    FT_Library library = nullptr;
    FT_Face sans = nullptr, serif = nullptr, condensed = nullptr, chinese = nullptr;

    ~Faces() {
        for (FT_Face face : {sans, serif, condensed, chinese})
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

TextRenderer::TextRenderer() = default;
TextRenderer::~TextRenderer() = default;

// On failure `error` names the library or the font path that failed, and false is returned.
// Calling it again replaces the earlier faces.
bool TextRenderer::open(std::string* error) {
    _faces = std::make_unique<Faces>();
    if (FT_Init_FreeType(&_faces->library) != 0) {
        *error = "FreeType does not start";
        return false;
    }
    const struct {
        const char* path;
        FT_Face* face;
    } files[] = {{kSansBoldPath, &_faces->sans},
                 {kSerifBoldPath, &_faces->serif},
                 {kCondensedBoldPath, &_faces->condensed},
                 {kChinesePath, &_faces->chinese}};
    for (const auto& file : files) {
        if (FT_New_Face(_faces->library, file.path, 0, file.face) != 0) {
            *error = std::string("cannot open the font ") + file.path;
            return false;
        }
    }
    return true;
}

TextMask TextRenderer::render(const std::string& utf8, Font font, float size,
                              float embolden) const {
    const std::vector<uint32_t> text = decodeUtf8(utf8);
    const bool chinese = std::any_of(text.begin(), text.end(), isChinese);
    FT_Face face = chinese                   ? _faces->chinese
                   : font == Font::Serif     ? _faces->serif
                   : font == Font::Condensed ? _faces->condensed
                                             : _faces->sans;
    // The size is rounded to whole pixels, so 22.4 renders as 22.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(size)));
    float bold = embolden;
    // The extra thickness is a share of the size: at size 30 it adds 1.35 pixels, or 2.16 for the
    // serif style.
    if (chinese) bold += size * kChineseBoldShare * (font == Font::Serif ? 1.6f : 1.0f);

    // Room for every glyph: the em above and below the baseline, and the advances.
    const int pad = static_cast<int>(std::ceil(size * 0.5f + bold)) + 2;
    TextMask mask;
    mask.height = static_cast<int>(std::ceil(size * 1.6f)) + 2 * pad;
    mask.baseline = pad + static_cast<int>(std::ceil(size * 1.1f));
    mask.originX = pad;
    mask.width = pad * 2 + static_cast<int>(std::ceil(size * 1.2f * text.size())) + 4;
    mask.coverage.assign(static_cast<size_t>(mask.width) * mask.height, 0.0f);

    float pen = 0;
    for (uint32_t cp : text) {
        if (FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) continue;
        FT_GlyphSlot slot = face->glyph;
        if (bold > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(bold * 64.0f));
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Each glyph starts at a whole pixel, so the same glyph looks the same everywhere.
        const int left = mask.originX + static_cast<int>(std::lround(pen)) + slot->bitmap_left;
        const int top = mask.baseline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                if (x < 0 || y < 0 || x >= mask.width || y >= mask.height) continue;
                float& cell = mask.coverage[static_cast<size_t>(y) * mask.width + x];
                const float value =
                    static_cast<float>(bitmap.buffer[row * bitmap.pitch + col]) / 255.0f;
                // Coverage adds up where glyphs overlap and is capped at 1.
                cell = std::min(1.0f, cell + value);
            }
        }
        // Each glyph's advance grows by half the extra thickness, so thickened glyphs keep a gap
        // between them.
        pen += static_cast<float>(slot->advance.x) / 64.0f + bold * 0.5f;
    }
    mask.advance = pen;

    // The ink box covers pixels above 0.02 coverage. It starts empty (min at the far edge) and
    // grows to take in each such pixel.
    mask.inkX0 = mask.width;
    mask.inkY0 = mask.height;
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            if (mask.coverage[static_cast<size_t>(y) * mask.width + x] <= 0.02f) continue;
            mask.inkX0 = std::min(mask.inkX0, x);
            mask.inkY0 = std::min(mask.inkY0, y);
            mask.inkX1 = std::max(mask.inkX1, x + 1);
            mask.inkY1 = std::max(mask.inkY1, y + 1);
        }
    }
    // With no ink at all, the start values are cleared so an empty string yields an empty box at
    // the origin.
    if (mask.inkX1 == 0) mask.inkX0 = mask.inkY0 = 0;
    return mask;
}

// Gives the width of the visible ink, not the pen advance, so side bearings are not counted.
float TextRenderer::measure(const std::string& utf8, Font font, float size) const {
    const TextMask mask = render(utf8, font, size, 0);
    return static_cast<float>(mask.inkX1 - mask.inkX0);
}

void TextRenderer::paint(Canvas& canvas, const TextMask& mask, const TextStyle& style, int x,
                         int y) const {
    // The shadow uses the outline-grown shape when there is an outline, so the shadow matches the
    // full silhouette. It is shifted by the same amount right and down.
    if (style.shadowOffset > 0) {
        const std::vector<float> grown =
            style.outline > 0 ? dilate(mask.coverage, mask.width, mask.height, style.outline)
                              : mask.coverage;
        const int by = static_cast<int>(std::lround(style.shadowOffset));
        canvas.fillMask(grown, mask.width, mask.height, x + by, y + by, solid(style.shadowColor));
    }
    if (style.outline > 0) {
        canvas.fillMask(dilate(mask.coverage, mask.width, mask.height, style.outline), mask.width,
                        mask.height, x, y, solid(style.outlineColor));
    }
    canvas.fillMask(mask.coverage, mask.width, mask.height, x, y, style.fill);
}

// Centres the ink box, not the advance, on the box's centre, so glyphs with uneven bearings still
// look centred.
void TextRenderer::drawCentered(Canvas& canvas, const std::string& utf8, const TextStyle& style,
                                const Box& box) const {
    const TextMask mask = render(utf8, style.font, style.size, style.embolden);
    const float inkCx = static_cast<float>(mask.inkX0 + mask.inkX1) * 0.5f;
    const float inkCy = static_cast<float>(mask.inkY0 + mask.inkY1) * 0.5f;
    const int x = static_cast<int>(std::lround((box.x0 + box.x1) * 0.5f - inkCx));
    const int y = static_cast<int>(std::lround((box.y0 + box.y1) * 0.5f - inkCy));
    paint(canvas, mask, style, x, y);
}

// (x, y) is where the pen starts on the baseline.
void TextRenderer::drawAt(Canvas& canvas, const std::string& utf8, const TextStyle& style, float x,
                          float y) const {
    const TextMask mask = render(utf8, style.font, style.size, style.embolden);
    paint(canvas, mask, style, static_cast<int>(std::lround(x)) - mask.originX,
          static_cast<int>(std::lround(y)) - mask.baseline);
}

// Each output pixel takes the strongest weighted coverage reaching it, not a sum. With radius 2,
// tap (2,0) weighs 0.5, tap (1,1) weighs 1, tap (2,1) about 0.26, and tap (2,2) falls outside the
// disc.
std::vector<float> dilate(const std::vector<float>& mask, int width, int height, float radius) {
    // The disc's offsets with their weights: full inside the radius, fading over the last
    // pixel. Each inked pixel spreads its coverage over the disc (most pixels are clear).
    struct Tap {
        int dx, dy;
        float weight;
    };
    std::vector<Tap> disc;
    const int r = static_cast<int>(std::ceil(radius));
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            const float reach =
                std::min(1.0f, radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)));
            if (reach > 0) disc.push_back({dx, dy, reach});
        }
    }
    std::vector<float> out(mask.size(), 0.0f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float value = mask[static_cast<size_t>(y) * width + x];
            if (value <= 0) continue;
            for (const Tap& tap : disc) {
                const int tx = x + tap.dx, ty = y + tap.dy;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                float& cell = out[static_cast<size_t>(ty) * width + tx];
                cell = std::max(cell, value * tap.weight);
            }
        }
    }
    return out;
}

}  // namespace art
