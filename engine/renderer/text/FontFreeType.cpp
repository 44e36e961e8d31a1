/*
 * Loads font files through one shared FreeType library and renders their glyphs for atlas pages.
 * Font bytes are cached by name and counted per font, because each face reads them in place. A
 * glyph comes out as grey coverage, as coverage plus a stroked border in two interleaved channels,
 * or as a distance map, and renderCharAt copies it clipped into a page. shutdownFreeType finishes
 * strokers and the library, then empties the cache and bumps a generation counter. Fonts from an
 * older generation skip their face and cache cleanup.
 */
#include "engine/renderer/text/FontFreeType.h"

#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Data.h"
#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/StringUtf8.h"
#include "engine/log/Log.h"
#include "engine/renderer/fontmodule/CompactGlyphModule.h"
#include "engine/renderer/text/FontAtlas.h"

namespace engine {

namespace {

// At 72 dots per inch one point is one pixel, so the char size set below is a pixel size.
constexpr int kDotsPerInch = 72;
// Glyph bitmaps larger than this either way are not rendered: no page could hold them.
constexpr long kMaxGlyphPixels = 4096;

// A face made from memory reads these bytes for its whole life, so an entry may only go once its
// count reaches zero.
struct FontDataEntry {
    Data data;
    int referenceCount = 0;
};

FT_Library s_library = nullptr;
bool s_initialised = false;
// Counts the closings of the library: a font made before the last shutdown belongs to a
// library (and a font-data cache) that no longer exist.
unsigned int s_generation = 0;
// Fonts holding a stroker: the library does not track strokers, so its shutdown finishes
// them through this list while the library still exists.
std::unordered_set<FontFreeType*>& strokingFonts() {
    static std::unordered_set<FontFreeType*> fonts;
    return fonts;
}
std::unordered_map<std::string, FontDataEntry>& fontDataCache() {
    static std::unordered_map<std::string, FontDataEntry> cache;
    return cache;
}

// Printable ASCII from '!' to '~' plus a space: 95 characters.
std::string neheGlyphs() {
    std::string text;
    for (char c = '!'; c <= '~'; ++c) text += c;
    return text + " ";
}

// Every value from 0xA1 to 0xFE is written as two UTF-8 bytes. For example, 0xE9 becomes 0xC3
// 0xA9.
std::string asciiGlyphs() {
    std::string text = "\"!";
    for (char c = '#'; c <= '~'; ++c) text += c;
    for (unsigned code = 0xA1; code <= 0xFE; ++code) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text + " ";
}

// Both work in 26.6 units: 100 floors to 64 and ceils to 128.
FT_Pos floor64(FT_Pos v) { return v & ~FT_Pos{63}; }
FT_Pos ceil64(FT_Pos v) { return (v + 63) & ~FT_Pos{63}; }

// Renders an outline anti-aliased into a zeroed grey bitmap covering its grid-fitted box
// (returned in 26.6). False when the box is empty, too large, or FreeType fails.
bool rasterise(FT_Library library, FT_Outline& outline, std::vector<unsigned char>& pixels,
               FT_BBox& box, long& width, long& rows) {
    // The box is snapped outward to whole pixels. xMin 70 and xMax 200 become 64 and 256, so the
    // width is 3 pixels.
    FT_Outline_Get_CBox(&outline, &box);
    box.xMin = floor64(box.xMin);
    box.yMin = floor64(box.yMin);
    box.xMax = ceil64(box.xMax);
    box.yMax = ceil64(box.yMax);
    width = (box.xMax - box.xMin) >> 6;
    rows = (box.yMax - box.yMin) >> 6;
    if (width <= 0 || rows <= 0 || width > kMaxGlyphPixels || rows > kMaxGlyphPixels) {
        width = rows = 0;
        return false;
    }
    pixels.assign(static_cast<size_t>(width * rows), 0);
    FT_Bitmap bitmap;
    FT_Bitmap_Init(&bitmap);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.rows = static_cast<unsigned>(rows);
    bitmap.pitch = static_cast<int>(width);
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.buffer = pixels.data();
    // Moving the box corner to the origin makes the bitmap cover the outline. Moving it back
    // leaves the caller's outline as it was, since it may be the glyph slot's.
    FT_Outline_Translate(&outline, -box.xMin, -box.yMin);
    const FT_Error error = FT_Outline_Get_Bitmap(library, &outline, &bitmap);
    FT_Outline_Translate(&outline, box.xMin, box.yMin);
    return error == 0;
}

// ---- Anti-aliased Euclidean distance transform (Gustavson and Strand, "edtaa3") ----

constexpr double kSqrt2 = 1.4142136;
constexpr double kFarAway = 1e6;
constexpr double kImprovement = 1e-3;

void computeGradient(const std::vector<double>& img, int w, int h, std::vector<double>& gx,
                     std::vector<double>& gy) {
    // Only edge pixels, with coverage strictly between 0 and 1 and not on the image border, get a
    // unit direction. All other pixels keep zero.
    std::fill(gx.begin(), gx.end(), 0.0);
    std::fill(gy.begin(), gy.end(), 0.0);
    for (int i = 1; i < h - 1; ++i) {
        for (int j = 1; j < w - 1; ++j) {
            const int k = i * w + j;
            if (img[k] <= 0.0 || img[k] >= 1.0) continue;
            double x = -img[k - w - 1] - kSqrt2 * img[k - 1] - img[k + w - 1] + img[k - w + 1] +
                       kSqrt2 * img[k + 1] + img[k + w + 1];
            double y = -img[k - w - 1] - kSqrt2 * img[k - w] - img[k - w + 1] + img[k + w - 1] +
                       kSqrt2 * img[k + w] + img[k + w + 1];
            const double length = std::sqrt(x * x + y * y);
            if (length > 0.0) {
                x /= length;
                y /= length;
            }
            gx[k] = x;
            gy[k] = y;
        }
    }
}

// Distance from a pixel centre to the edge inside it, given the edge direction and the
// pixel's coverage a.
double edgeDistance(double gx, double gy, double a) {
    // An axis-aligned edge falls off linearly: coverage 0.25 gives 0.25, and 0.75 gives -0.25.
    if (gx == 0.0 || gy == 0.0) return 0.5 - a;
    const double length = std::sqrt(gx * gx + gy * gy);
    if (length > 0.0) {
        gx /= length;
        gy /= length;
    }
    gx = std::fabs(gx);
    gy = std::fabs(gy);
    if (gx < gy) std::swap(gx, gy);
    // The direction is folded into the first octant and three coverage bands are chosen. For a
    // diagonal edge a1 is 0.5. Coverage 0.5 then lands in the last band and gives -0.7071 + 0.7071
    // = 0.
    const double a1 = 0.5 * gy / gx;
    if (a < a1) return 0.5 * (gx + gy) - std::sqrt(2.0 * gx * gy * a);
    if (a < 1.0 - a1) return (0.5 - a) * gx;
    return -0.5 * (gx + gy) + std::sqrt(2.0 * gx * gy * (1.0 - a));
}

// distx and disty hold, for each pixel, the offset back to the pixel whose edge is nearest, and
// dist holds that distance. img, gx and gy are referenced, not owned.
struct DistanceGrid {
    int w, h;
    const std::vector<double>& img;
    const std::vector<double>& gx;
    const std::vector<double>& gy;
    std::vector<int> distx, disty;
    std::vector<double> dist;

    double distanceVia(int c, int xc, int yc, int xi, int yi) const {
        // The pixel the neighbour points at. Its own edge estimate is reused with the new offset.
        const int closest = c - xc - yc * w;
        const double a = std::clamp(img[closest], 0.0, 1.0);
        if (a == 0.0) return kFarAway;
        const double di = std::sqrt(static_cast<double>(xi) * xi + static_cast<double>(yi) * yi);
        // With no offset, the pixel's own gradient gives the edge direction; otherwise the offset
        // vector does.
        const double df =
            di == 0.0 ? edgeDistance(gx[closest], gy[closest], a) : edgeDistance(xi, yi, a);
        return di + df;
    }

    // Offers pixel i the closest edge of its neighbour at (ox, oy).
    bool tryNeighbour(int i, int ox, int oy) {
        const int c = i + ox + oy * w;
        const int newx = distx[c] - ox;
        const int newy = disty[c] - oy;
        const double d = distanceVia(c, distx[c], disty[c], newx, newy);
        // A candidate must win by more than kImprovement, so rounding noise cannot keep the sweeps
        // going.
        if (d < dist[i] - kImprovement) {
            distx[i] = newx;
            disty[i] = newy;
            dist[i] = d;
            return true;
        }
        return false;
    }

    void run() {
        const int n = w * h;
        distx.assign(n, 0);
        disty.assign(n, 0);
        dist.assign(n, 0.0);
        for (int i = 0; i < n; ++i) {
            // Empty pixels start far away, edge pixels start at their sub-pixel estimate, and full
            // pixels stay at 0. Pixels at or below 0 are never updated.
            if (img[i] <= 0.0) {
                dist[i] = kFarAway;
            } else if (img[i] < 1.0) {
                dist[i] = edgeDistance(gx[i], gy[i], img[i]);
            }
        }
        bool changed = true;
        while (changed) {
            changed = false;
            // The forward sweep starts at row 1 so the upward neighbour always exists. Each row
            // looks left and upward going right, then looks right going back.
            for (int y = 1; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int i = y * w + x;
                    if (dist[i] <= 0.0) continue;
                    if (x > 0) changed |= tryNeighbour(i, -1, 0);
                    if (x > 0) changed |= tryNeighbour(i, -1, -1);
                    changed |= tryNeighbour(i, 0, -1);
                    if (x < w - 1) changed |= tryNeighbour(i, 1, -1);
                }
                for (int x = w - 2; x >= 0; --x) {
                    const int i = y * w + x;
                    if (dist[i] > 0.0) changed |= tryNeighbour(i, 1, 0);
                }
            }
            // Mirror of the forward sweep, from the second-to-last row upward. Sweeps repeat until
            // neither pass improves any pixel.
            for (int y = h - 2; y >= 0; --y) {
                for (int x = w - 1; x >= 0; --x) {
                    const int i = y * w + x;
                    if (dist[i] <= 0.0) continue;
                    if (x < w - 1) changed |= tryNeighbour(i, 1, 0);
                    if (x < w - 1) changed |= tryNeighbour(i, 1, 1);
                    changed |= tryNeighbour(i, 0, 1);
                    if (x > 0) changed |= tryNeighbour(i, -1, 1);
                }
                for (int x = 1; x < w; ++x) {
                    const int i = y * w + x;
                    if (dist[i] > 0.0) changed |= tryNeighbour(i, -1, 0);
                }
            }
        }
        // Edge pixels more than half covered have negative estimates and are clamped to 0.
        for (double& d : dist) d = std::max(d, 0.0);
    }
};

// Each pixel gets its distance to the nearest covered part of img.
std::vector<double> distanceTransform(const std::vector<double>& img, int w, int h) {
    std::vector<double> gx(img.size()), gy(img.size());
    computeGradient(img, w, h, gx, gy);
    DistanceGrid grid{w, h, img, gx, gy, {}, {}, {}};
    grid.run();
    return std::move(grid.dist);
}

// Copies width × height pixels of bytesPerPixel into a page, dropping what falls outside.
void blitClipped(unsigned char* dest, int posX, int posY, const unsigned char* src, long width,
                 long height, int bytesPerPixel) {
    // Example: at posX -3 with width 10, firstColumn is 3, so source columns 3 to 9 land on page
    // columns 0 to 6. Rows outside the page are skipped.
    const long page = FontFreeType::kPageSize;
    const long firstColumn = std::max(0L, -static_cast<long>(posX));
    const long lastColumn = std::min(width, page - posX);
    if (firstColumn >= lastColumn) return;
    for (long row = 0; row < height; ++row) {
        const long y = posY + row;
        if (y < 0 || y >= page) continue;
        std::memcpy(dest + (y * page + posX + firstColumn) * bytesPerPixel,
                    src + (row * width + firstColumn) * bytesPerPixel,
                    static_cast<size_t>((lastColumn - firstColumn) * bytesPerPixel));
    }
}

}  // namespace

FT_Library FontFreeType::getFTLibrary() {
    // The library is created on first use. A failed creation returns null and is tried again on
    // the next call.
    if (!s_initialised) {
        if (CompactGlyphModule::newLibrary(&s_library) != 0) return nullptr;
        s_initialised = true;
    }
    return s_library;
}

void FontFreeType::shutdownFreeType() {
    if (!s_initialised) return;
    // Strokers belong to the library, so they must be finished before it. Setting them to null
    // stops their fonts' destructors from finishing them again.
    for (FontFreeType* font : strokingFonts()) {
        FT_Stroker_Done(font->_stroker);
        font->_stroker = nullptr;
    }
    strokingFonts().clear();
    FT_Done_Library(s_library);
    s_library = nullptr;
    fontDataCache().clear();
    s_initialised = false;
    // Fonts made before this point now fail liveInCurrentLibrary and leave the new library and
    // cache alone.
    ++s_generation;
}

int FontFreeType::getFontDataReferenceCount(const std::string& fontName) {
    auto it = fontDataCache().find(fontName);
    return it == fontDataCache().end() ? 0 : it->second.referenceCount;
}

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize,
                                   GlyphCollection glyphs, const char* customGlyphs,
                                   bool distanceFieldEnabled, int outline) {
    auto* font = new FontFreeType(distanceFieldEnabled, outline);
    font->setGlyphCollection(glyphs, customGlyphs);
    // On failure, release() runs the destructor, which undoes the partial work: the data reference
    // and any opened face.
    if (!font->createFontObject(fontName, fontSize)) {
        font->release();
        return nullptr;
    }
    return font;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline)
    : _distanceFieldEnabled(distanceFieldEnabled), _libraryGeneration(s_generation) {
    if (outline > 0) {
        // The outline width in points becomes pixels, then 26.6 for the stroker. Width 2 at scale
        // 1.5 gives 3 pixels, which is 192.
        _outlineSize = outline * DirectorServices::get().getContentScaleFactor();
        FT_Library library = getFTLibrary();
        if (library != nullptr && FT_Stroker_New(library, &_stroker) == 0) {
            strokingFonts().insert(this);
            FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
        }
    }
}

FontFreeType::~FontFreeType() {
    if (_stroker != nullptr) {
        FT_Stroker_Done(_stroker);
        strokingFonts().erase(this);
    }
    // After a shutdown, the face and cache entry this font used are already gone.
    if (!liveInCurrentLibrary()) return;  // the library and the cache it used are gone
    if (s_initialised && _fontRef != nullptr) FT_Done_Face(_fontRef);
    if (_holdsFontData) {
        auto it = fontDataCache().find(_fontName);
        // The face is closed before its bytes can be erased from the cache.
        if (it != fontDataCache().end() && --it->second.referenceCount <= 0) {
            fontDataCache().erase(it);
        }
    }
}

bool FontFreeType::liveInCurrentLibrary() const { return _libraryGeneration == s_generation; }

void FontFreeType::setGlyphCollection(GlyphCollection glyphs, const char* customGlyphs) {
    _usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs != nullptr) _customGlyphs = customGlyphs;
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize) {
    _fontName = fontName;
    _libraryGeneration = s_generation;
    auto& cache = fontDataCache();
    auto it = cache.find(fontName);
    if (it == cache.end()) {
        it = cache.emplace(fontName, FontDataEntry()).first;
        it->second.data = FileUtils::getInstance()->getDataFromFile(fontName);
    }
    // The count rises even when the file is empty or later steps fail. The flag is set at once so
    // the destructor always balances it.
    ++it->second.referenceCount;
    _holdsFontData = true;
    const Data& data = it->second.data;
    if (data.getSize() <= 0) return false;

    FT_Library library = getFTLibrary();
    if (library == nullptr) return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, data.getBytes(), static_cast<FT_Long>(data.getSize()), 0,
                           &face) != 0) {
        return false;
    }
    _fontRef = face;  // from here the destructor closes it
    if (ftf_face_init(face) != 0 || ftf_loader_init(face) != 0) return false;
    _compactGlyphs = CompactGlyphModule::isCompactFace(face);

    // Unicode is preferred. Otherwise the first charmap with any encoding is used, and only then
    // is _encoding recorded.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_CharMap found = nullptr;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = face->charmaps[i];
                break;
            }
        }
        if (found == nullptr || FT_Set_Charmap(face, found) != 0) return false;
        _encoding = found->encoding;
    }

    const float scale = DirectorServices::get().getContentScaleFactor();
    // fontSize 20 at scale 2 gives 2560 in 26.6, a 40-pixel face.
    const auto size = static_cast<FT_F26Dot6>(fontSize * 64 * scale);
    if (FT_Set_Char_Size(face, size, size, kDotsPerInch, kDotsPerInch) != 0) return false;
    _lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
    // Later calls return the same atlas without releasing the font again.
    if (_fontAtlas != nullptr) return _fontAtlas;
    _fontAtlas = new FontAtlas(*this);
    // Fixed collections are rendered up front; DYNAMIC leaves letters to be added on demand.
    if (_usedGlyphs != GlyphCollection::DYNAMIC) {
        std::u16string utf16;
        if (StringUtils::UTF8ToUTF16(glyphCollectionText(), utf16)) {
            _fontAtlas->prepareLetterDefinitions(utf16);
        }
    }
    FontAtlas* atlas = _fontAtlas;
    release();  // the atlas holds the font from now on
    return atlas;
}

const char* FontFreeType::glyphCollectionText() const {
    static const std::string kNehe = neheGlyphs();
    static const std::string kAscii = asciiGlyphs();
    // The two built-in texts are built once. Other collections, including DYNAMIC, give an empty
    // text.
    switch (_usedGlyphs) {
        case GlyphCollection::NEHE:
            return kNehe.c_str();
        case GlyphCollection::ASCII:
            return kAscii.c_str();
        case GlyphCollection::CUSTOM:
            return _customGlyphs.c_str();
        default:
            return "";
    }
}

std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                      int& outLetterCount) const {
    outLetterCount = static_cast<int>(text.size());
    // The letter count is set even when no array is returned.
    if (_fontRef == nullptr || text.empty()) return nullptr;
    std::unique_ptr<int[]> sizes(new int[text.size()]());
    // The zero-filled array is returned as is when the face has no kerning table.
    if (!FT_HAS_KERNING(_fontRef)) return sizes;
    for (size_t i = 1; i < text.size(); ++i) {
        sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(uint64_t firstChar, uint64_t secondChar) const {
    if (_fontRef == nullptr) return 0;
    const FT_UInt first = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(firstChar));
    const FT_UInt second = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(secondChar));
    // Glyph index 0 means the font lacks the character, so there is no kerning.
    if (first == 0 || second == 0) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    // The shift floors 26.6 to whole pixels: -160 gives -3.
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const {
    if (_fontRef == nullptr) return 0;
    return static_cast<int>(_fontRef->size->metrics.ascender >> 6);
}

bool FontFreeType::loadOutlineFor(FT_UInt glyphIndex, FT_Outline& outline, FT_Pos& advance,
                                  bool& ownsOutline) {
    ownsOutline = false;
    if (_compactGlyphs) {
        if (CompactGlyphModule::loadOutline(_fontRef, glyphIndex, &outline, &advance) != 0) {
            return false;
        }
        // Ownership is set before the check, so the caller frees a compact outline even when the
        // check fails.
        ownsOutline = true;
        if (FT_Outline_Check(&outline) != 0) return false;
        return true;
    }
    FT_Int32 flags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(_fontRef, glyphIndex, flags) != 0) return false;
    if (_fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    // This outline is the glyph slot's own and is valid only until the next glyph load.
    outline = _fontRef->glyph->outline;
    advance = _fontRef->glyph->metrics.horiAdvance;
    return true;
}

const unsigned char* FontFreeType::renderGlyph(FT_UInt glyphIndex, long& outWidth, long& outHeight,
                                               Rect& outRect, int& xAdvance) {
    if (_compactGlyphs) {
        FT_Outline outline;
        FT_Pos advance = 0;
        bool owns = false;
        const bool loaded = loadOutlineFor(glyphIndex, outline, advance, owns);
        FT_BBox box{};
        const bool drawn = loaded && rasterise(_fontRef->glyph->library, outline, _glyphBuffer, box,
                                               outWidth, outHeight);
        // The outline is freed on every path once rasterised. A loaded glyph with an empty box,
        // such as a space, returns null but still reports its advance.
        if (owns) FT_Outline_Done(_fontRef->glyph->library, &outline);
        if (!loaded) return nullptr;
        xAdvance = static_cast<int>(advance >> 6);
        if (!drawn) {
            outWidth = outHeight = 0;
            outRect.size = Size::ZERO;
            return nullptr;
        }
        outRect.origin.x = static_cast<float>(box.xMin >> 6);
        // y is flipped so the rectangle's top sits at minus the glyph's top above the baseline,
        // matching the bearing path below.
        outRect.origin.y = static_cast<float>(-(box.yMax >> 6));
        outRect.size.width = static_cast<float>(outWidth);
        outRect.size.height = static_cast<float>(outHeight);
        return _glyphBuffer.data();
    }

    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(_fontRef, glyphIndex, flags) != 0) return nullptr;
    const FT_GlyphSlot slot = _fontRef->glyph;
    const FT_Glyph_Metrics& metrics = slot->metrics;
    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    outWidth = bitmap.width;
    outHeight = bitmap.rows;
    // Anything other than 8-bit grey coverage is rejected.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || outWidth > kMaxGlyphPixels ||
        outHeight > kMaxGlyphPixels) {
        outWidth = outHeight = 0;
        return nullptr;
    }
    // Rows are copied out so the bitmap is tight whatever pitch FreeType chose.
    _glyphBuffer.assign(static_cast<size_t>(outWidth * outHeight), 0);
    for (long row = 0; row < outHeight; ++row) {
        std::memcpy(_glyphBuffer.data() + row * outWidth, bitmap.buffer + row * bitmap.pitch,
                    static_cast<size_t>(outWidth));
    }
    return _glyphBuffer.data();
}

bool FontFreeType::renderOutlineBorder(FT_UInt glyphIndex, std::vector<unsigned char>& pixels,
                                       FT_BBox& box) {
    if (_stroker == nullptr) return false;
    FT_Library library = _fontRef->glyph->library;
    FT_Outline outline;
    FT_Pos advance = 0;
    bool owns = false;
    if (!loadOutlineFor(glyphIndex, outline, advance, owns)) {
        if (owns) FT_Outline_Done(library, &outline);
        return false;
    }
    // The outline is stroked as closed contours. The stroker keeps what it needs, so an owned
    // outline is freed right away.
    FT_Error error = FT_Stroker_ParseOutline(_stroker, &outline, false);
    if (owns) FT_Outline_Done(library, &outline);
    if (error != 0) return false;
    const FT_StrokerBorder border = FT_Outline_GetOutsideBorder(&outline);
    FT_UInt points = 0;
    FT_UInt contours = 0;
    if (FT_Stroker_GetBorderCounts(_stroker, border, &points, &contours) != 0) return false;
    FT_Outline stroked;
    // The outline is sized from the border counts. Both counts are then reset because exporting
    // appends points and contours.
    if (FT_Outline_New(library, points, static_cast<FT_Int>(contours), &stroked) != 0) {
        return false;
    }
    stroked.n_points = 0;
    stroked.n_contours = 0;
    FT_Stroker_ExportBorder(_stroker, border, &stroked);
    long width = 0;
    long rows = 0;
    const bool drawn = rasterise(library, stroked, pixels, box, width, rows);
    FT_Outline_Done(library, &stroked);
    // The box is returned in whole pixels: 64 in 26.6 becomes 1.
    box.xMin >>= 6;
    box.yMin >>= 6;
    box.xMax >>= 6;
    box.yMax >>= 6;
    return drawn;
}

const unsigned char* FontFreeType::getGlyphBitmap(uint64_t theChar, long& outWidth, long& outHeight,
                                                  Rect& outRect, int& xAdvance) {
    outWidth = outHeight = 0;
    outRect = Rect::ZERO;
    xAdvance = 0;
    if (_fontRef == nullptr) return nullptr;
    const FT_UInt glyphIndex = FT_Get_Char_Index(_fontRef, static_cast<FT_ULong>(theChar));
    const unsigned char* glyph = renderGlyph(glyphIndex, outWidth, outHeight, outRect, xAdvance);
    if (glyph == nullptr || _outlineSize <= 0) return glyph;

    // The glyph is copied because _glyphBuffer is reused for the combined result below.
    const std::vector<unsigned char> glyphCopy(glyph, glyph + outWidth * outHeight);
    const long glyphWidth = outWidth;
    const long glyphRows = outHeight;
    std::vector<unsigned char> border;
    FT_BBox box{};
    if (!renderOutlineBorder(glyphIndex, border, box)) {
        outWidth = outHeight = 0;
        outRect.size = Size::ZERO;
        return nullptr;
    }
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + static_cast<long>(outRect.size.width);
    const long glyphMaxY = static_cast<long>(-outRect.origin.y);
    const long glyphMinY = glyphMaxY - glyphRows;
    // The result covers both boxes. A glyph spanning x 1 to 9 and y 0 to 10 with a border spanning
    // x -1 to 11 and y -2 to 12 gives a 12 × 14 image. The glyph then sits 2 pixels in from the
    // left and top.
    const long minX = std::min(glyphMinX, static_cast<long>(box.xMin));
    const long maxX = std::max(glyphMaxX, static_cast<long>(box.xMax));
    const long maxY = std::max(glyphMaxY, static_cast<long>(box.yMax));
    const long minY = std::min(glyphMinY, static_cast<long>(box.yMin));
    const long width = maxX - minX;
    const long height = maxY - minY;
    // Two bytes per pixel: the border goes in channel 0 and the glyph in channel 1.
    _glyphBuffer.assign(static_cast<size_t>(width * height * 2), 0);

    const long borderWidth = box.xMax - box.xMin;
    const long borderRows = box.yMax - box.yMin;
    auto place = [&](const std::vector<unsigned char>& src, long srcWidth, long srcRows, long left,
                     long top, int channel) {
        for (long row = 0; row < srcRows; ++row) {
            for (long column = 0; column < srcWidth; ++column) {
                const long x = left + column;
                const long y = top + row;
                if (x < 0 || x >= width || y < 0 || y >= height) continue;
                _glyphBuffer[static_cast<size_t>((y * width + x) * 2 + channel)] =
                    src[static_cast<size_t>(row * srcWidth + column)];
            }
        }
    };
    place(border, borderWidth, borderRows, box.xMin - minX, maxY - box.yMax, 0);
    place(glyphCopy, glyphWidth, glyphRows, glyphMinX - minX, maxY - glyphMaxY, 1);

    outRect.origin.x = static_cast<float>(minX);
    // The origin is shifted by the outline width so the border grows around the glyph's usual
    // position.
    outRect.origin.y = _outlineSize - static_cast<float>(maxY);
    outRect.size.width = static_cast<float>(width);
    outRect.size.height = static_cast<float>(height);
    outWidth = width;
    outHeight = height;
    return _glyphBuffer.data();
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY,
                                const unsigned char* bitmap, long bitmapWidth, long bitmapHeight) {
    if (dest == nullptr || bitmap == nullptr || bitmapWidth <= 0 || bitmapHeight <= 0) return;
    if (_distanceFieldEnabled) {
        // The distance map is wider and taller than the glyph by DistanceMapSpread on each side,
        // so it is copied at that size.
        const std::vector<unsigned char> map = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        blitClipped(dest, posX, posY, map.data(), bitmapWidth + 2 * DistanceMapSpread,
                    bitmapHeight + 2 * DistanceMapSpread, 1);
    } else if (_outlineSize > 0) {
        // Outlined bitmaps carry two channels, so each pixel is copied as two bytes.
        blitClipped(dest, posX, posY, bitmap, bitmapWidth, bitmapHeight, 2);
    } else {
        blitClipped(dest, posX, posY, bitmap, bitmapWidth, bitmapHeight, 1);
    }
}

std::vector<unsigned char> FontFreeType::makeDistanceMap(const unsigned char* img, long width,
                                                         long height) {
    const int w = static_cast<int>(width) + 2 * DistanceMapSpread;
    const int h = static_cast<int>(height) + 2 * DistanceMapSpread;
    const size_t pixels = static_cast<size_t>(w) * h;
    std::vector<double> grid(pixels, 0.0);
    for (long j = 0; j < height; ++j) {
        for (long i = 0; i < width; ++i) {
            grid[static_cast<size_t>(j * w + i + DistanceMapSpread)] = img[j * width + i] / 255.0;
        }
    }
    const std::vector<double> outside = distanceTransform(grid, w, h);
    // Inverting the coverage turns the second transform into the distance from inside pixels to
    // the outside.
    for (double& v : grid) v = 1.0 - v;
    const std::vector<double> inside = distanceTransform(grid, w, h);

    std::vector<unsigned char> out(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        // 128 marks the edge, and each pixel of distance moves the value by 16. Two pixels outside
        // gives 96, three inside gives 176, and eight or more outside clamps to 0.
        const double value = (outside[i] - inside[i]) * -16.0 + 128.0;
        out[i] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

}  // namespace engine
