// The room server's room protocol and its scripted mode over real loopback connections,
// against the client's NetSocket and records read by hand.

#include "servers/RoomServer.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "servers/ManualServerClock.h"
#include "servers/RoomConnection.h"
#include "servers/RoomRecords.h"
#include "tests/servers/RoomClient.h"
#include "tests/servers/RoomFixture.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/StateWait.h"
#include "tests/support/TableChecker.h"
#include "tests/support/TestCipherSettings.h"

using namespace servers;
using namespace servers_test;
using std::chrono::milliseconds;

namespace {

// Matches a substring, so the checks below pin only the key phrase of a log line or a script
// failure, not its whole wording.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The packets the server wrote down as sent to the connection, as "main,sub".
std::vector<std::string> sentTo(const std::vector<TranscriptEntry>& transcript,
                                std::uint32_t connection) {
    // Keeps only what the server sent to this connection and skips main command 0, the heartbeat
    // probes that heartbeats() below counts, so the list can be compared with the client's
    // commands().
    std::vector<std::string> commands;
    for (const TranscriptEntry& entry : transcript)
        if (!entry.fromClient() && entry.connection == connection && entry.mainCmd != 0)
            commands.push_back(std::to_string(entry.mainCmd) + "," + std::to_string(entry.subCmd));
    return commands;
}

// A link to the room that never sends anything; -1 when it does not connect.
int connectSilently(std::uint16_t port) {
    // A bare socket instead of a NetSocket, so this link never answers a heartbeat probe; the
    // tests use it as the connection the room must drop for silence.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // On failure the descriptor is closed here, so the caller owns a descriptor only when it gets
    // one back.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    ::close(fd);
    return -1;
}

// The heartbeats of the connection in the transcript: probes sent to it, or its answers.
int heartbeats(const std::vector<TranscriptEntry>& transcript, std::uint32_t connection,
               bool answers) {
    // Heartbeats are (0, 1) in both directions; `answers` picks the direction: true counts what
    // the client sent, false counts the server's probes.
    int count = 0;
    for (const TranscriptEntry& entry : transcript)
        if (entry.mainCmd == 0 && entry.subCmd == 1 && entry.connection == connection &&
            entry.fromClient() == answers)
            ++count;
    return count;
}

// Chair 1 and base score 25 are what the first test checks: the player seated in chair 1, the
// computer players in chairs 0 and 2, and 25 in the idle scene.
RoomServer::Options classicOptions() {
    RoomServer::Options options = quickOptions(RuleSet::Classic);
    options.playerChair = 1;
    options.baseScore = 25;
    return options;
}

}  // namespace

// Follows one logon, seating and first game exchange, checks the records' fields and that
// commands() keeps the protocol's exact order, then that the server's transcript for the
// connection matches it.
TEST(RoomServer, SeatsAPlayerWithComputerPlayersInTheProtocolsOrder) {
    RoomFixture room(classicOptions());
    std::unique_ptr<RoomClient> client = room.logOn();
    ASSERT_EQ((std::vector<std::string>{"1,100", "2,100", "1,102"}), client->commands());
    EXPECT_EQ(4u, client->bodies(1, 100)[0].size());
    EXPECT_TRUE(client->bodies(1, 102)[0].empty());
    // At this point the only user record is the player's own: 0xFFFF as table and chair means no
    // seat yet, and status 1 is the in-room status that standing up returns to in a later test.
    const UserCome own = readUserCome(client->bodies(2, 100)[0]);
    EXPECT_EQ(kPlayerId, own.userId);
    EXPECT_EQ(kPlayerCoins, own.score);
    EXPECT_EQ(7, own.face);
    EXPECT_EQ(1, own.voice);
    EXPECT_EQ(0xFFFF, own.table);
    EXPECT_EQ(0xFFFF, own.chair);
    EXPECT_EQ(1, own.status);
    // Compared as raw bytes: the record carries the nickname in a different encoding from the
    // UTF-8 literal the fixture stored (six bytes here against nine).
    EXPECT_EQ("\xCD\xE6\xBC\xD2\xD2\xBB", own.nicknameGbk);  // 玩家一
    EXPECT_TRUE(own.hasPlayCount);

    // Table 0xFFFF leaves the choice to the room; three user records in all means the logon's own
    // record plus the two computer players that join the table.
    ASSERT_TRUE(client->send(2, 5, sitDownBody(0xFFFF)));
    ASSERT_TRUE(client->waitFor(2, 100, 3));
    // The first status record is the player's seating: table 0, chair 1 from classicOptions,
    // status 2 for seated.
    const UserStatus seated = readUserStatus(client->bodies(2, 101)[0]);
    EXPECT_EQ(kPlayerId, seated.userId);
    EXPECT_EQ(0, seated.table);
    EXPECT_EQ(1, seated.chair);
    EXPECT_EQ(2, seated.status);
    std::vector<int> computerChairs;
    // Indices 1 and 2 are the computer players that followed the seating; index 0 is the logon's
    // record of the player.
    for (std::size_t i = 1; i < 3; ++i) {
        const UserCome computer = readUserCome(client->bodies(2, 100)[i]);
        EXPECT_EQ(0, computer.table);
        EXPECT_EQ(3, computer.status) << "computer players are ready at once";
        EXPECT_FALSE(computer.nicknameGbk.empty());
        computerChairs.push_back(computer.chair);
    }
    // With the player in chair 1, the computer players take the other two chairs and arrive in
    // chair order, 0 and then 2.
    EXPECT_EQ((std::vector<int>{0, 2}), computerChairs);

    ASSERT_TRUE(client->send(101, 1, gameInfoBody()));
    ASSERT_TRUE(client->waitFor(101, 101));
    EXPECT_EQ((Bytes{0, 0}), client->bodies(101, 100)[0]);
    const ClassicScene idle = readClassicScene(client->bodies(101, 101)[0]);
    // `whole` means every field lay inside the body with nothing left over, so the idle scene has
    // exactly the expected length; its base score is the 25 from classicOptions.
    EXPECT_TRUE(idle.whole);
    EXPECT_EQ(25, idle.baseScore);

    // Code 23 is the classic rule set's own code, as the upgrade test shows, so no message comes;
    // the (100, 19) reply with body 1, 1 is then the only new record, which makes nine commands in
    // all.
    ASSERT_TRUE(client->send(101, 5, clientCodeBody(23)));
    ASSERT_TRUE(client->send(100, 19));
    ASSERT_TRUE(client->waitFor(100, 19));
    EXPECT_EQ((Bytes{1, 1}), client->bodies(100, 19)[0]);
    EXPECT_EQ((std::vector<std::string>{"1,100", "2,100", "1,102", "2,101", "2,100", "2,100",
                                        "101,100", "101,101", "100,19"}),
              client->commands());
    // The transcript holds what travelled, in the same order. The room writes a packet down
    // once it has sent it, so the last may reach the client first.
    const std::vector<std::string> received = client->commands();
    // Connection 1 is the client's here, the first one this fresh room accepted; the wait lasts
    // until the server's record of its sends has caught up with everything the client already
    // holds.
    ASSERT_TRUE(room.server->waitForTranscript(
        [&](const std::vector<TranscriptEntry>& transcript) {
            return sentTo(transcript, 1).size() >= received.size();
        },
        kClientWait));
    EXPECT_EQ(received, sentTo(room.server->transcript(), 1));
}

// Each case gets a fresh room with its own registry, so the "elsewhere" case can place the player
// in another room before the server starts; the refusals are checked under the regional rules.
TEST(RoomServer, RefusesLogonsWithTheCodesTheClientActsOn) {
    struct Case {
        const char* name;
        std::uint32_t userId;
        const char* password;
        bool firstConnected;  // the same user is connected already
        bool elsewhere;       // the user plays in another room
        std::uint32_t code;
        std::string text;
    };
    // The second case sends bytes other than the UTF-8 password; because the room digests the
    // UTF-8 bytes, that digest differs and the logon is refused as a wrong account, like any other
    // wrong password.
    const Case cases[] = {
        {"wrong password", kPlayerId, "密码2", false, false, 1, room::kAccountText},
        {"digest of another encoding", kPlayerId,
         "\xC3\xDC\xC2\xEB"
         "1",
         false, false, 1, room::kAccountText},
        {"unknown user", 424242, kPlayerPassword, false, false, 1, room::kAccountText},
        {"second logon", kPlayerId, kPlayerPassword, true, false, 3, room::kTwiceText},
        {"playing elsewhere", kPlayerId, kPlayerPassword, false, true, 4, "211_7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomRegistry registry;
        RoomServer::Options options = classicOptions();
        options.rules = RuleSet::Regional;
        options.registry = &registry;
        // The registry holds the player at (211, 7) before the room starts; the expected refusal
        // text joins those two numbers as "211_7".
        if (c.elsewhere) registry.enter(kPlayerId, {211, 7});
        RoomFixture room(options);
        std::unique_ptr<RoomClient> first;
        // In the "second logon" case the first client finishes its logon before the second tries,
        // and it must still be connected after the second is refused.
        if (c.firstConnected) first = room.logOn();
        std::unique_ptr<RoomClient> client = room.connect();
        ASSERT_TRUE(client->logon(c.userId, c.password));
        // A refused logon receives only the error record (1, 101), with nothing before or after
        // it, and is then closed once refusalGrace (300 ms in quickOptions) has passed.
        ASSERT_TRUE(client->waitFor(1, 101));
        const LogonError error = readLogonError(client->bodies(1, 101)[0]);
        EXPECT_EQ(c.code, error.code);
        EXPECT_EQ(c.text, error.text);
        EXPECT_EQ((std::vector<std::string>{"1,101"}), client->commands());
        // A refused client that does not close is closed after the grace.
        EXPECT_TRUE(client->waitForClose());
        if (first) {
            EXPECT_FALSE(first->closedByServer());
        }
    }
}

TEST(RoomServer, DropsMalformedRequestsWithOneLogLineAndServesTheNextGoodOne) {
    RoomFixture room(classicOptions());
    // Standard output is captured for the whole test, so each dropped request's log line can be
    // searched for at the end, including the one from the first connection.
    test_support::StandardOutputCapture log;
    {
        // A logon that breaks the format closes its connection.
        std::unique_ptr<RoomClient> client = room.connect();
        // Removing the last byte gives a 51-byte logon; the room sends no reply and closes the
        // connection, and the log line checked at the end names 51 against 52.
        Bytes logon = roomLogonBody(kPlayerId, kPlayerPassword);
        logon.pop_back();
        ASSERT_TRUE(client->send(1, 3, logon));
        EXPECT_TRUE(client->waitForClose());
        EXPECT_TRUE(client->received().empty());
    }
    std::unique_ptr<RoomClient> client = room.logOn();
    struct Bad {
        std::uint16_t mainCmd;
        std::uint16_t subCmd;
        Bytes body;
        const char* logged;
    };
    // Byte 2 of an otherwise valid sit-down is set to 40, which the room rejects with the log line
    // about the password length.
    Bytes longPassword = sitDownBody(0xFFFF);
    longPassword[2] = 40;
    // All the bad requests go over the same logged-on connection; none of them may close it, and
    // each must leave its own line in the log.
    const Bad bad[] = {
        {2, 5, Bytes(35, 0), "dropped a sit-down of user 10001: the sit-down request holds 35"},
        {2, 5, longPassword, "the password length does not end the password"},
        {101, 1, gameInfoBody(), "it has no table"},
        {101, 401, openBoxBody(kPlayerId, 10, 1), "0 plays do not open box 1"},
        {101, 401, openBoxBody(kPlayerId, 0, 2), "box 2 is not the next"},
        {2, 6, Bytes{0, 0, 9, 0}, "no user at table 0 chair 9"},
        {100, 10, playBody({3}, 0), "who is not playing"},
        {7, 7, {}, "dropped the command (7, 7) of user 10001"},
    };
    for (const Bad& b : bad) ASSERT_TRUE(client->send(b.mainCmd, b.subCmd, b.body));
    // A valid sit-down afterwards still seats the player: the same three user records as a normal
    // seating arrive, and the command list shows no reply to any of the bad requests.
    ASSERT_TRUE(client->send(2, 5, sitDownBody(0xFFFF)));
    ASSERT_TRUE(client->waitFor(2, 100, 3));
    EXPECT_FALSE(client->closedByServer());
    EXPECT_EQ((std::vector<std::string>{"1,100", "2,100", "1,102", "2,101", "2,100", "2,100"}),
              client->commands());
    const std::string text = log.text();
    for (const Bad& b : bad) EXPECT_TRUE(contains(text, b.logged)) << b.logged << "\n" << text;
    // The malformed logon from the first connection is logged as well, although it got no reply.
    EXPECT_TRUE(contains(text, "dropped a logon: the room logon holds 51 bytes, not 52"));
}

// Each rule set's own client code (classic 23, regional 11) is accepted without a word; the other
// set's code draws an upgrade message and then a close.
TEST(RoomServer, TellsAClientOfAnotherRuleSetToUpgradeAndClosesIt) {
    struct Case {
        RuleSet rules;
        std::uint32_t own;
        std::uint32_t other;
    };
    for (const Case& c : {Case{RuleSet::Classic, 23, 11}, Case{RuleSet::Regional, 11, 23}}) {
        SCOPED_TRACE(c.own);
        RoomServer::Options options = classicOptions();
        options.rules = c.rules;
        RoomFixture room(options);
        std::unique_ptr<RoomClient> client = room.seat();
        ASSERT_TRUE(client->send(101, 5, clientCodeBody(c.own)));
        // The room answers in order: a message about the code would come before this reply.
        ASSERT_TRUE(client->send(100, 19));
        ASSERT_TRUE(client->waitFor(100, 19));
        EXPECT_EQ(0u, client->count(101, 300)) << "its own code is welcome";
        ASSERT_TRUE(client->send(101, 5, clientCodeBody(c.other)));
        ASSERT_TRUE(client->waitFor(101, 300));
        const Message message = readMessage(client->bodies(101, 300)[0]);
        // The upgrade message is of type 0x1000 and carries the room's version text; after it the
        // room closes the connection.
        EXPECT_EQ(0x1000, message.type);
        EXPECT_EQ(room::kVersionText, message.text);
        EXPECT_TRUE(client->waitForClose());
    }
}

TEST(RoomServer, AnswersOtherThreadsAtOnceWhileTheRoomIsQuiet) {
    // A seated player who is not ready: nothing happens in the room until the next probe, far
    // beyond the watchdog.
    RoomServer::Options options = classicOptions();
    options.heartbeatInterval = std::chrono::minutes(30);
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.seat();
    // The questions run on a thread of their own; the room answers them long before its next
    // probe, which the watchdog never reaches.
    std::atomic<bool> answered{false};
    // std::launch::async runs the questions on a separate thread, and the answer comes back
    // through the future, so it is checked on the test's thread after the bounded wait.
    std::future<std::optional<TableSnapshot>> asked = std::async(std::launch::async, [&] {
        const std::optional<TableSnapshot> answer = room.server->tableOf(kPlayerId);
        EXPECT_EQ(1u, room.server->connections());
        // The second account never logged on, so it has no table and dropping it fails.
        EXPECT_FALSE(room.server->tableOf(kSecondId));
        EXPECT_FALSE(room.server->dropUser(kSecondId));
        answered = true;
        return answer;
    });
    // The wait has a limit, so a room that answered only at its next probe, 30 minutes away, makes
    // this assertion fail instead of blocking the test.
    ASSERT_TRUE(test_support::waitFor("the quiet room's answers to another thread",
                                      [&] { return answered.load(); }));
    const std::optional<TableSnapshot> table = asked.get();
    ASSERT_TRUE(table);
    // Seated but not ready: table 0 and phase 0, meaning no hand has been dealt.
    EXPECT_EQ(0, table->table);
    EXPECT_EQ(0, table->phase);
    // Dropping the real player succeeds and closes its connection.
    EXPECT_TRUE(room.server->dropUser(kPlayerId));
    EXPECT_TRUE(client->waitForClose());
}

// With transcriptLimit 4, the packets of a seating overflow the transcript; the checks accept any
// size from the limit up to twice the limit, as long as the newest entry survives.
TEST(RoomServer, ALongRunningTranscriptKeepsItsNewestEntries) {
    RoomServer::Options options = classicOptions();
    options.transcriptLimit = 4;
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.seat();  // well over eight packets
    ASSERT_TRUE(client->send(100, 19));
    ASSERT_TRUE(client->waitFor(100, 19));
    // The room writes its answer down once sent: the client may hold it first.
    ASSERT_TRUE(room.server->waitForTranscript(
        [](const std::vector<TranscriptEntry>& t) {
            return !t.empty() && !t.back().fromClient() && t.back().subCmd == 19;
        },
        kClientWait));
    const std::vector<TranscriptEntry> transcript = room.server->transcript();
    EXPECT_GE(transcript.size(), 4u);
    EXPECT_LE(transcript.size(), 8u);
    // "report 1, box 1" is the summary the room writes for its (100, 19) answer, whose body is the
    // 1, 1 that the first test reads.
    EXPECT_EQ("report 1, box 1", transcript.back().summary);
}

// Counting the status records: index 0 is the first seating, 1 and 2 are the computer players
// leaving table 0 (status 0), 3 is the player standing up (status 1), and 4 is the seating at
// table 1.
TEST(RoomServer, ChangingTablesStandsUpFirstAndSeatsAtAnotherTable) {
    RoomFixture room(classicOptions());
    std::unique_ptr<RoomClient> client = room.seat();
    const std::size_t before = client->received().size();
    ASSERT_TRUE(client->send(2, 5, sitDownBody(0xFFFF)));
    ASSERT_TRUE(client->waitFor(2, 101, 4));
    std::vector<UserStatus> statuses;
    for (const Bytes& body : client->bodies(2, 101)) statuses.push_back(readUserStatus(body));
    // The computer players leave, the player stands up, then sits at table 1.
    EXPECT_EQ(0, statuses[1].status);
    EXPECT_EQ(0, statuses[2].status);
    EXPECT_EQ(kPlayerId, statuses[3].userId);
    EXPECT_EQ(1, statuses[3].status);
    ASSERT_TRUE(client->waitFor(2, 101, 5));
    EXPECT_EQ(2, readUserStatus(client->bodies(2, 101)[4]).status);
    EXPECT_EQ(1, readUserStatus(client->bodies(2, 101)[4]).table);
    // Five user records in all: the logon's own record and the two computer players of table 0,
    // then two more that join table 1.
    ASSERT_TRUE(client->waitFor(2, 100, 5));
    EXPECT_GT(client->received().size(), before);

    // Standing up leads to the room without a table.
    ASSERT_TRUE(client->send(2, 3));
    ASSERT_TRUE(client->waitFor(2, 101, 8));
    const UserStatus stood = readUserStatus(client->bodies(2, 101).back());
    EXPECT_EQ(kPlayerId, stood.userId);
    EXPECT_EQ(1, stood.status);
}

// The probe interval is 40 ms and the silence limit 1500 ms: the raw socket never answers, so the
// room has to close it, while the RoomClient's NetSocket answers every probe and stays connected.
TEST(RoomServer, ProbesLinksWithHeartbeatsAndDropsASilentOne) {
    RoomServer::Options options = classicOptions();
    options.heartbeatInterval = milliseconds(40);
    // Long beside the probes' interval: a client slowed down by a busy machine still answers
    // in time. The test waits for the silent link's end, not for a fixed time.
    options.silenceLimit = milliseconds(1500);
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.logOn();

    const int silent = connectSilently(room.server->port());
    ASSERT_GE(silent, 0);

    // The client, on longer than the silent link, answers the probes meanwhile, until the room
    // has written down a few probes and answers (a machine that stalls the room's thread may
    // drop the silent link after fewer).
    constexpr int kSome = 5;
    // poll reports the silent socket as readable once the room has closed it, at end of stream;
    // pumping until then keeps the client answering probes the whole time.
    pollfd waiting{silent, POLLIN, 0};
    ASSERT_TRUE(client->pumpUntil([&] { return poll(&waiting, 1, 0) == 1; }, kClientWait))
        << "the silent link was not closed";
    // Connection 1 is the client's, the first one accepted; the silent link comes after it.
    ASSERT_TRUE(client->pumpUntil(
        [&] {
            const std::vector<TranscriptEntry> transcript = room.server->transcript();
            return heartbeats(transcript, 1, false) >= kSome &&
                   heartbeats(transcript, 1, true) >= kSome;
        },
        kClientWait))
        << "the probes and answers of the client's link";
    EXPECT_FALSE(client->closedByServer()) << "the client answers the probes";
    char byte;
    // recv returning 0 shows an orderly close, not data that arrived.
    EXPECT_EQ(0, ::recv(silent, &byte, 1, 0)) << "the silent link was closed";
    ::close(silent);

    int probes = 0;
    int answers = 0;
    // Every heartbeat on the client's link, in either direction, has an empty body and the summary
    // "heartbeat".
    for (const TranscriptEntry& entry : room.server->transcript()) {
        if (entry.mainCmd != 0 || entry.subCmd != 1 || entry.connection != 1) continue;
        (entry.fromClient() ? answers : probes) += 1;
        EXPECT_TRUE(entry.body.empty());
        EXPECT_EQ("heartbeat", entry.summary);
    }
    EXPECT_GE(probes, kSome);
    EXPECT_GE(answers, kSome);
}

// Every timer of the room follows the manual clock, so only advancing it brings probes; the
// two-minute limits on real time just stop the test from hanging.
TEST(RoomServer, OnAManualClockItsTimersRunAsTheClockMovesAndNeverOnRealTime) {
    // Probes an hour apart and a silence limit of two and a half hours: on real time the test
    // would take hours; the wall-clock limits are only watchdogs.
    constexpr auto kWatchdog = std::chrono::minutes(2);
    ManualServerClock clock;
    RoomServer::Options options = classicOptions();
    options.clock = &clock;
    options.heartbeatInterval = std::chrono::hours(1);
    options.silenceLimit = std::chrono::minutes(150);
    RoomFixture room(options);
    std::unique_ptr<RoomClient> client = room.logOn();
    const int silent = connectSilently(room.server->port());
    ASSERT_GE(silent, 0);
    // After settle the room counts two connections, the client's and the silent one, both accepted
    // at clock time 0.
    ASSERT_TRUE(room.server->settle());  // the silent link accepted at the clock's start
    EXPECT_EQ(2u, room.server->connections());

    // One millisecond short of the hour, no probe is due yet; the first turn of the loop adds that
    // millisecond and lands on exactly one hour.
    clock.advance(std::chrono::hours(1) - milliseconds(1));
    ASSERT_TRUE(room.server->settle());
    EXPECT_EQ(0, heartbeats(room.server->transcript(), 1, false)) << "a probe before its time";

    // Probe n falls at n hours. The silent link, accepted at 0 with a 150-minute limit, has been
    // silent 120 minutes at the second probe and so stays; at the third it has been silent 180
    // minutes and is dropped, so the count goes from 2 to 1.
    for (int hour = 1; hour <= 3; ++hour) {
        clock.advance(hour == 1 ? std::chrono::nanoseconds(milliseconds(1))
                                : std::chrono::nanoseconds(std::chrono::hours(1)));
        // The clock's wake-up alone has the server's thread run what came due.
        ASSERT_TRUE(room.server->waitForTranscript(
            [&](const std::vector<TranscriptEntry>& transcript) {
                return heartbeats(transcript, 1, false) == hour;
            },
            kWatchdog))
            << "the probe of hour " << hour;
        ASSERT_TRUE(client->pumpUntil(
            [&] { return heartbeats(room.server->transcript(), 1, true) == hour; }, kWatchdog))
            << "the client's answer in hour " << hour;
        // Silent for two hours: still within the limit; for three: dropped at the probe.
        EXPECT_EQ(hour < 3 ? 2u : 1u, room.server->connections()) << "hour " << hour;
    }
    // A zero timeout is enough because the close happened at hour 3; recv then reads end of
    // stream.
    pollfd waiting{silent, POLLIN, 0};
    ASSERT_EQ(1, poll(&waiting, 1, 0)) << "the silent link was closed";
    char byte;
    EXPECT_EQ(0, ::recv(silent, &byte, 1, 0));
    ::close(silent);
    EXPECT_FALSE(client->closedByServer()) << "the client answered the probes";
}

// Each case gives a script to a fresh room and drives one client against it; afterwards the room
// reports either no failure or exactly one failure whose text names the step.
TEST(RoomServer, ScriptedSessionsExpectSendAndReportWhatWentWrong) {
    // A 22-byte body with card ids 0 to 16 at offsets 4 to 20 and zeros elsewhere; the script
    // sends it as it is.
    const Bytes deal = [] {
        Bytes body(22, 0);
        for (int i = 0; i < 17; ++i) body[4 + i] = static_cast<std::uint8_t>(i);
        return body;
    }();
    struct Case {
        const char* name;
        RoomScript script;
        std::function<void(RoomClient&)> client;
        std::string failure;  // empty: the script runs to its end
        std::vector<std::string> received;
    };
    std::vector<Case> cases;
    // The script's expect steps put nothing on the wire, so the client receives only the four
    // sends, among them a 4000-byte (7, 9) record; awaitClose ends the script when the client
    // closes.
    cases.push_back(
        {"as written",
         {RoomStep::expect(1, 3, bodySize(52)), RoomStep::send(1, 100, Bytes(4, 0)),
          RoomStep::send(1, 102), RoomStep::expect(2, 5, bodyEquals(sitDownBody(0xFFFF))),
          RoomStep::pause(milliseconds(30)), RoomStep::send(100, 4, deal),
          RoomStep::send(7, 9, Bytes(4000, 7)), RoomStep::awaitClose()},
         [](RoomClient& c) {
             c.logon(kPlayerId, "anything");
             c.send(2, 5, sitDownBody(0xFFFF));
             ASSERT_TRUE(c.waitFor(7, 9));
             c.close();
         },
         "",
         {"1,100", "1,102", "100,4", "7,9"}});
    // The script wants (2, 5) at step 2 but the client sends (2, 3); the failure names the step
    // and both commands, and the connection is closed.
    cases.push_back({"another command",
                     {RoomStep::expect(1, 3), RoomStep::expect(2, 5), RoomStep::send(1, 100)},
                     [](RoomClient& c) {
                         c.logon(kPlayerId, "x");
                         c.send(2, 3);
                         ASSERT_TRUE(c.waitForClose());
                     },
                     "step 2: (2, 3) arrived, not (2, 5)",
                     {}});
    // bodySize(51) does not match the real 52-byte logon, so the script fails at step 1.
    cases.push_back({"a body that fails its check",
                     {RoomStep::expect(1, 3, bodySize(51))},
                     [](RoomClient& c) {
                         c.logon(kPlayerId, "x");
                         ASSERT_TRUE(c.waitForClose());
                     },
                     "step 1: the body holds 52 bytes, not 51",
                     {}});
    // The fourth argument of expect is a time limit: with no (101, 1) within 100 ms, step 2 fails
    // and the connection closes.
    cases.push_back({"silence",
                     {RoomStep::expect(1, 3), RoomStep::expect(101, 1, {}, milliseconds(100))},
                     [](RoomClient& c) {
                         c.logon(kPlayerId, "x");
                         ASSERT_TRUE(c.waitForClose());
                     },
                     "step 2: no (101, 1) within 100 ms",
                     {}});
    // A script that sends a logon error and closes on purpose ends without a failure, and the
    // client receives only the error.
    cases.push_back({"a close by the script",
                     {RoomStep::expect(1, 3), RoomStep::send(1, 101, room::logonErrorBody(1, "x")),
                      RoomStep::close()},
                     [](RoomClient& c) {
                         c.logon(kPlayerId, "x");
                         ASSERT_TRUE(c.waitForClose());
                     },
                     "",
                     {"1,101"}});
    // waitForFinishedScripts(1, ...) waits for this single session's script to end before the
    // failures are read.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomFixture room(classicOptions());
        room.server->setScript(c.script);
        std::unique_ptr<RoomClient> client = room.connect();
        c.client(*client);
        ASSERT_TRUE(room.server->waitForFinishedScripts(1, kClientWait));
        const std::vector<std::string> failures = room.server->scriptFailures();
        if (c.failure.empty()) {
            EXPECT_TRUE(failures.empty()) << failures.front();
        } else {
            ASSERT_EQ(1u, failures.size());
            EXPECT_TRUE(contains(failures[0], c.failure)) << failures[0];
        }
        EXPECT_EQ(c.received, client->commands());
    }
}

// The queued script serves the next connection only; the connection after it gets the room's
// normal logon sequence.
TEST(RoomServer, QueuedScriptsServeOneConnectionEachBeforeTheRoomsOwnBehaviour) {
    RoomFixture room(classicOptions());
    room.server->queueScript(
        {RoomStep::expect(1, 3), RoomStep::send(10, 100, room::messageBody(0x1000, "满了"))});
    std::unique_ptr<RoomClient> scripted = room.connect();
    ASSERT_TRUE(scripted->logon(kPlayerId, kPlayerPassword));
    ASSERT_TRUE(scripted->waitFor(10, 100));
    const Message message = readMessage(scripted->bodies(10, 100)[0]);
    EXPECT_EQ(0x1000, message.type);
    EXPECT_EQ("满了", message.text);
    scripted->close();

    std::unique_ptr<RoomClient> own = room.logOn();
    EXPECT_EQ((std::vector<std::string>{"1,100", "2,100", "1,102"}), own->commands());
}

// For each rule set, 300 rounds of a random command with a random body, from a fixed seed per rule
// set so that a failure repeats; the client reconnects whenever the room closes it.
TEST(RoomServer, GarbageInEveryCommandIsDroppedOrRefusedAndTheRoomGoesOn) {
    const std::uint16_t commands[][2] = {
        {1, 3},    {2, 3},    {2, 5},    {2, 6},    {101, 1},  {101, 2}, {101, 5}, {101, 401},
        {100, 2},  {100, 3},  {100, 4},  {100, 5},  {100, 6},  {100, 7}, {100, 8}, {100, 9},
        {100, 10}, {100, 11}, {100, 16}, {100, 18}, {100, 19}, {3, 1}};
    for (const RuleSet rules : {RuleSet::Classic, RuleSet::Regional}) {
        SCOPED_TRACE(rules == RuleSet::Classic ? "classic" : "regional");
        RoomServer::Options options = classicOptions();
        options.rules = rules;
        // With a 20 ms refusal grace a refused client is closed soon, so the loop can reconnect
        // within its rounds.
        options.refusalGrace = milliseconds(20);
        RoomFixture room(options);
        std::mt19937 random(rules == RuleSet::Classic ? 1 : 2);
        std::unique_ptr<RoomClient> client;
        for (int round = 0; round < 300; ++round) {
            if (!client || client->closedByServer()) {
                client = room.connect();
                ASSERT_TRUE(client->logon(kPlayerId, kPlayerPassword));
                // The logon can itself be refused, so the wait stops at either the end of the
                // logon or a close.
                ASSERT_TRUE(client->pumpUntil(
                    [&] { return client->count(1, 102) > 0 || client->closedByServer(); }));
                // Sits down, asks for the game option and sends (101, 2) only if no status record
                // has arrived already.
                if (!client->closedByServer() && client->count(2, 101) == 0) {
                    client->send(2, 5, sitDownBody(0xFFFF));
                    client->send(101, 1, gameInfoBody());
                    client->send(101, 2);
                }
            }
            const auto& command = commands[random() % (sizeof commands / sizeof commands[0])];
            // Bodies are 0 to 69 bytes long; three bytes in four stay below 60, and one in four
            // may take any value.
            Bytes body(random() % 70);
            for (std::uint8_t& byte : body)
                byte = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 60);
            client->send(command[0], command[1], body);
            // Pumping for 2 ms lets replies and closes arrive, so closedByServer() is up to date
            // at the next round.
            client->pumpFor(milliseconds(2));
        }
        // The room still seats another player and runs its tables by the rules.
        std::unique_ptr<RoomClient> other = room.seat(kSecondId, kSecondPassword);
        EXPECT_FALSE(other->closedByServer());
        room.server->stop();
        const std::vector<TranscriptEntry> transcript = room.server->transcript();
        for (int table = 0; table < 3; ++table) {
            const test_support::TableChecker::Report report =
                rules == RuleSet::Classic ? test_support::TableChecker::classic(transcript, table)
                                          : test_support::TableChecker::regional(transcript, table);
            EXPECT_TRUE(report.clean()) << "table " << table << "\n" << report.text();
        }
    }
}

// A run of records (a computer player's play right after the one before) leaves at once: the
// kernel does not hold a record back until the client has acknowledged the last one, which a
// client with nothing to send does only after its delayed-acknowledgement timer, tens of
// milliseconds of real time whatever the room's clock says.
TEST(RoomConnection, SendsEachRecordWithoutWaitingForTheLastOnesAcknowledgement) {
    // A loopback pair built by hand: port 0 lets the kernel choose a port, and getsockname reads
    // it back into `address` for the connect.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(listener, 1));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    ASSERT_EQ(0, ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address));
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);

    // RoomConnection is built on the accepted descriptor; TCP_NODELAY is read back through
    // descriptor(), so the check is made on that same socket.
    const RoomConnection connection(accepted, test_support::makeTestCipherSettings());
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(0, ::getsockopt(connection.descriptor(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size));
    EXPECT_NE(0, noDelay) << "Nagle's algorithm is still on for the room's end of the connection";
    ::close(client);
    ::close(listener);
}
