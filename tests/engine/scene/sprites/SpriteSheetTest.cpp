/*
 * Tests SpriteFrameCache loading plist sheets of formats 0 to 3. The checks cover each format's
 * frame geometry, which sheet wins a shared frame name, aliases, format-3 polygons and anchors,
 * the skipping of malformed entries, unsupported formats and out-of-range untrimmed sizes, and the
 * sheet's pixel format. Files are found through the fixture's fixture() under DDZ_TEST_DATA.
 * Refusal tests capture standard output to find the line each refusal logs.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/sprites/SpriteFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using engine::PixelFormat;
using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Texture2D;
using engine::Vec2;

// Shorthand for the shared cache. frame() returns null for a name the cache does not hold, which
// many checks rely on.
class SpriteSheetTest : public spritetest::SpriteTest {
  protected:
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    SpriteFrame* frame(const std::string& name) { return cache()->getSpriteFrameByName(name); }
};

// All four sheets are loaded into the one cache before any frame is checked.
TEST_F(SpriteSheetTest, EveryFormatGivesItsFramesGeometry) {
    for (const char* sheet : {"format0.plist", "format1.plist", "format2.plist", "format3.plist"})
        cache()->addSpriteFramesWithFile(fixture(sheet));

    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size untrimmed;
    };
    const Case cases[] = {
        // Format 0 (no metadata): numbers, untrimmed sizes taken as absolute values.
        {"red", Rect(0, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
        {"green", Rect(4, 0, 4, 4), false, Vec2(1.5f, -1), Size(6, 6)},
        // Format 1 ignores "rotated".
        {"unrotated", Rect(0, 0, 4, 2), false, Vec2(0, 0), Size(4, 2)},
        {"blue", Rect(0, 4, 4, 4), false, Vec2(0, 0), Size(4, 4)},
        // Format 2.
        {"turned", Rect(4, 0, 4, 2), true, Vec2(1, -1), Size(8, 4)},
        {"trimmed", Rect(0, 0, 4, 4), false, Vec2(2, -1), Size(8, 8)},
        // Format 3: the size from "spriteSize", only the origin of "textureRect".
        {"poly", Rect(4, 4, 4, 4), false, Vec2(0, 0), Size(4, 4)},
    };
    // For each frame the test checks its pixel rect, rotation, offset and untrimmed size, and that
    // its texture is 8 pixels wide.
    for (const Case& c : cases) {
        SpriteFrame* f = frame(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->getRectInPixels(), c.rect) << c.name;
        EXPECT_EQ(f->isRotated(), c.rotated) << c.name;
        EXPECT_EQ(f->getOffsetInPixels(), c.offset) << c.name;
        EXPECT_EQ(f->getOriginalSizeInPixels(), c.untrimmed) << c.name;
        ASSERT_NE(f->getTexture(), nullptr) << c.name;
        EXPECT_EQ(f->getTexture()->getPixelsWide(), 8) << c.name;
    }
    // The first sheet without metadata drew from format0.png, the others from sheet.png.
    EXPECT_NE(frame("red")->getTexture(), frame("blue")->getTexture());
}

// A name held by both sheets keeps the frame from the sheet loaded first: "red" keeps format1's 4
// × 4 rect.
TEST_F(SpriteSheetTest, FirstSheetLoadedKeepsASharedNameAndRemovingTheSecondDropsIt) {
    cache()->addSpriteFramesWithFile(fixture("format1.plist"));
    cache()->addSpriteFramesWithFile(fixture("second.plist"));
    ASSERT_NE(frame("red"), nullptr);
    EXPECT_EQ(frame("red")->getRectInPixels(), Rect(0, 0, 4, 4));
    EXPECT_NE(frame("second_only"), nullptr);

    // Removing second.plist also drops "red", even though the kept frame came from format1.
    // "green", from format1 only, stays.
    cache()->removeSpriteFramesFromFile(fixture("second.plist"));
    EXPECT_EQ(frame("red"), nullptr);
    EXPECT_EQ(frame("second_only"), nullptr);
    EXPECT_NE(frame("green"), nullptr);

    // Loaded once: a second load of format1 adds nothing; after removal it loads again.
    cache()->addSpriteFramesWithFile(fixture("format1.plist"));
    // format1 still counts as loaded, so adding it again restores nothing. Only after it is
    // removed does the next add load it anew.
    EXPECT_EQ(frame("red"), nullptr);
    cache()->removeSpriteFramesFromFile(fixture("format1.plist"));
    cache()->addSpriteFramesWithFile(fixture("format1.plist"));
    EXPECT_NE(frame("red"), nullptr);
}

// Aliases resolve to the very same frame object as their target.
TEST_F(SpriteSheetTest, AliasesResolveAndFollowTheFrameAcrossAReload) {
    cache()->addSpriteFramesWithFile(fixture("format3.plist"));
    SpriteFrame* poly = frame("poly");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(frame("poly_alias"), poly);
    EXPECT_EQ(frame("shape"), poly);
    // The string alias of "shortuv" was taken; the number beside it was skipped.
    EXPECT_EQ(frame("short"), frame("shortuv"));

    // Removing the sheet removes its aliases too, and reloading binds them again to the new frame.
    cache()->removeSpriteFramesFromFile(fixture("format3.plist"));
    EXPECT_EQ(frame("poly_alias"), nullptr);
    cache()->addSpriteFramesWithFile(fixture("format3.plist"));
    ASSERT_NE(frame("poly"), nullptr);
    EXPECT_EQ(frame("poly_alias"), frame("poly"));
}

// The "poly" frame of format3 carries a four-vertex polygon and an anchor point.
TEST_F(SpriteSheetTest, PolygonsAndAnchorsOfFormat3) {
    cache()->addSpriteFramesWithFile(fixture("format3.plist"));
    SpriteFrame* poly = frame("poly");
    ASSERT_TRUE(poly->hasPolygonInfo());
    const engine::PolygonInfo& info = poly->getPolygonInfo();
    // Four vertices make two triangles, (0, 1, 2) and (0, 2, 3), which is the six indices checked
    // below.
    ASSERT_EQ(info.triangles.vertCount, 4);
    ASSERT_EQ(info.triangles.indexCount, 6);
    // Sheet y runs down from the top of the 4-high source: (4, 0) becomes (4, 4).
    EXPECT_EQ(info.triangles.verts[1].vertices, engine::Vec3(4, 4, 0));
    EXPECT_EQ(info.triangles.verts[2].vertices, engine::Vec3(4, 0, 0));
    // Texture coordinates are normalised to the texture: u = 1 at vertex 2 and v = 0.5 at vertex
    // 0.
    EXPECT_FLOAT_EQ(info.triangles.verts[2].texCoords.u, 1.0f);
    EXPECT_FLOAT_EQ(info.triangles.verts[0].texCoords.v, 0.5f);
    const uint16_t want[] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(info.triangles.indices[i], want[i]);
    // The polygon's rect starts at 0, 0 and not at the frame's (4, 4) origin in the sheet.
    EXPECT_EQ(info.rect, Rect(0, 0, 4, 4));
    ASSERT_TRUE(poly->hasAnchorPoint());
    EXPECT_EQ(poly->getAnchorPoint(), Vec2(0, 1));

    // A sprite of the frame draws the polygon and takes the anchor.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(poly);
    // The sprite takes four vertices and the (0, 1) anchor from the frame.
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0, 1));
}

// format3_nosize.plist is loaded as well, since it holds the "nosize" case.
TEST_F(SpriteSheetTest, InconsistentPolygonsAreDroppedAndTheQuadFrameKept) {
    test_support::StandardOutputCapture capture;
    cache()->addSpriteFramesWithFile(fixture("format3.plist"));
    cache()->addSpriteFramesWithFile(fixture("format3_nosize.plist"));
    struct Case {
        const char* frame;
        const char* fault;
    };
    // Each faulty frame loses only its polygon and stays a 4 × 4 quad frame. One log line names
    // the frame and its fault.
    for (const Case& c : {Case{"badindex", "a triangle index past the vertices"},
                          Case{"shortuv", "fewer texture coordinates than vertices"},
                          Case{"nosize", "no texture size"}}) {
        SpriteFrame* f = frame(c.frame);
        ASSERT_NE(f, nullptr) << c.frame;
        EXPECT_FALSE(f->hasPolygonInfo()) << c.frame;
        EXPECT_EQ(f->getRectInPixels().size, Size(4, 4)) << c.frame;
        EXPECT_NE(capture.text().find(std::string("polygon of frame '") + c.frame +
                                      "' dropped: " + c.fault),
                  std::string::npos)
            << capture.text();
    }
    // A frame drawn from the dropped polygon's sheet still makes a quad sprite.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("badindex");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.vertCount, 4);
}

TEST_F(SpriteSheetTest, MalformedEntriesAndUnknownFormatsAreSkipped) {
    test_support::StandardOutputCapture capture;
    cache()->addSpriteFramesWithFile(fixture("format2.plist"));
    // A non-dictionary entry and an entry with a malformed "frame" are skipped, while "turned"
    // from the same sheet still loads.
    EXPECT_EQ(frame("broken"), nullptr);
    EXPECT_EQ(frame("badgeometry"), nullptr);
    EXPECT_NE(frame("turned"), nullptr);
    // No "red" frame appears after the unsupported format-9 sheet is loaded.
    cache()->addSpriteFramesWithFile(fixture("format9.plist"));
    EXPECT_EQ(frame("red"), nullptr);
    const std::string text = capture.text();
    EXPECT_NE(text.find("frame 'broken' is not a dictionary"), std::string::npos) << text;
    EXPECT_NE(text.find("frame 'badgeometry' has a malformed \"frame\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("format 9 is not supported"), std::string::npos) << text;
}

// -2^31 has no absolute value in an int: such a size is refused, not made positive.
TEST_F(SpriteSheetTest, AnUntrimmedSizeWithoutAPositiveCounterpartRefusesItsFrame) {
    auto texture = spritetest::makeTexture(8, 8, false);
    const int lowest = std::numeric_limits<int>::min();
    // Builds a bare format-0 entry, trimmed to 4 × 4, with the given untrimmed size.
    auto format0 = [](int originalWidth, int originalHeight) {
        return engine::Value(engine::ValueMap{{"width", engine::Value(4)},
                                              {"height", engine::Value(4)},
                                              {"originalWidth", engine::Value(originalWidth)},
                                              {"originalHeight", engine::Value(originalHeight)}});
    };
    const engine::ValueMap sheet = {
        {"frames", engine::Value(engine::ValueMap{{"wide", format0(lowest, 4)},
                                                  {"tall", format0(4, lowest)},
                                                  {"fine", format0(-40, 6)}})}};
    test_support::StandardOutputCapture capture;
    // The dictionary path takes the texture directly instead of a file.
    cache()->addSpriteFramesWithDictionary(sheet, texture.get());
    EXPECT_EQ(frame("wide"), nullptr);
    EXPECT_EQ(frame("tall"), nullptr);
    ASSERT_NE(frame("fine"), nullptr);
    // -40 is taken as its absolute value, 40. Only a value with no positive counterpart is
    // refused.
    EXPECT_EQ(frame("fine")->getOriginalSizeInPixels(), Size(40, 6));
    const std::string text = capture.text();
    for (const char* name : {"wide", "tall"}) {
        EXPECT_NE(text.find(std::string("frame '") + name + "' has an untrimmed size out of range"),
                  std::string::npos)
            << text;
    }
}

// format3's sheet names RGBA4444 for its texture, and the global default must come back unchanged.
TEST_F(SpriteSheetTest, PixelFormatOfTheSheetAppliesToItsTextureOnly) {
    const PixelFormat before = Texture2D::getDefaultAlphaPixelFormat();
    cache()->addSpriteFramesWithFile(fixture("format3.plist"));
    EXPECT_EQ(frame("poly")->getTexture()->getPixelFormat(), PixelFormat::RGBA4444);
    EXPECT_EQ(Texture2D::getDefaultAlphaPixelFormat(), before);
}

}  // namespace
