// Layouts: backgrounds, the scissor box cut to the clipping layouts above (anchored ones
// too), the GL state a clipped frame leaves behind, a stencil read-back, and the
// demonstration picture of a stencil-clipped panel with a scissor-clipped strip across its
// edge, driven by scripted touches.

#include "engine/ui/Layout.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/AutoreleasePool.h"
#include "engine/core/PoolManager.h"
#include "engine/gl/GLDispatch.h"
#include "engine/gl/GLRecorder.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraBackgroundBrush.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Scale9Sprite.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/gl/PixelImage.h"
#include "tests/support/gl/ScriptedInput.h"

namespace engine {
namespace ui {
namespace {

using Clipping = uitest::UITest;

Layout* clippingLayout(Node* parent, const Rect& rect, Layout::ClippingType type) {
    Layout* layout = Layout::create();
    layout->setContentSize(rect.size);
    layout->setPosition(rect.origin);
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    parent->addChild(layout);
    return layout;
}

bool isRed(test_support::Rgba p) { return p.r > 200 && p.g < 50 && p.b < 50; }

TEST_F(Clipping, BackgroundColourLayersReplaceEachOther) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(50, 40));
    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    ASSERT_NE(layout->getColorRender(), nullptr);
    EXPECT_EQ(layout->getColorRender()->getContentSize(), Size(50, 40));
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    EXPECT_EQ(layout->getColorRender(), nullptr);
    ASSERT_NE(layout->getGradientRender(), nullptr);
    EXPECT_EQ(layout->getProtectedChildren().size(), 1);
    layout->setContentSize(Size(80, 20));
    EXPECT_EQ(layout->getGradientRender()->getContentSize(), Size(80, 20));
    layout->setBackGroundImage("");
    EXPECT_EQ(layout->getBackGroundImage(), nullptr);
}

TEST_F(Clipping, StencilExistsOnlyWhileStencilClippingIsOn) {
    Layout* layout = Layout::create();
    layout->setClippingType(Layout::ClippingType::SCISSOR);
    layout->setClippingEnabled(true);
    EXPECT_FALSE(layout->hasStencil());
    layout->setClippingType(Layout::ClippingType::STENCIL);
    EXPECT_TRUE(layout->hasStencil());
    layout->setClippingEnabled(false);
    EXPECT_FALSE(layout->hasStencil());
}

TEST_F(Clipping, NestedScissorBoxIsCutToItsParents) {
    struct Case {
        const char* name;
        Rect inner;
        Vec2 anchor;
        Rect expected;
    };
    // The outer box is (100, 100, 200, 200).
    const std::vector<Case> cases = {
        {"across the right edge", Rect(150, 50, 100, 100), Vec2::ZERO, Rect(250, 150, 50, 100)},
        {"across the lower-left corner", Rect(-50, -20, 100, 100), Vec2::ZERO,
         Rect(100, 100, 50, 80)},
        {"entirely outside", Rect(300, 0, 100, 100), Vec2::ZERO, Rect(400, 100, 0, 100)},
        // Anchored at its centre, flush with the outer right edge: nothing is cut.
        {"anchored inside", Rect(150, 100, 100, 100), Vec2(0.5f, 0.5f), Rect(200, 150, 100, 100)},
        {"anchored across the top edge", Rect(100, 200, 100, 100), Vec2(0.5f, 0.5f),
         Rect(150, 250, 100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* outer =
            clippingLayout(scene, Rect(100, 100, 200, 200), Layout::ClippingType::SCISSOR);
        Layout* inner = Layout::create();
        inner->setAnchorPoint(c.anchor);
        inner->setContentSize(c.inner.size);
        inner->setPosition(c.inner.origin);
        inner->setClippingType(Layout::ClippingType::SCISSOR);
        inner->setClippingEnabled(true);
        outer->addChild(inner);
        const Rect box = inner->getClippingRect();
        EXPECT_FLOAT_EQ(box.origin.x, c.expected.origin.x);
        EXPECT_FLOAT_EQ(box.origin.y, c.expected.origin.y);
        EXPECT_FLOAT_EQ(box.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(box.size.height, c.expected.size.height);
        scene->removeChild(outer);
    }
}

// Moved out of its clipping parent, which then goes away: the box is the layout's own, not
// one cut to a layout that no longer exists.
TEST_F(Clipping, ClippingParentIsSearchedAgainAfterTheLayoutMoves) {
    Layout* outer = clippingLayout(scene, Rect(100, 100, 50, 50), Layout::ClippingType::SCISSOR);
    RefPtr<Layout> inner =
        clippingLayout(outer, Rect(0, 0, 100, 100), Layout::ClippingType::SCISSOR);
    EXPECT_EQ(inner->getClippingRect(), Rect(100, 100, 50, 50));
    outer->removeChild(inner.get());
    scene->removeChild(outer);
    PoolManager::getInstance()->getCurrentPool()->clear();
    scene->addChild(inner.get());
    EXPECT_EQ(inner->getClippingRect(), Rect(0, 0, 100, 100));
}

TEST_F(Clipping, ScissorFrameRestoresTheGLState) {
    Layout* outer = clippingLayout(scene, Rect(100, 100, 200, 200), Layout::ClippingType::SCISSOR);
    Layout* inner = clippingLayout(outer, Rect(150, 50, 100, 100), Layout::ClippingType::SCISSOR);
    inner->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 300, 300));
    // The default depth brush scissors its own clear; only the layouts' scissoring is wanted.
    scene->getDefaultCamera()->setBackgroundBrush(CameraBackgroundBrush::createNoneBrush());
    GLRecorder recorder;
    director->mainLoop();
    EXPECT_EQ(recorder.count("glEnable", std::to_string(GL_SCISSOR_TEST)), 1);
    EXPECT_EQ(recorder.count("glDisable", std::to_string(GL_SCISSOR_TEST)), 1);
    std::vector<std::string> boxes;
    for (const GLRecorder::Call& call : recorder.calls()) {
        if (call.name == "glScissor") boxes.push_back(call.args);
    }
    // The outer box, the inner box cut to it, then the outer box again.
    EXPECT_EQ(boxes, (std::vector<std::string>{"100, 100, 200, 200", "250, 150, 50, 100",
                                               "100, 100, 200, 200"}));
    EXPECT_EQ(gles::isEnabled(GL_SCISSOR_TEST), GL_FALSE);
    EXPECT_EQ(gles::isEnabled(GL_STENCIL_TEST), GL_FALSE);
}

TEST_F(Clipping, StencilShowsAnOversizedChildOnlyInsideTheLayout) {
    constexpr int kSize = 64;
    useSurface(kSize, kSize);
    Layout* layout = clippingLayout(scene, Rect(16, 16, 32, 32), Layout::ClippingType::STENCIL);
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 64, 64);
    red->setPosition(Vec2(-16, -16));
    layout->addChild(red);
    director->mainLoop();
    const test_support::RgbaImage image = test_support::readPixels(0, 0, kSize, kSize);

    test_support::RgbaImage expected(kSize, kSize, image.at(0, 0));
    expected.fill(16, 16, 48, 48, {255, 0, 0, 255});
    EXPECT_FALSE(isRed(image.at(0, 0)));
    EXPECT_TRUE(test_support::pixelsMatch(image, expected, 2, "layout_stencil"));
    EXPECT_EQ(gles::isEnabled(GL_STENCIL_TEST), GL_FALSE);
}

// The demonstration: writes ui-demo/widgets_demo.png (960 × 640) and the touch log beside it,
// under $DDZ_DEMO_OUTPUT_DIR or else the test's working directory (its build directory).
TEST_F(Clipping, DemoPictureOfAStencilPanelWithAScissorStripAcrossItsEdge) {
    useSurface(960, 640);
    auto blocks = uitest::makeBlockTexture(10);
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(blocks.get(), Rect(0, 0, 30, 30)), "demo_panel");

    Layout* panel = clippingLayout(scene, Rect(180, 120, 600, 400), Layout::ClippingType::STENCIL);
    panel->setBackGroundImageScale9Enabled(true);
    panel->setBackGroundImage("demo_panel", Widget::TextureResType::PLIST);
    panel->setBackGroundImageCapInsets(Rect(10, 10, 10, 10));

    // Half of the strip lies beyond the panel's right edge (x 780 in the window).
    Layout* strip = clippingLayout(panel, Rect(450, 150, 300, 100), Layout::ClippingType::SCISSOR);
    strip->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    strip->setBackGroundColor(Color3B(0, 0, 200));
    LayerColor* overflow = LayerColor::create(Color4B(255, 255, 0, 255), 120, 300);
    overflow->setPosition(Vec2(20, -100));
    strip->addChild(overflow);

    std::vector<std::string> log;
    unsigned frame = 0;
    auto makeButton = [&](const std::string& name, const Vec2& position) {
        Widget* button = Widget::create();
        button->setName(name);
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(80, 60));
        button->setAnchorPoint(Vec2::ZERO);
        button->setPosition(position);
        button->setTouchEnabled(true);
        button->addChild(LayerColor::create(Color4B(0, 160, 0, 255), 80, 60));
        button->addTouchEventListener([&log, &frame, name](Ref*, Widget::TouchEventType type) {
            static const char* const kNames[] = {"began", "moved", "ended", "canceled"};
            log.push_back("frame " + std::to_string(frame) + " " + name + " " +
                          kNames[static_cast<int>(type)]);
        });
        button->addClickEventListener([&log, &frame, name](Ref*) {
            log.push_back("frame " + std::to_string(frame) + " " + name + " click");
        });
        strip->addChild(button);
        return button;
    };
    makeButton("inside", Vec2(20, 20));    // window (650..730, 290..350): visible
    makeButton("outside", Vec2(200, 20));  // window (830..910, 290..350): clipped away

    // Scripted touches, in view pixels (origin top left): a tap on the visible button, a tap
    // on the clipped one, and a drag off the visible button.
    test_support::ScriptedInput input;
    input.at(2, test_support::ScriptedInput::Phase::Began, 0, 690, 320)
        .at(3, test_support::ScriptedInput::Phase::Ended, 0, 690, 320)
        .at(5, test_support::ScriptedInput::Phase::Began, 0, 870, 320)
        .at(6, test_support::ScriptedInput::Phase::Ended, 0, 870, 320)
        .drag(8, 0, 690, 330, 400, 330, 3);
    for (frame = 0; frame <= input.lastFrame() + 1; ++frame) {
        input.feed(frame, *view);
        director->mainLoop();
    }
    EXPECT_TRUE(input.finished());
    EXPECT_EQ(log, (std::vector<std::string>{"frame 2 inside began", "frame 3 inside ended",
                                             "frame 3 inside click", "frame 8 inside began",
                                             "frame 9 inside moved", "frame 10 inside moved",
                                             "frame 11 inside moved", "frame 12 inside canceled"}));

    const test_support::RgbaImage image = test_support::readPixels(0, 0, 960, 640);
    const char* dir = std::getenv("DDZ_DEMO_OUTPUT_DIR");
    const std::filesystem::path out = std::filesystem::absolute(dir ? dir : "ui-demo");
    std::filesystem::create_directories(out);
    EXPECT_TRUE(test_support::writePng((out / "widgets_demo.png").string(), image));
    std::ofstream text(out / "widgets_demo_touches.txt");
    for (const std::string& line : log) {
        text << line << '\n';
        std::printf("touch log: %s\n", line.c_str());
    }
    std::printf("demo picture: %s\n", (out / "widgets_demo.png").string().c_str());

    // The panel's centre shows the stretched centre block; outside the panel, nothing.
    const uitest::Rgb centre = uitest::kBlocks[1][1];
    const test_support::Rgba middle = image.at(300, 300);
    EXPECT_NEAR(middle.r, centre.r, 2);
    EXPECT_NEAR(middle.g, centre.g, 2);
    EXPECT_NEAR(middle.b, centre.b, 2);
    // The strip's blue inside the panel, none of it beyond the panel's edge.
    EXPECT_EQ(image.at(770, 330).b, 200);
    EXPECT_NE(image.at(790, 330).b, 200);
    // The visible button, and the overflowing yellow cut to the strip: inside the strip it
    // shows, above the strip only the panel does.
    EXPECT_EQ(image.at(680, 310).g, 160);
    const test_support::Rgba inStrip = image.at(760, 300);
    EXPECT_TRUE(inStrip.r == 255 && inStrip.g == 255 && inStrip.b == 0);
    EXPECT_NE(image.at(760, 400).r, 255);
}

}  // namespace
}  // namespace ui
}  // namespace engine
