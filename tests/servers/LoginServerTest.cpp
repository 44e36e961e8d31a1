// The login server over real loopback connections, against the client's own NetSocket and
// readers, scrambled with a shared cipher.

#include "servers/LoginServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "servers/ManualServerClock.h"
#include "servers/ServerText.h"
#include "tests/servers/LoginClient.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/TestCipherSettings.h"

using namespace servers;
using servers_test::LoginClient;
using std::chrono::milliseconds;
using test_support::NetEvent;

namespace {

// Short enough to keep the tests quick, long enough that a server closing well before its scripted
// time-out shows as an elapsed time below it.
constexpr milliseconds kShortWait{300};
// A bound on waits for what the server does: only a watchdog for a run that stopped making
// progress, generous for a loaded machine under a sanitizer.
constexpr milliseconds kWatchdog{std::chrono::minutes(2)};

// One received event reduced to its command pair and body length, so whole packet sequences
// compare with a single EXPECT_EQ; body bytes are checked separately where they matter.
struct Packet {
    std::uint16_t mainCmd;
    std::uint16_t subCmd;
    std::size_t size;
    bool operator==(const Packet& o) const {
        return mainCmd == o.mainCmd && subCmd == o.subCmd && size == o.size;
    }
};

// Lets gtest print Packet vectors in failure messages, e.g. "(2,103:256)".
std::ostream& operator<<(std::ostream& out, const Packet& p) {
    return out << "(" << p.mainCmd << "," << p.subCmd << ":" << p.size << ")";
}

// One Packet per event, in the order the client received them.
std::vector<Packet> packetsOf(const std::vector<NetEvent>& events) {
    std::vector<Packet> packets;
    for (const NetEvent& e : events) packets.push_back({e.mainCmd, e.subCmd, e.body.size()});
    return packets;
}

// The list packets that follow an accepted logon, for `roomBodies` (2, 103) sizes.
std::vector<Packet> listPackets(const std::vector<std::size_t>& roomBodies) {
    // Each room record is 64 bytes, as the sizes 4 * 64 and 63 * 64 in the tests show. Example:
    // listPackets({3 * 64, 64}) gives the three leading records, two room packets and the four
    // trailing ones, nine in all.
    std::vector<Packet> packets = {{2, 100, 40}, {2, 101, 84}, {2, 102, 40}};
    for (std::size_t size : roomBodies) packets.push_back({2, 103, size});
    packets.insert(packets.end(), {{2, 105, 1}, {2, 106, 96}, {2, 104, 0}, {3, 100, 2}});
    return packets;
}

// Rooms alternate kinds by index, even ones kClassicKind and odd ones kRegionalKind, and the names
// cycle over four. Room i has serverId 100 + i, port 30000 + i and 10 * i users, so room 2 has
// port 30002, as the first test expects.
std::vector<RoomEntry> sampleRooms(std::size_t count) {
    static const char* kNames[] = {"xsf新手", "zjf中级", "gjf高级", "abc其他"};
    std::vector<RoomEntry> rooms(count);
    for (std::size_t i = 0; i < count; ++i) {
        rooms[i].kind = i % 2 ? kRegionalKind : kClassicKind;
        rooms[i].serverId = static_cast<std::uint16_t>(100 + i);
        rooms[i].port = static_cast<std::uint16_t>(30000 + i);
        rooms[i].users = static_cast<std::uint32_t>(i * 10);
        rooms[i].name = kNames[i % 4];
    }
    return rooms;
}

// A server that outwaits any client slowed down by a loaded machine: a test that does not
// script the server's time-outs never races its client against them.
LoginServer::Options patientOptions() {
    // Every other option keeps its default; only the two waits are stretched.
    LoginServer::Options options;
    options.logonWait = kWatchdog;
    options.clientCloseWait = kWatchdog;
    return options;
}

class LoginServerTest : public ::testing::Test {
  protected:
    // EXPECT rather than ASSERT because gtest's fatal assertions need a void function, which a
    // constructor is not. The account is added before the server starts, so every test finds "abc"
    // with password "secret" and four rooms.
    LoginServerTest() : cipher(test_support::makeTestCipherSettings()) {
        Account account;
        account.account = "abc";
        account.nickname = "玩家一";
        account.telephone = "13800138000";
        account.face = 7;
        account.gender = 1;
        account.coins = 12345;
        EXPECT_EQ(AccountBook::AddResult::Added, accounts.add(account, "secret"));
        server = std::make_unique<LoginServer>(cipher, accounts, patientOptions());
        server->setRooms(sampleRooms(4));
        EXPECT_TRUE(server->start());
    }

    // Connects a new client and sends the logon.
    std::unique_ptr<LoginClient> signIn(const std::string& account, const std::string& password) {
        // The client is returned even when connect or send failed; the EXPECTs record the failure
        // and the caller's next wait then fails.
        auto client = std::make_unique<LoginClient>(cipher);
        EXPECT_TRUE(client->connect(server->port()));
        EXPECT_TRUE(client->sendLogon(account, password));
        return client;
    }

    // Members are destroyed in reverse order, so the server goes before the account book and
    // cipher it was built with.
    PacketCipherSettings cipher;
    AccountBook accounts;
    std::unique_ptr<LoginServer> server;
};

}  // namespace

TEST_F(LoginServerTest, AcceptedLogonGetsReplyListsAndFinishThenTheServerWaitsForTheClose) {
    std::unique_ptr<LoginClient> client = signIn("abc", "secret");
    // The finish packet (1, 102) comes last, so once it is seen the whole sequence has arrived.
    ASSERT_TRUE(client->pumpUntilReceived(1, 102));

    std::vector<Packet> expected = {{1, 100, 0}};
    const std::vector<Packet> lists = listPackets({4 * 64});
    expected.insert(expected.end(), lists.begin(), lists.end());
    expected.push_back({1, 102, 0});
    std::vector<Packet> got = packetsOf(client->received());
    ASSERT_EQ(expected.size(), got.size());
    // Zeroing only the first size keeps every other packet's size in the comparison.
    got[0].size = 0;  // the reply's size depends on its items, checked below
    EXPECT_EQ(expected, got);

    const servers_test::ClientLogonReply reply =
        servers_test::readClientLogonReply(client->find(1, 100)->body);
    EXPECT_EQ(7, reply.face);
    EXPECT_EQ(1, reply.gender);
    EXPECT_EQ(AccountBook::kFirstUserId, reply.userId);
    EXPECT_EQ((std::vector<std::uint16_t>{3, 11, 15, 307, 14}), reply.itemTypes);
    EXPECT_EQ("玩家一", reply.nickname);
    EXPECT_EQ(12345, reply.coins);
    EXPECT_EQ(0, reply.gift);
    EXPECT_EQ("13800138000", reply.mobile);

    const std::vector<servers_test::ClientRoom> rooms =
        servers_test::readClientRooms(client->find(2, 103)->body);
    ASSERT_EQ(4u, rooms.size());
    EXPECT_EQ(211, rooms[0].kind);
    EXPECT_EQ(218, rooms[1].kind);
    EXPECT_EQ("zjf中级", rooms[1].name);
    EXPECT_EQ(30002, rooms[2].port);
    EXPECT_EQ("127.0.0.1", rooms[3].address);

    // The server holds the connection until the client closes it.
    EXPECT_FALSE(server->waitForEndedSessions(1, milliseconds(100)));
    EXPECT_FALSE(client->closedByServer());
    client->close();
    // The client's close is what ends the session, so the record must say clientClosed.
    ASSERT_TRUE(server->waitForEndedSessions(1, kWatchdog));
    const LoginServer::SessionRecord record = server->endedSessions()[0];
    EXPECT_TRUE(record.clientClosed);
    ASSERT_TRUE(record.logon);
    EXPECT_TRUE(record.logon->wellFormed()) << record.logon->problem;
    EXPECT_TRUE(record.logon->carriedKey);
    EXPECT_EQ("abc", record.logon->account);
    // The record keeps the password only as its MD5 hex digest.
    EXPECT_EQ(md5Hex("secret"), record.logon->passwordDigest);
}

TEST_F(LoginServerTest, ManyRoomsComeInPacketsOf63) {
    server->setRooms(sampleRooms(70));
    std::unique_ptr<LoginClient> client = signIn("abc", "secret");
    ASSERT_TRUE(client->pumpUntilReceived(1, 102));
    std::vector<Packet> roomPackets;
    std::vector<servers_test::ClientRoom> rooms;
    for (const NetEvent& event : client->received()) {
        if (event.mainCmd != 2 || event.subCmd != 103) continue;
        roomPackets.push_back({2, 103, event.body.size()});
        for (const auto& room : servers_test::readClientRooms(event.body)) rooms.push_back(room);
    }
    // 70 rooms fill one packet of 63 records (4032 bytes) and a second of the remaining 7 (448
    // bytes).
    EXPECT_EQ((std::vector<Packet>{{2, 103, 63 * 64}, {2, 103, 7 * 64}}), roomPackets);
    ASSERT_EQ(70u, rooms.size());
    // Server ids run 100 to 169 across both packets, so the split keeps the rooms in order.
    for (std::size_t i = 0; i < rooms.size(); ++i) EXPECT_EQ(100 + i, rooms[i].serverId);
}

TEST_F(LoginServerTest, UnknownAccountAndWrongPasswordGetTheSameRefusalAndNoLists) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"abc", "wrong"},
                                                                    {"nobody", "secret"}};
    std::size_t sessions = 0;
    for (const auto& [account, password] : cases) {
        SCOPED_TRACE(account + "/" + password);
        std::unique_ptr<LoginClient> client = signIn(account, password);
        ASSERT_TRUE(client->pumpUntilReceived(1, 101));
        // The extra 100 ms lets any list packet arrive, so a count of one shows that none followed
        // the refusal.
        client->pumpFor(milliseconds(100));
        const std::vector<NetEvent> received = client->received();
        ASSERT_EQ(1u, received.size());
        const std::vector<std::uint8_t>& body = received[0].body;
        // The refusal body is a 32-bit code, then the GBK text, then a terminating zero byte; the
        // text is the bytes between offset 4 and the last byte.
        EXPECT_EQ(LoginServer::kRefusedCode, test_support::readLe32(body.data()));
        EXPECT_EQ(0, body.back());
        EXPECT_EQ("帐号不存在或密码错误，请重新输入！",
                  gbkToUtf8(std::string(body.begin() + 4, body.end() - 1)).value());
        client->close();
        // Both cases use the fixture's server, so the ended-session count grows by one per case:
        // 1, then 2.
        ASSERT_TRUE(server->waitForEndedSessions(++sessions, kWatchdog));
        EXPECT_TRUE(server->endedSessions().back().clientClosed);
    }
}

TEST_F(LoginServerTest, BrokenLogonIsDroppedWithOneLogLine) {
    std::vector<std::uint8_t> body = servers_test::clientLogonBody("abc", "secret");
    body[80] = 2;  // a machine identifier of another kind
    // Capture begins before the connect, so any line the server writes about this session is
    // caught.
    test_support::StandardOutputCapture capture;
    LoginClient client(cipher);
    ASSERT_TRUE(client.connect(server->port()));
    ASSERT_TRUE(client.send(1, 1, body));
    ASSERT_TRUE(client.pumpUntilClosed());
    EXPECT_TRUE(client.received().empty());
    ASSERT_TRUE(server->waitForEndedSessions(1, kWatchdog));
    const LoginServer::SessionRecord record = server->endedSessions()[0];
    ASSERT_TRUE(record.logon);
    EXPECT_NE(std::string::npos, record.logon->problem.find("kind 1"));

    std::vector<std::string> serverLines;
    for (const std::string& line : capture.lines())
        if (line.rfind("login server:", 0) == 0) serverLines.push_back(line);
    ASSERT_EQ(1u, serverLines.size()) << capture.text();
    EXPECT_NE(std::string::npos, serverLines[0].find("dropped a logon"));
    // The log never holds the password's digest.
    EXPECT_EQ(std::string::npos, capture.text().find(md5Hex("secret")));
}

TEST_F(LoginServerTest, ClientThatNeverSpeaksIsClosedAfterTheLogonWait) {
    // A separate server with the default clock and a short logon wait; the fixture's patient
    // server takes no part.
    LoginServer::Options options;
    options.logonWait = kShortWait;
    LoginServer impatient(cipher, accounts, options);
    ASSERT_TRUE(impatient.start());
    LoginClient client(cipher);
    // The server's wait begins at its accept, which follows the start of the client's connect.
    // The logon wait is the server socket's own time-out, on the machine's clock; this is a
    // lower bound only: a loaded machine lengthens the wait, never shortens it, so only a
    // server that closes early fails here.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.connect(impatient.port()));
    ASSERT_TRUE(client.pumpUntilClosed());
    EXPECT_GE(std::chrono::steady_clock::now() - start, kShortWait);
    ASSERT_TRUE(impatient.waitForEndedSessions(1, kWatchdog));
    // The client never spoke, so the record holds no logon.
    EXPECT_FALSE(impatient.endedSessions()[0].logon);
}

TEST_F(LoginServerTest, GiftIsAnnouncedOnceWithTheCoinsIncluded) {
    Account poor;
    poor.account = "poor";
    poor.nickname = "穷人";
    poor.coins = 100;
    poor.gift = 500;
    ASSERT_EQ(AccountBook::AddResult::Added, accounts.add(poor, "pw"));
    // One (gift, coins) pair per successive logon: the first reports the 500 gift with coins
    // already raised from 100 to 600, the second no gift and the same 600 coins.
    const std::vector<std::pair<std::int32_t, std::int64_t>> expected = {{500, 600}, {0, 600}};
    for (const auto& [gift, coins] : expected) {
        std::unique_ptr<LoginClient> client = signIn("poor", "pw");
        ASSERT_TRUE(client->pumpUntilReceived(1, 102));
        const servers_test::ClientLogonReply reply =
            servers_test::readClientLogonReply(client->find(1, 100)->body);
        EXPECT_EQ(gift, reply.gift);
        EXPECT_EQ(coins, reply.coins);
        // No bound number: no item 307 (an empty item would end the client's reading).
        EXPECT_EQ((std::vector<std::uint16_t>{3, 11, 15, 14}), reply.itemTypes);
    }
}

TEST_F(LoginServerTest, ScriptedServersSendWhatTheScriptSays) {
    LogonSuccess mix;
    mix.face = 3;
    mix.userId = 42;
    // The gift item declares 100 bytes, more than the body holds after it, so the client's reader
    // stops there and lists no gift item in the final check.
    LogonItem pastTheBody = giftItem(1);
    pastTheBody.declaredSize = 100;
    mix.items = {nicknameItem(std::string(20, 'n') + "长长长长长长长长"),  // 36 GBK bytes
                 mobileItem("123456789012345"), rawItem(kItemLogged, {9}), rawItem(999, {1, 2}),
                 pastTheBody};
    const std::vector<std::uint8_t> mixBody = logonSuccessBody(mix);
    const std::vector<std::uint8_t> refusal = logonErrorBody(5, "该帐号已被冻结");

    // closedByServer chooses how the loop waits: for the server's close, or for the last expected
    // packet and then a client close.
    struct Case {
        const char* name;
        LoginScript script;
        std::vector<Packet> expected;
        bool closedByServer;
    };
    const LoginStep logon = LoginStep::awaitLogon();
    const LoginStep waitClose = LoginStep::awaitClientClose();
    // The script closes after the lists, so this case expects the reply and lists but no finish
    // (1, 102).
    std::vector<Packet> closeBeforeFinish = {{1, 100, mixBody.size()}};
    const std::vector<Packet> lists = listPackets({4 * 64});
    closeBeforeFinish.insert(closeBeforeFinish.end(), lists.begin(), lists.end());
    // Every case with closedByServer false has a non-empty expected list, which the loop needs for
    // expected.back().
    const std::vector<Case> cases = {
        {"item mix",
         {logon, LoginStep::send(1, 100, mixBody), LoginStep::finish(), waitClose},
         {{1, 100, mixBody.size()}, {1, 102, 0}},
         false},
        {"refusal in GBK",
         {logon, LoginStep::send(1, 101, refusal), waitClose},
         {{1, 101, refusal.size()}},
         false},
        {"4-byte refusal",
         {logon, LoginStep::send(1, 101, {0, 0, 0, 0}), waitClose},
         {{1, 101, 4}},
         false},
        {"19-byte success",
         {logon, LoginStep::send(1, 100, std::vector<std::uint8_t>(19)), waitClose},
         {{1, 100, 19}},
         false},
        {"sub 103 of main 1 and main 7",
         {logon, LoginStep::send(1, 103, {1}), LoginStep::send(7, 1, {1, 2}), waitClose},
         {{1, 103, 1}, {7, 1, 2}},
         false},
        {"records of the wrong size",
         {logon, LoginStep::send(2, 100, std::vector<std::uint8_t>(39)),
          LoginStep::send(2, 103, std::vector<std::uint8_t>(65)),
          LoginStep::send(3, 100, std::vector<std::uint8_t>(3)), waitClose},
         {{2, 100, 39}, {2, 103, 65}, {3, 100, 3}},
         false},
        {"list split in two packets",
         {logon, LoginStep::roomLists(3), LoginStep::finish(), waitClose},
         [] {
             // roomLists(3) puts at most three rooms in a packet, so the fixture's four rooms go
             // out as 3 * 64 and 64 bytes.
             std::vector<Packet> packets = listPackets({3 * 64, 64});
             packets.push_back({1, 102, 0});
             return packets;
         }(),
         false},
        {"silence", {logon, LoginStep::awaitClientClose(kShortWait)}, {}, true},
        {"close at accept", {LoginStep::close()}, {}, true},
        {"close before finish",
         {logon, LoginStep::send(1, 100, mixBody), LoginStep::roomLists(), LoginStep::close()},
         closeBeforeFinish,
         true},
        {"reset after the logon", {logon, LoginStep::reset()}, {}, true},
    };

    std::size_t sessions = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each iteration waits for its session to end before the next script is set.
        server->setScript(c.script);
        LoginClient client(cipher);
        ASSERT_TRUE(client.connect(server->port()));
        // The result is not checked: under "close at accept" the server may close before the logon
        // is sent.
        client.sendLogon("abc", "secret");
        if (c.closedByServer) {
            ASSERT_TRUE(client.pumpUntilClosed());
        } else {
            ASSERT_TRUE(
                client.pumpUntilReceived(c.expected.back().mainCmd, c.expected.back().subCmd));
            // 50 ms more catches any packet sent after the last expected one, which the comparison
            // would then show.
            client.pumpFor(milliseconds(50));
            EXPECT_FALSE(client.closedByServer());
            client.close();
        }
        EXPECT_EQ(c.expected, packetsOf(client.received()));
        ASSERT_TRUE(server->waitForEndedSessions(++sessions, kWatchdog));
        // For every case the record's clientClosed is the opposite of the server closing.
        EXPECT_EQ(!c.closedByServer, server->endedSessions().back().clientClosed);
    }

    // What the client made of the mix: the first 32 bytes of the nickname and 11 of the
    // number are the client's to cut; its reader stops at the item past the body.
    server->setScript({logon, LoginStep::send(1, 100, mixBody), waitClose});
    LoginClient client(cipher);
    ASSERT_TRUE(client.connect(server->port()));
    client.sendLogon("abc", "secret");
    ASSERT_TRUE(client.pumpUntilReceived(1, 100));
    // The client receives the scripted body byte for byte; only its reading of the items differs.
    EXPECT_EQ(mixBody, client.find(1, 100)->body);
    EXPECT_EQ((std::vector<std::uint16_t>{3, 307, 14, 999}),
              servers_test::readClientLogonReply(client.find(1, 100)->body).itemTypes);
}

TEST_F(LoginServerTest, PauseHoldsTheNextPacketBack) {
    const milliseconds delay{250};
    server->setScript({LoginStep::awaitLogon(), LoginStep::pause(delay), LoginStep::finish(),
                       LoginStep::awaitClientClose()});
    LoginClient client(cipher);
    ASSERT_TRUE(client.connect(server->port()));
    // Timed from before the logon is sent, so the elapsed time is a lower bound on the server's
    // pause.
    const auto sent = std::chrono::steady_clock::now();
    client.sendLogon("abc", "secret");
    ASSERT_TRUE(client.pumpUntilReceived(1, 102));
    EXPECT_GE(std::chrono::steady_clock::now() - sent, delay);
}

TEST_F(LoginServerTest, APauseOnAManualClockLastsUntilTheClockHasMovedPastIt) {
    constexpr auto kPause = std::chrono::minutes(5);
    constexpr auto kStep = std::chrono::minutes(1);
    // The server's pauses run on this clock, which moves only when the test advances it.
    ManualServerClock clock;
    LoginServer::Options options;
    options.clock = &clock;
    LoginServer paused(cipher, accounts, options);
    paused.setScript({LoginStep::awaitLogon(), LoginStep::pause(kPause), LoginStep::finish(),
                      LoginStep::awaitClientClose()});
    ASSERT_TRUE(paused.start());
    LoginClient client(cipher);
    ASSERT_TRUE(client.connect(paused.port()));
    client.sendLogon("abc", "secret");
    ASSERT_TRUE(paused.waitForLogons(1, kWatchdog));
    // The pause starts once the logon is read; the clock is moved a minute at a time until the
    // end of the logon comes, which it cannot before the clock has passed the whole pause
    // (however late the pause began). On real time the watchdog would end the wait.
    int steps = 0;
    // Real time only bounds the loop; the pause itself ends by clock steps.
    const auto watchdog = std::chrono::steady_clock::now() + kWatchdog;
    while (!client.find(1, 102)) {
        ASSERT_LT(std::chrono::steady_clock::now(), watchdog)
            << "the end of the logon after the pause, " << steps << " minutes on";
        clock.advance(kStep);
        ++steps;
        client.pumpFor(milliseconds(20));
    }
    // kPause / kStep is 5, so at least five one-minute steps must have passed.
    EXPECT_GE(steps, kPause / kStep);
}

TEST_F(LoginServerTest, StopEndsSessionsInProgressAtOnce) {
    server->setScript({LoginStep::awaitLogon(), LoginStep::pause(std::chrono::minutes(5))});
    std::vector<std::unique_ptr<LoginClient>> clients;
    // Each session reads its logon and then pauses for five minutes, so all three are still
    // running when stop is called.
    for (int i = 0; i < 3; ++i) clients.push_back(signIn("abc", "secret"));
    ASSERT_TRUE(server->waitForLogons(3, kWatchdog));

    // Taken before the stop, so the late client aims at the port the server had been listening on.
    const std::uint16_t port = server->port();
    const auto start = std::chrono::steady_clock::now();
    server->stop();
    // Far below the sessions' five-minute pause, however slow the machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
    for (const std::unique_ptr<LoginClient>& client : clients)
        EXPECT_TRUE(client->pumpUntilClosed());
    EXPECT_EQ(3u, server->endedSessions().size());
    LoginClient late(cipher);
    // The failed connect shows that stop also closed the listening socket.
    EXPECT_FALSE(late.connect(port));
}

TEST_F(LoginServerTest, ConnectionsPastTheLimitAreClosedAtOnce) {
    LoginServer::Options options = patientOptions();
    // Only two sessions at a time; a third connection is accepted and closed at once.
    options.maxSessions = 2;
    LoginServer small(cipher, accounts, options);
    ASSERT_TRUE(small.start());
    std::vector<std::unique_ptr<LoginClient>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(std::make_unique<LoginClient>(cipher));
        ASSERT_TRUE(held.back()->connect(small.port()));
    }
    LoginClient extra(cipher);
    ASSERT_TRUE(extra.connect(small.port()));
    // The held clients have sent nothing yet, so the limit counts open connections, not logons.
    ASSERT_TRUE(extra.pumpUntilClosed());

    // The held ones are still served.
    for (const std::unique_ptr<LoginClient>& client : held) {
        // patientOptions keeps these idle clients from timing out while the extra one is refused.
        ASSERT_TRUE(client->sendLogon("abc", "secret"));
        EXPECT_TRUE(client->pumpUntilReceived(1, 102));
    }
}
