/*
 * Tests for FontFreeType, which opens a font file through FreeType at a pixel size and returns
 * glyph bitmaps, metrics and kerning, optionally with an outline stroke or as a distance field.
 * Fonts are made with openFont and held by FontPtr, which calls release() when it goes out of
 * scope; glyphOf gathers one getGlyphBitmap result into a Glyph. Fonts of one path share a data
 * entry counted by getFontDataReferenceCount, and shutdownFreeType resets the library while fonts
 * may still be alive. Other tests run makeDistanceMap and renderCharAt on fixed buffers and read a
 * fixture with a compact glyph table.
 */
#include "engine/renderer/text/FontFreeType.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/renderer/text/FontTestSupport.h"

namespace {

using engine::FontFreeType;
using engine::GlyphCollection;
using engine::Rect;
using fonttest::fixture;
using fonttest::kDejaVuSans;

struct FontReleaser {
    // create returns null for an unreadable file, so the deleter checks before calling release.
    void operator()(FontFreeType* font) const {
        if (font != nullptr) font->release();
    }
};
using FontPtr = std::unique_ptr<FontFreeType, FontReleaser>;

// Every font here uses DYNAMIC; distanceField and outline pass straight to create.
FontPtr openFont(const std::string& path, float size, bool distanceField = false, int outline = 0) {
    return FontPtr(FontFreeType::create(path, size, GlyphCollection::DYNAMIC, nullptr,
                                        distanceField, outline));
}

// Fields start at -1 so a value that getGlyphBitmap never wrote stands out.
struct Glyph {
    long width = -1;
    long height = -1;
    Rect rect;
    int advance = -1;
    std::vector<unsigned char> pixels;
    bool rendered = false;
};

Glyph glyphOf(FontFreeType& font, uint64_t code) {
    Glyph g;
    const unsigned char* bitmap = font.getGlyphBitmap(code, g.width, g.height, g.rect, g.advance);
    g.rendered = bitmap != nullptr;
    if (bitmap != nullptr) {
        // With an outline each pixel is two bytes, outline then glyph, so the copy is width ×
        // height × 2 bytes; otherwise it is one byte per pixel.
        const int bytes = font.getOutlineSize() > 0 ? 2 : 1;
        g.pixels.assign(bitmap, bitmap + g.width * g.height * bytes);
    }
    return g;
}

TEST(FontFreeType, FontsOfOnePathShareOneDataEntry) {
    const std::string path = fixture("gb2312.ttf");
    // Precondition: no font of this path may be open yet, so the counts below are exact.
    ASSERT_EQ(FontFreeType::getFontDataReferenceCount(path), 0);
    FontPtr first = openFont(path, 20);
    FontPtr second = openFont(path, 30);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(path), 2);
    first.reset();
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(path), 1);
    second.reset();
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(path), 0);

    // A missing file gives null and leaves no entry behind.
    EXPECT_EQ(openFont(fixture("no-such-font.ttf"), 20), nullptr);
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(fixture("no-such-font.ttf")), 0);
}

TEST(FontFreeType, FontOutlivingAShutdownLeavesTheNewLibraryAlone) {
    FontPtr old = openFont(kDejaVuSans, 20, false, 1);
    ASSERT_TRUE(old);
    FontFreeType::shutdownFreeType();
    FontPtr fresh = openFont(kDejaVuSans, 20, false, 1);
    ASSERT_TRUE(fresh);
    // The count is 1 with the old font still alive: only the font opened after the shutdown is
    // counted.
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(kDejaVuSans), 1);
    // The old font's face and stroker went with the old library; its destructor must neither
    // close them again nor drop the new font's data.
    old.reset();
    EXPECT_EQ(FontFreeType::getFontDataReferenceCount(kDejaVuSans), 1);
    // The new font still renders after the old one is destroyed.
    EXPECT_TRUE(glyphOf(*fresh, 'H').rendered);
}

TEST(FontFreeType, UnicodeMapFirstElseTheFirstRealMap) {
    FontPtr dejavu = openFont(kDejaVuSans, 20);
    ASSERT_TRUE(dejavu);
    EXPECT_EQ(dejavu->getEncoding(), FT_ENCODING_UNICODE);
    FontPtr gb = openFont(fixture("gb2312.ttf"), 32);
    ASSERT_TRUE(gb);
    // The GB2312 fixture is expected to fall back to its GB2312 map, so its glyphs are looked up
    // by GB2312 code, not by Unicode.
    EXPECT_EQ(gb->getEncoding(), FT_ENCODING_GB2312);
    // Glyph widths of the fixture: 900, 600 and 300 units of 1024 at 32 pixels.
    struct Case {
        uint64_t code;
        long width;
    };
    // 900 × 32 / 1024 = 28.1, 600 gives 18.75 and 300 gives 9.4 pixels. Grid fitting makes these
    // about 29, 19 and 10, so each width is checked within one pixel.
    for (const Case& c : {Case{0xB0A1, 29}, Case{0xB0A2, 19}, Case{0xD6D0, 10}}) {
        const Glyph g = glyphOf(*gb, c.code);
        EXPECT_TRUE(g.rendered) << std::hex << c.code;
        EXPECT_NEAR(g.width, c.width, 1) << std::hex << c.code;
    }
}

TEST(FontFreeType, SizeIsScaledByTheContentScale) {
    fonttest::ScaledDirectorServices scale(2.0f);
    FontPtr font = openFont(kDejaVuSans, 20);
    ASSERT_TRUE(font);
    // 20 × 64 × 2 = 2560 in 26.6 at 72 dpi: 40 pixels per em.
    EXPECT_EQ(font->getFontRef()->size->metrics.x_ppem, 40);
    EXPECT_EQ(font->getFontRef()->size->metrics.y_ppem, 40);
    // metrics.height is in 26.6 fixed point, so shifting by 6 gives whole pixels.
    EXPECT_EQ(font->getFontMaxHeight(), font->getFontRef()->size->metrics.height >> 6);
}

TEST(FontFreeType, GlyphRectangleBitmapAndAdvance) {
    FontPtr font = openFont(kDejaVuSans, 24);
    ASSERT_TRUE(font);
    const Glyph h = glyphOf(*font, 'H');
    ASSERT_TRUE(h.rendered);
    // The bitmap size and the rectangle size agree.
    EXPECT_EQ(h.width, static_cast<long>(h.rect.size.width));
    EXPECT_EQ(h.height, static_cast<long>(h.rect.size.height));
    EXPECT_GT(h.height, 12);
    EXPECT_LT(h.rect.origin.y, 0);  // the top lies above the baseline
    EXPECT_GT(h.advance, h.width);
    // A space has an advance but no bitmap width.
    const Glyph space = glyphOf(*font, ' ');
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0);
}

TEST(FontFreeType, OutlinedGlyphCarriesOutlineAndGlyphChannels) {
    FontPtr plain = openFont(kDejaVuSans, 24);
    FontPtr outlined = openFont(kDejaVuSans, 24, false, 2);
    ASSERT_TRUE(plain && outlined);
    const Glyph p = glyphOf(*plain, 'H');
    const Glyph o = glyphOf(*outlined, 'H');
    ASSERT_TRUE(o.rendered);
    // The stroke of radius 2 widens the glyph by about 2 pixels on every side.
    EXPECT_NEAR(o.width, p.width + 4, 1);
    EXPECT_NEAR(o.height, p.height + 4, 1);
    EXPECT_NEAR(o.rect.origin.x, p.rect.origin.x - 2, 1);
    long outlineOnly = 0;
    long glyphInk = 0;
    // Pixels come in pairs, outline byte then glyph byte. An outline-only pixel has ink in the
    // first byte and none in the second.
    for (size_t i = 0; i < o.pixels.size(); i += 2) {
        if (o.pixels[i] > 0 && o.pixels[i + 1] == 0) ++outlineOnly;
        if (o.pixels[i + 1] > 0) ++glyphInk;
    }
    EXPECT_GT(outlineOnly, 0);
    EXPECT_GT(glyphInk, 0);
}

TEST(FontFreeType, DistanceMapPadsThreeColumnsEachSideAndSixRowsBelow) {
    // A fully inked 10 × 12 block grows to 16 × 18: 3 columns each side and 6 rows below, indexed
    // y × 16 + x.
    const std::vector<unsigned char> block(10 * 12, 255);
    const std::vector<unsigned char> map = FontFreeType::makeDistanceMap(block.data(), 10, 12);
    ASSERT_EQ(map.size(), 16u * 18u);
    auto at = [&](int x, int y) { return static_cast<int>(map[static_cast<size_t>(y * 16 + x)]); };
    EXPECT_GT(at(8, 6), 128);   // inside the glyph
    EXPECT_LT(at(0, 6), 128);   // left padding
    EXPECT_LT(at(15, 6), 128);  // right padding
    EXPECT_LT(at(8, 17), 128);  // below
    // Values rise toward the glyph: column 3 is nearer its edge than column 1.
    EXPECT_GT(at(3, 6), at(1, 6));
    // The block's top edge is row 0: the rows below the glyph are all padding.
    EXPECT_GE(at(8, 0), 128);
    // Below the block, values fall with distance: row 14 is lower than row 11.
    EXPECT_LT(at(8, 14), at(8, 11));
}

TEST(FontFreeType, DistanceFieldGlyphIsSixPixelsLargerInThePage) {
    FontPtr font = openFont(kDejaVuSans, 24, true);
    ASSERT_TRUE(font);
    const Glyph g = glyphOf(*font, 'I');
    ASSERT_TRUE(g.rendered);
    std::vector<unsigned char> page(512 * 512, 0);
    // Corner (10, 20) of the page is padding, so it stays below 128.
    font->renderCharAt(page.data(), 10, 20, g.pixels.data(), g.width, g.height);
    // Padding is below 128; the glyph's middle column is above it.
    EXPECT_LT(page[20 * 512 + 10], 128);
    EXPECT_GT(page[(20 + 3 + g.height / 2) * 512 + 10 + 3 + g.width / 2], 128);
    EXPECT_EQ(page[(20 + g.height + 6) * 512 + 12], 0);  // nothing beyond the map
}

TEST(FontFreeType, RenderCharAtClipsToThePage) {
    FontPtr font = openFont(kDejaVuSans, 40);
    ASSERT_TRUE(font);
    const Glyph g = glyphOf(*font, 'W');
    ASSERT_TRUE(g.rendered);
    // The page is followed by 64 guard bytes of 0xEE. The glyph is placed with half its width past
    // the right edge and half its height past the bottom.
    std::vector<unsigned char> page(512 * 512 + 64, 0xEE);
    std::fill(page.begin(), page.begin() + 512 * 512, 0);
    font->renderCharAt(page.data(), 512 - g.width / 2, 512 - g.height / 2, g.pixels.data(), g.width,
                       g.height);
    for (size_t i = 512 * 512; i < page.size(); ++i) ASSERT_EQ(page[i], 0xEE);
    // The part inside the page was written, and nothing wrapped to the next row's start.
    long inked = 0;
    for (int y = 512 - static_cast<int>(g.height) / 2; y < 512; ++y) {
        for (int x = 512 - static_cast<int>(g.width) / 2; x < 512; ++x)
            inked += page[y * 512 + x] > 0;
    }
    EXPECT_GT(inked, 0);
    // Column 0 of every row stays 0, so clipped columns did not wrap into the start of the next
    // row.
    for (int y = 0; y < 512; ++y) EXPECT_EQ(page[y * 512], 0) << "row " << y;
}

TEST(FontFreeType, KerningArrayHasOneValuePerUnitFirstZero) {
    FontPtr font = openFont(kDejaVuSans, 48);
    ASSERT_TRUE(font);
    int count = -1;
    // Empty text gives null and a count of 0.
    EXPECT_EQ(font->getHorizontalKerningForTextUTF16(u"", count), nullptr);
    EXPECT_EQ(count, 0);
    auto single = font->getHorizontalKerningForTextUTF16(u"A", count);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(single[0], 0);
    auto pair = font->getHorizontalKerningForTextUTF16(u"AV", count);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pair[0], 0);
    if (FT_HAS_KERNING(font->getFontRef())) {
        EXPECT_LT(pair[1], 0);  // A and V tuck into each other
        EXPECT_EQ(pair[1], font->getHorizontalKerningForChars('A', 'V'));
    }
    // A code point the font does not map gives a kerning of 0.
    EXPECT_EQ(font->getHorizontalKerningForChars('A', 0x10FFFF), 0);
}

TEST(FontFreeType, CompactGlyphFaceRendersThroughTheModuleReader) {
    FontPtr font = openFont(fixture("compact.ttf"), 32);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->isCompactGlyphFace());
    // "A": a square from 100 to 612 units (3.125 to 19.125 pixels) right, and from 100 to
    // 612 units below the ascender line (25 pixels): 17 × 17 pixels once grid-fitted.
    const Glyph a = glyphOf(*font, 'A');
    ASSERT_TRUE(a.rendered);
    EXPECT_EQ(a.width, 17);
    EXPECT_EQ(a.height, 17);
    EXPECT_EQ(a.rect.origin.x, 3);
    EXPECT_EQ(a.rect.origin.y, -22);
    EXPECT_EQ(a.advance, 25);  // 800 units
    // The centre pixel of the 17 × 17 square is full ink.
    EXPECT_EQ(a.pixels[8 * 17 + 8], 255);
    // "B" is "A" moved 300 units (9.375 pixels) right.
    const Glyph b = glyphOf(*font, 'B');
    ASSERT_TRUE(b.rendered);
    EXPECT_EQ(b.rect.origin.x, 12);
    EXPECT_EQ(b.rect.origin.y, a.rect.origin.y);
    // "C": an anchored triangle; "D" refers to itself and gives no glyph, nothing worse.
    EXPECT_TRUE(glyphOf(*font, 'C').rendered);
    const Glyph d = glyphOf(*font, 'D');
    EXPECT_FALSE(d.rendered);
    // The self-referring glyph leaves its width at 0.
    EXPECT_EQ(d.width, 0);

    FontPtr plain = openFont(kDejaVuSans, 32);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isCompactGlyphFace());
}

TEST(FontFreeType, CompactGlyphFaceStrokesLikeAnyOther) {
    FontPtr font = openFont(fixture("compact.ttf"), 32, false, 2);
    ASSERT_TRUE(font);
    const Glyph a = glyphOf(*font, 'A');
    ASSERT_TRUE(a.rendered);
    // The stroke of radius 2 adds about 2 pixels per side: 17 + 4 = 21.
    EXPECT_NEAR(a.width, 21, 1);
}

}  // namespace
