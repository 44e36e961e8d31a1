// The classic room's own behaviour over real loopback connections: whole hands against its
// computer players with a client that plays by the rules, a client that breaks them, a silent
// one, and a dropped one that comes back to its hand. The TableChecker reads every transcript.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "servers/RoomServer.h"
#include "tests/servers/ClassicScriptedPlayer.h"
#include "tests/servers/RoomClient.h"
#include "tests/servers/RoomFixture.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TableChecker.h"

using namespace servers;
using namespace servers_test;
using std::chrono::milliseconds;
using test_support::TableChecker;

namespace {

RoomServer::Options classic(std::uint32_t seed, int chair) {
    return quickOptions(RuleSet::Classic, seed, chair);
}

std::size_t indexOf(const std::vector<std::string>& commands, const std::string& command,
                    std::size_t from = 0) {
    for (std::size_t i = from; i < commands.size(); ++i)
        if (commands[i] == command) return i;
    return commands.size();
}

// The end of a hand has been written down for all three seats.
bool hasEnd(const std::vector<TranscriptEntry>& transcript) {
    int seats = 0;
    for (const TranscriptEntry& entry : transcript)
        seats += !entry.fromClient() && entry.mainCmd == 100 && entry.subCmd == 12;
    return seats == 3;
}

}  // namespace

TEST(ClassicRoom, PlaysWholeHandsWithAClientThatKeepsTheRules) {
    RoomFixture room(classic(4, 2));
    std::unique_ptr<RoomClient> client = room.seat();
    ClassicScriptedPlayer player(*client, 2);
    ASSERT_TRUE(client->send(101, 2));
    // Ready after the first two hands only: a fourth hand would start while the third's
    // records are counted.
    ASSERT_TRUE(player.playUntil([&] {
        if (player.handsEnded() >= 2) player.readyAfterEachHand = false;
        return player.handsEnded() == 3;
    }));
    // The seats' statuses and scores the last end settled follow it, and the game status
    // comes last of them.
    const std::optional<Bytes> lastStatus =
        client->waitForAfter(client->lastIndexOf(100, 12), 101, 100);
    ASSERT_TRUE(lastStatus) << "no game status after the last hand's end";
    EXPECT_EQ((Bytes{0, 0}), *lastStatus);
    bool toldAfterTheEnd = false;
    for (const test_support::NetEvent& event : client->received()) {
        if (event.mainCmd == 100 && event.subCmd == 12) toldAfterTheEnd = false;
        if (event.mainCmd == 2 && event.subCmd == 102 && event.body.size() >= 36 &&
            test_support::readLe32(&event.body[32]) == kPlayerId)
            toldAfterTheEnd = true;
    }
    EXPECT_TRUE(toldAfterTheEnd) << "no score of the player after the last hand's end";

    // Stopped, the server has written every seat's copy of what it sent.
    room.server->stop();
    const std::vector<TranscriptEntry> transcript = room.server->transcript();
    const TableChecker::Report report = TableChecker::classic(transcript, 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(3, report.finished);
    EXPECT_LT(report.unjudged, report.plays) << "the checker judged follows itself";
    // The changes are settled in the account book and told to the client.
    EXPECT_EQ(kPlayerCoins + player.winnings(), room.accounts.addCoins(kPlayerId, 0));
    std::int64_t told = 0;
    for (const Bytes& body : client->bodies(2, 102))
        if (test_support::readLe32(&body[32]) == kPlayerId)
            told = static_cast<std::int64_t>(test_support::readLe32(&body[0]) |
                                             std::uint64_t{test_support::readLe32(&body[4])} << 32);
    EXPECT_EQ(kPlayerCoins + player.winnings(), told);

    // Each hand: every seat playing before the deal; after the end, every seat seated with
    // its score, and the game status 0.
    const std::vector<std::string> commands = client->commands();
    const std::size_t firstDeal = indexOf(commands, "100,4");
    ASSERT_LT(firstDeal, commands.size());
    std::size_t playing = 0;
    for (const Bytes& body : client->bodies(2, 101)) playing += readUserStatus(body).status == 5;
    EXPECT_EQ(3u * 3, playing);
    const std::size_t end = indexOf(commands, "100,12");
    ASSERT_LT(end + 7, commands.size());
    EXPECT_EQ(
        (std::vector<std::string>{"2,101", "2,101", "2,101", "2,102", "2,102", "2,102", "101,100"}),
        std::vector<std::string>(commands.begin() + static_cast<std::ptrdiff_t>(end) + 1,
                                 commands.begin() + static_cast<std::ptrdiff_t>(end) + 8));
}

TEST(ClassicRoom, ABadPlayClosesTheClientWithOneLogLineAndTheHandGoesOn) {
    RoomFixture room(classic(7, 0));
    std::unique_ptr<RoomClient> client = room.seat();
    ASSERT_TRUE(client->send(101, 2));
    ASSERT_TRUE(client->waitFor(100, 4));
    test_support::StandardOutputCapture log;
    // A play during the deal is out of turn.
    const std::vector<int> hand = cardsOf(client->bodies(100, 4)[0], 4, 17);
    ASSERT_TRUE(client->send(100, 10, playBody({hand[0]}, 0)));
    EXPECT_TRUE(client->waitForClose());
    ASSERT_TRUE(room.server->waitForTranscript(hasEnd, kClientWait));
    const std::string text = log.text();
    EXPECT_NE(
        std::string::npos,
        text.find("room 211: closed the connection of user 10001 at table 0: a play out of turn"))
        << text;
    const TableChecker::Report report = TableChecker::classic(room.server->transcript(), 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(1, report.finished);

    // The absent player left with the hand; its next logon is a fresh one.
    std::unique_ptr<RoomClient> again = room.logOn();
    const UserCome own = readUserCome(again->bodies(2, 100)[0]);
    EXPECT_EQ(0xFFFF, own.table);
    EXPECT_EQ(1, own.status);
}

TEST(ClassicRoom, ASilentPlayerIsPlayedForAfterTheDelay) {
    RoomServer::Options options = classic(9, 1);
    options.silentDelay = milliseconds(60);
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.seat();
    ASSERT_TRUE(client->send(101, 2));
    ASSERT_TRUE(client->pumpUntil([&] { return client->count(100, 12) == 1; }, kClientWait));
    EXPECT_FALSE(client->closedByServer());
    std::size_t answeredForPlayer = 0;
    for (const TranscriptEntry& entry : room.server->transcript())
        answeredForPlayer += entry.fromClient() && entry.userId == kPlayerId && entry.computer;
    EXPECT_GE(answeredForPlayer, 3u) << "the deal, a bid and plays or passes";
    room.server->stop();
    const TableChecker::Report report = TableChecker::classic(room.server->transcript(), 0);
    EXPECT_TRUE(report.clean()) << report.text();
}

TEST(ClassicRoom, ADroppedPlayerComesBackToItsChairAndTheSceneRestoresItsHand) {
    RoomServer::Options options = classic(12, 1);
    // The room waits for the dropped player far longer than it takes to come back: a turn
    // played for it meanwhile would race the scene it is shown, or end the hand without it.
    options.awayDelay = kClientWait;
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.seat();
    {
        ClassicScriptedPlayer player(*client, 1);
        ASSERT_TRUE(client->send(101, 2));
        ASSERT_TRUE(player.playUntil([&] { return player.playsSeen() >= 5; }));
    }
    std::unique_ptr<RoomClient> back = room.dropAndLogOnAgain(std::move(client), 3);
    ASSERT_TRUE(back);
    const UserCome own = readUserCome(back->bodies(2, 100)[0]);
    EXPECT_EQ(kPlayerId, own.userId);
    EXPECT_EQ(0, own.table);
    EXPECT_EQ(1, own.chair);
    EXPECT_EQ(5, own.status);
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(5, readUserCome(back->bodies(2, 100)[i]).status);

    ASSERT_TRUE(askForTheScene(*back));
    const std::optional<TableSnapshot> table = room.server->tableOf(kPlayerId);
    ASSERT_TRUE(table);
    const std::size_t restoreAt = indexOf(back->commands(), "101,100");
    EXPECT_EQ("101,101", back->commands()[restoreAt + 1]);
    EXPECT_EQ(table->phase, back->bodies(101, 100)[0][0]);
    const ClassicScene scene = readClassicScene(back->bodies(101, 101)[0]);
    ASSERT_TRUE(scene.whole);
    EXPECT_EQ(table->hands[1], scene.chairs[1].hand);
    EXPECT_EQ(table->banker, scene.banker);

    ClassicScriptedPlayer player(*back, 1);
    ASSERT_TRUE(player.playUntil([&] { return player.handsEnded() == 1; }));
    // The sit-down was ignored: the player was not seated anew during the hand.
    const std::vector<test_support::NetEvent> events = back->received();
    for (const test_support::NetEvent& event : events) {
        if (event.mainCmd == 100 && event.subCmd == 12) break;
        if (event.mainCmd == 2 && event.subCmd == 101) {
            EXPECT_NE(2, readUserStatus(event.body).status);
        }
    }
    room.server->stop();
    const TableChecker::Report report = TableChecker::classic(room.server->transcript(), 0);
    EXPECT_TRUE(report.clean()) << report.text();
    EXPECT_EQ(1, report.finished);
    EXPECT_GE(report.restores, 1);
}
