/*
 * Draws a label's text into a premultiplied RGBA bitmap with FreeType, finding faces through
 * fontconfig. drawText checks the text, size and box, picks a face for the font name, lays the
 * text out into lines with layOut, sizes the bitmap with computeTextBitmapGeometry, rasterises a
 * fill coverage map and, when stroked, a second outline map, and composes both. Faces stay open in
 * _faces, keyed by file and index; names map to those faces in _facesByName; the CJK fallback is
 * looked up once. Faces and the stroker are shared between calls, so drawText sets their size and
 * stroke radius again on each call.
 */
#include "engine/platform/linux/SystemFontRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/FileUtils.h"
#include "engine/core/StringUtf8.h"
#include "engine/log/Log.h"
#include "engine/platform/linux/TextBitmapGeometry.h"

namespace engine {
namespace {

// The family asked for when a name has no face of its own.
constexpr const char* kSystemFamily = "sans-serif";
// The fallback family, asked for together with kCjkLanguage, for characters the named face lacks.
constexpr const char* kCjkFamily = "WenQuanYi Micro Hei";
constexpr const char* kCjkLanguage = "zh-cn";
// Outlines only: the stroker needs them, and embedded bitmaps would not scale with the size.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT;
// When this many names are remembered, the whole map is emptied before the next one is added; the
// faces themselves stay open in _faces.
constexpr int kMaxNamesRemembered = 64;
constexpr FT_Pos kOnePixel = 64;  // 26.6 fixed point
constexpr char32_t kLineFeed = U'\n';
constexpr char32_t kTab = U'\t';
constexpr char32_t kSpace = U' ';

// Rounds a 26.6 value up to whole pixels: 64 gives 1, 65 gives 2, 0 gives 0.
FT_Pos ceilPixels(FT_Pos value) { return (value + kOnePixel - 1) / kOnePixel; }

// Compares the text after the last dot, lowercased: "Round.TTF" counts, "Round" (no dot) does not.
bool hasFontFileExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension == "ttf" || extension == "otf" || extension == "ttc";
}

// The name without its folders and its extension: "fonts/Round.ttf" -> "Round".
std::string bareFontName(const std::string& name) {
    // A leading dot is kept, so ".hidden" stays ".hidden".
    const size_t slash = name.find_last_of('/');
    std::string bare = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = bare.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        bare.erase(dot);
    }
    return bare;
}

// Converts through UTF-16, then joins each surrogate pair into one code point, so every character
// gets a single glyph.
bool decodeUtf8(const char* text, std::u32string& out) {
    std::u16string utf16;
    if (!StringUtils::UTF8ToUTF16(text, utf16)) {
        return false;
    }
    out.clear();
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char32_t unit = utf16[i];
        // UTF8ToUTF16 only makes well-formed pairs.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size()) {
            // Example: U+1F600 arrives as D83D DE00; 0x3D shifted left by 10 is 0xF400, plus 0x200
            // is 0xF600, plus 0x10000 gives 0x1F600.
            out.push_back(0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            ++i;
        } else {
            // A high surrogate in the last place is kept as it is.
            out.push_back(unit);
        }
    }
    return true;
}

// Line feeds are never spaces, so they always end a line; characters above 0xFFFF are not spaces
// either, since the test takes one UTF-16 unit.
bool isSpace(char32_t c) {
    return c != kLineFeed && c <= 0xFFFF && StringUtils::isUnicodeSpace(static_cast<char16_t>(c));
}

// Lines may break before and after these without a space.
bool isBreakableCharacter(char32_t c) {
    // Every character above 0xFFFF counts as breakable; below it, the CJK test decides.
    return c > 0xFFFF || StringUtils::isCJKUnicode(static_cast<char16_t>(c));
}

// The low nibble of the alignment: 2 is right, 3 is centred, and any other value draws from the
// left.
constexpr uint8_t kHorizontalRight = 2;
constexpr uint8_t kHorizontalCentre = 3;

// The constraint in whole pixels: truncated, 0 for negative or not-a-number sizes, and just
// past the largest bitmap side for anything larger so that it is refused, not overflowed.
int constraintPixels(float size) {
    // Examples: 0.9 gives 0, NaN gives 0 (both mean no limit), 300.7 gives 300, and anything above
    // kMaxBitmapSide gives kMaxBitmapSide + 1, which drawText refuses.
    if (!(size > 0.0f)) {
        return 0;
    }
    if (size > static_cast<float>(SystemFontRenderer::kMaxBitmapSide)) {
        return SystemFontRenderer::kMaxBitmapSide + 1;
    }
    return static_cast<int>(size);
}

unsigned char toByte(float unit) { return static_cast<unsigned char>(unit * 255.0f + 0.5f); }

// The fill drawn over the stroke, both in their colours and alphas, premultiplied. Each
// colour channel is a share of its own alpha, so no channel ends above the alpha.
void compose(const std::vector<unsigned char>& fill, const std::vector<unsigned char>& outline,
             const FontDefinition& definition, unsigned char* rgba) {
    // Every colour and alpha is turned into a share from 0 to 1 before mixing.
    const float fillAlpha = static_cast<float>(definition._fontAlpha) / 255.0f;
    const float fillColour[3] = {static_cast<float>(definition._fontFillColor.r) / 255.0f,
                                 static_cast<float>(definition._fontFillColor.g) / 255.0f,
                                 static_cast<float>(definition._fontFillColor.b) / 255.0f};
    const FontStroke& stroke = definition._stroke;
    const float strokeAlpha = static_cast<float>(stroke._strokeAlpha) / 255.0f;
    const float strokeColour[3] = {static_cast<float>(stroke._strokeColor.r) / 255.0f,
                                   static_cast<float>(stroke._strokeColor.g) / 255.0f,
                                   static_cast<float>(stroke._strokeColor.b) / 255.0f};
    const bool stroked = !outline.empty();
    for (size_t i = 0; i < fill.size(); ++i, rgba += 4) {
        // Fill coverage times the fill alpha; the stroke then shows only through the part the fill
        // leaves, (1 - top). Example: full fill coverage at alpha 255 makes top 1 and under 0, so
        // the pixel is the fill colour; no fill over full stroke coverage at stroke alpha 128
        // gives under of about 0.5, alpha byte 128 and half the stroke colour.
        const float top = static_cast<float>(fill[i]) / 255.0f * fillAlpha;
        const float under =
            stroked ? static_cast<float>(outline[i]) / 255.0f * strokeAlpha * (1.0f - top) : 0.0f;
        for (int channel = 0; channel < 3; ++channel) {
            rgba[channel] = toByte(fillColour[channel] * top + strokeColour[channel] * under);
        }
        // top + under never passes 1, since under is at most 1 - top.
        rgba[3] = toByte(top + under);
    }
}

}  // namespace

// The advance stays 0 when no image was loaded, so line feeds and control characters take no
// width.
struct SystemFontRenderer::Glyph {
    char32_t character = 0;
    FT_Pos advance = 0;   // 26.6
    FreeTypeGlyph image;  // null for characters that draw nothing
};

// The glyphs [begin, end) of one line; a line feed that ended the line is not included.
struct SystemFontRenderer::Line {
    size_t begin = 0;
    size_t end = 0;
    FT_Pos width = 0;  // 26.6, trailing spaces left out
};

struct SystemFontRenderer::Layout {
    std::vector<Glyph> glyphs;
    std::vector<Line> lines;
    int ascent = 0;
    int lineHeight = 0;
    int width = 0;   // measured, whole pixels
    int height = 0;  // measured, whole pixels
};

// When FreeType cannot start, fontconfig is not loaded either and drawText and fontFileFor answer
// nothing; without fontconfig only shipped font files can be opened; without the stroker, text is
// drawn unstroked.
SystemFontRenderer::SystemFontRenderer() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        log("SystemFontRenderer: FreeType could not be started");
        return;
    }
    _library.reset(library);
    _fontconfig.reset(FcInitLoadConfigAndFonts());
    if (!_fontconfig) {
        log("SystemFontRenderer: the fontconfig configuration could not be loaded");
    }
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(library, &stroker) == 0) {
        _stroker.reset(stroker);
    }
}

SystemFontRenderer::~SystemFontRenderer() {
    // Faces and the stroker before the library that made them.
    _facesByName.clear();
    // _facesByName and _fileOfFace hold plain face pointers owned by _faces, so they go first.
    _fileOfFace.clear();
    _faces.clear();
    _stroker.reset();
}

// Keyed by "file#index", so each face of a collection is opened once; a file that fails is not
// remembered and is tried again on the next call.
FT_Face SystemFontRenderer::openFace(const std::string& file, int index) {
    const std::string key = file + "#" + std::to_string(index);
    auto found = _faces.find(key);
    if (found != _faces.end()) {
        return found->second.get();
    }
    FT_Face face = nullptr;
    if (FT_New_Face(_library.get(), file.c_str(), index, &face) != 0) {
        log("SystemFontRenderer: cannot open the font file %s", file.c_str());
        return nullptr;
    }
    // Faces without outlines are refused, since sizing to any pixel size and the stroker both need
    // outlines.
    if (!FT_IS_SCALABLE(face)) {
        log("SystemFontRenderer: %s has no outlines", file.c_str());
        FT_Done_Face(face);
        return nullptr;
    }
    // _fileOfFace lets fontFileFor map a face back to its file.
    _faces.emplace(key, FreeTypeFace(face));
    _fileOfFace[face] = file;
    return face;
}

// Builds a pattern of the family, the language when given, and scalable fonts only, applies the
// configuration's substitutions and then the defaults, and opens the best match's file and face
// index.
FT_Face SystemFontRenderer::openMatch(const std::string& family, const char* language) {
    if (!_fontconfig) {
        return nullptr;
    }
    FontconfigPattern pattern(FcPatternCreate());
    if (!pattern) {
        return nullptr;
    }
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (language) {
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language));
    }
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(_fontconfig.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FontconfigPattern match(FcFontMatch(_fontconfig.get(), pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        return nullptr;
    }
    int index = 0;
    // A match without an index keeps 0, the first face in the file.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return openFace(reinterpret_cast<const char*>(file), index);
}

FT_Face SystemFontRenderer::openShippedFont(const std::string& fontName) {
    FileUtils* files = FileUtils::getInstance();
    // Resolved through the engine's file search paths; only the first face of the file is opened.
    const std::string path = files->fullPathForFilename(fontName);
    if (path.empty() || !files->isFileExist(path)) {
        return nullptr;
    }
    return openFace(path, 0);
}

// Order for a name such as "fonts/Round.ttf": the shipped file, then the family "Round" through
// fontconfig, then sans-serif, then the CJK fallback. A name that finds no face is not remembered,
// so it is looked up again each time.
FT_Face SystemFontRenderer::faceForName(const std::string& fontName) {
    auto known = _facesByName.find(fontName);
    if (known != _facesByName.end()) {
        return known->second;
    }
    FT_Face face = nullptr;
    if (hasFontFileExtension(fontName)) {
        face = openShippedFont(fontName);
    }
    const std::string bare = bareFontName(fontName);
    if (!face && !bare.empty()) {
        // fontconfig answers its nearest match for a family it does not know, which is the
        // system font for names that mean nothing here.
        face = openMatch(bare, nullptr);
    }
    if (!face) {
        face = openMatch(kSystemFamily, nullptr);
    }
    if (!face) {
        face = fallbackFace();
    }
    if (face) {
        // Emptying the map at the limit keeps it from growing with every distinct name asked for.
        if (_facesByName.size() >= kMaxNamesRemembered) {
            _facesByName.clear();
        }
        _facesByName[fontName] = face;
    }
    return face;
}

FT_Face SystemFontRenderer::fallbackFace() {
    if (!_fallbackLookedUp) {
        // Set before the lookup, so a missing CJK font is searched for and logged only once.
        _fallbackLookedUp = true;
        _fallback = openMatch(kCjkFamily, kCjkLanguage);
        if (!_fallback) {
            log("SystemFontRenderer: no CJK font; characters the named font lacks stay blank");
        }
    }
    return _fallback;
}

// The file behind the face chosen for the name, by the same rules as drawText; empty when there is
// no library or no face.
std::string SystemFontRenderer::fontFileFor(const std::string& fontName) {
    if (!_library) {
        return std::string();
    }
    FT_Face face = faceForName(fontName);
    return face ? _fileOfFace[face] : std::string();
}

// Sizes the faces, makes one glyph per character, then splits the glyphs into lines, wrapping at
// constraintWidth when it is above 0, and measures the whole layout in pixels.
bool SystemFontRenderer::layOut(const std::u32string& text, FT_Face primary, FT_Face fallback,
                                int fontSize, int constraintWidth, Layout& layout) {
    // When the fallback is the primary face itself, it is left out, so it is neither sized twice
    // nor asked twice for a character.
    FT_Face faces[2] = {primary, fallback != primary ? fallback : nullptr};
    FT_Pos ascent = 0;
    FT_Pos descent = 0;
    for (FT_Face face : faces) {
        if (!face) {
            continue;
        }
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(fontSize)) != 0) {
            log("SystemFontRenderer: %s cannot be sized to %d pixels", face->family_name, fontSize);
            return false;
        }
        // Lines are as tall as the taller of both faces, so labels of one font and size have
        // one height whatever script their text is in.
        ascent = std::max(ascent, face->size->metrics.ascender);
        // FreeType's descender is negative below the baseline, hence the sign.
        descent = std::max(descent, -face->size->metrics.descender);
    }
    layout.ascent = static_cast<int>(ceilPixels(ascent));
    layout.lineHeight = layout.ascent + static_cast<int>(ceilPixels(descent));

    layout.glyphs.reserve(text.size());
    for (char32_t c : text) {
        Glyph glyph;
        glyph.character = c;
        // Control characters other than tab get no image and no width; a tab is drawn as one
        // space.
        if (c != kLineFeed && (c >= kSpace || c == kTab)) {
            const char32_t drawn = c == kTab ? kSpace : c;
            FT_Face face = primary;
            FT_UInt index = FT_Get_Char_Index(primary, drawn);
            // The fallback is used only when the primary face lacks the character and the fallback
            // has it; otherwise the primary face's glyph 0 is drawn.
            if (index == 0 && faces[1]) {
                const FT_UInt fallbackIndex = FT_Get_Char_Index(faces[1], drawn);
                if (fallbackIndex != 0) {
                    face = faces[1];
                    index = fallbackIndex;
                }
            }
            FT_Glyph image = nullptr;
            // A glyph that fails to load or copy keeps advance 0 and no image.
            if (FT_Load_Glyph(face, index, kLoadFlags) == 0 &&
                FT_Get_Glyph(face->glyph, &image) == 0) {
                glyph.advance = face->glyph->advance.x;
                glyph.image.reset(image);
            }
        }
        layout.glyphs.push_back(std::move(glyph));
    }

    // A constraint of 0 turns wrapping off, since overflow is only tested when maxWidth is above
    // 0.
    const FT_Pos maxWidth = static_cast<FT_Pos>(constraintWidth) * kOnePixel;
    const std::vector<Glyph>& glyphs = layout.glyphs;
    size_t start = 0;
    // Each pass makes one line from start, walking to the next line feed. breakAt keeps the last
    // place the line may end: after a space or breakable character, or just before a breakable
    // character. The first glyph of a line always fits, so every wrapped line holds at least one
    // glyph and the loop moves on. A line feed in the last place adds no empty line after it.
    while (start < glyphs.size()) {
        size_t i = start;
        size_t breakAt = start;
        FT_Pos width = 0;
        bool overflow = false;
        for (; i < glyphs.size() && glyphs[i].character != kLineFeed; ++i) {
            const char32_t c = glyphs[i].character;
            if (isBreakableCharacter(c) && i > start) {
                breakAt = i;
            }
            // Spaces never overflow: they hang past the width at the line's end and are left out
            // of its measured width later.
            if (maxWidth > 0 && i > start && !isSpace(c) && width + glyphs[i].advance > maxWidth) {
                overflow = true;
                break;
            }
            width += glyphs[i].advance;
            if (isSpace(c) || isBreakableCharacter(c)) {
                breakAt = i + 1;
            }
        }
        Line line;
        line.begin = start;
        // Example with 10 px glyphs and a 35 px limit, "ab cd": after "ab " the width is 30 and
        // breakAt is 3; "c" would reach 40, so the line ends at 3 and "cd" starts the next one.
        // With no break place, the line ends before the glyph that overflowed.
        line.end = overflow && breakAt > start ? breakAt : i;
        start = line.end;
        if (!overflow) {
            ++start;  // past the line feed, or past the end
        } else {
            // After a wrap, spaces that would start the next line are skipped, and one line feed
            // right after them too.
            while (start < glyphs.size() && isSpace(glyphs[start].character)) {
                ++start;
            }
            if (start < glyphs.size() && glyphs[start].character == kLineFeed) {
                ++start;  // the wrap already ended this line
            }
        }
        // Trailing spaces are left out of the width so alignment ignores them; they stay in
        // [begin, end) and still move the pen.
        size_t last = line.end;
        while (last > line.begin && isSpace(glyphs[last - 1].character)) {
            --last;
        }
        for (size_t g = line.begin; g < last; ++g) {
            line.width += glyphs[g].advance;
        }
        layout.lines.push_back(line);
    }

    FT_Pos widest = 0;
    for (const Line& line : layout.lines) {
        widest = std::max(widest, line.width);
    }
    // Example: lines of 20.2 px and 31.5 px with 19 px line height give a layout of 32 × 38
    // pixels.
    layout.width = static_cast<int>(ceilPixels(widest));
    layout.height = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    return true;
}

void SystemFontRenderer::rasterise(const Layout& layout, const TextBitmapGeometry& geometry,
                                   uint8_t horizontalAlign, bool stroke,
                                   std::vector<unsigned char>& coverage) {
    for (size_t lineIndex = 0; lineIndex < layout.lines.size(); ++lineIndex) {
        const Line& line = layout.lines[lineIndex];
        // room is negative for a line wider than the box, which moves a right or centred line to
        // the left of boxX.
        const FT_Pos room = static_cast<FT_Pos>(geometry.boxWidth) * kOnePixel - line.width;
        FT_Pos penX = static_cast<FT_Pos>(geometry.boxX) * kOnePixel;
        if (horizontalAlign == kHorizontalRight) {
            penX += room;
        } else if (horizontalAlign == kHorizontalCentre) {
            penX += room / 2;
        }
        // Baselines fall on whole pixels: the box's top, plus one line height per earlier line,
        // plus the ascent.
        const int baseline =
            geometry.boxY + static_cast<int>(lineIndex) * layout.lineHeight + layout.ascent;
        // The pen moves by each glyph's advance even when it has no image, so spaces and failed
        // glyphs still take their width.
        for (size_t g = line.begin; g < line.end; ++g) {
            const Glyph& glyph = layout.glyphs[g];
            if (glyph.image) {
                blitGlyph(glyph.image.get(), stroke, penX, baseline, geometry.width,
                          geometry.height, coverage);
            }
            penX += glyph.advance;
        }
    }
}

// Draws one glyph into the coverage map. Each map pixel keeps the larger of its own and the
// glyph's coverage, so overlapping glyphs never sum past 255, and pixels outside the bitmap are
// left out.
void SystemFontRenderer::blitGlyph(FT_Glyph source, bool stroke, FT_Pos penX, int baseline,
                                   int bitmapWidth, int bitmapHeight,
                                   std::vector<unsigned char>& coverage) {
    // Stroking and rendering replace the glyph they are given, so they work on a copy and the
    // layout's glyph stays whole for the second pass.
    FT_Glyph image = nullptr;
    if (FT_Glyph_Copy(source, &image) != 0) {
        return;
    }
    if (stroke && image->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph_Stroke(&image, _stroker.get(), 1);
    }
    // Glyphs keep their fractional pen position: only the whole pixels move the bitmap.
    FT_Vector origin = {penX & (kOnePixel - 1), 0};
    // Example: penX 650 is 10 whole pixels plus 10/64; the glyph is rendered shifted by 10/64 px
    // and placed from pixel 10.
    FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, &origin, 1);
    // Owns whatever glyph the conversions left, so every return below frees it.
    FreeTypeGlyph owner(image);
    // A glyph that could not be turned into a bitmap draws nothing.
    if (image->format != FT_GLYPH_FORMAT_BITMAP) {
        return;
    }
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    // Only 8-bit grey bitmaps are copied; any other pixel mode draws nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return;
    }
    const long left = static_cast<long>(penX >> 6) + bitmapGlyph->left;
    const long top = static_cast<long>(baseline) - bitmapGlyph->top;
    for (unsigned int row = 0; row < bitmap.rows; ++row) {
        const long y = top + static_cast<long>(row);
        if (y < 0 || y >= bitmapHeight) {
            continue;
        }
        const unsigned char* sourceRow = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        unsigned char* target = coverage.data() + y * bitmapWidth;
        for (unsigned int column = 0; column < bitmap.width; ++column) {
            const long x = left + static_cast<long>(column);
            // Columns and rows outside the bitmap are clipped one by one, so glyphs at the edge
            // are cut, not refused.
            if (x >= 0 && x < bitmapWidth) {
                target[x] = std::max(target[x], sourceRow[column]);
            }
        }
    }
}

// Any failure returns empty data and leaves width, height and hasPremultipliedAlpha as they were;
// they are set only together with the pixels.
Data SystemFontRenderer::drawText(const char* text, const FontDefinition& definition,
                                  Device::TextAlign align, int& width, int& height,
                                  bool& hasPremultipliedAlpha) {
    // Null or empty text, or a renderer without FreeType, draws nothing and logs nothing.
    if (!text || !*text || !_library) {
        return Data();
    }
    std::u32string characters;
    if (!decodeUtf8(text, characters)) {
        log("SystemFontRenderer: the text is not UTF-8; nothing drawn");
        return Data();
    }
    const int fontSize = definition._fontSize;
    if (fontSize < 1 || fontSize > kMaxFontSize) {
        log("SystemFontRenderer: font size %d cannot be drawn", fontSize);
        return Data();
    }
    // Each side is checked on its own; a side of 0 sets no limit there.
    const int constraintWidth = constraintPixels(definition._dimensions.width);
    const int constraintHeight = constraintPixels(definition._dimensions.height);
    if (constraintWidth > kMaxBitmapSide || constraintHeight > kMaxBitmapSide) {
        log("SystemFontRenderer: text box of %g x %g is too large", definition._dimensions.width,
            definition._dimensions.height);
        return Data();
    }

    FT_Face primary = faceForName(definition._fontName);
    if (!primary) {
        log("SystemFontRenderer: no font for \"%s\"", definition._fontName.c_str());
        return Data();
    }
    Layout layout;
    // The fallback face goes to every layout, so characters missing from the named face can come
    // from the CJK font.
    if (!layOut(characters, primary, fallbackFace(), fontSize, constraintWidth, layout)) {
        return Data();
    }

    // The high nibble of the alignment goes to the bitmap geometry as its vertical part; the low
    // nibble sets the horizontal placement of each line.
    const auto alignByte = static_cast<uint8_t>(align);
    const TextBitmapGeometry geometry = computeTextBitmapGeometry(
        layout.width, layout.height, constraintWidth, constraintHeight,
        static_cast<uint8_t>(alignByte >> 4), definition._stroke._strokeEnabled,
        definition._stroke._strokeSize);
    // The product is taken in long long so a large side cannot overflow int before the limits are
    // checked.
    const long long pixels = static_cast<long long>(geometry.width) * geometry.height;
    if (geometry.width < 1 || geometry.height < 1 || geometry.width > kMaxBitmapSide ||
        geometry.height > kMaxBitmapSide || pixels > kMaxBitmapPixels) {
        log("SystemFontRenderer: a text bitmap of %d x %d cannot be made", geometry.width,
            geometry.height);
        return Data();
    }

    // Stroked only when the geometry left a margin for the stroke and a stroker exists; otherwise
    // outline stays empty and compose draws the fill alone.
    const bool stroke = geometry.pad > 0 && _stroker;
    std::vector<unsigned char> fill(static_cast<size_t>(pixels), 0);
    std::vector<unsigned char> outline;
    const uint8_t horizontal = alignByte & 0x0F;
    rasterise(layout, geometry, horizontal, false, fill);
    if (stroke) {
        // The stroke is centred on the outline, as wide as the stroke size.
        const auto radius =
            static_cast<FT_Fixed>(definition._stroke._strokeSize * 0.5f * kOnePixel);
        // Example: a stroke size of 3 gives a 1.5 px radius, 96 in 26.6. Round caps and joins keep
        // the stroke even around corners.
        FT_Stroker_Set(_stroker.get(), radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                       0);
        // The same size as the fill map, which compose needs for its shared index.
        outline.assign(static_cast<size_t>(pixels), 0);
        rasterise(layout, geometry, horizontal, true, outline);
    }

    // Four bytes per pixel: red, green, blue and alpha.
    const size_t bytes = static_cast<size_t>(pixels) * 4;
    auto* rgba = static_cast<unsigned char*>(std::malloc(bytes));
    if (!rgba) {
        log("SystemFontRenderer: out of memory for a text bitmap of %d x %d", geometry.width,
            geometry.height);
        return Data();
    }
    compose(fill, outline, definition, rgba);

    width = geometry.width;
    height = geometry.height;
    // compose has already multiplied each colour by its alpha.
    hasPremultipliedAlpha = true;
    Data result;
    // The malloc'd buffer goes to the result through fastSet, with its size in bytes.
    result.fastSet(rgba, static_cast<ssize_t>(bytes));
    return result;
}

}  // namespace engine
