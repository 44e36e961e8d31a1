// Bitmap fonts and character maps: the fonts whose atlas page is an image of the texture cache.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureCache.h"
#include "engine/renderer/text/BMFontConfiguration.h"
#include "engine/renderer/text/FontAtlas.h"
#include "engine/renderer/text/FontAtlasCache.h"
#include "engine/renderer/text/FontCharMap.h"
#include "engine/renderer/text/FontFNT.h"
#include "engine/renderer/text/FontTextureSource.h"
#include "tests/engine/renderer/text/FontTestSupport.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::FontAtlas;
using engine::FontAtlasCache;
using engine::FontCharMap;
using engine::FontFNT;
using engine::FontLetterDefinition;
using engine::Texture2D;
using fonttest::fixture;

// Each test gets a fresh texture cache, installed as the source that bitmap fonts load their page
// images from. Any atlas passed through keep is released at teardown.
class ImageFontTest : public test_support::GLDrawTest {
  protected:
    // The base GL setup runs before the cache is made and installed, so every test starts with a
    // context and an empty cache.
    void SetUp() override {
        GLDrawTest::SetUp();
        _cache = new engine::TextureCache();
        engine::FontTextureSource::install(_cache);
    }
    // The kept atlases are released first, then the autorelease pool is drained and the cached
    // FontFNT data is purged. Purging matters because configurations are shared between loads of
    // one file. The source is uninstalled before the cache's last release, so no later font load
    // can reach a released cache.
    void TearDown() override {
        for (FontAtlas* atlas : _atlases) FontAtlasCache::releaseFontAtlas(atlas);
        engine::PoolManager::getInstance()->getCurrentPool()->clear();
        FontFNT::purgeCachedData();
        engine::FontTextureSource::install(nullptr);
        _cache->release();
        GLDrawTest::TearDown();
    }
    // Only non-null atlases are recorded. A failed load still returns null unchanged, so the
    // test's ASSERT reports it.
    FontAtlas* keep(FontAtlas* atlas) {
        if (atlas != nullptr) _atlases.push_back(atlas);
        return atlas;
    }

    engine::TextureCache* _cache = nullptr;
    std::vector<FontAtlas*> _atlases;
};

// The text and binary forms of the fixture must give identical results: line height 18, 'B' cut at
// (12, 0) with size 9x12, offset 2 and advance 10, on a 64-pixel-wide page. Kerning for "AB" has
// one entry per character. The first entry is 0, and the second holds the -2 pair amount applied
// before 'B'.
TEST_F(ImageFontTest, BitmapFontAtlasHoldsTheFileDefinitionsAndTheImage) {
    for (const char* name : {"bitmap.fnt", "bitmap_binary.fnt"}) {
        FontAtlas* atlas = keep(FontAtlasCache::getFontAtlasFNT(fixture(name)));
        ASSERT_NE(atlas, nullptr) << name;
        EXPECT_EQ(atlas->getLineHeight(), 18) << name;
        FontLetterDefinition b;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'B', b)) << name;
        EXPECT_EQ(b.U, 12);
        EXPECT_EQ(b.V, 0);
        EXPECT_EQ(b.width, 9);
        EXPECT_EQ(b.height, 12);
        EXPECT_EQ(b.offsetY, 2);
        EXPECT_EQ(b.xAdvance, 10);
        Texture2D* page = atlas->getTexture(0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getPixelsWide(), 64);

        int count = 0;
        auto kerning = atlas->getFont()->getHorizontalKerningForTextUTF16(u"AB", count);
        ASSERT_NE(kerning, nullptr);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(kerning[0], 0);
        EXPECT_EQ(kerning[1], -2);
    }
}

// One file loaded at two image offsets gives two distinct atlases, while
// BMFontConfiguration::create hands back the same object for the same path. The offset (5, 7)
// moves every glyph's U by 5 and V by 7.
TEST_F(ImageFontTest, OneConfigurationServesTwoImageOffsets) {
    FontAtlas* plain = keep(FontAtlasCache::getFontAtlasFNT(fixture("bitmap.fnt")));
    FontAtlas* shifted =
        keep(FontAtlasCache::getFontAtlasFNT(fixture("bitmap.fnt"), engine::Vec2(5, 7)));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(shifted, nullptr);
    EXPECT_NE(plain, shifted);
    EXPECT_EQ(engine::BMFontConfiguration::create(fixture("bitmap.fnt")),
              engine::BMFontConfiguration::create(fixture("bitmap.fnt")));
    FontLetterDefinition a;
    FontLetterDefinition b;
    ASSERT_TRUE(plain->getLetterDefinitionForChar(u'B', a));
    ASSERT_TRUE(shifted->getLetterDefinitionForChar(u'B', b));
    EXPECT_EQ(b.U, a.U + 5);
    EXPECT_EQ(b.V, a.V + 7);
    // The key puts the offset in front of the file name, each component with two decimals: (5, 7)
    // and "f.fnt" give "5.00 7.00 f.fnt".
    EXPECT_EQ(FontAtlasCache::keyForFNT("f.fnt", engine::Vec2(5, 7)), "5.00 7.00 f.fnt");
}

// A missing file gives null. An existing file also gives null while no texture source is
// installed, because its page image cannot be loaded. The cache is reinstalled afterwards so the
// fixture's state matches what SetUp left.
TEST_F(ImageFontTest, BitmapFontWithoutImageOrFileIsNull) {
    EXPECT_EQ(FontFNT::create(fixture("no-such.fnt")), nullptr);
    engine::FontTextureSource::install(nullptr);
    EXPECT_EQ(FontFNT::create(fixture("bitmap.fnt")), nullptr);
    engine::FontTextureSource::install(_cache);
}

// The property list describes ten 17x23 cells starting at '0', so digit d sits at U = 17·d; for
// example '7' is at 119. ':', the code point just after '9', has no definition. A char map has no
// kerning, so null comes back.
TEST_F(ImageFontTest, CharMapFromPropertyListCutsTenDigits) {
    FontAtlas* atlas = keep(FontAtlasCache::getFontAtlasCharMap(fixture("digits.plist")));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLineHeight(), 23);
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 10u);
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(digit, d));
        EXPECT_EQ(d.xAdvance, 17);
        EXPECT_EQ(d.U, 17 * (digit - u'0'));
        EXPECT_EQ(d.V, 0);
        EXPECT_EQ(d.width, 17);
        EXPECT_EQ(d.height, 23);
    }
    FontLetterDefinition none;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u':', none));
    int count = -1;
    EXPECT_EQ(atlas->getFont()->getHorizontalKerningForTextUTF16(u"12", count), nullptr);
}

// A 120x64 image cut into 12x32 cells gives 10 columns by 2 rows, that is 20 definitions from 'A'.
// The eleventh, 'A'+10, wraps to the start of the second row at U 0, V 32. The given texture
// itself becomes page 0, and the test drops its own reference at the end.
TEST_F(ImageFontTest, CharMapRowsFollowEachOther) {
    std::vector<unsigned char> pixels(120 * 64 * 4, 255);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      engine::PixelFormat::RGBA8888, 120, 64,
                                      engine::Size(120, 64)));
    FontAtlas* atlas = keep(FontAtlasCache::getFontAtlasCharMap(texture, 12, 32, 'A'));
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLetterDefinitionCount(), 20u);
    FontLetterDefinition k;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A' + 10, k));
    EXPECT_EQ(k.U, 0);
    EXPECT_EQ(k.V, 32);
    EXPECT_EQ(atlas->getTexture(0), texture);
    texture->release();
}

// A width or height of zero or below yields null for all three paths: create from a texture, the
// atlas cache, and create from an image file. 8x8 on the same texture succeeds as the control.
TEST_F(ImageFontTest, CharMapCellsOfNoSizeFailTheFont) {
    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()),
                                      engine::PixelFormat::RGBA8888, 16, 16, engine::Size(16, 16)));
    struct Case {
        int width, height;
    };
    for (const Case& c : {Case{0, 8}, Case{8, 0}, Case{-4, 8}, Case{8, -1}}) {
        EXPECT_EQ(FontCharMap::create(texture, c.width, c.height, '0'), nullptr)
            << c.width << " x " << c.height;
        EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap(texture, c.width, c.height, '0'), nullptr);
        EXPECT_EQ(FontCharMap::create(fixture("digits.png"), c.width, c.height, '0'), nullptr);
    }
    EXPECT_NE(FontCharMap::create(texture, 8, 8, '0'), nullptr);
    texture->release();
}

}  // namespace
