// The main panel after sign-in: the room buttons by room lists and coins, the game buttons,
// the room buttons' way into a game scene, quick start, the notice page of the first hall,
// and the way back from a table through the placeholder scene to a hall that signs in again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/MenuItem.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/ui/Button.h"
#include "game/Login/LoginLayer.h"
#include "game/Net/GlobalUserData.h"
#include "tests/game/Login/SignInFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using hall_test::SignInTest;
using namespace servers;

// Where the game list's and the room panels' buttons are (the program's scene file): the
// classic game and each class's room in the same three places, and quick start.
constexpr float kCardY = 330;
constexpr float kCardX[3] = {210, 480, 750};
constexpr float kQuickStartX = 300;
constexpr float kQuickStartY = 60;

const char* const kRoomButtons[2][3] = {
    {"ddz_btnMainSelect0", "ddz_btnMainSelect1", "ddz_btnMainSelect2"},
    {"kravo_btnMainSelect0", "kravo_btnMainSelect1", "kravo_btnMainSelect2"}};

class RoomChoiceTest : public SignInTest {
  protected:
    // Signs in with the coins and the rooms, first start off (no notice page) unless asked.
    void signInWith(std::int64_t coins, const std::vector<RoomEntry>& rooms,
                    bool firstStart = false) {
        forgetUser();
        runHall(firstStart);
        signIn();
        ASSERT_TRUE(accept());
        serveSuccess(reply(coins), rooms);
        ASSERT_TRUE(onLayer("mainPanel"));
        // The sign-in button's mask goes 2 s after the press.
        advance(LoginLayer::kSignInMaskSeconds);
    }

    // The six room buttons' states, classic first, as "110 100".
    std::string buttonStates() const {
        std::string states;
        for (int ruleSet = 0; ruleSet < 2; ++ruleSet) {
            if (ruleSet) states += ' ';
            for (const char* name : kRoomButtons[ruleSet]) {
                auto* item = dynamic_cast<engine::MenuItem*>(hall->boundNode(name));
                states += item && item->isEnabled() ? '1' : '0';
            }
        }
        return states;
    }

    static std::vector<RoomEntry> roomsOfClasses(std::initializer_list<int> classes) {
        std::vector<RoomEntry> rooms;
        std::uint16_t id = 1;
        for (std::uint16_t kind : {kClassicKind, kRegionalKind}) {
            for (int k : classes) rooms.push_back(room(kind, k, id++));
        }
        return rooms;
    }
};

TEST_F(RoomChoiceTest, ARoomButtonNeedsRoomsOfItsClassAndEnoughCoins) {
    struct Case {
        std::int64_t coins;
        std::vector<RoomEntry> rooms;
        const char* states;
    };
    const std::vector<Case> cases = {
        {599, everyRoom(), "000 000"},           {600, everyRoom(), "100 000"},
        {899, everyRoom(), "100 000"},           {900, everyRoom(), "100 100"},
        {5999, everyRoom(), "100 100"},          {60000, everyRoom(), "111 110"},
        {100000, everyRoom(), "111 111"},        {100000, roomsOfClasses({0, 1}), "110 110"},
        {100000, roomsOfClasses({}), "000 000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins, " << c.rooms.size() << " rooms");
        signInWith(c.coins, c.rooms);
        EXPECT_EQ(buttonStates(), c.states);
        peer.reset();
    }
}

TEST_F(RoomChoiceTest, NewCoinsSetTheRoomButtonsAgain) {
    signInWith(100000, everyRoom());
    hall->updateUserInfo("score", "5999");
    EXPECT_EQ(GlobalUserData::Instance()->m_lScore, 5999);
    EXPECT_EQ(buttonStates(), "100 100");
    hall->updateUserInfo("score", "9000");
    EXPECT_EQ(buttonStates(), "110 110");
}

TEST_F(RoomChoiceTest, TheGameButtonsOpenARuleSetsRoomsOrTellTheGameIsNotOpen) {
    signInWith(10000, everyRoom());
    engine::Node* mainPanel = hall->boundNode("mainPanel");
    tap(kCardX[2], kCardY);
    EXPECT_EQ(tip(), "暂未开放，敬请期待！");
    EXPECT_EQ(hall->boundNode("gamelistPanel")->getParent(), mainPanel);
    advance(1.4);
    EXPECT_EQ(tip(), "暂未开放，敬请期待！");
    advance(0.2);
    EXPECT_EQ(tip(), "(no tip)");

    tap(kCardX[1], kCardY);
    EXPECT_EQ(hall->boundNode("kravoPanel")->getParent(), mainPanel);
    EXPECT_EQ(hall->boundNode("gamelistPanel")->getParent(), nullptr);
    EXPECT_EQ(hall->boundNode("ddzPanel")->getParent(), nullptr);
}

TEST_F(RoomChoiceTest, ARoomButtonPressedTwiceEntersItsGameOnceWithTheClassRooms) {
    signInWith(100000, everyRoom());
    tap(kCardX[0], kCardY);  // the classic game
    ASSERT_EQ(hall->boundNode("ddzPanel")->getParent(), hall->boundNode("mainPanel"));
    tap(kCardX[1], kCardY);  // its class 1
    tap(kCardX[1], kCardY);
    advanceFrames(3);
    ASSERT_EQ(doorCalls.size(), 1u);
    EXPECT_EQ(doorCalls[0].kind, GameSceneFactory::kClassicKind);
    EXPECT_EQ(doorCalls[0].roomFlag, "1");
    EXPECT_EQ(doorCalls[0].scoreLimit, 600);
    ASSERT_EQ(doorCalls[0].rooms.size(), 1u);
    EXPECT_EQ(std::string(doorCalls[0].rooms[0].szServerName), "zjf-room2");
    EXPECT_EQ(runningHall(), nullptr);  // the game's scene replaced the hall
}

TEST_F(RoomChoiceTest, AClassWithoutRoomsIsOnlyLogged) {
    signInWith(100000, roomsOfClasses({1, 2}));
    test_support::StandardOutputCapture log;
    hall->onDDZGameClicked(hall->boundNode("ddz_btnMainSelect0"));
    advanceFrames(3);
    EXPECT_NE(log.text().find("没有该类型的游戏房间！00"), std::string::npos);
    EXPECT_TRUE(doorCalls.empty());
    EXPECT_EQ(runningHall(), hall);
    // No mask was laid over the hall: the game list still takes touches.
    tap(kCardX[0], kCardY);
    EXPECT_EQ(hall->boundNode("ddzPanel")->getParent(), hall->boundNode("mainPanel"));
}

TEST_F(RoomChoiceTest, QuickStartTakesTheFirstRegionalClassWithRoomsWhateverTheCoins) {
    std::vector<RoomEntry> rooms = {room(kClassicKind, 0, 1), room(kRegionalKind, 1, 2),
                                    room(kRegionalKind, 2, 3)};
    signInWith(5000, rooms);
    tap(kQuickStartX, kQuickStartY);
    advanceFrames(3);
    ASSERT_EQ(doorCalls.size(), 1u);
    EXPECT_EQ(doorCalls[0].kind, GameSceneFactory::kRegionalKind);
    ASSERT_EQ(doorCalls[0].rooms.size(), 1u);
    EXPECT_EQ(doorCalls[0].rooms[0].wServerID, 2);
}

TEST_F(RoomChoiceTest, OnlyTheFirstHallOpensTheNoticePage) {
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "later hall");
        signInWith(10000, everyRoom(), firstStart);
        EXPECT_EQ(onLayer("Layer_GameInfo"), firstStart);
        auto* firstTab = hall->tabButtons().front();
        ASSERT_NE(firstTab, nullptr);
        EXPECT_FALSE(firstTab->isEnabled());  // shown as the selected tab
        peer.reset();
    }
}

TEST_F(RoomChoiceTest, BackFromAPlaceholderTableTheNewHallSignsInTwoSecondsLater) {
    GameSceneFactory::setMaker(GameSceneFactory::kClassicKind, nullptr);
    signInWith(10000, everyRoom(), true);
    hall->onDDZGameClicked(hall->boundNode("ddz_btnMainSelect0"));
    advanceFrames(3);
    EXPECT_EQ(runningHall(), nullptr);
    peer.reset();

    advance(1.0);
    hall = runningHall();
    ASSERT_NE(hall, nullptr);
    EXPECT_FALSE(hall->isFirstStart());  // a new hall, entered from a table
    EXPECT_TRUE(hall->loadingBatch()->isVisible());
    advance(1.8);
    EXPECT_FALSE(accept(std::chrono::milliseconds(100)));
    advance(0.3);
    ASSERT_TRUE(accept());
    EXPECT_EQ(readLogonRequest(*logon).account, "bob");
    serveSuccess(reply(), everyRoom());
    EXPECT_TRUE(onLayer("mainPanel"));
    EXPECT_FALSE(onLayer("Layer_GameInfo"));
}

}  // namespace
