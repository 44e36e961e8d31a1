// KRAVO_GameScene's visit to a room over a real loopback connection, where it differs from the
// classic one (GameRoomSceneTest): rooms of 320 users, refusals naming a regional room, the
// rejections of the regional commands and the way back to the hall, the top seat's off-line clock,
// short option and report-state records, the report record and the hall's door.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/Login/GameSceneFactory.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Rules/KRAVO_GameLogic.h"
#include "game/Table/LobbyLayer.h"
#include "tests/game/Table/RegionalSceneFixture.h"
#include "tests/support/StandardOutputCapture.h"

namespace {

using servers::LoopbackServer;
using servers::PeerPacket;
using test_support::commandsOf;
using test_support::contains;
using test_support::gbk;
using test_support::kWatchdog;
using test_support::logonError;
using test_support::regionalBaseCards;
using test_support::regionalCall;
using test_support::regionalDeal;
using test_support::RegionalEnd;
using test_support::regionalGameEnd;
using test_support::regionalPlay;
using test_support::RegionalRestore;
using test_support::regionalRestore;
using test_support::RegionalSceneTest;
using test_support::RoomBody;
using test_support::RoomUser;
using test_support::StandardOutputCapture;
using test_support::tipText;
using test_support::userCome;
using test_support::userStatus;
using Commands = std::vector<std::pair<int, int>>;

constexpr double kFrame = 1.0 / 60.0;
constexpr std::uint16_t kOwnChair = 1;
constexpr std::uint16_t kRightChair = 2;
constexpr std::uint16_t kTopChair = 3;
constexpr std::uint16_t kNone = 65535;

const std::vector<int> kDealt(25, 9);

class KRAVO_GameSceneRoomTest : public RegionalSceneTest {
  protected:
    // Starts with two rooms on the list, server 1 (the test's room) and server 7 (`named`),
    // and takes the logon to the first; `refusal` then answers it.
    void refuseTheFirstOfTwoRooms(LoopbackServer& named, const char* refusal) {
        ASSERT_TRUE(named.isListening());
        start({room(server->port(), 0, 1), room(named.port(), 0, 7)});
        ASSERT_FALSE(HasFatalFailure());
        peer = server->accept(kWatchdog);
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer->receive(kWatchdog));
        serve(1, 101, logonError(4, refusal));
    }

    KRAVO_GameLogic& logic = KRAVO_GameLogic::Instance();
};

TEST_F(KRAVO_GameSceneRoomTest, RoomsWithThreeHundredTwentyUsersOrMoreArePassedOver) {
    StandardOutputCapture output;
    start(
        {room(server->port(), 320, 1), room(server->port(), 400, 2), room(server->port(), 319, 3)});
    ASSERT_FALSE(HasFatalFailure());
    peer = server->accept(kWatchdog);
    ASSERT_TRUE(peer);
    EXPECT_FALSE(server->accept(std::chrono::milliseconds(200))) << "one connection only";
    const std::string log = output.text();
    EXPECT_FALSE(contains(log, "index=0, ip=127.0.0.1")) << "no connection to a full room";
    EXPECT_FALSE(contains(log, "index=1, ip=127.0.0.1"));
    EXPECT_TRUE(contains(log, "index=2, ip=127.0.0.1"));
    EXPECT_TRUE(game->isConnected());
}

TEST_F(KRAVO_GameSceneRoomTest, WhenEveryRoomIsFullTheTipShowsAndTheHallReturnsOneSecondLater) {
    start({room(server->port(), 320, 1), room(server->port(), 999, 2)});
    ASSERT_FALSE(HasFatalFailure());
    const double shown = now();
    EXPECT_FALSE(server->accept(std::chrono::milliseconds(100)));
    EXPECT_EQ("无法连接服务器，请稍候再试", tipText(game));
    wait(1.0 + 2 * kFrame);
    EXPECT_EQ(1, hallCount);
    EXPECT_NEAR(1.0, hallAt - shown, 3 * kFrame);
}

TEST_F(KRAVO_GameSceneRoomTest, ARefusalNamingARegionalRoomLogsOnThereOrLeavesAfterTwoSeconds) {
    struct Case {
        const char* name;
        const char* text;
        bool relogon;      // the scene logs on to the named room
        const char* tip;   // else: the tip
        double hallAfter;  // and the hall this long after the refusal
    };
    const Case cases[] = {
        {"a listed regional room", "218_7_您在另一个房间", true, "", 0.0},
        {"an unlisted regional room", "218_9_您在另一个房间", false,
         "您已经在其他场的斗地主房间，您不能再进当前级别的斗地主房间！", 2.0},
        // A room of the other game: its words without the room's number, or, when it sent
        // none (a player who left a classic hand still running), the other-room tip.
        {"a classic room", "211_7_您在另一个房间", false, "您在另一个房间", 1.0},
        {"a classic room with no words", "211_1", false,
         "您已经在其他场的斗地主房间，您不能再进当前级别的斗地主房间！", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hallCount = 0;
        LoopbackServer named(settings);
        refuseTheFirstOfTwoRooms(named, c.text);
        ASSERT_FALSE(HasFatalFailure());
        const double refused = now();
        std::unique_ptr<servers::PeerConnection> second =
            c.relogon ? named.accept(kWatchdog) : named.accept(std::chrono::milliseconds(100));
        if (c.relogon) {
            ASSERT_TRUE(second);
            std::optional<PeerPacket> relogon = second->receive(kWatchdog);
            ASSERT_TRUE(relogon);
            EXPECT_EQ(1, relogon->mainCmd);
            EXPECT_EQ(3, relogon->subCmd);
            EXPECT_EQ(218, game->getInRoomKind());
            EXPECT_EQ(7, game->getInRoomServerId());
            EXPECT_EQ("", tipText(game));
            wait(2.5);
            EXPECT_EQ(0, hallCount);
        } else {
            EXPECT_FALSE(second) << "no logon to another room";
            EXPECT_EQ(c.tip, tipText(game));
            wait(c.hallAfter - 2 * kFrame);
            EXPECT_EQ(0, hallCount);
            advance(3 * kFrame);
            EXPECT_EQ(1, hallCount);
            EXPECT_NEAR(c.hallAfter, hallAt - refused, 2 * kFrame);
        }
        EXPECT_FALSE(server->accept(std::chrono::milliseconds(50))) << "no logon to the first";
        game = nullptr;
        advanceFrames(2);
    }
}

// The tip of a refusal that ends the visit is drawn in every frame until the hall replaces the
// table, and the hall comes once its delay has passed: the player reads it for that long.
TEST_F(KRAVO_GameSceneRoomTest, ARefusalsTipIsDrawnUntilTheHallReplacesTheTable) {
    const struct {
        const char* text;
        double hallAfter;
    } cases[] = {{"211_1", 1.0}, {"218_9_您在另一个房间", 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        hallCount = 0;
        LoopbackServer named(settings);
        refuseTheFirstOfTwoRooms(named, c.text);
        ASSERT_FALSE(HasFatalFailure());
        const double refused = now();
        const std::string tip = tipText(game);
        ASSERT_EQ("您已经在其他场的斗地主房间，您不能再进当前级别的斗地主房间！", tip);
        const engine::Scene* tableScene = game->getScene();
        // Frame by frame (each one drawn) until the hall is made, or well past its time.
        while (hallCount == 0 && now() - refused < c.hallAfter + 0.5) {
            ASSERT_NE(game, nullptr);
            ASSERT_EQ(director->getRunningScene(), tableScene);
            engine::Node* shown = game->getChildByTag(kTipTag);
            ASSERT_TRUE(shown != nullptr && isShown(shown))
                << "the tip went " << now() - refused << " s after the refusal";
            EXPECT_EQ(tip, tipText(game));
            advanceFrames(1);
        }
        ASSERT_EQ(1, hallCount);
        EXPECT_GE(hallAt - refused, c.hallAfter - kFrame / 2);
        EXPECT_LE(hallAt - refused, c.hallAfter + 2 * kFrame);
        // The frame that made the hall drew it in place of the table.
        EXPECT_NE(director->getRunningScene(), tableScene);
        advanceFrames(1);
        EXPECT_EQ(1, hallCount);
    }
}

TEST_F(KRAVO_GameSceneRoomTest, TheLoadingScreenHasNoLogo) {
    start({room(server->port(), 0, 1)});
    ASSERT_FALSE(HasFatalFailure());
    // The background, the text and the spinner's batch.
    EXPECT_EQ(3u, game->getLoadingLayer()->getChildrenCount());
}

TEST_F(KRAVO_GameSceneRoomTest, ARejectedCommandShowsItsTextAndTheHallFollowsOneSecondLater) {
    using Step = std::function<void()>;
    auto phase = [this](int value) {
        return
            [this, value] { serve(101, 100, RoomBody(2).u8(0, static_cast<std::uint8_t>(value))); };
    };
    auto dealt = [this] { serve(100, 3, regionalDeal(kDealt, kRightChair, kOwnChair)); };
    // The record-keeping of a play to beat: the right chair played, the top chair is to play.
    auto playToBeat = [this](int value) {
        return [this, value] {
            serve(101, 100, RoomBody(2).u8(0, static_cast<std::uint8_t>(value)));
            logic.m_LastOutPlayer = kRightChair;
            logic.m_CurrentPlayer = kTopChair;
        };
    };
    struct Case {
        const char* name;
        Step before;
        std::uint16_t sub;
        std::vector<std::uint8_t> body;
        const char* text;
    };
    std::vector<std::uint8_t> deal30 = regionalDeal(kDealt, kRightChair, kOwnChair);
    deal30.resize(30);
    RegionalEnd end40;
    end40.counts[2] = 40;
    std::vector<std::uint8_t> play34 = regionalPlay(kRightChair, kTopChair, 4, {1});
    play34[8] = 34;
    const std::vector<Case> cases = {
        {"a deal in phase 1", phase(1), 3, regionalDeal(kDealt, kRightChair, kOwnChair),
         "发牌状态错误!"},
        {"a deal of 30 bytes", phase(0), 3, deal30, "发牌数据错误!"},
        {"a deal for another chair", phase(0), 3, regionalDeal(kDealt, kRightChair, kTopChair),
         "发牌chair数据错误!"},
        {"a deal showing the face-up card at chair 4", phase(0), 3,
         regionalDeal(kDealt, 4, kOwnChair), "发牌数据错误!"},
        {"a call by a chair not to call", dealt, 4, regionalCall(1, kTopChair, 0),
         "叫分数据错误1!"},
        {"a call naming chair 7 next", dealt, 4, regionalCall(1, kRightChair, 7), "叫分数据错误2!"},
        {"base cards for banker 9", phase(2), 5, regionalBaseCards({1, 2, 3, 4, 5, 6, 7, 8}, 9),
         "发送底牌错误2!"},
        {"a play of 34 cards", phase(8), 10, play34, "出牌错误1!"},
        {"a play by no chair", phase(8), 10, regionalPlay(kNone, kTopChair, 1, {5}), "出牌错误1!"},
        {"a pass out of turn", playToBeat(8), 10, regionalPlay(kOwnChair, kRightChair, 0, {}),
         "出牌错误3!"},
        {"a start of play with a play to beat", playToBeat(7), 10,
         regionalPlay(kNone, kTopChair, 0, {}), "出牌错误2!"},
        {"an end with a count of 40", phase(0), 11, regionalGameEnd(end40), "游戏结束错误1!"},
        {"hosting of 4 bytes", phase(0), 15, RoomBody(4), "网络错误1!"},
        {"sub 16", phase(0), 16, RoomBody(68), "网络id错误!"},
        {"sub 0", phase(0), 0, RoomBody(2), "网络id错误!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hallCount = 0;
        seat(7, kOwnChair);
        ASSERT_FALSE(HasFatalFailure());
        logic.Reset();
        c.before();
        // A user who arrives behind the rejected command is not handled any more.
        RoomUser late;
        late.id = 4242;
        ASSERT_TRUE(peer->send(100, c.sub, c.body));
        ASSERT_TRUE(peer->send(2, 100, userCome(late)));
        deliver(2);
        const double rejected = now();
        EXPECT_TRUE(game->hasRejected());
        EXPECT_EQ(c.text, tipText(game));
        EXPECT_EQ(nullptr, game->findUser(4242));
        EXPECT_TRUE(peer->waitForClientClose(kWatchdog)) << "the connection is closed";
        EXPECT_FALSE(server->accept(std::chrono::milliseconds(100))) << "a second logon";
        wait(1.0 - 2 * kFrame);
        EXPECT_EQ(0, hallCount);
        advance(3 * kFrame);
        EXPECT_EQ(1, hallCount);
        EXPECT_NEAR(1.0, hallAt - rejected, 2 * kFrame);
        advanceFrames(2);
    }
}

TEST_F(KRAVO_GameSceneRoomTest, ARejectionInARoomTheServerNamedStillLeavesForTheHall) {
    LoopbackServer named(settings);
    refuseTheFirstOfTwoRooms(named, "218_7_您在另一个房间");
    ASSERT_FALSE(HasFatalFailure());
    peer = named.accept(kWatchdog);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->receive(kWatchdog));
    ASSERT_EQ(7, game->getInRoomServerId());

    serve(100, 16, RoomBody(68));
    const double rejected = now();
    EXPECT_EQ("网络id错误!", tipText(game));
    EXPECT_FALSE(named.accept(std::chrono::milliseconds(100))) << "no logon to the named room";
    EXPECT_FALSE(server->accept(std::chrono::milliseconds(50)));
    wait(1.0 + 2 * kFrame);
    EXPECT_EQ(1, hallCount);
    EXPECT_NEAR(1.0, hallAt - rejected, 3 * kFrame);
}

TEST_F(KRAVO_GameSceneRoomTest, SubsThatCarryNothingOnlyLog) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        std::uint16_t sub;
        std::vector<std::uint8_t> body;
        const char* line;  // empty: nothing logged
    };
    const Case cases[] = {
        {1, RoomBody(9), "____CMD_SC_CHECK_SCORE_FAIL size err size=4 len=9"},
        {12, RoomBody(5), "CMD_SC_MATCH_OVER_KICK : __"},
        {13, {}, "CMD_SC_ISMATCH_SERVER : __"},
        {14, RoomBody(8), "CMD_SC_SET_BASESCORE : __"},
        {15, RoomBody(3), ""},
    };
    serve(101, 100, RoomBody(2).u8(0, 8));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        table->calls.clear();
        StandardOutputCapture output;
        serve(100, c.sub, c.body);
        if (*c.line)
            EXPECT_TRUE(contains(output.text(), c.line)) << output.text();
        else
            EXPECT_EQ("", output.text());
        EXPECT_TRUE(table->calls.empty());
        EXPECT_EQ(8, game->getPlayStatus());
        EXPECT_FALSE(game->hasRejected());
    }
    EXPECT_TRUE(game->isConnected());
}

TEST_F(KRAVO_GameSceneRoomTest, TheGameStartResetsTheHandAndThePhase) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    serve(101, 100, RoomBody(2).u8(0, 6));
    logic.m_Banker = kTopChair;
    logic.m_PlayerCard[kTopChair].assign(33, 54);
    logic.m_HhFlag = 1;
    table->calls.clear();
    serve(100, 2);
    EXPECT_EQ(0, game->getPlayStatus());
    EXPECT_EQ(-1, logic.m_Banker);
    EXPECT_TRUE(logic.m_PlayerCard[kTopChair].empty());
    EXPECT_EQ(1, logic.m_HhFlag) << "kept until the hand ends";
    const std::vector<std::string> expected = {"showClock -1 0", "setBaseScore 0",
                                               "setChangeTableButtonVisible 0", "playSound 20"};
    EXPECT_EQ(expected, table->calls);
}

TEST_F(KRAVO_GameSceneRoomTest, TheTopSeatsUserShowsTheOfflineClockAndFacesAboveNineShowAsZero) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<std::string> seats = {"setOwnChair 1", "updateSeatChairs", "setSeatTable 7",
                                            "setOwnUserId 2001"};
    const auto& calls = table->calls;
    EXPECT_NE(std::search(calls.begin(), calls.end(), seats.begin(), seats.end()), calls.end());
    EXPECT_EQ(kTopId, game->getTable(7).getChair(kTopChair));
    EXPECT_EQ(kOwnId, game->getTable(7).getChair(kOwnChair));

    serve(2, 101, userStatus(kTopId, 7, kTopChair, 6));
    EXPECT_EQ(1u, table->callsOf("showOfflineClock 1 3 90").size());
    serve(2, 101, userStatus(kTopId, 7, kTopChair, 5));
    EXPECT_EQ(1u, table->callsOf("showOfflineClock 0 3 0").size());
    serve(2, 101, userStatus(kRightId, 7, kRightChair, 6));
    EXPECT_EQ(1u, table->callsOf("showOfflineClock 1 2 90").size());

    RoomUser guest;
    guest.id = 3001;
    guest.table = 7;
    guest.chair = kTopChair;
    guest.status = 2;
    guest.face = 12;
    serve(2, 100, userCome(guest));
    ASSERT_FALSE(table->users.empty());
    EXPECT_EQ(3001u, table->users.back().dwUserID);
    EXPECT_EQ(0, table->users.back().wFaceID);
    EXPECT_EQ(1u, table->callsOf("showPlayCountBox 12 1").size()) << "the own user's arrival";
}

TEST_F(KRAVO_GameSceneRoomTest, ShortOptionAndReportStateBodiesReadZeros) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    serve(101, 100, RoomBody(2).u8(0, 4));
    EXPECT_EQ(4, game->getPlayStatus());
    EXPECT_EQ(1u, table->callsOf("hideReadyButton").size());
    StandardOutputCapture output;
    serve(101, 100);
    EXPECT_EQ(0, game->getPlayStatus());
    EXPECT_TRUE(contains(output.text(), "__Err tagGS_EX_Option len=2, 0"));

    struct Case {
        std::vector<std::uint8_t> body;
        int jubao, baoxiang;
        bool logged;
    };
    const Case cases[] = {
        {RoomBody(2).u8(0, 3).u8(1, 0xFE), 1, 0, false},
        {RoomBody(1).u8(0, 1), 1, 0, true},
        {{}, 0, 0, true},
        {RoomBody(3).u8(0, 2).u8(1, 1).u8(2, 1), 0, 1, true},
    };
    for (const Case& c : cases) {
        StandardOutputCapture lines;
        table->calls.clear();
        serve(100, 19, c.body);
        EXPECT_EQ(c.jubao, logic.m_JuBaoEnable);
        EXPECT_EQ(c.baoxiang, logic.m_BaoXiangEnable);
        EXPECT_EQ(c.logged, contains(lines.text(), "CMD_SC_GETJUBAOBAOXIANG size err size=2"));
        EXPECT_EQ(std::vector<std::string>{"showPlayCountBox 12 1"}, table->calls);
    }
}

TEST_F(KRAVO_GameSceneRoomTest, WithoutTheOwnRecordTheReportStateIsKeptAndARestoreFindsNoGame) {
    startAndAccept();
    ASSERT_FALSE(HasFatalFailure());
    serve(1, 100, RoomBody(4));
    StandardOutputCapture output;
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 1));
    EXPECT_EQ(1, logic.m_JuBaoEnable);
    EXPECT_EQ(1, logic.m_BaoXiangEnable);
    EXPECT_TRUE(table->callsOf("showPlayCountBox").empty());
    EXPECT_TRUE(contains(output.text(), "no record of the own user, no play-count box"));

    RegionalRestore restore;
    restore.current = kOwnChair;
    restore.reported = std::vector<int>{};
    serve(101, 100, RoomBody(2).u8(0, 8));
    serve(101, 101, regionalRestore(restore));
    EXPECT_EQ(RoomBody(4).u32(0, 11).data(), expectPacket(101, 5).body);
    expectPacket(100, 19);
    EXPECT_TRUE(contains(output.text(), "SUB_GF_SCENE: no record of the own user, not playing"));
    EXPECT_EQ(1u, table->callsOf("showReadyButtons").size());
    EXPECT_TRUE(table->callsOf("onPlayerTurn").empty());
    wait(10.1);
    EXPECT_EQ(1u, table->callsOf("onUserReady").size());
}

TEST_F(KRAVO_GameSceneRoomTest, TheGiftTipGoesAfterThreeSeconds) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    serve(101, 401, RoomBody(12).u32(4, 500));
    EXPECT_EQ("您成功领取500金豆", tipText(game));
    wait(3.0 - 2 * kFrame);
    EXPECT_EQ("您成功领取500金豆", tipText(game));
    advance(3 * kFrame);
    EXPECT_EQ("", tipText(game));
}

TEST_F(KRAVO_GameSceneRoomTest, AReportCarriesTheNumberBoundNowAndZerosOnceUnbound) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    expectReportsCarryTheBoundNumber(game, kOwnId, 16);
}

TEST_F(KRAVO_GameSceneRoomTest, AChangeOfTableWaitsForTheHandToEnd) {
    seat(7, kOwnChair);
    ASSERT_FALSE(HasFatalFailure());
    serve(101, 100, RoomBody(2).u8(0, 3));
    game->sendChangeTable();
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "no change of table during a hand";
    serve(100, 11, regionalGameEnd(RegionalEnd{}));
    game->sendChangeTable();
    const std::vector<PeerPacket> sent = sentSoFar();
    ASSERT_EQ((Commands{{2, 5}}), commandsOf(sent)) << "the refused change was not kept";
    EXPECT_EQ(RoomBody(36).u16(0, 65535).data(), sent[0].body);
}

TEST_F(KRAVO_GameSceneRoomTest, TheHallsDoorMakesTheRegionalSceneAndTheGameIsBuiltOnce) {
    KRAVO_GameScene::installInHall();
    engine::Scene* made = GameSceneFactory::makeScene(GameSceneFactory::kRegionalKind, "1", "", "",
                                                      600, {room(server->port())});
    GameSceneFactory::setMaker(GameSceneFactory::kRegionalKind, nullptr);
    ASSERT_NE(made, nullptr);
    KRAVO_GameScene* regional = nullptr;
    for (engine::Node* child : made->getChildren())
        if (auto* layer = dynamic_cast<KRAVO_GameScene*>(child)) regional = layer;
    ASSERT_NE(regional, nullptr);
    game = regional;
    // The scene tries its room from its pump: it runs.
    director->replaceScene(made);
    advanceFrames(1);
    settleConnect();
    peer = server->accept(kWatchdog);
    ASSERT_TRUE(peer);
    EXPECT_TRUE(peer->receive(kWatchdog));
    EXPECT_EQ(1u, regional->getGameInitCount());
    regional->initGame();
    EXPECT_EQ(2u, regional->getGameInitCount());
    EXPECT_FALSE(server->accept(std::chrono::milliseconds(100))) << "no second logon";
    EXPECT_EQ(table, regional->getGameLayer());
    EXPECT_FALSE(regional->getLobbyLayer()->isVisible());
    game = nullptr;
}

}  // namespace
