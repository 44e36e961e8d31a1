// Tips, the touch mask and the leave dialog.

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Director.h"
#include "engine/core/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "game/Login/ConfirmLayer.h"
#include "game/Login/MaskTouchLayer.h"
#include "game/Login/Tips.h"
#include "tests/game/Login/HallTest.h"

namespace {

using engine::Vec2;
using hall_test::addMenu;
using hall_test::HallTest;

// Every label text under a node.
std::string textsUnder(const engine::Node* node) {
    // Collects label texts depth first, a node's own label before its children's, so a tip holding
    // one label yields exactly that text and a node without labels yields "".
    std::string texts;
    if (auto* label = dynamic_cast<const engine::Label*>(node)) texts += label->getString();
    for (engine::Node* child : node->getChildren()) texts += textsUnder(child);
    return texts;
}

// Counts only direct children carrying kTipTag, so a second tip left beside the first would show
// up as 2.
int tipCount(const engine::Node* node) {
    int count = 0;
    for (engine::Node* child : node->getChildren()) count += child->getTag() == kTipTag;
    return count;
}

class TipsTest : public HallTest {
  protected:
    // Each test starts with a fresh scene holding one empty layer, and that scene is run at once,
    // so the tips, masks and dialogs below are added to a running scene.
    void SetUp() override {
        HallTest::SetUp();
        scene = engine::Scene::create();
        layer = engine::Layer::create();
        scene->addChild(layer.get());
        test_support::runSceneNow(scene.get());
    }
    void TearDown() override {
        layer = nullptr;
        scene = nullptr;
        HallTest::TearDown();
    }

    engine::RefPtr<engine::Scene> scene;
    engine::RefPtr<engine::Layer> layer;
};

// Each kind is shown, checked and removed in turn. The two text kinds are sprites centred at (480,
// 320), the middle of the 960 by 640 window, holding the text. The ring kind is a sprite batch
// with no label whose single child is centred instead.
TEST_F(TipsTest, EachKindShowsItsTipInTheMiddleOfTheWindow) {
    const struct {
        int kind;
        const char* text;
        bool ring;
    } rows[] = {{kTipKindInputCheck, "请填写登陆用户名", false},
                {kTipKindServerMessage, "无法连接网络，请稍后再试...", false},
                {kTipKindLoadingRing, "正在登陆请稍候...", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        showTip(layer.get(), row.text, row.kind);
        engine::Node* tip = layer->getChildByTag(kTipTag);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->getLocalZOrder(), kTipZOrder);
        if (row.ring) {
            ASSERT_NE(dynamic_cast<engine::SpriteBatchNode*>(tip), nullptr);
            EXPECT_EQ(textsUnder(tip), "");
            ASSERT_EQ(tip->getChildrenCount(), 1);
            EXPECT_EQ(tip->getChildren().at(0)->getPosition(), Vec2(480, 320));
        } else {
            EXPECT_NE(dynamic_cast<engine::Sprite*>(tip), nullptr);
            EXPECT_EQ(tip->getPosition(), Vec2(480, 320));
            EXPECT_EQ(textsUnder(tip), row.text);
        }
        removeTip(layer.get());
        EXPECT_EQ(layer->getChildByTag(kTipTag), nullptr);
    }
}

// Removing when there is no tip must leave the layer empty. Each later showTip replaces the one
// before, so one tagged child remains, and after the ring no label text is left on the layer.
TEST_F(TipsTest, ASecondTipReplacesTheFirstAndRemovingNoTipDoesNothing) {
    removeTip(layer.get());
    EXPECT_EQ(layer->getChildrenCount(), 0);
    showTip(layer.get(), "first", kTipKindInputCheck);
    showTip(layer.get(), "second", kTipKindServerMessage);
    EXPECT_EQ(tipCount(layer.get()), 1);
    EXPECT_EQ(textsUnder(layer->getChildByTag(kTipTag)), "second");
    showTip(layer.get(), "ring", kTipKindLoadingRing);
    EXPECT_EQ(tipCount(layer.get()), 1);
    EXPECT_EQ(textsUnder(layer.get()), "");
}

// The expected frames are the eight odd-numbered ones followed by the first again, so the
// animation must wrap after 0.8 s.
TEST_F(TipsTest, TheRingTurnsThroughTheOddFramesATenthOfASecondEach) {
    showTip(layer.get(), "", kTipKindLoadingRing);
    auto* ring = dynamic_cast<engine::Sprite*>(layer->getChildByTag(kTipTag)->getChildren().at(0));
    ASSERT_NE(ring, nullptr);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    const char* expected[] = {"sl0001.png", "sl0003.png", "sl0005.png", "sl0007.png", "sl0009.png",
                              "sl0011.png", "sl0013.png", "sl0015.png", "sl0001.png"};
    // Halfway through each frame's tenth of a second.
    advance(0.05f);
    // Sampling at 0.05 s, 0.15 s and so on keeps every check away from the frame boundaries.
    for (const char* name : expected) {
        EXPECT_TRUE(ring->isFrameDisplayed(frames->getSpriteFrameByName(name))) << name;
        advance(0.1f);
    }
}

// The item in the window's middle counts presses. A mask over it must swallow the tap at full
// opacity and also at opacity 0. Only removing the mask lets the second press through.
TEST_F(TipsTest, AMaskBlocksEveryTouchToWhatLiesBelowItEvenWhenTransparent) {
    int presses = 0;
    auto* item = engine::MenuItem::create([&presses](engine::Ref*) { ++presses; });
    item->setContentSize(engine::Size(200, 100));
    item->setPosition(Vec2(480, 320));
    addMenu(layer.get(), item);
    tap(Vec2(480, 320));
    ASSERT_EQ(presses, 1);

    MaskTouchLayer* mask = MaskTouchLayer::create();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getOpacity(), MaskTouchLayer::kOpacity);
    EXPECT_EQ(mask->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(mask->getContentSize(), engine::Size(960, 640));
    layer->addChild(mask);
    tap(Vec2(480, 320));
    EXPECT_EQ(presses, 1);
    mask->setOpacity(0);
    tap(Vec2(480, 320));
    EXPECT_EQ(presses, 1);
    mask->removeFromParent();
    tap(Vec2(480, 320));
    EXPECT_EQ(presses, 2);
}

// Counts the dialog's answers so each case can check for exactly one call or none.
struct Answers : ConfirmLayerDelegate {
    virtual ~Answers() = default;
    int yes = 0;
    int no = 0;
    void onConfirmYes() override { ++yes; }
    void onConfirmNo() override { ++no; }
};

// The yes button sits at (380, 220) and no at (580, 220). With a delegate the matching count rises
// once, and without one nothing is counted. In every case the tap removes the dialog from its
// parent.
TEST_F(TipsTest, TheLeaveDialogTellsItsDelegateOnceAndGoesOnARelease) {
    const Vec2 yes(380, 220);
    const Vec2 no(580, 220);
    const struct {
        Vec2 button;
        bool withDelegate;
        int yes, no;
    } rows[] = {{yes, true, 1, 0}, {no, true, 0, 1}, {yes, false, 0, 0}, {no, false, 0, 0}};
    for (const auto& row : rows) {
        Answers answers;
        engine::RefPtr<ConfirmLayer> dialog = ConfirmLayer::create();
        ASSERT_NE(dialog, nullptr);
        if (row.withDelegate) dialog->setDelegate(&answers);
        layer->addChild(dialog.get());
        ASSERT_NE(dialog->yesButton(), nullptr);
        EXPECT_EQ(dialog->yesButton()->getPosition(), yes);
        EXPECT_EQ(dialog->noButton()->getPosition(), no);
        tap(row.button);
        EXPECT_EQ(answers.yes, row.yes);
        EXPECT_EQ(answers.no, row.no);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
}

TEST_F(TipsTest, APressOnTheLeaveDialogThatIsCancelledDoesNothing) {
    Answers answers;
    engine::RefPtr<ConfirmLayer> dialog = ConfirmLayer::create();
    dialog->setDelegate(&answers);
    layer->addChild(dialog.get());
    // The touch is fed through the view directly, in window coordinates, hence 640 − 220 for the
    // buttons' row. Moving to x 900 and then cancelling must neither answer nor close the dialog.
    intptr_t ids[] = {1};
    float xs[] = {380};
    float ys[] = {640 - 220};
    view->handleTouchesBegin(1, ids, xs, ys);
    float away[] = {900};
    view->handleTouchesMove(1, ids, away, ys);
    view->handleTouchesCancel(1, ids, away, ys);
    EXPECT_EQ(answers.yes + answers.no, 0);
    EXPECT_EQ(dialog->getParent(), layer.get());
    // The table behind the dialog takes no touch.
    int presses = 0;
    auto* item = engine::MenuItem::create([&presses](engine::Ref*) { ++presses; });
    item->setContentSize(engine::Size(100, 100));
    item->setPosition(Vec2(100, 100));
    // The menu goes in at z-order −1, beneath the dialog, so the missed tap shows that the dialog
    // swallows touches that land off its buttons.
    addMenu(layer.get(), item, -1);
    tap(Vec2(100, 100));
    EXPECT_EQ(presses, 0);
}

}  // namespace
