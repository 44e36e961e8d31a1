// The nine-slice sprite: its grid for plain, squeezed, rotated, trimmed and nine-patch
// pictures, degenerate pictures, giving up a picture, flips, and a stretched picture read back
// from a real frame.

#include "engine/ui/Scale9Sprite.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/scene/PolygonInfo.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/gl/PixelImage.h"

namespace engine {
namespace ui {
namespace {

using Scale9 = uitest::UITest;

struct Grid {
    std::vector<float> x, y, u, v;
};

// Columns from the bottom row, rows from the left column, texture coordinates the same way.
Grid gridOf(Scale9Sprite* sprite) {
    // The vertices are rebuilt first, so the grid read below reflects the latest preferred size or
    // content size rather than the last build.
    sprite->updateSlicedSprites();
    const auto& verts = sprite->getSliceVertices();
    // The vertex list is square. Its side is the grid's width: 16 vertices give 4 and the SIMPLE
    // mode's 4 give 2. lround keeps a sqrt result just under a whole number from truncating to one
    // less.
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(verts.size()))));
    Grid grid;
    for (int i = 0; i < n; ++i) {
        // With n per row, vertex i lies in the first row and vertex i * n starts row i. For n = 4,
        // row 2 is read from vertex 8.
        grid.x.push_back(verts[static_cast<size_t>(i)].vertices.x);
        grid.u.push_back(verts[static_cast<size_t>(i)].texCoords.u);
        grid.y.push_back(verts[static_cast<size_t>(i * n)].vertices.y);
        grid.v.push_back(verts[static_cast<size_t>(i * n)].texCoords.v);
    }
    return grid;
}

// The size check is an ASSERT, so a length mismatch returns from this function before the loop can
// index past the shorter vector. The 1e-4 tolerance absorbs rounding in expected values such as
// thirds.
void expectValues(const std::vector<float>& actual, const std::vector<float>& expected,
                  const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " [" << i << "]";
    }
}

// The image sprite is built from the same rect and rotation that init receives. EXPECT is used
// here because gtest's ASSERT macros only compile in functions returning void.
Scale9Sprite* fromTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                          const Size& original, const Rect& capInsets) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    EXPECT_TRUE(sprite->init(Sprite::createWithTexture(texture, rect, rotated), rect, rotated,
                             offset, original, capInsets));
    return sprite;
}

TEST_F(Scale9, GridTable) {
    auto tex30 = uitest::makeWhiteTexture(30, 30);
    auto tex64 = uitest::makeWhiteTexture(64, 64);
    struct Case {
        const char* name;
        Texture2D* texture;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
        Size preferred;
        std::vector<float> x, y, u, v;
    };
    // Every case passes zero cap insets, and the expected grids split each side of the picture
    // into three equal parts. A 30 px side therefore has 10 px caps, and a cap spans a third of
    // the texture.
    const float third = 1.0f / 3.0f;
    const std::vector<Case> cases = {
        {"plain",
         tex30.get(),
         Rect(0, 0, 30, 30),
         false,
         Vec2::ZERO,
         Size(30, 30),
         Size(100, 50),
         {0, 10, 90, 100},
         {0, 10, 40, 50},
         {0, third, 2 * third, 1},
         {1, 2 * third, third, 0}},
        // Narrower than both side caps: they share the width, no centre column.
        {"squeezed",
         tex30.get(),
         Rect(0, 0, 30, 30),
         false,
         Vec2::ZERO,
         Size(30, 30),
         Size(15, 30),
         {0, 7.5f, 7.5f, 15},
         {0, 10, 20, 30},
         {0, third, 2 * third, 1},
         {1, 2 * third, third, 0}},
        // Lying rotated in its texture: u runs along the picture's height.
        {"rotated",
         tex64.get(),
         Rect(0, 0, 30, 20),
         true,
         Vec2::ZERO,
         Size(30, 20),
         Size(30, 20),
         {0, 10, 20, 30},
         {0, 20.0f / 3, 40.0f / 3, 20},
         {0, (20.0f / 3) / 64, (40.0f / 3) / 64, 20.0f / 64},
         {0, 10.0f / 64, 20.0f / 64, 30.0f / 64}},
        // 15 px trimmed off the left of a 30 px picture: the left cap is gone, the centre lost
        // 5 px, and the grid starts at the scaled margin (15 × 60 / 30).
        {"trimmed",
         tex64.get(),
         Rect(0, 0, 15, 30),
         false,
         Vec2(7.5f, 0),
         Size(30, 30),
         Size(60, 30),
         {30, 30, 50, 60},
         {0, 10, 20, 30},
         {0, 0, 5.0f / 64, 15.0f / 64},
         {30.0f / 64, 20.0f / 64, 10.0f / 64, 0}},
    };
    // In "plain", 100 × 50 keeps the 10 px corners, so the centre column takes 100 - 20 = 80 and
    // the centre row 50 - 20 = 30. The v values fall from 1 to 0 as y rises.
    for (const Case& c : cases) {
        // Names the case in every failure message, since all cases share one loop body.
        SCOPED_TRACE(c.name);
        Scale9Sprite* sprite =
            fromTexture(c.texture, c.rect, c.rotated, c.offset, c.original, Rect::ZERO);
        // Setting the preferred size changes the grid, and gridOf rebuilds the vertices before
        // reading them.
        sprite->setPreferredSize(c.preferred);
        const Grid grid = gridOf(sprite);
        expectValues(grid.x, c.x, "x");
        expectValues(grid.y, c.y, "y");
        // For a rotated picture the texture axes are swapped. u changes down the rows and v along
        // the columns, so gridOf's row and column reads would return constant values.
        if (c.rotated) {
            // Vertex (i, j) takes (u of row j, v of column i).
            const auto& verts = sprite->getSliceVertices();
            std::vector<float> u, v;
            // Vertex 4k is the first vertex of row k and vertex k lies in the first row, for this
            // 4-wide grid.
            for (int k = 0; k < 4; ++k) {
                u.push_back(verts[static_cast<size_t>(4 * k)].texCoords.u);
                v.push_back(verts[static_cast<size_t>(k)].texCoords.v);
            }
            expectValues(u, c.u, "u");
            expectValues(v, c.v, "v");
        } else {
            expectValues(grid.u, c.u, "u");
            expectValues(grid.v, c.v, "v");
        }
        // Every case keeps the full 4 × 4 grid, even "squeezed" and "trimmed" where a column has
        // zero width.
        EXPECT_EQ(sprite->getSliceVertices().size(), 16u);
        // 54 indices are 9 cells times 2 triangles times 3 vertices.
        EXPECT_EQ(sprite->getSliceIndices().size(), 54u);
    }
}

TEST_F(Scale9, IndexOrderOfTheFirstCellAndOfSimpleMode) {
    auto texture = uitest::makeWhiteTexture(30, 30);
    Scale9Sprite* sprite =
        fromTexture(texture.get(), Rect(0, 0, 30, 30), false, Vec2::ZERO, Size(30, 30), Rect::ZERO);
    sprite->updateSlicedSprites();
    const auto& slice = sprite->getSliceIndices();
    // Vertices 4 and 5 sit one row above vertices 0 and 1, so the first cell's two triangles share
    // its diagonal from 5 to 0.
    EXPECT_EQ(std::vector<uint16_t>(slice.begin(), slice.begin() + 6),
              (std::vector<uint16_t>{4, 0, 5, 1, 5, 0}));
    // The last cell (i = j = 2) starts at vertex 10.
    EXPECT_EQ(std::vector<uint16_t>(slice.end() - 6, slice.end()),
              (std::vector<uint16_t>{14, 10, 15, 11, 15, 10}));

    // SIMPLE mode has no caps: one 2 × 2 quad whose two triangles share vertices 1 and 2.
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    sprite->updateSlicedSprites();
    EXPECT_EQ(sprite->getSliceIndices(), (std::vector<uint16_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(sprite->getSliceVertices().size(), 4u);
    // The image sprite draws the grid: its polygon holds the same triangles.
    const auto& triangles = sprite->getSprite()->getPolygonInfo().triangles;
    EXPECT_EQ(triangles.vertCount, 4);
    EXPECT_EQ(triangles.indexCount, 6);
}

// Registering a cap inset for the frame on its texture makes the frame a nine-patch. The 32 px
// frame then shows as 30 px, one pixel less on each side.
TEST_F(Scale9, NinePatchDropsItsMarkerBorder) {
    auto texture = uitest::makeWhiteTexture(32, 32);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 32, 32));
    texture->addSpriteFrameCapInset(frame, Rect(10, 10, 10, 10));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isPatch9());
    EXPECT_EQ(sprite->getContentSize(), Size(30, 30));
    EXPECT_EQ(sprite->getCapInsets(), Rect(10, 10, 10, 10));
    const Grid grid = gridOf(sprite);
    // Texture coordinates start 1.3 px inside the frame and end 2 px short of its width.
    EXPECT_NEAR(grid.u.front(), 1.3f / 32, 1e-6f);
    EXPECT_NEAR(grid.u.back(), (1.3f + 30) / 32, 1e-6f);
    // v.back() belongs to the top row, where v is smallest because v grows downward.
    EXPECT_NEAR(grid.v.back(), 1.3f / 32, 1e-6f);
    expectValues(grid.x, {0, 10, 20, 30}, "x");
}

// Re-initialising with a plain frame must clear the nine-patch state. The content size returns to
// the full 32 px instead of keeping the 2 px border cut.
TEST_F(Scale9, PlainPictureAfterANinePatchKeepsItsWholeSize) {
    auto patch = uitest::makeWhiteTexture(32, 32);
    SpriteFrame* frame = SpriteFrame::createWithTexture(patch.get(), Rect(0, 0, 32, 32));
    patch->addSpriteFrameCapInset(frame, Rect(10, 10, 10, 10));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    auto plain = uitest::makeWhiteTexture(32, 32);
    ASSERT_TRUE(sprite->initWithSpriteFrame(
        SpriteFrame::createWithTexture(plain.get(), Rect(0, 0, 32, 32))));
    EXPECT_FALSE(sprite->isPatch9());
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
}

TEST_F(Scale9, ZeroDivisorsBuildADegenerateGridInsteadOfNaN) {
    auto texture = uitest::makeWhiteTexture(30, 30);
    struct Case {
        const char* name;
        Size original;
        Rect capInsets;
        Size preferred;
    };
    const std::vector<Case> cases = {
        // A centre of width and height 0: the stretch factors divide by it (x / 0 and 0 / 0).
        {"empty centre stretched", Size(30, 30), Rect(15, 15, 0, 0), Size(60, 60)},
        {"empty centre at its own size", Size(30, 30), Rect(15, 15, 0, 0), Size(30, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* sprite = Scale9Sprite::create();
        // The cap insets mark an empty centre at the picture's middle. Only the preferred size
        // differs between the cases.
        ASSERT_TRUE(sprite->init(Sprite::createWithTexture(texture.get()), Rect(0, 0, 30, 30),
                                 false, Vec2::ZERO, c.original, c.capInsets));
        sprite->setPreferredSize(c.preferred);
        sprite->updateSlicedSprites();
        // Only finiteness is checked: any placement of the degenerate grid passes as long as no
        // coordinate is NaN or infinite.
        for (const V3F_C4B_T2F& vertex : sprite->getSliceVertices()) {
            EXPECT_TRUE(std::isfinite(vertex.vertices.x) && std::isfinite(vertex.vertices.y));
            EXPECT_TRUE(std::isfinite(vertex.texCoords.u) && std::isfinite(vertex.texCoords.v));
        }
    }
}

TEST_F(Scale9, GivingUpThePictureLeavesTheImageSpriteOnItsOwnQuad) {
    auto texture = uitest::makeWhiteTexture(30, 30);
    // The RefPtr keeps the image sprite alive after the nine-slice sprite that uses it is
    // released.
    RefPtr<Sprite> image = Sprite::createWithTexture(texture.get());
    {
        RefPtr<Scale9Sprite> sprite = Scale9Sprite::create();
        ASSERT_TRUE(sprite->init(image.get(), Rect(0, 0, 30, 30), Rect::ZERO));
        sprite->setPreferredSize(Size(90, 90));
        sprite->updateSlicedSprites();
        // 16 vertices show the 4 × 4 grid has been installed into the image sprite's own polygon.
        EXPECT_EQ(image->getPolygonInfo().triangles.vertCount, 16);
        // The grid is given up and the image shows its own quad again.
        sprite->resetRender();
        EXPECT_EQ(sprite->getSprite(), nullptr);
        EXPECT_EQ(image->getPolygonInfo().triangles.vertCount, 4);

        // The same image sprite can be taken back after resetRender, and it receives the grid
        // again.
        ASSERT_TRUE(sprite->init(image.get(), Rect(0, 0, 30, 30), Rect::ZERO));
        sprite->updateSlicedSprites();
        EXPECT_EQ(image->getPolygonInfo().triangles.vertCount, 16);
    }
    // Clearing the current pool releases the objects waiting on it, so the checks below run after
    // the nine-slice sprite has gone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The nine-slice sprite is gone; the image it held still draws from memory of its own.
    EXPECT_EQ(image->getPolygonInfo().triangles.vertCount, 4);
    // Vertex 3's x of 30 matches the texture's 30 px width, so the quad's vertex data can still be
    // read.
    EXPECT_FLOAT_EQ(image->getPolygonInfo().triangles.verts[3].vertices.x, 30.0f);
}

// setFlippedX stores the flip as a negative node scale, while getScaleX keeps reporting the
// positive value that was set.
TEST_F(Scale9, FlipKeepsTheVisibleScaleAndSetContentSizeIgnoresTheSameSize) {
    Scale9Sprite* sprite = Scale9Sprite::create();
    sprite->setScaleX(2);
    sprite->setFlippedX(true);
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(sprite->Node::getScaleX(), -2.0f);
    sprite->setFlippedX(false);
    EXPECT_FLOAT_EQ(sprite->Node::getScaleX(), 2.0f);

    auto texture = uitest::makeWhiteTexture(30, 30);
    ASSERT_TRUE(
        sprite->init(Sprite::createWithTexture(texture.get()), Rect(0, 0, 30, 30), Rect::ZERO));
    sprite->updateSlicedSprites();
    // Keeping the buffer's address detects whether setting an unchanged content size rebuilt the
    // vertex list.
    const auto before = sprite->getSliceVertices().data();
    sprite->setContentSize(Size(30, 30));
    sprite->updateSlicedSprites();
    EXPECT_EQ(sprite->getSliceVertices().data(), before);
}

TEST_F(Scale9, ColourAndGreyLookReachTheGrid) {
    auto texture = uitest::makeWhiteTexture(30, 30);
    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_TRUE(
        sprite->init(Sprite::createWithTexture(texture.get()), Rect(0, 0, 30, 30), Rect::ZERO));
    sprite->updateSlicedSprites();
    // Colour and opacity are set after the grid exists, so they must reach vertices that have
    // already been built.
    sprite->setColor(Color3B(10, 20, 30));
    sprite->setOpacity(128);
    const auto& triangles = sprite->getSprite()->getPolygonInfo().triangles;
    ASSERT_EQ(triangles.vertCount, 16);
    // Vertex 5 is an inner vertex (row 1, column 1), not a corner of the quad.
    const Color4B colour = triangles.verts[5].colors;
    EXPECT_EQ(colour.r, 10);
    EXPECT_EQ(colour.g, 20);
    EXPECT_EQ(colour.b, 30);
    EXPECT_EQ(colour.a, 128);

    // In the GRAY state the image sprite uses the same program state as the nine-slice sprite,
    // namely the grayscale program.
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getSprite()->getGLProgramState(), sprite->getGLProgramState());
    EXPECT_EQ(sprite->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale"));
}

TEST_F(Scale9, CreatingFromAnUnknownFrameNameLogsAndFails) {
    // An unknown frame name and an empty file name both yield nullptr rather than a half-built
    // sprite.
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Scale9Sprite::create(""), nullptr);
}

// A 3 × 3 block picture of 10 px blocks stretched to 90 × 30: the corner columns stay 10 px
// wide, the centre column takes the other 70.
TEST_F(Scale9, StretchedBlockPictureKeepsItsCorners) {
    constexpr int kWidth = 96;
    constexpr int kHeight = 32;
    // The surface is larger than the 90 × 30 picture, so the read-back includes a margin outside
    // it.
    useSurface(kWidth, kHeight);
    auto texture = uitest::makeBlockTexture(10);
    Scale9Sprite* sprite = Scale9Sprite::create();
    ASSERT_TRUE(sprite->init(Sprite::createWithTexture(texture.get()), Rect(0, 0, 30, 30),
                             Rect(10, 10, 10, 10)));
    // A zero anchor point places the picture's bottom-left corner at the window origin.
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPreferredSize(Size(90, 30));
    scene->addChild(sprite);
    // One pass of the main loop draws the scene once before the pixels are read.
    director->mainLoop();
    const test_support::RgbaImage image = test_support::readPixels(0, 0, kWidth, kHeight);

    test_support::RgbaImage expected(kWidth, kHeight);
    // Fills one picture column's three blocks over window columns x0 to x1.
    auto paint = [&](int x0, int x1, int column) {
        for (int row = 0; row < 3; ++row) {
            const uitest::Rgb c = uitest::kBlocks[row][column];
            // Picture row 0 is its top: window rows 20..29.
            expected.fill(x0, 20 - 10 * row, x1, 30 - 10 * row, {c.r, c.g, c.b, 255});
        }
    };
    // The three calls paint the left corner column at 0 to 10, the stretched centre at 10 to 80
    // and the right corner column at 80 to 90.
    paint(0, 10, 0);
    paint(10, 80, 1);
    paint(80, 90, 2);
    // Compare away from the seams, where filtering blends neighbouring blocks.
    test_support::RgbaImage actualCore(kWidth, kHeight), expectedCore(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Columns 10 to 19 and 70 to 79 lie at the stretched centre's ends, and rows ending in
            // 0 or 9 lie on block boundaries. Pixels at or past 90 or 30 are outside the picture.
            const bool nearSeam = (x >= 10 && x < 20) || (x >= 70 && x < 80) || x >= 90 ||
                                  y % 10 == 0 || y % 10 == 9 || y >= 30;
            if (nearSeam) continue;
            actualCore.set(x, y, image.at(x, y));
            expectedCore.set(x, y, expected.at(x, y));
        }
    }
    // A difference of up to 2 per channel is tolerated in the compared core.
    EXPECT_TRUE(test_support::pixelsMatch(actualCore, expectedCore, 2, "scale9_blocks"));
    // The corner column ends exactly at 10 and the right one starts exactly at 80.
    const test_support::Rgba left = image.at(9, 15);
    const test_support::Rgba right = image.at(80, 15);
    EXPECT_EQ(left.r, uitest::kBlocks[1][0].r);
    EXPECT_EQ(left.g, uitest::kBlocks[1][0].g);
    EXPECT_EQ(right.r, uitest::kBlocks[1][2].r);
    EXPECT_EQ(right.b, uitest::kBlocks[1][2].b);
}

}  // namespace
}  // namespace ui
}  // namespace engine
