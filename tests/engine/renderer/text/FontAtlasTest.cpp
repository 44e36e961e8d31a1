/*
 * Tests for FontAtlas and FontAtlasCache. The cache hands out one reference-counted atlas per key
 * built from a TTF configuration, and an atlas renders requested letters through its FreeType font
 * into 512-pixel pages, uploading changed rows with glTexSubImage2D. The fixture counts every
 * reference a test takes through atlasFor and gives the remaining ones back in TearDown before
 * GLDrawTest::TearDown runs, so the shared cache does not keep atlases from one test into the
 * next. GL uploads are observed with a GLRecorder created in the test and read back as row bands
 * by uploads.
 */
#include "engine/renderer/text/FontAtlas.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/gl/GLRecorder.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/text/FontAtlasCache.h"
#include "engine/renderer/text/FontFreeType.h"
#include "engine/renderer/text/TTFConfig.h"
#include "tests/engine/renderer/text/FontTestSupport.h"
#include "tests/support/gl/GLTestContext.h"

namespace {

using engine::FontAtlas;
using engine::FontAtlasCache;
using engine::FontFreeType;
using engine::FontLetterDefinition;
using engine::GlyphCollection;
using engine::TTFConfig;
using fonttest::fixture;
using fonttest::kDejaVuSans;

class FontAtlasTest : public test_support::GLDrawTest {
  protected:
    // Releases each atlas as many times as the test still holds it; references already given back
    // through release are not released twice.
    void TearDown() override {
        for (auto& held : _held) {
            for (int i = 0; i < held.second; ++i) FontAtlasCache::releaseFontAtlas(held.first);
        }
        GLDrawTest::TearDown();
    }

    // An atlas of the cache whose reference the test gives back when it ends.
    FontAtlas* atlasFor(const TTFConfig& config) {
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
        // A failed lookup returns null and is not counted, so TearDown never releases null.
        if (atlas != nullptr) ++_held[atlas];
        return atlas;
    }

    // Gives one reference back now.
    bool release(FontAtlas* atlas) {
        // Decrements first, so TearDown does not give this reference back a second time.
        --_held[atlas];
        return FontAtlasCache::releaseFontAtlas(atlas);
    }

    std::map<FontAtlas*, int> _held;
};

// The upload calls of a recorder: (y, height) of each glTexSubImage2D.
std::vector<std::pair<int, int>> uploads(const engine::GLRecorder& recorder) {
    std::vector<std::pair<int, int>> bands;
    for (const auto& call : recorder.calls()) {
        if (call.name != "glTexSubImage2D") continue;
        std::vector<std::string> args;
        // call.args holds the arguments as one comma-separated string in call order. In
        // glTexSubImage2D(target, level, xoffset, yoffset, width, height, …) index 3 is the row
        // offset and index 5 the height.
        std::stringstream stream(call.args);
        std::string arg;
        while (std::getline(stream, arg, ',')) args.push_back(arg);
        bands.emplace_back(std::stoi(args.at(3)), std::stoi(args.at(5)));
    }
    return bands;
}

TEST_F(FontAtlasTest, CacheSharesOneAtlasPerKeyAndCountsLabels) {
    const TTFConfig config(kDejaVuSans, 24);
    FontAtlas* first = atlasFor(config);
    ASSERT_NE(first, nullptr);
    const size_t count = FontAtlasCache::getAtlasCount();
    FontAtlas* second = atlasFor(config);
    EXPECT_EQ(first, second);
    // Both lookups share one atlas, so its reference count is 2.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // The key is the size with two decimals, the outline size, then the path.
    EXPECT_EQ(FontAtlasCache::keyForTTF(config), "24.00 0 " + kDejaVuSans);

    // The first release only drops a reference, so the cache count is unchanged; the second frees
    // the atlas and removes its entry. releaseFontAtlas returns true both times and false for
    // null.
    EXPECT_TRUE(release(first));
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), count);
    EXPECT_TRUE(release(first));
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), count - 1);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));

    // A null config and an unreadable font both give null, and the failed attempt adds no cache
    // entry.
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(nullptr), nullptr);
    const TTFConfig missing(fixture("no-such-font.ttf"), 24);
    EXPECT_EQ(atlasFor(missing), nullptr);
    EXPECT_EQ(FontAtlasCache::getAtlasCount(), count - 1);
}

TEST_F(FontAtlasTest, DistanceFieldKeyOnlyWithoutOutline) {
    // The "df" prefix appears only when the outline is 0; with outline 2 the key is the same as
    // for a plain outlined font.
    EXPECT_EQ(FontAtlasCache::keyForTTF(
                  TTFConfig("f.ttf", 24, GlyphCollection::DYNAMIC, nullptr, true, 0)),
              "df 24.00 0 f.ttf");
    EXPECT_EQ(FontAtlasCache::keyForTTF(
                  TTFConfig("f.ttf", 24, GlyphCollection::DYNAMIC, nullptr, true, 2)),
              "24.00 2 f.ttf");
    // When both are asked for, the font has distance field off and keeps its outline, and the page
    // uses AI88, one byte for outline and one for glyph per pixel.
    FontAtlas* outlined =
        atlasFor(TTFConfig(kDejaVuSans, 24, GlyphCollection::DYNAMIC, nullptr, true, 2));
    ASSERT_NE(outlined, nullptr);
    auto* font = dynamic_cast<FontFreeType*>(outlined->getFont());
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->isDistanceFieldEnabled());
    EXPECT_GT(font->getOutlineSize(), 0);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), engine::PixelFormat::AI88);
}

TEST_F(FontAtlasTest, LongKeysThatShareTheirFirst254CharactersStayApart) {
    // The 150 "./" add 300 characters. With "24.00 0 " and the 33-character directory, the two
    // keys agree in their first 341 characters and differ only in the file name, yet the atlases
    // must be distinct, each with one reference.
    std::string detour;
    for (int i = 0; i < 150; ++i) detour += "./";
    const std::string dir = "/usr/share/fonts/truetype/dejavu/";
    FontAtlas* sans = atlasFor(TTFConfig(dir + detour + "DejaVuSans.ttf", 24));
    FontAtlas* serif = atlasFor(TTFConfig(dir + detour + "DejaVuSerif.ttf", 24));
    ASSERT_NE(sans, nullptr);
    ASSERT_NE(serif, nullptr);
    EXPECT_NE(sans, serif);
    EXPECT_EQ(sans->getReferenceCount(), 1u);
}

TEST_F(FontAtlasTest, PreparesOnlyNewLettersAndUploadsTheBandItTouched) {
    FontAtlas* atlas = atlasFor(TTFConfig(kDejaVuSans, 24));
    ASSERT_NE(atlas, nullptr);
    // An empty string adds nothing and reports false.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u""));

    engine::GLRecorder recorder;
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"AB"));
    auto bands = uploads(recorder);
    // Two letters in a fresh page give a single upload band starting at row 0, about one row of
    // 24-pixel glyphs high.
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_EQ(bands[0].first, 0);
    EXPECT_GT(bands[0].second, 10);
    EXPECT_LT(bands[0].second, 60);

    FontLetterDefinition a;
    FontLetterDefinition b;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'A', a));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'B', b));
    EXPECT_EQ(a.V, b.V);
    EXPECT_GE(b.U, a.U + a.width);  // side by side in one row
    // The first letters land on page 0.
    EXPECT_EQ(a.textureID, 0);

    recorder.clear();
    // Letters already prepared return false and upload nothing, whatever their order.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"BA"));
    EXPECT_TRUE(uploads(recorder).empty());

    // A space has an advance and no bitmap: valid, no rectangle.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u" "));
    FontLetterDefinition space;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(u' ', space));
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.xAdvance, 0);
    // 'Z' was never prepared, so its lookup fails.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(u'Z', space));
}

TEST_F(FontAtlasTest, RowsAndPagesWrapWithoutOverlap) {
    // At size 64, the 94 ASCII letters plus the 192 from 0xC0 to 0x17F, 286 in all, overflow one
    // 512 × 512 page.
    FontAtlas* atlas = atlasFor(TTFConfig(kDejaVuSans, 64));
    ASSERT_NE(atlas, nullptr);
    std::u16string text;
    for (char16_t c = 0x21; c < 0x7F; ++c) text += c;
    for (char16_t c = 0xC0; c < 0x180; ++c) text += c;
    engine::GLRecorder recorder;
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));
    EXPECT_GT(atlas->getCurrentPage(), 0);
    // One texture per page, with pages numbered from 0.
    EXPECT_EQ(atlas->getTextures().size(), static_cast<size_t>(atlas->getCurrentPage() + 1));
    // A full page is uploaded from where the preparation started, the last one in part.
    const auto bands = uploads(recorder);
    ASSERT_EQ(bands.size(), static_cast<size_t>(atlas->getCurrentPage() + 1));
    EXPECT_EQ(bands.front(), std::make_pair(0, 512));
    EXPECT_LT(bands.back().second, 512);

    struct Box {
        float left, top, right, bottom;
        int page;
    };
    std::vector<Box> boxes;
    int rowsSeen = 0;
    float lastV = -1;
    for (char16_t c : text) {
        FontLetterDefinition d;
        ASSERT_TRUE(atlas->getLetterDefinitionForChar(c, d)) << int(c);
        ASSERT_LE(d.U + d.width, 512.0f) << int(c);
        ASSERT_LE(d.V + d.height, 512.0f) << int(c);
        ASSERT_LE(d.textureID, atlas->getCurrentPage());
        // A change of V between consecutive letters counts as a new row; more than two rows shows
        // that rows wrapped.
        if (d.V != lastV) ++rowsSeen;
        lastV = d.V;
        boxes.push_back({d.U, d.V, d.U + d.width, d.V + d.height, d.textureID});
    }
    EXPECT_GT(rowsSeen, 2);
    // Checks every pair of boxes. Two boxes overlap only on the same page when they intersect on
    // both axes; edges that merely touch do not count.
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& p = boxes[i];
            const Box& q = boxes[j];
            const bool overlap = p.page == q.page && p.left < q.right && q.left < p.right &&
                                 p.top < q.bottom && q.top < p.bottom;
            ASSERT_FALSE(overlap) << "letters " << i << " and " << j;
        }
    }
}

TEST_F(FontAtlasTest, GlyphLargerThanAPageKeepsOnlyItsAdvance) {
    // At size 600 a 'W' cannot fit in a 512 page. It keeps its advance but gets no rectangle, and
    // the '.' after it is still placed inside the page.
    FontAtlas* atlas = atlasFor(TTFConfig(kDejaVuSans, 600));
    ASSERT_NE(atlas, nullptr);
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"W."));
    FontLetterDefinition w;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(u'W', w));
    EXPECT_EQ(w.width, 0);
    EXPECT_EQ(w.height, 0);
    EXPECT_GT(w.xAdvance, 512);
    FontLetterDefinition dot;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(u'.', dot));
    EXPECT_GT(dot.width, 0);
    EXPECT_LE(dot.V + dot.height, 512.0f);
}

TEST_F(FontAtlasTest, GB2312FontGetsItsCodesUnitByUnit) {
    FontAtlas* atlas = atlasFor(TTFConfig(fixture("gb2312.ttf"), 32));
    ASSERT_NE(atlas, nullptr);
    std::map<char16_t, uint64_t> codes;
    // "×" lies below 0x100 yet takes two bytes in GB2312; it must not shift the units after.
    atlas->conversionU16TOGB2312(u"\u00D7\u554A\u4E2DA\u00E9", codes);
    EXPECT_EQ(codes[u'\u00D7'], 0xA1C1u);
    EXPECT_EQ(codes[u'\u554A'], 0xB0A1u);
    EXPECT_EQ(codes[u'\u4E2D'], 0xD6D0u);
    EXPECT_EQ(codes[u'A'], 0x41u);
    EXPECT_EQ(codes[u'\u00E9'], 0xA8A6u);

    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"\u00D7\u554A\u4E2DA"));
    FontLetterDefinition ah;
    FontLetterDefinition zhong;
    FontLetterDefinition dot;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'\u554A', ah));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'\u4E2D', zhong));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'\u00D7', dot));
    // The expected order of widths follows the widths of the fixture's glyphs, from widest to
    // narrowest.
    EXPECT_GT(ah.width, zhong.width);
    EXPECT_GT(zhong.width, dot.width);
}

TEST_F(FontAtlasTest, GlyphCollectionIsRenderedWhenTheAtlasIsMade) {
    // NEHE renders 95 letters when the atlas is made, DYNAMIC none, and CUSTOM exactly the letters
    // of its string. Sizes 20, 21 and 22 keep the three atlases on separate cache keys.
    FontAtlas* nehe = atlasFor(TTFConfig(kDejaVuSans, 20, GlyphCollection::NEHE));
    ASSERT_NE(nehe, nullptr);
    EXPECT_EQ(nehe->getLetterDefinitionCount(), 95u);
    FontAtlas* dynamic = atlasFor(TTFConfig(kDejaVuSans, 21, GlyphCollection::DYNAMIC));
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->getLetterDefinitionCount(), 0u);
    FontAtlas* custom = atlasFor(TTFConfig(kDejaVuSans, 22, GlyphCollection::CUSTOM, "abc"));
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->getLetterDefinitionCount(), 3u);
}

TEST_F(FontAtlasTest, ScalingChangesSizesAndAdvanceButNotPlaces) {
    FontAtlas* atlas = atlasFor(TTFConfig(kDejaVuSans, 23));
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(u"MN"));
    FontLetterDefinition before;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'N', before));
    // Scaling multiplies width and advance by 0.5 but leaves U and V, since the page pixels do not
    // move. xAdvance is an int, so the product is truncated.
    atlas->scaleFontLetterDefinition(0.5f);
    FontLetterDefinition after;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'N', after));
    EXPECT_EQ(after.U, before.U);
    EXPECT_EQ(after.V, before.V);
    EXPECT_FLOAT_EQ(after.width, before.width / 2);
    EXPECT_EQ(after.xAdvance, static_cast<int>(before.xAdvance * 0.5f));
}

}  // namespace
