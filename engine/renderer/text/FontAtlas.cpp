/*
 * Builds and grows the page textures of a font atlas. The constructor branches on the font's type:
 * only a TrueType font gets a zeroed page buffer and page 0, while other fonts fill in definitions
 * and pages from outside through addLetterDefinition and addTexture. prepareLetterDefinitions asks
 * findNewCharacters for the units without definitions and their glyph codes. It renders each glyph
 * into the CPU buffer at a moving cursor, opens a new page when the cursor nears the bottom, and
 * uploads only the rows it wrote through uploadRows. The cursor, the current row height and the
 * buffer persist between calls, so later texts continue where earlier ones stopped.
 */
#include "engine/renderer/text/FontAtlas.h"

#include <algorithm>
#include <cstring>

#include "engine/core/DirectorServices.h"
#include "engine/core/Geometry.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/text/Font.h"
#include "engine/renderer/text/FontFreeType.h"

namespace engine {

namespace {

// 512 × 512 = 262144 bytes, one byte a pixel for an A8 page.
constexpr int kPageBytes = FontAtlas::CacheTextureWidth * FontAtlas::CacheTextureHeight;
// prepareLetterDefinitions splits this in half, so each side of a cell gets one spread.
constexpr int kDistanceFieldPadding = 2 * FontFreeType::DistanceMapSpread;
// Half of it, one pixel, goes on each side of a rendered bitmap.
constexpr int kLetterEdgeExtend = 2;
constexpr char16_t kFirstNonAscii = 0x80;

}  // namespace

// Only a TrueType font sets the atlas up to grow; for any other font the atlas starts with no
// buffer and no page, and its creator supplies both.
FontAtlas::FontAtlas(Font& font) : _font(&font) {
    _fontFreeType = dynamic_cast<FontFreeType*>(&font);
    if (_fontFreeType == nullptr) return;

    _lineHeight = static_cast<float>(_font->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    _letterEdgeExtend = kLetterEdgeExtend;
    if (_fontFreeType->isDistanceFieldEnabled()) _letterPadding = kDistanceFieldPadding;
    _currentPageDataSize = kPageBytes;
    const float outline = _fontFreeType->getOutlineSize();
    // An outlined glyph uses two bytes a pixel (AI88 in makePage), so the buffer doubles to 524288
    // bytes, and the outline adds its width above and below each line.
    if (outline > 0) {
        _lineHeight += 2 * outline;
        _currentPageDataSize *= 2;
    }
    _currentPageData.assign(static_cast<size_t>(_currentPageDataSize), 0);
    // Page 0 exists from the start, blank.
    addTexture(makePage().get(), 0);
}

FontAtlas::~FontAtlas() {
    _font = nullptr;
    releaseTextures();
    // The handle is closed only when iconv_open succeeded.
    if (_iconvOpened) iconv_close(_iconv);
}

RefPtr<Texture2D> FontAtlas::makePage() {
    const bool outlined = _fontFreeType != nullptr && _fontFreeType->getOutlineSize() > 0;
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    // The format must match the bytes a pixel the constructor chose for the buffer: AI88 when
    // outlined, A8 otherwise.
    texture->initWithData(_currentPageData.data(), _currentPageDataSize,
                          outlined ? PixelFormat::AI88 : PixelFormat::A8, CacheTextureWidth,
                          CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight));
    if (!_antialiasEnabled) texture->setAliasTexParameters();
    return texture;
}

void FontAtlas::uploadRows(int firstRow, int rowCount) {
    // Clamping keeps the upload inside the page: firstRow 500 with rowCount 30 sends only rows 500
    // to 511.
    firstRow = std::clamp(firstRow, 0, CacheTextureHeight);
    rowCount = std::clamp(rowCount, 0, CacheTextureHeight - firstRow);
    Texture2D* page = _atlasTextures[_currentPage].get();
    if (page == nullptr || rowCount == 0) return;
    // 512 bytes a row for A8, 1024 for AI88.
    const int rowBytes = _currentPageDataSize / CacheTextureHeight;
    page->updateWithData(_currentPageData.data() + static_cast<size_t>(firstRow) * rowBytes, 0,
                         firstRow, CacheTextureWidth, rowCount);
}

void FontAtlas::releaseTextures() { _atlasTextures.clear(); }

void FontAtlas::addLetterDefinition(char16_t letterCharUTF16,
                                    const FontLetterDefinition& definition) {
    _letterDefinitions[letterCharUTF16] = definition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t letterCharUTF16,
                                           FontLetterDefinition& out) const {
    auto it = _letterDefinitions.find(letterCharUTF16);
    if (it == _letterDefinitions.end()) return false;
    out = it->second;
    // A definition kept only for its advance, such as a space, is valid; a glyph with neither
    // bitmap nor advance fills `out` yet returns false.
    return out.validDefinition;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) { _atlasTextures[slot] = texture; }

Texture2D* FontAtlas::getTexture(int slot) { return _atlasTextures[slot].get(); }

void FontAtlas::scaleFontLetterDefinition(float scaleFactor) {
    for (auto& entry : _letterDefinitions) {
        FontLetterDefinition& d = entry.second;
        d.width *= scaleFactor;
        d.height *= scaleFactor;
        d.offsetX *= scaleFactor;
        d.offsetY *= scaleFactor;
        // The advance is truncated at each call, so scaling by 0.5 and back by 2 turns 5 into 2
        // and then 4; U and V are never scaled.
        d.xAdvance = static_cast<int>(d.xAdvance * scaleFactor);
    }
}

void FontAtlas::conversionU16TOGB2312(const std::u16string& utf16Text,
                                      std::map<char16_t, uint64_t>& charCodeMap) {
    // Only a GB2312 TrueType font needs codes; otherwise the map is left as it was.
    if (_fontFreeType == nullptr || _fontFreeType->getEncoding() != FT_ENCODING_GB2312) return;
    if (!_iconvOpened) {
        _iconv = iconv_open("gb2312", "utf-16le");
        // A failed open leaves the flag false, so the next call tries again; meanwhile every
        // non-ASCII unit maps to 0.
        _iconvOpened = _iconv != reinterpret_cast<iconv_t>(-1);
    }
    // Each unit is converted on its own: a unit that GB2312 lacks then costs only itself, and
    // units from 0x80 to 0xFF, which GB2312 writes with two bytes, cannot shift the rest.
    for (char16_t unit : utf16Text) {
        if (unit < kFirstNonAscii) {
            charCodeMap[unit] = unit;
            continue;
        }
        uint64_t code = 0;
        if (_iconvOpened) {
            // The input is UTF-16LE, low byte first: unit 0x4E2D is fed as the bytes 2D, 4E.
            char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
            unsigned char out[4] = {0, 0, 0, 0};
            char* inPtr = in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = sizeof(in);
            size_t outLeft = sizeof(out);
            // Resets the conversion state, so a unit that failed before cannot affect this one.
            iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
            const size_t converted = iconv(_iconv, &inPtr, &inLeft, &outPtr, &outLeft);
            // Only a complete two-byte result counts as a code: bytes B0 and A1 give 0xB0A1.
            if (converted != static_cast<size_t>(-1) && sizeof(out) - outLeft == 2) {
                code = uint64_t{out[0]} * 256 + out[1];
            }
        }
        // A failed unit still gets an entry with code 0, so it is still handed to glyph rendering,
        // with code 0.
        charCodeMap[unit] = code;
    }
}

void FontAtlas::findNewCharacters(const std::u16string& utf16Text,
                                  std::map<char16_t, uint64_t>& charCodeMap) {
    std::u16string newChars;
    // With no definitions every unit is new; repeats collapse into one map entry.
    if (_letterDefinitions.empty()) {
        newChars = utf16Text;
    } else {
        for (char16_t unit : utf16Text) {
            if (_letterDefinitions.find(unit) == _letterDefinitions.end()) newChars += unit;
        }
    }
    // Encodings other than Unicode and GB2312 add nothing, so prepareLetterDefinitions reports
    // nothing new.
    if (newChars.empty() || _fontFreeType == nullptr) return;
    switch (_fontFreeType->getEncoding()) {
        case FT_ENCODING_UNICODE:
            // For a Unicode map the code unit is the code; each half of a surrogate pair is looked
            // up on its own.
            for (char16_t unit : newChars) charCodeMap[unit] = unit;
            break;
        case FT_ENCODING_GB2312:
            conversionU16TOGB2312(newChars, charCodeMap);
            break;
        default:
            break;
    }
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16Text) {
    if (_fontFreeType == nullptr) return false;
    std::map<char16_t, uint64_t> codes;
    findNewCharacters(utf16Text, codes);
    if (codes.empty()) return false;

    // Padding and edge extend are split evenly between the two sides of a cell: with no distance
    // field, pad is 0, ext is 1, and a cell is the glyph plus 2 pixels each way.
    const int pad = _letterPadding / 2;
    const int ext = _letterEdgeExtend / 2;
    const int padAndExtend = _letterPadding + _letterEdgeExtend;
    const float scale = DirectorServices::get().getContentScaleFactor();
    // The top row this call changes on the current page, kept for the upload at the end.
    float startY = _currentPageOrigY;

    for (const auto& entry : codes) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        const unsigned char* bitmap =
            _fontFreeType->getGlyphBitmap(entry.second, bitmapWidth, bitmapHeight, rect, xAdvance);
        FontLetterDefinition def;
        const float glyphWidth = rect.size.width + padAndExtend;
        const float glyphHeight = rect.size.height + padAndExtend;
        const long cellHeight = bitmapHeight + padAndExtend;
        // A glyph larger than a page can never be placed: it keeps its advance only.
        const bool fits = glyphWidth <= CacheTextureWidth && cellHeight <= CacheTextureHeight &&
                          glyphHeight <= CacheTextureHeight;
        // The unplaceable case: the cursor still steps one pixel, and the definition is stored so
        // the unit is not asked for again.
        if (bitmap == nullptr || bitmapWidth < 1 || bitmapHeight < 1 || !fits) {
            def.validDefinition = xAdvance != 0;
            def.xAdvance = xAdvance;
            _currentPageOrigX += 1;
            _letterDefinitions[entry.first] = def;
            continue;
        }
        def.validDefinition = true;
        def.xAdvance = xAdvance;
        def.width = glyphWidth;
        def.height = glyphHeight;
        def.offsetX = rect.origin.x + pad + ext;
        // For example, ascender 20, rect.origin.y -15, pad 0 and ext 1 put the rectangle's top 4
        // below the line's top.
        def.offsetY = _fontAscender + rect.origin.y - pad - ext;

        // Wrap: the next row starts below the tallest cell of the row just finished.
        if (_currentPageOrigX + def.width > CacheTextureWidth) {
            _currentPageOrigY += _currLineHeight;
            _currLineHeight = 0;
            _currentPageOrigX = 0;
        }
        // The page is full when this glyph, or a full line, would run past its bottom.
        const float rowHeight =
            std::max(_lineHeight + padAndExtend, static_cast<float>(cellHeight));
        // An empty page (Y at 0) always takes the glyph, so one glyph cannot open page after page.
        // For example, a line height of 30 plus 2 gives a row of 32, and at Y 481, 481 + 32 ≥ 512
        // opens a new page.
        if (_currentPageOrigY > 0 && _currentPageOrigY + rowHeight >= CacheTextureHeight) {
            // The rows of the old page that this call wrote are sent before the buffer is cleared
            // for the new page.
            uploadRows(static_cast<int>(startY), CacheTextureHeight - static_cast<int>(startY));
            startY = 0;
            _currentPageOrigY = 0;
            _currentPageOrigX = 0;
            _currLineHeight = 0;
            std::fill(_currentPageData.begin(), _currentPageData.end(), 0);
            ++_currentPage;
            addTexture(makePage().get(), _currentPage);
        }
        _currLineHeight = std::max(_currLineHeight, static_cast<int>(cellHeight));
        // Drawn ext pixels in from the cell's corner, which leaves the extend as a blank border.
        _fontFreeType->renderCharAt(
            _currentPageData.data(), static_cast<int>(_currentPageOrigX) + ext,
            static_cast<int>(_currentPageOrigY) + ext, bitmap, bitmapWidth, bitmapHeight);
        def.U = _currentPageOrigX;
        def.V = _currentPageOrigY;
        def.textureID = _currentPage;
        // A one-pixel gap separates cells; the cursor moves in pixels before the definition is
        // converted to points.
        _currentPageOrigX += def.width + 1;
        // Pixels to points: at scale 2, a U of 100 becomes 50.
        def.width /= scale;
        def.height /= scale;
        def.U /= scale;
        def.V /= scale;
        _letterDefinitions[entry.first] = def;
    }
    // Uploads from startY down to the bottom of the current row: startY 0, Y 64 and a row 30 high
    // send rows 0 to 93.
    uploadRows(static_cast<int>(startY),
               static_cast<int>(_currentPageOrigY - startY) + _currLineHeight);
    return true;
}

}  // namespace engine
