// GameRoomScene, the visit to a room both game scenes share, through the classic scene
// (DDZ_GameScene) over a real loopback connection: the choice of a room, the logon and the
// seating, refusals and the way back to the hall, the users and their seats, the game frame, and
// records with numbers outside the room's arrays.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/core/UserDefault.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "game/Login/GameSceneFactory.h"
#include "game/Login/IndexScene.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Table/LobbyLayer.h"
#include "tests/game/Table/ClassicSceneFixture.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/UnansweringListener.h"

namespace {

using servers::LoopbackServer;
using servers::PeerPacket;
using test_support::ClassicSceneTest;
using test_support::commandsOf;
using test_support::contains;
using test_support::gbk;
using test_support::kWatchdog;
using test_support::logonError;
using test_support::Restore;
using test_support::RoomBody;
using test_support::RoomUser;
using test_support::sceneRecord;
using test_support::StandardOutputCapture;
using test_support::tipText;
using test_support::userCome;
using test_support::userStatus;
using Commands = std::vector<std::pair<int, int>>;

// One frame at 60 frames a second; the timing checks below stop a few frames before or after each
// deadline and allow two or three frames of slack, so that frame rounding does not decide them.
constexpr double kFrame = 1.0 / 60.0;

// A system or game message: type, length, GB2312 text (its last byte ends it).
std::vector<std::uint8_t> message(std::uint16_t type, const std::string& textUtf8) {
    // The text is converted to GBK and given one zero byte, so the length counts that zero; for
    // example, two Chinese characters give 4 GBK bytes plus 1, a length of 5.
    const std::string text = gbk(textUtf8) + std::string(1, '\0');
    // The type goes at offset 0 and the length at offset 2 of the 4-byte head, and the text
    // follows it from offset 4.
    return RoomBody(4).u16(0, type).u16(2, static_cast<std::uint16_t>(text.size())).bytes(4, text);
}

// Helpers used here without qualification (server, start, seat, serve, advance, expectPacket,
// hallCount and others) come from ClassicSceneTest.
class GameRoomSceneTest : public ClassicSceneTest {
  protected:
    // An idle scene record: no game, empty hands, no plays.
    static std::vector<std::uint8_t> idleRecord() { return sceneRecord(Restore{}); }
};

// The three rooms have 270, 271 and 269 users; only the third, under 270, is connected to, so the
// log names index=2 alone and the server accepts once.
TEST_F(GameRoomSceneTest, RoomsWithTwoHundredSeventyUsersOrMoreArePassedOver) {
    StandardOutputCapture output;
    start(
        {room(server->port(), 270, 1), room(server->port(), 271, 2), room(server->port(), 269, 3)});
    ASSERT_FALSE(HasFatalFailure());
    peer = server->accept(kWatchdog);
    ASSERT_TRUE(peer);
    // A second accept that times out after 200 ms shows that no room after the joined one is
    // dialled.
    EXPECT_FALSE(server->accept(std::chrono::milliseconds(200))) << "one connection only";
    const std::string log = output.text();
    EXPECT_FALSE(contains(log, "index=0, ip=127.0.0.1"));
    EXPECT_FALSE(contains(log, "index=1, ip=127.0.0.1"));
    EXPECT_TRUE(contains(log, "index=2, ip=127.0.0.1"));
    // The index reads 0 even though the third room (index 2) was joined.
    EXPECT_EQ(0, game->getRoomIndex()) << "a later retry starts from the first room";
    EXPECT_TRUE(game->isConnected());
}

TEST_F(GameRoomSceneTest, WhenNoRoomConnectsTheTipShowsAndTheHallReturnsOneSecondLater) {
    StandardOutputCapture output;
    // All three rooms point at a port nothing listens on, so each logon fails and the tip follows
    // after the third.
    const std::uint16_t closed = LoopbackServer::unusedPort();
    start({room(closed, 0, 1), room(closed, 0, 2), room(closed, 0, 3)});
    ASSERT_FALSE(HasFatalFailure());
    // The hall's delay is measured from here, once start has returned with the tip already shown.
    const double shown = now();
    const std::string log = output.text();
    for (const char* line :
         {"RealLogin fail: index=0", "RealLogin fail: index=1", "RealLogin fail: index=2"})
        EXPECT_TRUE(contains(log, line)) << line;
    EXPECT_EQ("无法连接服务器，请稍候再试", tipText(game));

    // Two frames short of one second the hall has not been called; three more frames cross the
    // mark, and the call must fall within two frames of it.
    advance(1.0 - 2 * kFrame);
    EXPECT_EQ(0, hallCount);
    advance(3 * kFrame);
    EXPECT_EQ(1, hallCount);
    EXPECT_NEAR(1.0, hallAt - shown, 2 * kFrame);
}

// Rooms whose addresses never accept a connection: the scene keeps drawing while each is tried
// (3 s apiece, on the connection's own thread), then shows the tip. The hall makes the scene
// inside one of its frames, so the making must not wait for a room either. The verdicts are
// that the first room is still being tried when the making returns and that frames kept coming
// until the tip; the wall-clock times are only reported.
TEST_F(GameRoomSceneTest, RoomsThatNeverAnswerKeepTheFramesComingUntilTheTipShows) {
    test_support::UnansweringListener silent;
    // A zero port would leave the rooms with nowhere to point.
    ASSERT_NE(0, silent.port());
    StandardOutputCapture output;
    // The making is timed only for the failure message below; the verdict is isConnecting.
    const auto making = std::chrono::steady_clock::now();
    // The scene is made directly, not through start(), so that its connection state can be read
    // before any frame has run.
    engine::Scene* made = DDZ_GameScene::scene(
        "1", "", "", 600, {room(silent.port(), 0, 1), room(silent.port(), 0, 2)});
    const auto madeIn = std::chrono::steady_clock::now() - making;
    ASSERT_NE(made, nullptr);
    // The game layer is a child of the returned scene and is picked out by dynamic_cast.
    for (engine::Node* child : made->getChildren())
        if (auto* layer = dynamic_cast<DDZ_GameScene*>(child)) game = layer;
    ASSERT_NE(game, nullptr);
    // If the making had waited on the connect, the first room would already be settled here and
    // isConnecting would be false.
    EXPECT_TRUE(game->getSocket()->isConnecting()) << "the making waited for a room";
    director->replaceScene(made);

    // The predicate is checked between single frames; done, frames and longest are read below for
    // the verdict and the report.
    const test_support::FramesWhileWaiting run = test_support::runFramesUntil(
        [this] { return game && !tipText(game).empty(); }, [this] { advanceFrames(1); });
    ASSERT_TRUE(run.done) << "no tip";
    // More than one frame shows that the 3 s tries ran beside the frame loop rather than inside
    // one frame.
    EXPECT_GT(run.frames, 1)
        << "the rooms were tried inside one frame; the making took "
        << std::chrono::duration_cast<std::chrono::milliseconds>(madeIn).count()
        << " ms, the longest frame " << run.longest.count() << " ms";
    EXPECT_EQ("无法连接服务器，请稍候再试", tipText(game));
    const std::string log = output.text();
    for (const char* line : {"RealLogin fail: index=0", "RealLogin fail: index=1"})
        EXPECT_TRUE(contains(log, line)) << line;
    // The timeout text must appear twice, once for each room; the second search starts one past
    // the first hit.
    const std::string timedOut = "can't connect to 127.0.0.1: Connection timed out";
    const std::size_t first = log.find(timedOut);
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, log.find(timedOut, first + 1)) << "each room is tried";
}

// A list longer than one room-list packet holds (only made by joining lists, as the program's
// --table sign-in does) is tried no further than such a packet's rooms, so that ten thousand
// rooms that never answer end with the tip within minutes rather than hours. Refused rooms
// stand in for silent ones, which are tried alike at 3 s each.
TEST_F(GameRoomSceneTest, TenThousandRoomsAreTriedNoFurtherThanOneRoomListHolds) {
    const std::uint16_t closed = LoopbackServer::unusedPort();
    std::vector<tagGameServer> rooms;
    // Ten thousand rooms all on one closed port, with server ids 1 to 10000.
    for (int i = 0; i < 10000; ++i)
        rooms.push_back(room(closed, 0, static_cast<std::uint16_t>(i + 1)));
    StandardOutputCapture output;
    start(rooms);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ("无法连接服务器，请稍候再试", tipText(game));

    const std::string log = output.text();
    int failures = 0;
    // Counts every failure line by searching again from one past each hit.
    for (std::size_t at = log.find("RealLogin fail: "); at != std::string::npos;
         at = log.find("RealLogin fail: ", at + 1))
        ++failures;
    // With integer division, (4096 - 8) / 64 = 4088 / 64 = 63, the remainder 56 dropped.
    EXPECT_EQ(63, GameRoomScene::kMostRoomsTried) << "(4096 - 8) / 64 rooms";
    EXPECT_EQ(GameRoomScene::kMostRoomsTried, failures);
    // Index 62 is the 63rd and last room tried; index 63 is never reached.
    EXPECT_TRUE(contains(log, "RealLogin fail: index=62"));
    EXPECT_FALSE(contains(log, "RealLogin fail: index=63"));
}

TEST_F(GameRoomSceneTest, LogonAndSeatingFollowTheRoomsOrderWithoutLoggingThePassword) {
    StandardOutputCapture output;
    // Logs on and seats the own user at table 5, chair 1, as the checks on getOwnTable and
    // getOwnChair confirm.
    seat(5, 1);
    ASSERT_FALSE(HasFatalFailure());
    // The logon: zeros, four ones, the id, the digest of the UTF-8 password and its zero.
    RoomBody expected(52);
    // Four u16 ones at offsets 4 to 10 and the own id as a u32 at 12; bytes 0 to 3 and everything
    // after the 32-character digest, including its zero at 48, stay zero.
    expected.u16(4, 1).u16(6, 1).u16(8, 1).u16(10, 1).u32(12, kOwnId);
    expected.bytes(16, "b4e32b8555a9fd3571a5c28e3f38fc3e");
    EXPECT_EQ(expected.data(), logon->body);

    EXPECT_EQ(5u, game->getOwnTable());
    EXPECT_EQ(1u, game->getOwnChair());
    // Seating sets the shared user status to 2; the exit in the last test brings it back to 0.
    EXPECT_EQ(2u, GlobalUserData::Instance()->m_dwStatus);
    // std::search finds these four calls only as an unbroken run in this order, with no other
    // table call between them.
    const std::vector<std::string> seatCalls = {"setOwnChair 1", "setSeats", "setSeatTable 5",
                                                "setOwnUserId 1001"};
    const auto& calls = table->calls;
    EXPECT_NE(std::search(calls.begin(), calls.end(), seatCalls.begin(), seatCalls.end()),
              calls.end());
    // Own id at chair 1, the right-hand player at chair 2 and the left-hand one at chair 0 of
    // table 5.
    EXPECT_EQ(kOwnId, game->getTable(5).getChair(1));
    EXPECT_EQ(kRightId, game->getTable(5).getChair(2));
    EXPECT_EQ(kLeftId, game->getTable(5).getChair(0));
    EXPECT_TRUE(table->isVisible());
    EXPECT_FALSE(game->getLobbyLayer()->isVisible());

    // The scene answers a frame record and an idle scene record with a (101,5) whose body is a
    // single u32 of 23, followed by an empty (100,19).
    serve({{101, 100, RoomBody(2)}, {101, 101, idleRecord()}});
    EXPECT_EQ(RoomBody(4).u32(0, 23).data(), expectPacket(101, 5).body);
    EXPECT_TRUE(expectPacket(100, 19).body.empty());
    // An answer to (100,19) with its second byte set shows the treasure box once more, giving two
    // calls in all.
    serve(100, 19, RoomBody(2).u8(1, 1));
    EXPECT_EQ(2u, table->callsOf("showTreasureBox 4 1").size()) << "again after (100,19)";

    engine::UserDefault* defaults = engine::UserDefault::getInstance();
    // 600 is the score limit passed at start, the same one under which the refusals test turns
    // away a score of 599.
    EXPECT_EQ(600, defaults->getIntegerForKey("prevscorelimit"));
    // The "unset" default would come back only for a missing key, so previp was written with an
    // empty string.
    EXPECT_EQ("", defaults->getStringForKey("previp", "unset"));

    const std::string log = output.text();
    // Neither the plain password nor the start of its digest may reach standard output.
    EXPECT_FALSE(contains(log, kPassword));
    EXPECT_FALSE(contains(log, "b4e32b85"));
}

TEST_F(GameRoomSceneTest, AnIdleSceneRecordArmsTheReadyAfterTenSecondsAndASecondRestartsIt) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    // The first idle record sends (101,5) and (100,19), shows the ready buttons once, and starts a
    // 10 s ready timer at `first`.
    serve(101, 101, idleRecord());
    const double first = now();
    expectPacket(101, 5);
    expectPacket(100, 19);
    EXPECT_EQ(1u, table->callsOf("showReadyButtons").size());

    advance(5.0);
    // A second idle record five seconds later restarts the timer.
    serve(101, 101, idleRecord());
    const double second = now();
    // Three frames short of 10 s after the second record, 15 s have passed since the first, so a
    // first timer still running would already have fired.
    advance(10.0 - 3 * kFrame);
    EXPECT_TRUE(table->callsOf("onUserReady").empty()) << "the first was cancelled";
    advance(5 * kFrame);
    const std::vector<std::string> ready = table->callsOf("onUserReady");
    ASSERT_EQ(1u, ready.size());
    // The table records the call's time after the '@'.
    const double at = std::stod(ready[0].substr(ready[0].find('@') + 1));
    EXPECT_NEAR(second + 10.0, at, 2 * kFrame);
    // More than 14 s after the first record: the ready comes from the second timer, not the first.
    EXPECT_GT(at - first, 14.0);
}

TEST_F(GameRoomSceneTest, AStandUpAfterAChangeOfTableKeepsTheLobbyHiddenAndTheNextShowsIt) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    // Byte 0 of a frame record is the game status (getGameStatus reads it back in the short-record
    // test).
    serve(101, 100, RoomBody(2).u8(0, 2));  // a game runs: no change of table
    game->sendChangeTable();
    EXPECT_EQ(Commands{}, commandsOf(sentSoFar())) << "no change of table during a game";

    // A zero status lets the change go out as one (2,5) packet whose 36-byte body begins with
    // 65535.
    serve(101, 100, RoomBody(2));
    game->sendChangeTable();
    const std::vector<PeerPacket> sent = sentSoFar();
    // Only one packet goes out: the attempt refused during the game was not queued for later.
    ASSERT_EQ((Commands{{2, 5}}), commandsOf(sent)) << "the refused change was not kept";
    EXPECT_EQ(RoomBody(36).u16(0, 65535).data(), sent[0].body);
    // The first stand-up (table and chair 65535) after a change of table is part of that change:
    // the lobby stays hidden, the table stays up and no game end is called.
    serve(2, 101, userStatus(kOwnId, 65535, 65535, 1));
    EXPECT_FALSE(game->getLobbyLayer()->isVisible());
    EXPECT_TRUE(table->isVisible());
    EXPECT_TRUE(table->callsOf("onGameEnd 1").empty());

    // A second stand-up is an ordinary one: the lobby shows, the table hides, onGameEnd 1 is
    // called once, the own table goes back to 0 and the continue button is enabled.
    serve(2, 101, userStatus(kOwnId, 65535, 65535, 1));
    EXPECT_TRUE(game->getLobbyLayer()->isVisible());
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(1u, table->callsOf("onGameEnd 1").size());
    EXPECT_EQ(0u, game->getOwnTable());
    EXPECT_TRUE(game->getLobbyLayer()->getContinueButton()->isEnabled());
}

TEST_F(GameRoomSceneTest, RefusalsShowTheirTextAndReturnToTheHallWithoutAnotherLogon) {
    struct Case {
        const char* name;
        std::function<void()> refuse;
        const char* tip;
        bool opensDownloadPage;
    };
    // Each case refuses the visit in its own way; its tip text and whether it opens the download
    // page are checked below.
    const std::vector<Case> cases = {
        {"duplicate logon",
         [this] { serve(1, 101, logonError(1, "您已经在游戏中，不能重复登录！")); },
         "您已经在游戏中，不能重复登录！", false},
        {"another refusal", [this] { serve(1, 101, logonError(3, "房间已满")); }, "房间已满",
         false},
        {"code 4 naming no room", [this] { serve(1, 101, logonError(4, "请稍后再试")); },
         "请稍后再试", false},
        {"code 4 naming an unlisted room",
         [this] { serve(1, 101, logonError(4, "211_9_在别的房间")); },
         "您已经在其他场的斗地主房间，您不能在进当前级别的斗地主房间！", false},
        {"score under the limit",
         [this] {
             // The own user's record arrives between a logon reply and an empty (1,102) with a
             // score of 599, one under the limit of 600, and the coins tip follows.
             RoomUser own;
             own.id = kOwnId;
             own.score = 599;
             serve({{1, 100, RoomBody(4)}, {2, 100, userCome(own)}, {1, 102, {}}});
         },
         "您的金币不够，无法加入游戏", false},
        {"system message 0x1000", [this] { serve(10, 100, message(0x1000, "系统维护")); },
         "系统维护", false},
        {"system message 0x4000", [this] { serve(10, 100, message(0x4000, "房间关闭")); },
         "房间关闭", false},
        {"old client version",
         [this] {
             // The old-version text comes as a (101,300) message; in its place the scene shows its
             // own upgrade text and opens the download page.
             serve(
                 101, 300,
                 message(0x1000, "游戏编译版本错误，请重新启动游戏大厅来更新游戏或联系客服人员！"));
         },
         "需要升级到新版本才能继续游戏，请先升级，谢谢！", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives through the whole loop, so the hall count and the opened pages are
        // reset for each case.
        hallCount = 0;
        openedUrls.clear();
        // Each case starts a new scene and a new connection.
        startAndAccept();
        ASSERT_FALSE(HasFatalFailure());
        c.refuse();
        const double refused = now();
        EXPECT_EQ(c.tip, tipText(game));
        // No new connection within 100 ms: a refusal does not lead to a logon at another room.
        EXPECT_FALSE(server->accept(std::chrono::milliseconds(100))) << "a second logon";
        // Just past one second the hall has been called once, within three frames of the refusal
        // plus one second.
        advance(1.0 + 2 * kFrame);
        EXPECT_EQ(1, hallCount);
        EXPECT_NEAR(1.0, hallAt - refused, 3 * kFrame);
        EXPECT_EQ(c.opensDownloadPage ? std::vector<std::string>{"https://download.example/ddz"}
                                      : std::vector<std::string>{},
                  openedUrls);
        // The hall's arrival does not set off a logon either.
        EXPECT_FALSE(server->accept(std::chrono::milliseconds(50))) << "a logon from the hall";
        // The hall replaces the scene before the next case starts its own.
        advanceFrames(2);  // the hall replaces the scene
    }
}

TEST_F(GameRoomSceneTest, AnOrdinarySystemMessageIsDropped) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    // Type 0x0100 neither shows a tip nor ends the visit; 1.5 s runs past the one second after
    // which the closing types call the hall.
    serve(10, 100, message(0x0100, "欢迎"));
    advance(1.5);
    EXPECT_EQ(0, hallCount);
    EXPECT_EQ("", tipText(game));
    EXPECT_TRUE(game->isConnected());
}

TEST_F(GameRoomSceneTest, ARoomNamedByTheRefusalIsLoggedOnToWithoutTheOldRoomsPackets) {
    // A second server stands for room 7, listed second in the rooms passed to start.
    LoopbackServer named(settings);
    ASSERT_TRUE(named.isListening());
    start({room(server->port(), 0, 1), room(named.port(), 0, 7)});
    ASSERT_FALSE(HasFatalFailure());
    peer = server->accept(kWatchdog);
    ASSERT_TRUE(peer);
    // The first logon is read off the first connection before it is answered.
    ASSERT_TRUE(peer->receive(kWatchdog));
    RoomUser stranger;
    stranger.id = 999;
    // Code 4 naming kind 211 and server 7 sends the scene to the listed room 7; the user come sent
    // right after it on the old connection must not be applied.
    ASSERT_TRUE(peer->send(1, 101, logonError(4, "211_7_您在另一个房间")));
    ASSERT_TRUE(peer->send(2, 100, userCome(stranger)));
    deliver(2);

    std::unique_ptr<servers::PeerConnection> second = named.accept(kWatchdog);
    ASSERT_TRUE(second);
    std::optional<PeerPacket> relogon = second->receive(kWatchdog);
    ASSERT_TRUE(relogon);
    // (1,3) is the logon command, the same as the first packet checked in HallDoorTest.
    EXPECT_EQ(1, relogon->mainCmd);
    EXPECT_EQ(3, relogon->subCmd);
    EXPECT_EQ(211, game->getInRoomKind());
    EXPECT_EQ(7, game->getInRoomServerId());
    // Three frames give any old packet still queued the chance to be handled; user 999 must stay
    // unknown.
    advanceFrames(3);
    EXPECT_EQ(nullptr, game->findUser(999));
    EXPECT_EQ("", tipText(game));
    EXPECT_TRUE(game->isConnected());
    EXPECT_EQ(0, hallCount);
}

TEST_F(GameRoomSceneTest, UsersNicknamesFacesAndUnknownIds) {
    seat(5, 1);
    ASSERT_FALSE(HasFatalFailure());
    std::string twenty;
    // Twenty characters take 40 GBK bytes, two each, as the assertion checks.
    for (int i = 0; i < 20; ++i) twenty += "张";
    RoomUser guest;
    guest.id = 2001;
    guest.table = 9;
    guest.chair = 0;
    guest.status = 2;
    guest.face = 12;
    guest.nicknameGbk = gbk(twenty);
    ASSERT_EQ(40u, guest.nicknameGbk.size());
    serve(2, 100, userCome(guest));
    const tagRoomUserInfo* user = game->findUser(2001);
    ASSERT_NE(user, nullptr);
    // The name keeps its first 30 UTF-8 bytes, ten whole characters of three bytes each.
    EXPECT_EQ(twenty.substr(0, 30), user->szNickName) << "32 GBK bytes, cut at a character";
    // Face 12 is stored as 0, in the user record and in the last panel the table was given.
    EXPECT_EQ(0, user->wFaceID);
    EXPECT_EQ(0, table->panels.back().wFaceID);
    // The guest's seat is recorded although table 9 is not the own table.
    EXPECT_EQ(2001u, game->getTable(9).getChair(0));

    // A conversion that fails keeps what it converted; a count item of 6 bytes gives none.
    RoomBody broken(72);
    // Id 2002 at offset 32, table and chair 65535 at 64 and 66, status 1 at 68.
    broken.u32(32, 2002).u16(64, 65535).u16(66, 65535).u8(68, 1);
    // The nickname item holds two converted characters followed by a pair that is not GBK; item
    // 306 is 6 bytes of 7.
    broken.item(3, gbk("张三") + "\xFF\x01").item(306, std::string(6, '\x07'));
    StandardOutputCapture output;
    serve(2, 100, broken);
    ASSERT_NE(game->findUser(2002), nullptr);
    EXPECT_EQ("张三", game->findUser(2002)->szNickName);
    EXPECT_EQ(0u, game->findUser(2002)->dwPlayCount);
    EXPECT_TRUE(contains(output.text(), "DTP_USER_CURDAY_PLAYCOUNT: len err!"));

    // A status for unknown user 3001 at table 7, chair 2 makes the scene ask with a (2,6) for that
    // table and chair.
    serve(2, 101, userStatus(3001, 7, 2, 2));
    EXPECT_EQ(RoomBody(4).u16(0, 7).u16(2, 2).data(), expectPacket(2, 6).body);
    // Score body: an i64 score at offset 0, the user id at 32; for unknown user 3002 the (2,6)
    // names the own table 5, chair 1.
    serve(2, 102, RoomBody(40).i64(0, 500).u32(32, 3002));
    EXPECT_EQ(RoomBody(4).u16(0, 5).u16(2, 1).data(), expectPacket(2, 6).body);
    serve(2, 102, RoomBody(40).i64(0, 777).u32(32, 2001));
    EXPECT_EQ(777, game->findUser(2001)->lScore);

    // Status 0 with no seat removes the user and frees chair 0 of table 9.
    serve(2, 101, userStatus(2001, 65535, 65535, 0));
    EXPECT_EQ(nullptr, game->findUser(2001));
    EXPECT_EQ(65535u, game->getTable(9).getChair(0));
}

TEST_F(GameRoomSceneTest, AnOpponentWhoLosesTheConnectionShowsTheOfflineClock) {
    seat(5, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::string left = std::to_string(table->leftChair);
    // Status 6 shows the clock for the left-hand chair once; the call text carries the chair
    // followed by 90 and 1.
    serve(2, 101, userStatus(kLeftId, 5, static_cast<std::uint16_t>(table->leftChair), 6));
    EXPECT_EQ(1u, table->callsOf("showPlayerState 1 " + left + " 90 1").size());
    // Status 5 clears that clock with a showPlayerState 0 call.
    serve(2, 101, userStatus(kLeftId, 5, static_cast<std::uint16_t>(table->leftChair), 5));
    EXPECT_EQ(1u, table->callsOf("showPlayerState 0 " + left + " 0 0").size());
    // A stand-up clears it a second time and frees the chair on table 5.
    serve(2, 101, userStatus(kLeftId, 65535, 65535, 1));
    EXPECT_EQ(2u, table->callsOf("showPlayerState 0 " + left + " 0 0").size());
    EXPECT_EQ(65535u, game->getTable(5).getChair(static_cast<int>(table->leftChair)));
}

TEST_F(GameRoomSceneTest, RecordsWithNumbersOutsideTheRoomAreLoggedAndDropped) {
    seat(5, 1);
    ASSERT_FALSE(HasFatalFailure());
    Restore longHand;
    // A hand of 25 cards, above the 20 a hand may hold.
    longHand.chairs[0].hand.assign(25, 3);
    Restore noPlays;
    // A count of -1 is accepted and read as no plays.
    noPlays.count = -1;
    Restore tooManyPlays;
    tooManyPlays.plays = {{0, 0, {1}}, {1, 1, {2}}, {2, 2, {3}}};
    // Three plays sent against a count of 2000: reading goes on until it reaches the end of a
    // 4096-byte record inside a play, and is logged.
    tooManyPlays.count = 2000;
    std::vector<std::uint8_t> cutInChairOne = sceneRecord(Restore{});
    // The idle record cut to 37 + 5 + 2 = 44 bytes, which the case describes as cut inside chair
    // 1.
    cutInChairOne.resize(37 + 5 + 2);
    // An 8-byte body holding nothing but the i64 30.
    const std::vector<std::uint8_t> idleEightBytes = RoomBody(8).i64(0, 30);

    RoomUser farTable;
    farTable.id = 4001;
    // Table 300 lies outside the room's tables, so this user is never added.
    farTable.table = 300;
    struct Case {
        const char* name;
        std::uint16_t main, sub;
        std::vector<std::uint8_t> body;
        const char* line;  // logged; empty: accepted
    };
    const std::vector<Case> cases = {
        {"user come at table 300", 2, 100, userCome(farTable), "table 300 out of range"},
        {"status with chair 9", 2, 101, userStatus(kRightId, 5, 9, 3), "chair 9 out of range"},
        {"bid of chair 3", 100, 6, RoomBody(4).u8(0, 2).u16(2, 3), "chair 3 out of range"},
        {"play of 21 cards", 100, 10, RoomBody(34).u8(20, 21).u16(22, 2), "count 21 above 20"},
        {"restore with a hand of 25", 101, 101, sceneRecord(longHand), "hand count 25 above 20"},
        {"restore with 2000 plays and 3 sent", 101, 101, sceneRecord(tooManyPlays),
         "4096 bytes ends inside play record"},
        // What a restore does not carry reads as zeros.
        {"restore cut in chair 1", 101, 101, cutInChairOne, ""},
        {"idle restore of 8 bytes", 101, 101, idleEightBytes, ""},
        {"restore with a negative count", 101, 101, sceneRecord(noPlays), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table's calls are cleared so that each case counts only its own.
        table->calls.clear();
        StandardOutputCapture output;
        serve(c.main, c.sub, c.body);
        // Every scene record, accepted or refused, is answered with (101,5) and then (100,19).
        if (c.main == 101) {
            expectPacket(101, 5);
            expectPacket(100, 19);
        }
        // A logged line means the record was refused: besides the log, neither a call flag nor a
        // play reaches the table.
        if (*c.line) {
            EXPECT_TRUE(contains(output.text(), c.line)) << output.text();
            EXPECT_TRUE(table->callsOf("showCallFlag").empty());
            EXPECT_TRUE(table->callsOf("onOutCard").empty());
        }
        // The own seat is between games: any scene record, even a refused one, gives it
        // its buttons, or the table would wait for nothing.
        EXPECT_EQ(c.main == 101 ? 1u : 0u, table->callsOf("showReadyButtons").size());
    }
    // The user at table 300 was never added, and the right-hand player keeps status 2 because the
    // status naming chair 9 was dropped.
    EXPECT_EQ(nullptr, game->findUser(4001));
    EXPECT_EQ(2, game->findUser(kRightId)->cbUserStatus);

    // Good records still work afterwards.
    serve(2, 101, userStatus(kRightId, 5, 2, 3));
    EXPECT_EQ(3, game->findUser(kRightId)->cbUserStatus);
    serve(100, 6, RoomBody(4).u8(0, 2).u16(2, 2));
    EXPECT_EQ(1u, table->callsOf("showCallFlag 2 2 1").size());
}

TEST_F(GameRoomSceneTest, ShortFrameRecordsReadZerosPastTheirBody) {
    seat(5, 1);
    ASSERT_FALSE(HasFatalFailure());
    // Status 3 is set first so that the head-only record can be seen resetting it to 0.
    serve(101, 100, RoomBody(2).u8(0, 3));
    EXPECT_EQ(3u, game->getGameStatus());
    StandardOutputCapture output;
    serve(101, 100);  // head only
    EXPECT_EQ(0u, game->getGameStatus());
    // The log gives the expected length 2 and the length received, 0.
    EXPECT_TRUE(contains(output.text(), "__Err tagGS_EX_Option len=2, 0"));

    table->calls.clear();
    // An empty (100,19) is logged and still shows the box once, its missing bytes read as zeros.
    serve(100, 19);
    EXPECT_TRUE(contains(output.text(), "CMD_SC_GETJUBAOBAOXIANG size err size=2 len=0"));
    EXPECT_EQ(1u, table->callsOf("showTreasureBox 4 1").size());
}

TEST_F(GameRoomSceneTest, WithoutAnOwnRecordTheReportStateKeepsNoBoxAndARestoreIsNotAGame) {
    // Connected and logged on but never seated, so no own user record exists.
    startAndAccept();
    ASSERT_FALSE(HasFatalFailure());
    // Without that record no treasure box is shown.
    serve(100, 19, RoomBody(2).u8(0, 1).u8(1, 1));
    EXPECT_TRUE(table->callsOf("showTreasureBox").empty());

    Restore running;
    running.chairs[1].hand = {1, 2, 3};
    // Cards in chair 1 deal nothing; the record only gives the ready buttons.
    serve(101, 101, sceneRecord(running));
    EXPECT_TRUE(table->callsOf("onSendCard").empty());
    EXPECT_EQ(1u, table->callsOf("showReadyButtons").size());
}

TEST_F(GameRoomSceneTest, AGiftShowsItsTipForThreeSecondsAndAShortOneIsOnlyLogged) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    StandardOutputCapture output;
    // One byte short of 12: only logged, no tip.
    serve(101, 401, RoomBody(11).u32(4, 500));
    EXPECT_TRUE(contains(output.text(), "__Err tagMBPlayGiveScore len=12, 11"));
    EXPECT_EQ("", tipText(game));

    // With 500 at offset 4 the tip shows, stays until three frames before 3 s, and is gone a frame
    // after.
    serve(101, 401, RoomBody(12).u32(4, 500));
    EXPECT_EQ("您成功领取500金豆", tipText(game));
    advance(3.0 - 3 * kFrame);
    EXPECT_EQ("您成功领取500金豆", tipText(game));
    advance(4 * kFrame);
    EXPECT_EQ("", tipText(game));
}

TEST_F(GameRoomSceneTest, AReportAfterTheNumberIsUnboundSendsZerosAfterTheId) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    expectReportsCarryTheBoundNumber(game, kOwnId, 18);
}

TEST_F(GameRoomSceneTest, AServerCloseKeepsAShownTipBlocksTouchesAndReturnsToTheHall) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    // A gift tip is on screen when the server closes the connection.
    serve(101, 401, RoomBody(12).u32(4, 20));
    peer->close();
    deliverClose();
    const double closed = now();
    // The close is handled at once: not connected, and the tip and its node stay.
    EXPECT_FALSE(game->isConnected());
    EXPECT_EQ("您成功领取20金豆", tipText(game)) << "the shown tip stays";
    EXPECT_NE(nullptr, game->getChildByTag(kTipTag));
    // The hall comes one second after the close, within three frames.
    advance(1.0 + 2 * kFrame);
    EXPECT_EQ(1, hallCount);
    EXPECT_NEAR(1.0, hallAt - closed, 3 * kFrame);
}

TEST_F(GameRoomSceneTest, TheGameIsBuiltOnceAndTheSceneEndsTheUsersStatus) {
    seat();
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t children = game->getChildrenCount();
    // A second initGame adds no child: the game built while seating is kept, and the count shows
    // that seating ran it once.
    game->initGame();
    EXPECT_EQ(children, game->getChildrenCount());
    EXPECT_EQ(2u, game->getGameInitCount());
    EXPECT_EQ(2u, GlobalUserData::Instance()->m_dwStatus);

    // Leaving calls the hall within two frames, closes the connection from the client side and
    // resets the user status to 0.
    game->onExitGame();
    advanceFrames(2);
    EXPECT_EQ(1, hallCount);
    EXPECT_TRUE(peer->waitForClientClose(kWatchdog));
    EXPECT_EQ(0u, GlobalUserData::Instance()->m_dwStatus);

    // The scene left while connected; the next one is not connected until it connects.
    StandardOutputCapture output;
    // The new scene is pointed at an unused port, so it never connects.
    start({room(LoopbackServer::unusedPort())});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(game->isConnected());
    game->sendUserReady();
    // A ready sent while unconnected writes no net error to the log.
    EXPECT_FALSE(contains(output.text(), "game net error"));
}

}  // namespace

namespace {

// Tests of the hall's way into the classic scene through GameSceneFactory.
class HallDoorTest : public ClassicSceneTest {
  protected:
    void TearDown() override {
        // The maker installed by installInHall is removed so that it does not carry over into
        // other tests.
        GameSceneFactory::setMaker(GameSceneFactory::kClassicKind, nullptr);
        ClassicSceneTest::TearDown();
    }

    template <typename T>
    static T* childOf(engine::Scene* scene) {
        for (engine::Node* child : scene->getChildren())
            if (auto* found = dynamic_cast<T*>(child)) return found;
        return nullptr;
    }
};

TEST_F(HallDoorTest, AnEmptyDoorGoesBackToTheHallAndTheInstalledOneMakesTheClassicScene) {
    // With no maker installed for the classic kind, makeScene still gives a scene, which goes back
    // to the hall.
    engine::Scene* placeholder =
        GameSceneFactory::makeScene(GameSceneFactory::kClassicKind, "1", "", "", 600, {});
    ASSERT_NE(placeholder, nullptr);
    director->replaceScene(placeholder);
    advance(1.0 - 2 * kFrame);
    EXPECT_EQ(placeholder, director->getRunningScene());
    advance(5 * kFrame);  // entered a frame after the replace; the hall a frame after its call
    ASSERT_NE(placeholder, director->getRunningScene());
    EXPECT_NE(nullptr, childOf<IndexScene>(director->getRunningScene()));

    // Once installed, the same call gives a scene holding a DDZ_GameScene that connects to the
    // given room and logs on with (1,3).
    DDZ_GameScene::installInHall();
    engine::Scene* classic = GameSceneFactory::makeScene(GameSceneFactory::kClassicKind, "1", "",
                                                         "", 600, {room(server->port())});
    ASSERT_NE(classic, nullptr);
    EXPECT_NE(nullptr, childOf<DDZ_GameScene>(classic));
    director->replaceScene(classic);  // run, so that it is torn down as a running scene is
    advanceFrames(2);
    game = childOf<DDZ_GameScene>(classic);
    settleConnect();
    peer = server->accept(kWatchdog);
    ASSERT_TRUE(peer);
    std::optional<PeerPacket> first = peer->receive(kWatchdog);
    ASSERT_TRUE(first);
    EXPECT_EQ(1, first->mainCmd);
    EXPECT_EQ(3, first->subCmd);
}

}  // namespace
