// The image view: loading pictures by sprite-frame name, the size it takes from them,
// nine-slice mode and its cap insets.

#include "engine/ui/ImageView.h"

#include <string>

#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/UITestFixture.h"

namespace engine {
namespace ui {
namespace {

// Pictures are looked up by sprite-frame name in the frame cache, not loaded from files.
constexpr auto kFrame = Widget::TextureResType::PLIST;

class ImageViewTest : public uitest::UITest {
  protected:
    // Every test starts with two frames in the cache, "small" at 30 × 20 and "large" at 60 × 50.
    void SetUp() override {
        uitest::UITest::SetUp();
        addFrame("small", 30, 20);
        addFrame("large", 60, 50);
    }
    // Each frame covers the whole white texture, so its size is exactly w × h.
    void addFrame(const std::string& name, int w, int h) {
        auto texture = uitest::makeWhiteTexture(w, h);
        SpriteFrameCache::getInstance()->addSpriteFrame(
            SpriteFrame::createWithTexture(
                texture.get(), Rect(0, 0, static_cast<float>(w), static_cast<float>(h))),
            name);
    }
};

// A new image view adapts to its picture. Loading an empty name keeps the old file and size, and
// loading another picture resizes the view to that picture.
TEST_F(ImageViewTest, TakesThePicturesSizeAndKeepsItForAnEmptyName) {
    ImageView* image = ImageView::create("small", kFrame);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDescription(), "ImageView");
    EXPECT_EQ(image->getContentSize(), Size(30, 20));
    EXPECT_EQ(image->getVirtualRendererSize(), Size(30, 20));

    image->loadTexture("", kFrame);
    EXPECT_EQ(image->getTextureFile(), "small");
    EXPECT_EQ(image->getContentSize(), Size(30, 20));

    image->loadTexture("large", kFrame);
    EXPECT_EQ(image->getContentSize(), Size(60, 50));
}

TEST_F(ImageViewTest, TheFirstPictureSetsTheCustomSizeOfAnUnsizedWidget) {
    ImageView* image = ImageView::create();
    ASSERT_NE(image, nullptr);
    // Adaptation is switched off before any picture exists, so the first picture decides the
    // custom size.
    image->ignoreContentAdaptWithSize(false);
    image->loadTexture("small", kFrame);
    EXPECT_EQ(image->getCustomSize(), Size(30, 20));
    EXPECT_EQ(image->getContentSize(), Size(30, 20));

    // A later, larger picture is stretched into that size.
    image->loadTexture("large", kFrame);
    EXPECT_EQ(image->getContentSize(), Size(30, 20));
    // The renderer's size and position are checked after visit().
    image->visit();
    EXPECT_EQ(image->getRenderer()->getPreferredSize(), Size(30, 20));
    // The point (15, 10) is half of 30 × 20, so the stretched picture is centred in the view.
    EXPECT_EQ(image->getRenderer()->getPosition(), Vec2(15, 10));
}

TEST_F(ImageViewTest, NineSliceModeRemembersIgnoreSize) {
    ImageView* image = ImageView::create("small", kFrame);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isIgnoreContentAdaptWithSize());
    // Turning on nine-slice mode switches the renderer to SLICE and turns off adapting to the
    // picture.
    image->setScale9Enabled(true);
    EXPECT_EQ(image->getRenderer()->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    EXPECT_FALSE(image->isIgnoreContentAdaptWithSize());
    image->ignoreContentAdaptWithSize(true);  // dropped in nine-slice mode
    EXPECT_FALSE(image->isIgnoreContentAdaptWithSize());
    image->setContentSize(Size(100, 80));
    image->visit();
    // In nine-slice mode the 100 × 80 content size becomes the renderer's preferred size.
    EXPECT_EQ(image->getRenderer()->getPreferredSize(), Size(100, 80));

    // Turning the mode off restores SIMPLE rendering and adaptation, so the size falls back to the
    // 30 × 20 picture.
    image->setScale9Enabled(false);
    EXPECT_EQ(image->getRenderer()->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_TRUE(image->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(image->getContentSize(), Size(30, 20));
}

TEST_F(ImageViewTest, CapInsetsAreClampedToThePicture) {
    ImageView* image = ImageView::create("small", kFrame);
    ASSERT_NE(image, nullptr);
    // The rectangle from (5, 5) to (15, 15) fits inside 30 × 20, so it is kept as given.
    image->setCapInsets(Rect(5, 5, 10, 10));
    EXPECT_EQ(image->getCapInsets(), Rect(5, 5, 10, 10));
    // Wider and taller than the 30 × 20 picture: a 1-point band through its middle.
    image->setCapInsets(Rect(0, 0, 40, 30));
    // The band starts at 15 = 30 / 2 and 10 = 20 / 2 and is 1 × 1.
    EXPECT_EQ(image->getCapInsets(), Rect(15, 10, 1, 1));
    // Only nine-slice mode hands them to the renderer; switching it on re-applies them.
    EXPECT_NE(image->getRenderer()->getCapInsets(), Rect(15, 10, 1, 1));
    // Turning the mode on passes the stored, already clamped insets to the renderer.
    image->setScale9Enabled(true);
    EXPECT_EQ(image->getRenderer()->getCapInsets(), Rect(15, 10, 1, 1));
}

TEST_F(ImageViewTest, CloneSharesThePictureAndMode) {
    ImageView* image = ImageView::create("small", kFrame);
    ASSERT_NE(image, nullptr);
    image->setScale9Enabled(true);
    image->setCapInsets(Rect(5, 5, 10, 10));
    // The cast checks that the clone is an ImageView; the ASSERT stops the test before any use of
    // a null copy.
    auto* copy = dynamic_cast<ImageView*>(image->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getCapInsets(), Rect(5, 5, 10, 10));
    // The copy reports the same 30 × 20 picture size as the original.
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(30, 20));
}

}  // namespace
}  // namespace ui
}  // namespace engine
