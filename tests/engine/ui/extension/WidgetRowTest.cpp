// One row of the widgets drawn for real and read back: a button at rest, the same button
// held by a touch, a disabled (grey) button, a Chinese text, a nine-slice image view and a
// highlighted extension button. The row is written as "widgets_row.png" and the extension
// button's event bits as "control_button_events.txt" into ui-demo/ under the test's working
// directory (or $DDZ_DEMO_OUTPUT_DIR), for a person to look at.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/extension/ControlButton.h"
#include "tests/engine/ui/UITestFixture.h"
#include "tests/support/gl/PixelImage.h"

namespace engine {
namespace extension {
namespace {

constexpr int kCell = 100;
constexpr int kWidth = 6 * kCell;
constexpr int kHeight = 80;
constexpr auto kFrame = ui::Widget::TextureResType::PLIST;
const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class EventLog : public Ref {
  public:
    void onEvent(Ref*, Control::EventType event) { bits.push_back(static_cast<int>(event)); }
    std::vector<int> bits;
};

void addFrame(const std::string& name, engine::RefPtr<Texture2D> texture) {
    const Size size = texture->getContentSize();
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(texture.get(), Rect(0, 0, size.width, size.height)), name);
}

bool isGrey(const test_support::Rgba& c) {
    return std::abs(c.r - c.g) <= 2 && std::abs(c.g - c.b) <= 2 && c.r > 20;
}

using WidgetRow = uitest::UITest;

TEST_F(WidgetRow, DrawsEachLookAndLogsTheEventBits) {
    useSurface(kWidth, kHeight);
    addFrame("blue", uitest::makeTexture(60, 30, [](int, int) {
                 return uitest::Rgb{40, 80, 220};
             }));
    addFrame("blocks", uitest::makeBlockTexture(10));
    auto red = uitest::makeTexture(20, 20, [](int, int) { return uitest::Rgb{220, 40, 40}; });
    auto green = uitest::makeTexture(20, 20, [](int, int) { return uitest::Rgb{40, 200, 40}; });
    addFrame("red", red);
    addFrame("green", green);

    auto placeButton = [&](int cell) {
        ui::Button* button = ui::Button::create("blue", "", "", kFrame);
        button->setPosition(Vec2(cell * kCell + kCell / 2.0f, kHeight / 2.0f));
        scene->addChild(button);
        return button;
    };
    placeButton(0);
    ui::Button* held = placeButton(1);
    ui::Button* disabled = placeButton(2);
    disabled->setEnabled(false);

    ui::Text* text = ui::Text::create("斗地主", kMicroHei, 24);
    ASSERT_NE(text, nullptr);
    text->setPosition(Vec2(3 * kCell + kCell / 2.0f, kHeight / 2.0f));
    scene->addChild(text);

    ui::ImageView* image = ui::ImageView::create("blocks", kFrame);
    image->setScale9Enabled(true);
    image->setCapInsets(Rect(10, 10, 10, 10));
    image->setContentSize(Size(90, 60));
    image->setPosition(Vec2(4 * kCell + kCell / 2.0f, kHeight / 2.0f));
    scene->addChild(image);

    ControlButton* control = ControlButton::create("OK", "Helvetica", 14);
    ASSERT_NE(control, nullptr);
    control->setBackgroundSpriteFrameForState(
        SpriteFrameCache::getInstance()->getSpriteFrameByName("green"), Control::State::NORMAL);
    control->setBackgroundSpriteFrameForState(
        SpriteFrameCache::getInstance()->getSpriteFrameByName("red"), Control::State::HIGHLIGHTED);
    control->setPreferredSize(Size(80, 50));
    control->setZoomOnTouchDown(false);
    control->setPosition(Vec2(5 * kCell + kCell / 2.0f, kHeight / 2.0f));
    scene->addChild(control);
    EventLog log;
    control->addTargetWithActionForControlEvents(&log,
                                                 static_cast<Control::Handler>(&EventLog::onEvent),
                                                 static_cast<Control::EventType>((1 << 9) - 1));

    // Hold the second button and the extension button (two fingers through the view).
    intptr_t ids[2] = {0, 1};
    float xs[2] = {1 * kCell + kCell / 2.0f, 5 * kCell + kCell / 2.0f};
    float ys[2] = {kHeight / 2.0f, kHeight / 2.0f};
    view->handleTouchesBegin(2, ids, xs, ys);
    EXPECT_TRUE(held->isHighlighted());
    EXPECT_TRUE(control->isHighlighted());

    director->mainLoop();
    const test_support::RgbaImage row = test_support::readPixels(0, 0, kWidth, kHeight);
    const char* dir = std::getenv("DDZ_DEMO_OUTPUT_DIR");
    const std::filesystem::path outDir = std::filesystem::absolute(dir ? dir : "ui-demo");
    std::filesystem::create_directories(outDir);
    EXPECT_TRUE(test_support::writePng((outDir / "widgets_row.png").string(), row));

    const int mid = kHeight / 2;
    // At rest the 60-wide picture ends 30 points from the centre; held it grows to 66.
    const test_support::Rgba restEdge = row.at(kCell / 2 + 32, mid);
    const test_support::Rgba heldEdge = row.at(kCell + kCell / 2 + 32, mid);
    EXPECT_LT(restEdge.b, 100) << "rest";
    EXPECT_GT(heldEdge.b, 180) << "held";
    EXPECT_GT(row.at(kCell / 2, mid).b, 180) << "rest centre";
    EXPECT_TRUE(isGrey(row.at(2 * kCell + kCell / 2, mid))) << "disabled";
    // Some of the Chinese text is drawn in its cell.
    int inked = 0;
    for (int x = 3 * kCell; x < 4 * kCell; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            if (row.at(x, y).r > 128) ++inked;
        }
    }
    EXPECT_GT(inked, 20) << "text";
    // Nine-slice: the bottom-left corner block stays white, the top-left red.
    const int left = 4 * kCell + 5;
    const int bottom = mid - 30;
    const test_support::Rgba bl = row.at(left + 4, bottom + 4);
    const test_support::Rgba tl = row.at(left + 4, bottom + 55);
    EXPECT_GT(bl.r, 200);
    EXPECT_GT(bl.g, 200);
    EXPECT_GT(tl.r, 200);
    EXPECT_LT(tl.g, 60);
    // Highlighted: the red background, not the green one.
    const test_support::Rgba hi = row.at(5 * kCell + 10 + 2, mid - 20);
    EXPECT_GT(hi.r, 180) << "highlighted";
    EXPECT_LT(hi.g, 80) << "highlighted";

    view->handleTouchesEnd(2, ids, xs, ys);

    // The whole event sequence of one finger: down, out, outside, back in, inside, up
    // inside; then a cancelled touch.
    const float cx = 5 * kCell + kCell / 2.0f;
    const float cy = kHeight / 2.0f;
    touch("began", cx, cy);
    touch("moved", cx - 80, cy);
    touch("moved", cx - 90, cy);
    touch("moved", cx, cy);
    touch("moved", cx + 5, cy);
    touch("ended", cx + 5, cy);
    touch("began", cx, cy);
    touch("cancelled", cx, cy);

    const char* names[] = {"TOUCH_DOWN",       "DRAG_INSIDE",  "DRAG_OUTSIDE",
                           "DRAG_ENTER",       "DRAG_EXIT",    "TOUCH_UP_INSIDE",
                           "TOUCH_UP_OUTSIDE", "TOUCH_CANCEL", "VALUE_CHANGED"};
    std::ofstream out(outDir / "control_button_events.txt");
    for (int bit : log.bits) {
        int index = 0;
        while ((1 << index) != bit && index < 8) ++index;
        out << bit << " " << names[index] << "\n";
    }
    EXPECT_EQ(log.bits, (std::vector<int>{1, 32, 1, 16, 4, 8, 2, 32, 1, 128}));
}

}  // namespace
}  // namespace extension
}  // namespace engine
