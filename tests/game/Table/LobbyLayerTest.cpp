// The panel between games: what it shows of the game and the player, and its two buttons,
// pressed through real touches: one press, one request.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/renderer/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/LobbyLayer.h"
#include "game/Table/LobbyLayerDelegate.h"
#include "tests/support/TableHarness.h"

namespace {

using engine::Vec2;
using test_support::TableHarness;

// Keeps each delegate call as text in arrival order, so a test can compare the whole sequence of
// requests at once.
class RequestLog : public LobbyLayerDelegate {
  public:
    virtual ~RequestLog() = default;
    void onContinueGame() override { requests.push_back("continue"); }
    void onExitGame() override { requests.push_back("exit"); }
    std::vector<std::string> requests;
};

class LobbyLayerTest : public TableHarness {
  protected:
    // The panel reads face id, nickname and score from the GlobalUserData singleton, so fixed
    // values are set here to give the checks known results.
    void SetUp() override {
        TableHarness::SetUp();
        GlobalUserData* user = GlobalUserData::Instance();
        // The old values are saved before being overwritten; TearDown writes them back before the
        // harness tears down, so later tests see the singleton unchanged.
        saved = {user->m_dwFaceID, user->m_strNickname, user->m_lScore};
        user->m_dwFaceID = 3;
        user->m_strNickname = "玩家一";
        user->m_lScore = 12345;
    }
    void TearDown() override {
        GlobalUserData* user = GlobalUserData::Instance();
        user->m_dwFaceID = saved.face;
        user->m_strNickname = saved.nickname;
        user->m_lScore = saved.score;
        TableHarness::TearDown();
    }

    // The delegate is set before the panel enters the scene, so the first tap can already reach
    // it.
    LobbyLayer* addPanel(int kind, LobbyLayerDelegate* delegate) {
        LobbyLayer* panel = LobbyLayer::create(kind);
        panel->setDelegate(delegate);
        scene->addChild(panel);
        return panel;
    }

    struct Saved {
        uint32_t face;
        std::string nickname;
        int64_t score;
    } saved;
    // A fixture member, so it lives as long as every panel that points to it during the test.
    RequestLog log;
};

TEST_F(LobbyLayerTest, ThePanelShowsTheGamesBackgroundAndThePlayer) {
    struct Kind {
        int kind;
        const char* background;
    };
    // Kind 5 has no background of its own and expects an empty texture file name.
    const Kind kinds[] = {{211, "ui/bg/ddz_lobby.png"}, {218, "ui/bg/kravo_lobby.png"}, {5, ""}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE("kind " + std::to_string(k.kind));
        LobbyLayer* panel = addPanel(k.kind, &log);
        EXPECT_EQ(panel->getKind(), k.kind);
        EXPECT_EQ(panel->getBackground()->getTextureFile(), k.background);
        EXPECT_EQ(panel->getBackground()->getPosition(), Vec2(480, 320));
        // Checked as the first child, so the background comes before every other child of the
        // panel.
        EXPECT_EQ(panel->getChildren().at(0), panel->getBackground()) << "the background is first";
        // The avatar path is built from the face id set in SetUp: 3 gives "avatar/head3.png".
        EXPECT_EQ(panel->getAvatar()->getTextureFile(), "avatar/head3.png");
        EXPECT_EQ(panel->getAvatar()->getPosition(), Vec2(74, 550));
        EXPECT_FLOAT_EQ(panel->getAvatar()->getScale(), 0.8f);
        EXPECT_EQ(panel->getNickname()->getString(), "玩家一");
        EXPECT_EQ(panel->getNickname()->getPosition(), Vec2(143, 570));
        EXPECT_EQ(panel->getNickname()->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_LEFT);
        EXPECT_EQ(panel->getGoldLabel()->getString(), "12345");
        EXPECT_EQ(panel->getGoldLabel()->getPosition(), Vec2(187, 522));
        EXPECT_EQ(panel->getContinueButton()->getPosition(), Vec2(480, 320));
        EXPECT_EQ(panel->getExitButton()->getPosition(), Vec2(890, 550));
        // The button frames are looked up among the panel's sprites by name, apart from the button
        // getters.
        EXPECT_NE(TableHarness::findSpriteByFrame(panel, "btnContine_01.png"), nullptr);
        EXPECT_NE(TableHarness::findSpriteByFrame(panel, "exit01.png"), nullptr);
        panel->removeFromParent();
    }

    LobbyLayer* panel = addPanel(211, &log);
    // updateGold rereads the score: -250 keeps its sign, and 5000000000, beyond 32 bits, keeps
    // every digit.
    GlobalUserData::Instance()->m_lScore = -250;
    panel->updateGold();
    EXPECT_EQ(panel->getGoldLabel()->getString(), "-250");
    GlobalUserData::Instance()->m_lScore = 5000000000;
    panel->updateGold();
    EXPECT_EQ(panel->getGoldLabel()->getString(), "5000000000");
}

TEST_F(LobbyLayerTest, OnePressOfEachButtonMakesOneRequest) {
    LobbyLayer* panel = addPanel(211, &log);
    panel->setVisible(false);  // as the scene keeps it during a game
    // The taps hit the continue button at (480, 320) and the exit button at (890, 550).
    tap(480, 320);
    tap(890, 550);
    EXPECT_TRUE(log.requests.empty()) << "a hidden panel takes no presses";
    panel->setVisible(true);

    tap(480, 320);
    EXPECT_EQ(log.requests, (std::vector<std::string>{"continue"}));
    // A press disables its own button, which is why the next tap on it adds nothing.
    EXPECT_FALSE(panel->getContinueButton()->isEnabled());
    tap(480, 320);
    EXPECT_EQ(log.requests.size(), 1u) << "a second press before the scene answers does nothing";

    tap(890, 550);
    EXPECT_EQ(log.requests, (std::vector<std::string>{"continue", "exit"}));
    EXPECT_FALSE(panel->getExitButton()->isEnabled());

    // The scene shows the panel again with both buttons enabled.
    panel->getContinueButton()->setEnabled(true);
    panel->getExitButton()->setEnabled(true);
    tap(480, 320);
    EXPECT_EQ(log.requests.back(), "continue");
    // After re-enabling, one more press gives the third request, so the earlier disable was the
    // only thing blocking it.
    EXPECT_EQ(log.requests.size(), 3u);
}

TEST_F(LobbyLayerTest, OnlyTheEndOfATouchCountsAndNoDelegateOnlyDisables) {
    LobbyLayer* panel = addPanel(218, &log);
    using Type = engine::ui::Widget::TouchEventType;
    // Calling the handler directly with each touch type except the end makes no request and leaves
    // the button enabled.
    for (Type type : {Type::BEGAN, Type::MOVED, Type::CANCELED}) {
        panel->onButtonTouch(panel->getContinueButton(), type);
    }
    EXPECT_TRUE(log.requests.empty());
    EXPECT_TRUE(panel->getContinueButton()->isEnabled());
    touchDown(480, 320);
    // Dragging from (480, 320) to (480, 500) leaves the button, so the release there ends as a
    // cancel.
    touchMove(480, 500);  // off the button: a cancel, no press
    touchUp(480, 500);
    EXPECT_TRUE(log.requests.empty());

    // With no delegate, a press still disables its button but there is nothing to send the request
    // to.
    panel->setDelegate(nullptr);
    tap(480, 320);
    tap(890, 550);
    EXPECT_FALSE(panel->getContinueButton()->isEnabled());
    EXPECT_FALSE(panel->getExitButton()->isEnabled());
    EXPECT_TRUE(log.requests.empty());
}

}  // namespace
