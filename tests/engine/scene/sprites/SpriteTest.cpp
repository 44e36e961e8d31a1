/*
 * Tests Sprite and SpriteFrame. The checks cover the shared white texture, texture coordinates of
 * plain, rotated and flipped rects, trimmed-frame offsets, vertex colours under premultiplication,
 * frame cloning, pixel and point conversion at a content scale of 2, logging on bad frames and
 * names, and pixels rendered to the GL test surface. expectTexCoords compares all four corners of
 * a quad against a TexCoords. DoubleDensity swaps in scale-2 director services for the life of one
 * object.
 */
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/DirectorServices.h"
#include "engine/core/Mat4.h"
#include "engine/gl/GLDispatch.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Texture2D.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/sprites/SpriteFixture.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/gl/GLTestContext.h"
#include "tests/support/gl/PixelImage.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::Texture2D;
using engine::Vec2;

// Corner order: bottom-left, bottom-right, top-left, top-right, each as u then v.
struct TexCoords {
    float blU, blV, brU, brV, tlU, tlV, trU, trV;
};

void expectTexCoords(const engine::V3F_C4B_T2F_Quad& quad, const TexCoords& want,
                     const char* what) {
    // Tags each failure with the case name.
    SCOPED_TRACE(what);
    EXPECT_FLOAT_EQ(quad.bl.texCoords.u, want.blU);
    EXPECT_FLOAT_EQ(quad.bl.texCoords.v, want.blV);
    EXPECT_FLOAT_EQ(quad.br.texCoords.u, want.brU);
    EXPECT_FLOAT_EQ(quad.br.texCoords.v, want.brV);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.u, want.tlU);
    EXPECT_FLOAT_EQ(quad.tl.texCoords.v, want.tlV);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.u, want.trU);
    EXPECT_FLOAT_EQ(quad.tr.texCoords.v, want.trV);
}

using SpriteTest = spritetest::SpriteTest;

// Director services answering a content scale of 2 (a double-density screen), the rest passed
// on to the services installed before; put back when it goes.
class DoubleDensity : public engine::DirectorServices {
  public:
    // Saves the services in place before installing itself. The destructor puts them back, so
    // nested instances must end in reverse order.
    DoubleDensity() : _previous(&engine::DirectorServices::get()) { install(this); }
    ~DoubleDensity() override { install(_previous); }
    // Copying is deleted so that each object installs and restores exactly once.
    DoubleDensity(const DoubleDensity&) = delete;
    DoubleDensity& operator=(const DoubleDensity&) = delete;

    engine::Mat4 getProjectionMatrix() const override { return _previous->getProjectionMatrix(); }
    engine::Mat4 getModelViewMatrix() const override { return _previous->getModelViewMatrix(); }
    // Only the content scale differs from the previous services. The frame count is 0, and the
    // matrix-stack and batch-count calls do nothing.
    unsigned int getTotalFrames() const override { return 0; }
    float getAnimationInterval() const override { return _previous->getAnimationInterval(); }
    float getContentScaleFactor() const override { return 2.0f; }
    void resetMatrixStack() override {}
    void addDrawnBatches(int, int) override {}

  private:
    engine::DirectorServices* _previous;
};
using spritetest::makeTexture;

// With no texture, the sprite draws the shared white texture, which is 2 pixels wide, and its
// content size is 0 × 0.
TEST_F(SpriteTest, CreateWithoutTextureDrawsTheSharedWhiteTextureWithNothingToShow) {
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture(), Sprite::getWhiteTexture());
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 2);
    EXPECT_EQ(sprite->getContentSize(), Size(0, 0));
    // The white texture is not premultiplied: straight blending.
    EXPECT_EQ(sprite->getBlendFunc(), engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // A null texture also falls back to the white texture.
    EXPECT_EQ(Sprite::createWithTexture(nullptr)->getTexture(), Sprite::getWhiteTexture());
}

TEST_F(SpriteTest, TextureCoordinatesOfPlainRotatedAndFlippedRectangles) {
    auto texture = makeTexture(64, 32, true);
    struct Case {
        const char* what;
        Rect rect;
        bool rotated, flipX, flipY;
        TexCoords want;
    };
    const float l = 8 / 64.f, t = 4 / 32.f;
    // Plain: 16 × 8 at (8, 4). Rotated: the texture holds it 8 wide (its height) and 16 high.
    const float r = 24 / 64.f, b = 12 / 32.f;
    // Rotated, the region spans 8 across and 16 down from (8, 4): rr = (8 + 8) / 64 and rb = (4 +
    // 16) / 32.
    const float rr = 16 / 64.f, rb = 20 / 32.f;
    // On the rotated rect: flipping x swaps bl with br and tl with tr, and flipping y swaps bl
    // with tl and br with tr.
    const Case cases[] = {
        {"plain", Rect(8, 4, 16, 8), false, false, false, {l, b, r, b, l, t, r, t}},
        {"plain flipped x", Rect(8, 4, 16, 8), false, true, false, {r, b, l, b, r, t, l, t}},
        {"plain flipped y", Rect(8, 4, 16, 8), false, false, true, {l, t, r, t, l, b, r, b}},
        {"rotated", Rect(8, 4, 16, 8), true, false, false, {l, t, l, rb, rr, t, rr, rb}},
        {"rotated flipped x", Rect(8, 4, 16, 8), true, true, false, {l, rb, l, t, rr, rb, rr, t}},
        {"rotated flipped y", Rect(8, 4, 16, 8), true, false, true, {rr, t, rr, rb, l, t, l, rb}},
    };
    for (const Case& c : cases) {
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // Flips are set before the rect, and the quad's coordinates reflect both.
        sprite->setTextureRect(c.rect, c.rotated, c.rect.size);
        expectTexCoords(sprite->getQuad(), c.want, c.what);
    }
}

TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetAndFlippingMirrorsTheOffset) {
    auto texture = makeTexture(128, 128, true);
    // A 50 × 40 region trimmed from 100 × 100 with offset (5, -3).
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, 50, 40), false,
                                                        Vec2(5, -3), Size(100, 100));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(100, 100));
    // Centred, then offset: (100 - 50) / 2 + 5 = 30 and (100 - 40) / 2 - 3 = 27. The top-right
    // corner adds the size: 80, 67.
    EXPECT_EQ(sprite->getOffsetPosition(), Vec2(30, 27));
    EXPECT_EQ(sprite->getQuad().bl.vertices, engine::Vec3(30, 27, 0));
    EXPECT_EQ(sprite->getQuad().tr.vertices, engine::Vec3(80, 67, 0));

    Sprite* flipped = Sprite::createWithTexture(texture.get());
    flipped->setFlippedX(true);
    flipped->setSpriteFrame(frame);
    // Flipped in x, the x offset is mirrored: 25 - 5 = 20. y stays 27.
    EXPECT_EQ(flipped->getOffsetPosition(), Vec2(20, 27));
}

TEST_F(SpriteTest, FlippingTwiceRestoresTheVertices) {
    auto texture = makeTexture(32, 32, true);
    Sprite* sprite = Sprite::createWithTexture(texture.get(), Rect(0, 0, 20, 10));
    const engine::V3F_C4B_T2F_Quad before = sprite->getQuad();
    sprite->setFlippedX(true);
    // Flipping x maps each vertex x to 20 - x within the 20-wide rect.
    EXPECT_EQ(sprite->getQuad().bl.vertices.x, 20 - before.bl.vertices.x);
    EXPECT_EQ(sprite->getQuad().br.vertices.x, 20 - before.br.vertices.x);
    // Flipping y and then clearing both flips must bring back the original corners.
    sprite->setFlippedY(true);
    sprite->setFlippedX(false);
    sprite->setFlippedY(false);
    for (auto pair : {std::make_pair(before.bl, sprite->getQuad().bl),
                      std::make_pair(before.tr, sprite->getQuad().tr)}) {
        EXPECT_EQ(pair.first.vertices, pair.second.vertices);
    }
}

TEST_F(SpriteTest, VertexColoursArePremultipliedOnlyForPremultipliedTextures) {
    struct Case {
        bool premultiplied;
        Color4B want;
    };
    // White at opacity 128: premultiplied colour becomes 255 × 128 / 255 = 128 per channel, while
    // straight colour keeps 255 and carries 128 only in alpha.
    for (const Case& c :
         {Case{true, Color4B(128, 128, 128, 128)}, Case{false, Color4B(255, 255, 255, 128)}}) {
        auto texture = makeTexture(4, 4, c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(texture.get());
        sprite->setColor(Color3B(255, 255, 255));
        sprite->setOpacity(128);
        EXPECT_EQ(sprite->getQuad().tl.colors, c.want) << "premultiplied " << c.premultiplied;
        EXPECT_EQ(sprite->getQuad().br.colors, c.want);
        // opacityModifyRGB follows whether the texture is premultiplied.
        EXPECT_EQ(sprite->isOpacityModifyRGB(), c.premultiplied);
    }
}

TEST_F(SpriteTest, FramesKeepPixelsAndPointsAndCloneWithoutAnchorOrPolygon) {
    auto texture = makeTexture(64, 64, true);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture.get(), Rect(10, 20, 64, 32), false,
                                                        Vec2(4, -2), Size(70, 40));
    EXPECT_FALSE(frame->hasAnchorPoint());
    frame->setAnchorPoint(Vec2(0, 0));
    EXPECT_TRUE(frame->hasAnchorPoint());
    EXPECT_FALSE(frame->hasPolygonInfo());

    // The clone keeps rect, offset and texture but not the anchor point set on the original.
    SpriteFrame* copy = frame->clone();
    EXPECT_EQ(copy->getRectInPixels(), frame->getRectInPixels());
    EXPECT_EQ(copy->getOffsetInPixels(), Vec2(4, -2));
    EXPECT_EQ(copy->getTexture(), texture.get());
    EXPECT_FALSE(copy->hasAnchorPoint());
}

TEST_F(SpriteTest, FramesAndSpritesWorkInPointsOnADoubleDensityScreen) {
    auto texture = makeTexture(128, 64, true);
    // Every frame and sprite created while density lives sees a scale of 2.
    DoubleDensity density;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture.get(), Rect(10, 20, 64, 32), false,
                                                        Vec2(4, -2), Size(64, 32));
    // Point values are pixel values halved: (10, 20, 64, 32) → (5, 10, 32, 16).
    EXPECT_EQ(frame->getRect(), Rect(5, 10, 32, 16));
    EXPECT_EQ(frame->getOffset(), Vec2(2, -1));
    EXPECT_EQ(frame->getOriginalSize(), Size(32, 16));

    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // Content size is in points: 64 × 32 pixels → 32 × 16.
    EXPECT_EQ(sprite->getContentSize(), Size(32, 16));
    // Texture coordinates come from pixels: 10 / 128 to 74 / 128 across.
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.texCoords.u, 10 / 128.f);
    EXPECT_FLOAT_EQ(sprite->getQuad().br.texCoords.u, 74 / 128.f);
    // A sprite's own frame description is in pixels again.
    Sprite* plain = Sprite::createWithTexture(texture.get(), Rect(1, 2, 3, 4));
    // The rect in points (1, 2, 3, 4) is stored in the sprite's frame as pixels (2, 4, 6, 8).
    EXPECT_EQ(plain->getSpriteFrame()->getRectInPixels(), Rect(2, 4, 6, 8));
}

TEST_F(SpriteTest, SpriteFromTextureDescribesItselfAsANewFrame) {
    auto texture = makeTexture(32, 32, true);
    Sprite* sprite = Sprite::createWithTexture(texture.get(), Rect(2, 3, 10, 12));
    SpriteFrame* frame = sprite->getSpriteFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getRectInPixels(), Rect(2, 3, 10, 12));
    // The frame made from the texture and rect counts as the one displayed.
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
}

TEST_F(SpriteTest, NullFrameAndUnknownNamesAreIgnoredWithALogLine) {
    auto texture = makeTexture(32, 32, true);
    Sprite* sprite = Sprite::createWithTexture(texture.get(), Rect(0, 0, 8, 8));
    test_support::StandardOutputCapture capture;
    // A null frame, an unknown frame name and an unknown animation each log a line and leave the
    // texture rect at (0, 0, 8, 8).
    sprite->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
    sprite->setSpriteFrame("no such frame");
    sprite->setDisplayFrameWithAnimationName("no such animation", 0);
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 8, 8));
    const std::string text = capture.text();
    EXPECT_NE(text.find("null sprite frame"), std::string::npos) << text;
    EXPECT_NE(text.find("no sprite frame named 'no such frame'"), std::string::npos) << text;
    EXPECT_NE(text.find("no animation named 'no such animation'"), std::string::npos) << text;
    // The factories return null instead of a sprite for a null frame, an unknown name or an empty
    // file name.
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
}

TEST_F(SpriteTest, SpriteCutFromASheetDrawsItsQuadrant) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(fixture("format1.plist"));
    engine::Renderer renderer;
    renderer.initGLView();

    struct Case {
        const char* frame;
        test_support::Rgba colour;
    };
    for (const Case& c : {Case{"red", {255, 0, 0, 255}}, Case{"green", {0, 255, 0, 255}},
                          Case{"white", {255, 255, 255, 255}}}) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_NE(sprite, nullptr) << c.frame;
        sprite->getTexture()->setAliasTexParameters();
        // 4 × 4 points scaled into clip space [-1, 1] (the projection is the identity).
        sprite->setScale(0.5f);
        sprite->setPosition(0, 0);
        // Cleared to transparent black each time, so no earlier case's colour can pass for this
        // one.
        engine::gles::clearColor(0, 0, 0, 0);
        engine::gles::clear(GL_COLOR_BUFFER_BIT);
        sprite->visit(&renderer, engine::Mat4::IDENTITY, engine::Node::FLAGS_TRANSFORM_DIRTY);
        renderer.render();
        // The whole surface must show the frame's colour, within a tolerance of 2, and the
        // comparison is labelled by the frame name.
        const int side = test_support::kGLTestSurfaceSize;
        test_support::RgbaImage expected(side, side, c.colour);
        EXPECT_TRUE(test_support::pixelsMatch(test_support::readPixels(0, 0, side, side), expected,
                                              2, std::string("sheet_sprite_") + c.frame));
    }
}

}  // namespace
