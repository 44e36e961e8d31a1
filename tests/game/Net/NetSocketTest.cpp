#include "game/Net/NetSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servers/LoopbackServer.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/PeerFlood.h"
#include "tests/support/RecordingNetDelegate.h"
#include "tests/support/StandardOutputCapture.h"
#include "tests/support/StateWait.h"
#include "tests/support/TestCipherSettings.h"
#include "tests/support/UnansweringListener.h"

using servers::LoopbackServer;
using servers::PeerConnection;
using servers::PeerPacket;
using test_support::kWatchdog;
using test_support::NetEvent;
using test_support::PeerFlood;
using test_support::RecordingNetDelegate;
using test_support::UnansweringListener;

namespace {

// A host name that cannot be resolved and is refused before any query leaves the machine: a
// label of more than 63 characters cannot be put into a name-server request at all.
const std::string kUnresolvableHost = std::string(64, 'x') + ".invalid";

std::vector<std::uint8_t> bytesOf(int size, int salt) {
    std::vector<std::uint8_t> bytes(size);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + salt);
    return bytes;
}

class NetSocketTest : public ::testing::Test {
  protected:
    NetSocketTest()
        : settings(test_support::makeTestCipherSettings()), server(settings), socket(settings) {
        socket.setDelegate(&owner);
    }

    ~NetSocketTest() override {
        socket.setDelegate(nullptr);
        socket.close(false, true);
    }

    // Connects the socket to the loopback server and accepts the connection there.
    std::unique_ptr<PeerConnection> connectPeer() {
        EXPECT_TRUE(server.isListening());
        EXPECT_GE(socket.connect("127.0.0.1", server.port()), 0);
        return server.accept(kWatchdog);
    }

    // The client speaks first on every connection; after this both streams are keyed.
    void logon(PeerConnection& peer) {
        ASSERT_TRUE(socket.sendData(1, 1, "logon", 5));
        ASSERT_TRUE(peer.receive(kWatchdog).has_value());
    }

    // Connects, lets the server act on its end, then waits until the close has reached the
    // owner and the receive thread has ended.
    void runUntilClosed(const std::function<void(PeerConnection&)>& serverSide) {
        std::unique_ptr<PeerConnection> peer = connectPeer();
        ASSERT_TRUE(peer);
        serverSide(*peer);
        ASSERT_TRUE(pumpUntilClosed());
        socket.close(false, true);
    }

    bool pumpUntilReceived(std::size_t count) {
        return owner.pumpUntil(
            socket, [&] { return owner.received().size() >= count; }, kWatchdog);
    }

    bool pumpUntilClosed() {
        return owner.pumpUntil(
            socket, [&] { return owner.count(NetEvent::Kind::Close) > 0; }, kWatchdog);
    }

    // Waits, without pumping, until the receive thread has queued `packets` packets.
    ::testing::AssertionResult waitUntilQueued(std::size_t packets) {
        return test_support::waitFor(
            std::to_string(packets) + " packets queued by the receive thread",
            [&] { return socket.queueStats().packets >= packets; });
    }

    PacketCipherSettings settings;
    LoopbackServer server;
    NetSocket socket;
    RecordingNetDelegate owner;
};

}  // namespace

TEST_F(NetSocketTest, FirstPacketCarriesTheKeyAndLaterOnesDoNot) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    EXPECT_EQ(1, owner.count(NetEvent::Kind::ConnectSuccess));

    const std::vector<std::uint8_t> body = bytesOf(76, 1);
    ASSERT_TRUE(socket.sendData(1, 2, body.data(), 76));
    std::optional<PeerPacket> first = peer->receive(kWatchdog);
    ASSERT_TRUE(first);
    EXPECT_EQ(88, first->wireSize);
    EXPECT_TRUE(first->carriedKey);
    EXPECT_TRUE(first->checkMatched);
    EXPECT_EQ(1, first->mainCmd);
    EXPECT_EQ(2, first->subCmd);
    EXPECT_EQ(body, first->body);

    ASSERT_TRUE(socket.sendData(3, 4, body.data(), 10));
    std::optional<PeerPacket> second = peer->receive(kWatchdog);
    ASSERT_TRUE(second);
    EXPECT_EQ(18, second->wireSize);
    EXPECT_FALSE(second->carriedKey);
    EXPECT_TRUE(second->checkMatched);
    EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + 10), second->body);
}

// A packet sent right after another leaves at once, by both ways of connecting: the kernel does
// not hold it back until the room has acknowledged the one before, which a room with nothing to
// answer does only after its delayed-acknowledgement timer.
TEST_F(NetSocketTest, EachWayOfConnectingSendsAPacketWithoutWaitingForTheLastOnesAck) {
    const struct {
        const char* name;
        std::function<void(NetSocket&)> connect;
    } ways[] = {
        {"connect", [&](NetSocket& s) { EXPECT_GE(s.connect("127.0.0.1", server.port()), 0); }},
        {"startConnect",
         [&](NetSocket& s) {
             const int before = owner.count(NetEvent::Kind::ConnectSuccess);
             s.startConnect("127.0.0.1", server.port());
             EXPECT_TRUE(owner.pumpUntil(
                 s, [&] { return owner.count(NetEvent::Kind::ConnectSuccess) > before; },
                 kWatchdog));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        way.connect(socket);
        std::unique_ptr<PeerConnection> peer = server.accept(kWatchdog);
        ASSERT_TRUE(peer);
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        ASSERT_EQ(0, getsockopt(socket.descriptor(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size));
        EXPECT_NE(0, noDelay) << "Nagle's algorithm is still on for the client's end";
        socket.close(false, true);
    }
}

TEST_F(NetSocketTest, UnregisteredHeadOnlyPacketIsDroppedAndTheNextStillDecodes) {
    socket.registerCommand(2, 101);
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);

    const std::vector<std::uint8_t> body = bytesOf(333, 9);
    ASSERT_TRUE(peer->send(2, 100));
    ASSERT_TRUE(peer->send(2, 101));
    ASSERT_TRUE(peer->send(3, 5, body));
    ASSERT_TRUE(pumpUntilReceived(2));

    const std::vector<NetEvent> received = owner.received();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(2, received[0].mainCmd);
    EXPECT_EQ(101, received[0].subCmd);
    EXPECT_TRUE(received[0].body.empty());
    EXPECT_EQ(3, received[1].mainCmd);
    EXPECT_EQ(5, received[1].subCmd);
    EXPECT_EQ(body, received[1].body);
}

TEST_F(NetSocketTest, HeartbeatIsAnsweredAndNeverReachesTheOwner) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);

    // A heartbeat before the client has spoken: its answer is the connection's first packet.
    ASSERT_TRUE(peer->send(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT));
    std::optional<PeerPacket> answer;
    ASSERT_TRUE(owner.pumpUntil(
        socket, [&] { return (answer = peer->receive(std::chrono::milliseconds(1))).has_value(); },
        kWatchdog));
    EXPECT_EQ(MAIN_NET_CONTROL, answer->mainCmd);
    EXPECT_EQ(SUB_NET_HEARTBEAT, answer->subCmd);
    EXPECT_EQ(12, answer->wireSize);
    EXPECT_TRUE(answer->carriedKey);

    ASSERT_TRUE(peer->send(MAIN_NET_CONTROL, SUB_NET_HEARTBEAT));
    ASSERT_TRUE(peer->send(3, 7, bytesOf(5, 3)));
    ASSERT_TRUE(pumpUntilReceived(1));
    answer = peer->receive(kWatchdog);
    ASSERT_TRUE(answer);
    EXPECT_EQ(8, answer->wireSize);
    EXPECT_TRUE(answer->checkMatched);

    const std::vector<NetEvent> received = owner.received();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ(3, received[0].mainCmd);
    EXPECT_EQ(bytesOf(5, 3), received[0].body);
}

TEST_F(NetSocketTest, HeadAnnouncingMoreThanAPacketClosesTheConnection) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);
    const std::uint8_t head[8] = {0x88, 0x13, 0, 0x63, 0, 0, 0, 0};  // wSize 5000
    ASSERT_TRUE(peer->sendRaw(head, sizeof head));
    ASSERT_TRUE(pumpUntilClosed());
    EXPECT_TRUE(peer->waitForClientClose(kWatchdog));
    EXPECT_TRUE(owner.received().empty());
}

TEST_F(NetSocketTest, ServerCloseIsReportedOnceAfterThePacketsBeforeIt) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);
    ASSERT_TRUE(peer->send(4, 1, bytesOf(20, 1)));
    ASSERT_TRUE(peer->send(4, 2, bytesOf(4000, 2)));
    peer->close();
    ASSERT_TRUE(pumpUntilClosed());

    // A second close, from the owner this time, finds the connection already closed.
    socket.close(true, true);
    socket.processMessages();
    const std::vector<NetEvent>& events = owner.events();
    ASSERT_EQ(4u, events.size());
    EXPECT_EQ(NetEvent::Kind::ConnectSuccess, events[0].kind);
    EXPECT_EQ(1, events[1].subCmd);
    EXPECT_EQ(2, events[2].subCmd);
    EXPECT_EQ(NetEvent::Kind::Recv, events[2].kind);
    EXPECT_EQ(bytesOf(4000, 2), events[2].body);
    EXPECT_EQ(NetEvent::Kind::Close, events[3].kind);
    EXPECT_EQ(0, events[3].mainCmd);
    EXPECT_EQ(0, events[3].subCmd);
}

TEST_F(NetSocketTest, DoubleCloseByTheOwnerQueuesOneNotice) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    socket.close(true, false);
    socket.close(true, true);
    socket.processMessages();
    socket.processMessages();
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
    EXPECT_TRUE(peer->waitForClientClose(kWatchdog));
}

TEST_F(NetSocketTest, ThirtyOneSecondsOfSilenceAfterTheFirstReadCloses) {
    std::atomic<std::int64_t> now{1000};
    socket.setClock([&now] { return now.load(); });
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);

    // Nothing read yet on this connection: silence does not count.
    now = 100000;
    socket.processMessages();
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));

    ASSERT_TRUE(peer->send(6, 6, bytesOf(3, 0)));
    ASSERT_TRUE(pumpUntilReceived(1));
    now = 100000 + 30999;
    socket.processMessages();
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));

    now = 100000 + 31000;
    socket.processMessages();  // closes and delivers the notice in the same pump
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
    EXPECT_TRUE(peer->waitForClientClose(kWatchdog));
}

// A default clock is the clock of every socket made while it is set, from its first
// connection on (a scene connects while it is made, before setClock could reach it).
TEST_F(NetSocketTest, ASocketMadeWhileADefaultClockIsSetMeasuresSilenceWithIt) {
    std::atomic<std::int64_t> now{1000};
    NetSocket::setDefaultClock([&now] { return now.load(); });
    NetSocket made(settings);
    NetSocket::setDefaultClock(nullptr);
    RecordingNetDelegate madeOwner;
    made.setDelegate(&madeOwner);
    ASSERT_GE(made.connect("127.0.0.1", server.port()), 0);
    std::unique_ptr<PeerConnection> peer = server.accept(kWatchdog);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->send(6, 6, bytesOf(3, 0)));
    ASSERT_TRUE(madeOwner.pumpUntil(
        made, [&] { return madeOwner.received().size() >= 1; }, kWatchdog));

    now = 1000 + 30999;
    made.processMessages();
    EXPECT_EQ(0, madeOwner.count(NetEvent::Kind::Close));
    now = 1000 + 31000;
    made.processMessages();
    EXPECT_EQ(1, madeOwner.count(NetEvent::Kind::Close));
    made.setDelegate(nullptr);
    made.close(false, true);
}

TEST_F(NetSocketTest, ConnectFailuresReportResolveAndConnectErrors) {
    EXPECT_EQ(NetSocket::CONNECT_FAILED, socket.connect("127.0.0.1", LoopbackServer::unusedPort()));
    EXPECT_EQ(NetSocket::CONNECT_RESOLVE_FAILED, socket.connect(kUnresolvableHost.c_str(), 80));
    EXPECT_EQ(NetSocket::CONNECT_RESOLVE_FAILED, socket.connect(nullptr, 80));
    EXPECT_TRUE(owner.events().empty());

    NetSocket unkeyed{PacketCipherSettings{}};
    EXPECT_EQ(NetSocket::CONNECT_FAILED, unkeyed.connect("127.0.0.1", server.port()));
}

TEST_F(NetSocketTest, SocketLayerWritesItsExactLogLines) {
    const std::string resolveError = gai_strerror(EAI_NONAME);
    const std::string kConnectedLines = "getaddrinfo ok\ncreate socket ok\nconnected\n";
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string expected;
    };
    const Case cases[] = {
        {"unresolvable host", [&] { socket.connect(kUnresolvableHost.c_str(), 80); },
         "getaddrinfo error: " + resolveError + "\n"},
        {"refused", [&] { socket.connect("127.0.0.1", LoopbackServer::unusedPort()); },
         "getaddrinfo ok\ncreate socket ok\ncan't connect to 127.0.0.1: Connection refused\n"},
        {"never answered",
         [&] {
             UnansweringListener silent;
             ASSERT_NE(0, silent.port());
             EXPECT_EQ(NetSocket::CONNECT_FAILED, socket.connect("127.0.0.1", silent.port()));
         },
         "getaddrinfo ok\ncreate socket ok\ncan't connect to 127.0.0.1: Connection timed out\n"},
        {"server closes", [&] { runUntilClosed([](PeerConnection& peer) { peer.close(); }); },
         kConnectedLines + "connection closed by socket!\nshutdown socket : 0\nnet thread exit!\n"},
        {"server resets", [&] { runUntilClosed([](PeerConnection& peer) { peer.abort(); }); },
         kConnectedLines + "recv error -1\nshutdown socket : -1\nnet thread exit!\n"},
        {"oversized head",
         [&] {
             runUntilClosed([](PeerConnection& peer) {
                 const std::uint8_t head[8] = {0x01, 0x10, 0, 0x63, 0, 0, 0, 0};  // wSize 4097
                 ASSERT_TRUE(peer.sendRaw(head, sizeof head));
             });
         },
         kConnectedLines + "err\nshutdown socket : 0\nnet thread exit!\n"},
        {"wrong check byte",
         [&] {
             runUntilClosed([&](PeerConnection& peer) {
                 logon(peer);
                 std::vector<std::uint8_t> wire = peer.scrambled(7, 7, bytesOf(9, 7));
                 wire[2] ^= 0x10;
                 ASSERT_TRUE(peer.sendRaw(wire.data(), wire.size()));
                 ASSERT_TRUE(pumpUntilReceived(1));
                 peer.close();
             });
         },
         kConnectedLines +
             "校验码错误\nconnection closed by socket!\nshutdown socket : 0\nnet thread exit!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner = RecordingNetDelegate();
        std::string output;
        {
            test_support::StandardOutputCapture capture;
            c.run();
            output = capture.text();
        }
        EXPECT_EQ(c.expected, output);
    }
}

TEST_F(NetSocketTest, SendWithoutAConnectionReportsTheError) {
    EXPECT_FALSE(socket.sendData(1, 1, "x", 1));
    ASSERT_EQ(1, owner.count(NetEvent::Kind::Error));
    EXPECT_EQ("NetLib: sendData error", owner.events()[0].text);
}

TEST_F(NetSocketTest, BodiesThatWouldOverflowTheSendBufferAreRefused) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    const std::vector<std::uint8_t> body = bytesOf(MAX_BODY_SIZE + 1, 4);

    EXPECT_FALSE(socket.sendData(1, 1, body.data(), MAX_FIRST_BODY_SIZE + 1));
    EXPECT_FALSE(socket.sendData(1, 1, body.data(), -1));
    ASSERT_TRUE(socket.sendData(1, 1, body.data(), MAX_FIRST_BODY_SIZE));
    EXPECT_FALSE(socket.sendData(1, 2, body.data(), MAX_BODY_SIZE + 1));
    ASSERT_TRUE(socket.sendData(1, 3, body.data(), MAX_BODY_SIZE));

    std::optional<PeerPacket> first = peer->receive(kWatchdog);
    ASSERT_TRUE(first);
    EXPECT_EQ(MAX_PACKET_SIZE, first->wireSize);
    EXPECT_EQ(1, first->subCmd);
    std::optional<PeerPacket> second = peer->receive(kWatchdog);
    ASSERT_TRUE(second);
    EXPECT_EQ(3, second->subCmd);
    EXPECT_TRUE(second->checkMatched);
    EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + MAX_BODY_SIZE), second->body);
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Error));
}

TEST_F(NetSocketTest, ReconnectingStartsAFreshScramblerAndRetiresTheOldConnection) {
    std::unique_ptr<PeerConnection> firstPeer = connectPeer();
    ASSERT_TRUE(firstPeer);
    logon(*firstPeer);

    // Connecting again while the first connection is open closes it without a notice.
    std::unique_ptr<PeerConnection> secondPeer = connectPeer();
    ASSERT_TRUE(secondPeer);
    EXPECT_TRUE(firstPeer->waitForClientClose(kWatchdog));
    ASSERT_TRUE(socket.sendData(1, 9, "again", 5));
    std::optional<PeerPacket> packet = secondPeer->receive(kWatchdog);
    ASSERT_TRUE(packet);
    EXPECT_TRUE(packet->carriedKey);
    EXPECT_TRUE(packet->checkMatched);
    EXPECT_EQ(std::vector<std::uint8_t>({'a', 'g', 'a', 'i', 'n'}), packet->body);

    ASSERT_TRUE(secondPeer->send(2, 2, bytesOf(9, 9)));
    ASSERT_TRUE(pumpUntilReceived(1));
    EXPECT_EQ(bytesOf(9, 9), owner.received()[0].body);
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
}

TEST_F(NetSocketTest, ReconnectingDropsWhatThePreviousConnectionLeftQueued) {
    std::unique_ptr<PeerConnection> firstPeer = connectPeer();
    ASSERT_TRUE(firstPeer);
    logon(*firstPeer);
    ASSERT_TRUE(firstPeer->send(1, 101, bytesOf(6, 1)));
    ASSERT_TRUE(firstPeer->send(1, 102, bytesOf(6, 2)));
    ASSERT_TRUE(waitUntilQueued(2));
    socket.close(true, true);  // a close notice queued behind them

    test_support::StandardOutputCapture output;
    std::unique_ptr<PeerConnection> secondPeer = connectPeer();
    ASSERT_TRUE(secondPeer);
    EXPECT_NE(std::string::npos,
              output.text().find("connect: 3 packets of the previous connection dropped"));
    EXPECT_EQ(0u, socket.queueStats().packets);

    logon(*secondPeer);
    ASSERT_TRUE(secondPeer->send(2, 7, bytesOf(4, 3)));
    ASSERT_TRUE(pumpUntilReceived(1));
    ASSERT_EQ(1u, owner.received().size());
    EXPECT_EQ(2, owner.received()[0].mainCmd);
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
}

// startConnect answers every attempt exactly once, through the pump, and never inside the call.
TEST_F(NetSocketTest, AnAttemptStartedInTheBackgroundIsAnsweredOnceByThePump) {
    struct Case {
        const char* name;
        std::function<void(NetSocket&)> start;
        NetEvent::Kind outcome;
        int result;  // OnConnectFailed's
    };
    NetSocket unkeyed{PacketCipherSettings{}};
    const Case cases[] = {
        {"a listening server", [&](NetSocket& s) { s.startConnect("127.0.0.1", server.port()); },
         NetEvent::Kind::ConnectSuccess, 0},
        {"refused", [](NetSocket& s) { s.startConnect("127.0.0.1", LoopbackServer::unusedPort()); },
         NetEvent::Kind::ConnectFailed, NetSocket::CONNECT_FAILED},
        {"unresolvable host", [](NetSocket& s) { s.startConnect(kUnresolvableHost.c_str(), 80); },
         NetEvent::Kind::ConnectFailed, NetSocket::CONNECT_RESOLVE_FAILED},
        {"no host", [](NetSocket& s) { s.startConnect(nullptr, 80); },
         NetEvent::Kind::ConnectFailed, NetSocket::CONNECT_RESOLVE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingNetDelegate caseOwner;
        socket.setDelegate(&caseOwner);
        c.start(socket);
        EXPECT_TRUE(socket.isConnecting());
        EXPECT_TRUE(caseOwner.events().empty()) << "no delegate call inside startConnect";
        ASSERT_TRUE(caseOwner.pumpUntil(
            socket, [&] { return !socket.isConnecting(); }, kWatchdog));
        // Nothing more comes of the attempt.
        socket.processMessages();
        ASSERT_EQ(1u, caseOwner.events().size());
        EXPECT_EQ(c.outcome, caseOwner.events()[0].kind);
        EXPECT_EQ(c.result, caseOwner.events()[0].connectResult);
        EXPECT_EQ(c.outcome == NetEvent::Kind::ConnectSuccess, socket.descriptor() >= 0);
        socket.setDelegate(nullptr);
        socket.close(false, true);
        std::unique_ptr<PeerConnection> accepted = server.accept(std::chrono::milliseconds(0));
    }

    RecordingNetDelegate unkeyedOwner;
    unkeyed.setDelegate(&unkeyedOwner);
    unkeyed.startConnect("127.0.0.1", server.port());
    ASSERT_TRUE(unkeyedOwner.pumpUntil(
        unkeyed, [&] { return !unkeyed.isConnecting(); }, kWatchdog));
    ASSERT_EQ(1u, unkeyedOwner.events().size());
    EXPECT_EQ(NetSocket::CONNECT_FAILED, unkeyedOwner.events()[0].connectResult);
    unkeyed.setDelegate(nullptr);
}

// The owner hears of the connection before anything the server sends on it, and the
// connection works as one made by connect().
TEST_F(NetSocketTest, TheSuccessOfABackgroundAttemptComesBeforeTheServersFirstPackets) {
    socket.startConnect("127.0.0.1", server.port());
    std::unique_ptr<PeerConnection> peer = server.accept(kWatchdog);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(peer->send(3, 4, bytesOf(5, 1)));
    ASSERT_TRUE(waitUntilQueued(2));
    ASSERT_TRUE(pumpUntilReceived(1));
    ASSERT_EQ(2u, owner.events().size());
    EXPECT_EQ(NetEvent::Kind::ConnectSuccess, owner.events()[0].kind);
    EXPECT_EQ(NetEvent::Kind::Recv, owner.events()[1].kind);
    EXPECT_EQ(bytesOf(5, 1), owner.events()[1].body);

    logon(*peer);
    peer->close();
    ASSERT_TRUE(pumpUntilClosed());
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
}

// The fault this guards against: an address that never answers held the caller 3 s inside the
// connect, and a frame loop with it. The verdict is that the owner pumped again and again while
// the attempt ran (a held caller pumps once, after it); the longest call is only reported.
TEST_F(NetSocketTest, AnAddressThatNeverAnswersHoldsNeitherTheStartNorThePump) {
    UnansweringListener silent;
    ASSERT_NE(0, silent.port());
    test_support::StandardOutputCapture output;
    using Clock = std::chrono::steady_clock;
    auto longest = Clock::duration::zero();
    const auto timed = [&](const std::function<void()>& call) {
        const auto start = Clock::now();
        call();
        longest = std::max(longest, Clock::now() - start);
    };

    timed([&] { socket.startConnect("127.0.0.1", silent.port()); });
    int pumps = 0;
    ASSERT_TRUE(test_support::waitFor(
        "the attempt to end", [&] { return !socket.isConnecting(); },
        [&] {
            timed([&] { socket.processMessages(); });
            ++pumps;
        }));
    EXPECT_GT(pumps, 1) << "the attempt ended while the pump was held; the longest call took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()
                        << " ms";
    ASSERT_EQ(1u, owner.events().size());
    EXPECT_EQ(NetSocket::CONNECT_FAILED, owner.events()[0].connectResult);
    EXPECT_NE(std::string::npos,
              output.text().find("can't connect to 127.0.0.1: Connection timed out\n"));
}

// A close (or the end of the socket) while an attempt runs stops it at once, and the owner
// hears nothing more of it: neither its outcome nor a close.
TEST_F(NetSocketTest, ClosingDuringAnAttemptCancelsItAndTheOwnerHearsNothingOfIt) {
    UnansweringListener silent;
    ASSERT_NE(0, silent.port());
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"close while the address is tried",
         [&] {
             socket.startConnect("127.0.0.1", silent.port());
             socket.close(true, true);
         }},
        {"the socket goes while the address is tried",
         [&] {
             RecordingNetDelegate goingOwner;
             NetSocket going(settings);
             going.setDelegate(&goingOwner);
             going.startConnect("127.0.0.1", silent.port());
         }},
        {"close once connected, before the owner was told",
         [&] {
             socket.startConnect("127.0.0.1", server.port());
             std::unique_ptr<PeerConnection> peer = server.accept(kWatchdog);
             ASSERT_TRUE(peer);
             ASSERT_TRUE(peer->send(3, 4, bytesOf(5, 1)));
             ASSERT_TRUE(waitUntilQueued(2));
             socket.close(true, true);
             EXPECT_TRUE(peer->waitForClientClose(kWatchdog));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::StandardOutputCapture output;
        c.run();
        EXPECT_FALSE(socket.isConnecting());
        socket.processMessages();
        EXPECT_TRUE(owner.events().empty());
        EXPECT_EQ(0u, socket.queueStats().packets);
        const std::string log = output.text();
        EXPECT_NE(std::string::npos, log.find("connect: the attempt is cancelled\n"));
        EXPECT_EQ(std::string::npos, log.find("Connection timed out"));
    }

    // The socket is idle again: the next attempt connects.
    socket.startConnect("127.0.0.1", server.port());
    ASSERT_TRUE(owner.pumpUntil(
        socket, [&] { return !socket.isConnecting(); }, kWatchdog));
    EXPECT_EQ(1, owner.count(NetEvent::Kind::ConnectSuccess));
}

// SIGUSR1 with a handler that interrupts system calls (no restart). blockHere() keeps it off
// the test's thread, so that it lands on the socket's receive thread.
class InterruptingSignal {
  public:
    InterruptingSignal() {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR1, &action, &_previousAction);
    }
    ~InterruptingSignal() {
        pthread_sigmask(SIG_SETMASK, &_previousMask, nullptr);
        sigaction(SIGUSR1, &_previousAction, nullptr);
    }
    // Keeps the signal away from the calling thread from now on.
    void blockHere() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR1);
        pthread_sigmask(SIG_BLOCK, &set, &_previousMask);
    }

  private:
    struct sigaction _previousAction {};
    sigset_t _previousMask{};
};

TEST_F(NetSocketTest, SignalsDuringAReadDoNotBreakThePacket) {
    InterruptingSignal signal;
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);
    // The receive thread started before the block, so the signal is delivered to it alone.
    signal.blockHere();

    const std::vector<std::uint8_t> body = bytesOf(100, 6);
    const std::vector<std::uint8_t> wire = peer->scrambled(9, 1, body);
    ASSERT_TRUE(peer->sendRaw(wire.data(), 50));
    // Real time must pass here: the pauses spread the signals over the time the receive thread
    // waits in the read for the rest of the packet. However long they really take, the verdict
    // is the same (the packet arrives whole, the connection stays).
    for (int i = 0; i < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        kill(getpid(), SIGUSR1);
    }
    ASSERT_TRUE(peer->sendRaw(wire.data() + 50, wire.size() - 50));
    ASSERT_TRUE(pumpUntilReceived(1));
    EXPECT_EQ(body, owner.received()[0].body);
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
}

// Standard input closed for the life of the object, so that the next descriptor is 0.
class StandardInputClosed {
  public:
    StandardInputClosed() : _saved(dup(0)) { ::close(0); }
    ~StandardInputClosed() {
        dup2(_saved, 0);
        ::close(_saved);
    }

  private:
    int _saved;
};

TEST_F(NetSocketTest, DescriptorZeroIsAnOrdinaryConnection) {
    StandardInputClosed stdinClosed;
    ASSERT_EQ(0, socket.connect("127.0.0.1", server.port()));
    std::unique_ptr<PeerConnection> peer = server.accept(kWatchdog);
    ASSERT_TRUE(peer);
    logon(*peer);
    ASSERT_TRUE(peer->send(5, 5, bytesOf(12, 5)));
    ASSERT_TRUE(pumpUntilReceived(1));

    socket.close(true, true);
    socket.processMessages();
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
    EXPECT_TRUE(peer->waitForClientClose(kWatchdog));
}

// Kernel buffers of a hostile server's connection made small, so that a server that stops
// reading, or a flood the client stops reading, fills them within a few kilobytes. (A tiny
// receive buffer would crawl on zero-window probes; 64 KiB keeps the stream flowing.)
constexpr int kTinyBuffer = 1;  // the system rounds it up to its minimum
constexpr int kSmallReceiveBuffer = 64 * 1024;

bool setBufferSize(int fd, int option, int bytes) {
    return setsockopt(fd, SOL_SOCKET, option, &bytes, sizeof bytes) == 0;
}

// A flood packet whose 4-byte body numbers it, padded to bodySize with a pattern of the number.
PeerFlood::Packet numberedPacket(std::size_t index, int bodySize) {
    PeerFlood::Packet packet;
    packet.mainCmd = 3;
    packet.subCmd = 9;
    packet.body = bytesOf(bodySize, static_cast<int>(index));
    test_support::writeLe32(packet.body.data(), static_cast<std::uint32_t>(index));
    return packet;
}

PeerFlood::Packet heartbeatPacket(std::size_t) {
    PeerFlood::Packet packet;
    packet.mainCmd = MAIN_NET_CONTROL;
    packet.subCmd = SUB_NET_HEARTBEAT;
    return packet;
}

// Runs an action on another thread unless cancelled first (by the destructor at the latest):
// lets a test end a client that blocks instead of hanging, and tell that it had to.
class Watchdog {
  public:
    Watchdog(std::chrono::milliseconds after, std::function<void()> action)
        : _thread([this, after, action = std::move(action)] {
              std::unique_lock<std::mutex> lock(_mutex);
              if (_condition.wait_for(lock, after, [this] { return _cancelled; })) return;
              _fired = true;
              action();
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _cancelled = true;
        }
        _condition.notify_all();
        _thread.join();
    }
    bool fired() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _fired;
    }

  private:
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _cancelled = false;
    bool _fired = false;
    std::thread _thread;  // last: starts once the rest is built
};

TEST_F(NetSocketTest, HeartbeatsFromAServerThatNeverReadsCloseOnceAtTheSendDeadline) {
    NetSocket::Limits limits;
    limits.sendDeadline = std::chrono::milliseconds(200);
    socket.setLimits(limits);
    LoopbackServer deaf(settings, kTinyBuffer);
    const int fd = socket.connect("127.0.0.1", deaf.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(setBufferSize(fd, SO_SNDBUF, kTinyBuffer));
    std::unique_ptr<PeerConnection> peer = deaf.accept(kWatchdog);
    ASSERT_TRUE(peer);
    logon(*peer);  // the last thing this server reads: it keys the server's scrambler

    // Heartbeats until the client's answers have nowhere to go. A server that gives up after
    // the watchdog's time of taking nothing resets the connection: only a client without a
    // deadline waits that long, and the flood then ends stalled.
    PeerFlood::Options options;
    options.stallLimit = kWatchdog;
    options.resetWhenStalled = true;
    PeerFlood flood(*peer, 1000000, heartbeatPacket, options);
    ASSERT_TRUE(pumpUntilClosed());
    socket.processMessages();

    EXPECT_EQ(1, owner.count(NetEvent::Kind::Error));
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
    EXPECT_TRUE(owner.received().empty());
    EXPECT_NE(PeerFlood::Ending::Stalled, flood.wait(kWatchdog));
}

TEST_F(NetSocketTest, SendsToAServerThatNeverReadsFailOnceAtTheDeadlineAndClose) {
    NetSocket::Limits limits;
    limits.sendDeadline = std::chrono::milliseconds(200);
    socket.setLimits(limits);
    LoopbackServer deaf(settings, kTinyBuffer);
    const int fd = socket.connect("127.0.0.1", deaf.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(setBufferSize(fd, SO_SNDBUF, kTinyBuffer));
    std::unique_ptr<PeerConnection> peer = deaf.accept(kWatchdog);
    ASSERT_TRUE(peer);

    bool sent = true;
    {
        // Only a client without a deadline blocks until the server gives up.
        Watchdog serverGivesUp(kWatchdog, [&] { peer->abort(); });
        const std::vector<std::uint8_t> body = bytesOf(MAX_FIRST_BODY_SIZE, 8);
        for (int i = 0; i < 10000 && sent; ++i) sent = socket.sendData(1, 1, body.data(), 1000);
        EXPECT_FALSE(serverGivesUp.fired()) << "the send waited for the server to reset";
    }
    EXPECT_FALSE(sent);
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Error));
    socket.processMessages();
    socket.processMessages();
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
}

TEST_F(NetSocketTest, AFloodIsHeldBackByTheQueueBoundAndNothingIsDropped) {
    NetSocket::Limits limits;
    limits.queueBytes = 256 * 1024;
    socket.setLimits(limits);
    const int fd = socket.connect("127.0.0.1", server.port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(setBufferSize(fd, SO_RCVBUF, kSmallReceiveBuffer));
    std::unique_ptr<PeerConnection> peer = server.accept(kWatchdog);
    ASSERT_TRUE(peer);
    ASSERT_TRUE(setBufferSize(peer->descriptor(), SO_SNDBUF, kTinyBuffer));
    logon(*peer);

    // About 4 MB: far more than the queue bound and the kernel buffers of both ends together.
    constexpr std::size_t kPackets = 4000;
    constexpr int kBodySize = 1000;
    auto make = [](std::size_t index) { return numberedPacket(index, kBodySize); };
    PeerFlood flood(*peer, kPackets, make);
    ASSERT_TRUE(waitUntilQueued(limits.queueBytes / (PACKET_HEAD_SIZE + kBodySize)));
    ASSERT_TRUE(flood.waitUntilQuiet(std::chrono::milliseconds(300), kWatchdog));
    EXPECT_EQ(PeerFlood::Ending::Running, flood.ending()) << "the client kept reading";
    const NetSocket::QueueStats held = socket.queueStats();
    EXPECT_LT(held.peakBytes, limits.queueBytes + MAX_PACKET_SIZE);

    ASSERT_TRUE(owner.pumpUntil(
        socket, [&] { return owner.received().size() >= kPackets; }, kWatchdog));
    EXPECT_EQ(PeerFlood::Ending::AllSent, flood.wait(kWatchdog));
    const std::vector<NetEvent> received = owner.received();
    ASSERT_EQ(kPackets, received.size());
    for (std::size_t i = 0; i < kPackets; ++i)
        ASSERT_EQ(make(i).body, received[i].body) << "packet " << i;
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
    EXPECT_LT(socket.queueStats().peakBytes, limits.queueBytes + MAX_PACKET_SIZE);
}

TEST_F(NetSocketTest, OnePumpHandlesTheQueuedPacketsPlusABoundedNumber) {
    NetSocket::Limits limits;
    limits.queuePackets = 256;
    limits.extraPacketsPerPump = 16;
    socket.setLimits(limits);
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);

    constexpr std::size_t kPackets = 5000;
    auto make = [](std::size_t index) { return numberedPacket(index, 4); };
    PeerFlood flood(*peer, kPackets, make);
    ASSERT_TRUE(waitUntilQueued(limits.queuePackets));

    const std::size_t mostPerPump = limits.queuePackets + limits.extraPacketsPerPump;
    std::vector<std::size_t> handledPerPump;
    ASSERT_TRUE(test_support::waitFor("the whole flood to reach the owner", [&] {
        const std::size_t before = owner.events().size();
        socket.processMessages();
        handledPerPump.push_back(owner.events().size() - before);
        return owner.received().size() >= kPackets;
    }));
    EXPECT_GE(handledPerPump.front(), limits.queuePackets);
    for (std::size_t pump = 0; pump < handledPerPump.size(); ++pump)
        ASSERT_LE(handledPerPump[pump], mostPerPump) << "pump " << pump + 1;
    const std::vector<NetEvent> received = owner.received();
    ASSERT_EQ(kPackets, received.size());
    for (std::size_t i = 0; i < kPackets; ++i)
        ASSERT_EQ(i, test_support::readLe32(received[i].body.data())) << "packet " << i;
}

TEST_F(NetSocketTest, ServerCommandZeroZeroIsAnOrdinaryPacketNotAClose) {
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);
    ASSERT_TRUE(peer->sendSpoofedClose(bytesOf(6, 1)));
    ASSERT_TRUE(peer->send(3, 3, bytesOf(4, 2)));
    ASSERT_TRUE(pumpUntilReceived(2));

    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
    const std::vector<NetEvent> received = owner.received();
    ASSERT_EQ(2u, received.size());
    EXPECT_EQ(MAIN_NET_CONTROL, received[0].mainCmd);
    EXPECT_EQ(SUB_NET_CLOSED, received[0].subCmd);
    EXPECT_EQ(bytesOf(6, 1), received[0].body);
    EXPECT_EQ(bytesOf(4, 2), received[1].body);

    // The connection is still open both ways.
    ASSERT_TRUE(socket.sendData(1, 2, "open", 4));
    std::optional<PeerPacket> packet = peer->receive(kWatchdog);
    ASSERT_TRUE(packet);
    EXPECT_EQ(2, packet->subCmd);
}

TEST_F(NetSocketTest, AServerThatBreaksOffMidPacketClosesOnceWithoutThePartialPacket) {
    struct Case {
        const char* name;
        std::function<void(PeerConnection&)> breakOff;
    };
    const Case cases[] = {
        {"half frame then reset",
         [](PeerConnection& peer) { ASSERT_TRUE(peer.sendHalfThenReset(7, 7, bytesOf(100, 1))); }},
        {"half a head then close",
         [](PeerConnection& peer) {
             const std::vector<std::uint8_t> wire = peer.scrambled(7, 7, bytesOf(100, 1));
             ASSERT_TRUE(peer.sendRaw(wire.data(), 3));
             peer.close();
         }},
        {"head and half the body then close",
         [](PeerConnection& peer) {
             const std::vector<std::uint8_t> wire = peer.scrambled(7, 7, bytesOf(100, 1));
             ASSERT_TRUE(peer.sendRaw(wire.data(), PACKET_HEAD_SIZE + 50));
             peer.close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner = RecordingNetDelegate();
        std::unique_ptr<PeerConnection> peer = connectPeer();
        ASSERT_TRUE(peer);
        logon(*peer);
        ASSERT_TRUE(peer->send(5, 5, bytesOf(20, 5)));
        c.breakOff(*peer);
        ASSERT_TRUE(pumpUntilClosed());
        socket.close(true, true);  // returns once the receive thread has ended
        socket.processMessages();

        EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
        EXPECT_EQ(0, owner.count(NetEvent::Kind::Error));
        const std::vector<NetEvent> received = owner.received();
        ASSERT_EQ(1u, received.size());
        EXPECT_EQ(5, received[0].subCmd);
    }
}

TEST_F(NetSocketTest, TimeSpentNotReadingAFullQueueIsNotTheServersSilence) {
    std::atomic<std::int64_t> now{1000};
    socket.setClock([&now] { return now.load(); });
    NetSocket::Limits limits;
    limits.queuePackets = 8;
    socket.setLimits(limits);
    std::unique_ptr<PeerConnection> peer = connectPeer();
    ASSERT_TRUE(peer);
    logon(*peer);

    constexpr std::size_t kPackets = 100;
    PeerFlood flood(*peer, kPackets, [](std::size_t index) { return numberedPacket(index, 4); });
    ASSERT_TRUE(waitUntilQueued(limits.queuePackets));
    // The owner left the queue full for 40 s: the server was held back, not silent.
    now += 40000;
    socket.processMessages();
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
    ASSERT_TRUE(pumpUntilReceived(kPackets));
    EXPECT_EQ(0, owner.count(NetEvent::Kind::Close));
    EXPECT_EQ(PeerFlood::Ending::AllSent, flood.wait(kWatchdog));

    // Silence after the last read still counts. (The last packet is read only once the
    // receive thread has stopped waiting for room, so no late restart of the clock remains.)
    ASSERT_TRUE(peer->send(6, 6, bytesOf(3, 0)));
    ASSERT_TRUE(pumpUntilReceived(kPackets + 1));
    now += 31000;
    socket.processMessages();
    EXPECT_EQ(1, owner.count(NetEvent::Kind::Close));
}

TEST(NetSocketAddress, IpToStringGivesTheDottedForm) {
    EXPECT_STREQ("127.0.0.1", NetSocket::ipToString(htonl(0x7F000001)));
    EXPECT_STREQ("10.20.30.40", NetSocket::ipToString(htonl(0x0A141E28)));
}
