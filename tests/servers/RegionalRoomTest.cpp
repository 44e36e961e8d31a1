// The regional room's own behaviour over real loopback connections: whole hands against its
// three computer players with a client that keeps the rules, and a dropped player restored in
// the play phase. The TableChecker reads every transcript.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "servers/RoomServer.h"
#include "tests/servers/RegionalScriptedPlayer.h"
#include "tests/servers/RoomClient.h"
#include "tests/servers/RoomFixture.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TableChecker.h"

using namespace servers;
using namespace servers_test;
using test_support::TableChecker;

namespace {

RoomServer::Options regional(std::uint32_t seed, int chair) {
    return quickOptions(RuleSet::Regional, seed, chair);
}

}  // namespace

TEST(RegionalRoom, PlaysWholeHandsWithAClientThatKeepsTheRules) {
    RoomFixture room(regional(3, 2));
    std::unique_ptr<RoomClient> client = room.seat();
    EXPECT_EQ(3u, client->count(2, 100) - 1) << "three computer players";
    ASSERT_TRUE(client->send(101, 5, clientCodeBody(11)));
    ASSERT_TRUE(client->send(100, 19));
    ASSERT_TRUE(client->waitFor(100, 19));
    EXPECT_EQ((Bytes{1, 1}), client->bodies(100, 19)[0]);

    RegionalScriptedPlayer player(2);
    player.openHand = 1;
    std::size_t handled = 0;
    ASSERT_TRUE(client->send(101, 2));
    ASSERT_TRUE(playRegional(*client, player, &handled, [&] { return player.handsEnded() == 2; }));
    // Each hand ends with the game end, then every seat seated, its score, and the game status
    // 0 last: the second hand's closing records follow the record the player stopped on.
    const std::optional<Bytes> status =
        client->waitForAfter(client->lastIndexOf(100, 11), 101, 100);
    ASSERT_TRUE(status) << "no game status after the second hand's end";
    EXPECT_EQ((Bytes{0, 0}), *status);
    EXPECT_FALSE(client->closedByServer());
    room.server->stop();
    const TableChecker::Report report = TableChecker::regional(room.server->transcript(), 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(2, report.finished);
    std::size_t seated = 0;
    for (const Bytes& body : client->bodies(2, 101)) seated += readUserStatus(body).status == 2;
    EXPECT_GE(seated, 2u * 4);
}

TEST(RegionalRoom, ADroppedPlayerIsRestoredInThePlayPhase) {
    RoomServer::Options options = regional(5, 1);
    // The room waits for the dropped player far longer than it takes to come back: a turn
    // played for it meanwhile would race the scene it is shown, or end the hand without it.
    options.awayDelay = kClientWait;
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.seat();
    {
        RegionalScriptedPlayer player(1);
        std::size_t handled = 0;
        ASSERT_TRUE(client->send(101, 2));
        ASSERT_TRUE(
            playRegional(*client, player, &handled, [&] { return player.playsSeen() >= 6; }));
    }
    std::unique_ptr<RoomClient> back = room.dropAndLogOnAgain(std::move(client), 4);
    ASSERT_TRUE(back);
    EXPECT_EQ(5, readUserCome(back->bodies(2, 100)[0]).status);
    ASSERT_TRUE(askForTheScene(*back));
    const std::optional<TableSnapshot> table = room.server->tableOf(kPlayerId);
    ASSERT_TRUE(table);
    ASSERT_EQ(8, back->bodies(101, 100)[0][0]);
    // The computer players go on meanwhile; the player's own hand waits for it.
    const RegionalScene scene = readRegionalScene(back->bodies(101, 101)[0], true);
    ASSERT_TRUE(scene.whole);
    EXPECT_EQ(table->banker, scene.banker);
    EXPECT_EQ(table->hands[1], scene.hands[1]);
    EXPECT_TRUE(std::all_of(scene.hands[2].begin(), scene.hands[2].end(), [](int card) {
        return card == 54;
    })) << "nobody opened a hand";

    RegionalScriptedPlayer player(1);
    std::size_t handled = 0;
    ASSERT_TRUE(playRegional(*back, player, &handled, [&] { return player.handsEnded() == 1; }));
    room.server->stop();
    const TableChecker::Report report = TableChecker::regional(room.server->transcript(), 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(1, report.finished);
    EXPECT_GE(report.restores, 1);
}

TEST(RegionalRoom, ACheatingReportIsLoggedWithoutTheNumber) {
    RoomFixture room(regional(6, 0));
    std::unique_ptr<RoomClient> client = room.seat();
    test_support::StandardOutputCapture log;
    ASSERT_TRUE(client->send(100, 16, reportBody(kPlayerId, "13800138000")));
    ASSERT_TRUE(client->send(100, 16, reportBody(kSecondId, "")));
    ASSERT_TRUE(client->send(100, 19));
    ASSERT_TRUE(client->waitFor(100, 19));
    const std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("room 218: user 10001 reported cheating at table 0"));
    EXPECT_NE(std::string::npos,
              text.find("dropped a cheating report of user 10001: it names another user"));
    EXPECT_EQ(std::string::npos, text.find("13800138000"));
}
