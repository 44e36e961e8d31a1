/*
 * Sets up and drives a scene test against a loopback room. setUpRoom starts the table harness,
 * installs the test cipher settings, opens the loopback server and resets the global user, then
 * points the socket's clock and the hall maker at the test. A test runs its scene, accepts the
 * scene's connection with acceptLogon, then plays the server: serve sends packets through peer,
 * and deliver waits until the scene's socket has queued them before it runs one frame.
 * expectPacket and sendsNothing read what the scene sent back. tearDownRoom clears those seams
 * before the harness ends, then drops the peer before the server.
 */
#include "tests/game/Table/RoomSceneFixture.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/app/Director.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/NetSocket.h"
#include "game/Table/GameRoomScene.h"
#include "tests/support/TestCipherSettings.h"

namespace test_support {

void RoomSceneTest::setUpRoom(std::uint32_t ownId, const char* password) {
    TableHarness::SetUp();
    // A fatal failure in the harness leaves nothing to build the room on, so setup stops there.
    if (HasFatalFailure()) return;
    settings = makeTestCipherSettings();
    // The settings are installed for the scene before the server is made with the same settings,
    // so both ends of the connection share them.
    ASSERT_TRUE(installPacketCipherSettings(settings));
    server = std::make_unique<servers::LoopbackServer>(settings);
    ASSERT_TRUE(server->isListening());

    GlobalUserData* user = GlobalUserData::Instance();
    user->m_dwUserID = ownId;
    user->m_strPassword = password;
    user->m_lScore = 10000;
    user->m_strPhone.clear();
    user->m_dwStatus = 0;

    // The scene's socket measures the server's silence (31 s) in the test's virtual time,
    // like every other time-out of the scene, however long the frames take to draw.
    NetSocket::setDefaultClock(
        [this] { return static_cast<std::int64_t>(std::llround(now() * 1000.0)); });
    // Where the scene would go back to the hall, the test counts the return, notes its virtual
    // time and forgets the scene, then hands back an empty scene in its place.
    GameRoomScene::setHallSceneMaker([this] {
        ++hallCount;
        hallAt = now();
        forgetScene();
        return engine::Scene::create();
    });
}

void RoomSceneTest::tearDownRoom() {
    // Both seams capture this fixture, so they are cleared before the harness ends and the fixture
    // goes away.
    NetSocket::setDefaultClock(nullptr);
    GameRoomScene::setHallSceneMaker(nullptr);
    forgetScene();
    TableHarness::TearDown();
    peer.reset();
    server.reset();
}

tagGameServer RoomSceneTest::loopbackRoom(std::uint16_t port, std::uint32_t users,
                                          std::uint16_t serverId, std::uint16_t kind,
                                          const char* namePrefix) {
    tagGameServer entry;
    entry.wKindID = kind;
    entry.wServerID = serverId;
    entry.wServerPort = port;
    entry.dwServerAddr = inet_addr("127.0.0.1");
    entry.dwOnLineCount = users;
    // snprintf cuts the name to the field and ends it with a terminator; prefix "Room" and server
    // id 7 give "Room7".
    std::snprintf(entry.szServerName, sizeof entry.szServerName, "%s%u", namePrefix, serverId);
    return entry;
}

void RoomSceneTest::runScene(engine::Scene* made) {
    director->replaceScene(made);
    advanceFrames(1);
}

void RoomSceneTest::acceptLogon() {
    peer = server->accept();
    ASSERT_TRUE(peer);
    logon = peer->receive();
    ASSERT_TRUE(logon);
    ASSERT_EQ(1, logon->mainCmd);
    ASSERT_EQ(3, logon->subCmd);
}

void RoomSceneTest::deliver(std::size_t packets) {
    GameRoomScene* running = roomScene();
    ASSERT_NE(running, nullptr);
    // The wall clock is only a watchdog: the loop sleeps 1 ms at a time for up to 5 s, and no
    // frame runs until all the packets are queued, so they are handled together in one frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running->getSocket()->queueStats().packets < packets) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the packets did not arrive";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    advanceFrames(1);
}

void RoomSceneTest::serve(const Packets& packets) {
    for (const auto& packet : packets)
        ASSERT_TRUE(peer->send(std::get<0>(packet), std::get<1>(packet), std::get<2>(packet)));
    deliver(packets.size());
}

void RoomSceneTest::serve(std::uint16_t main, std::uint16_t sub,
                          const std::vector<std::uint8_t>& body) {
    serve({{main, sub, body}});
}

servers::PeerPacket RoomSceneTest::expectPacket(std::uint16_t main, std::uint16_t sub) {
    std::optional<servers::PeerPacket> packet = peer->receive();
    EXPECT_TRUE(packet) << "no packet (" << main << "," << sub << ")";
    // The missing packet has already failed the test; an empty packet lets the caller go on.
    if (!packet) return {};
    EXPECT_EQ(main, packet->mainCmd);
    EXPECT_EQ(sub, packet->subCmd);
    return *packet;
}

bool RoomSceneTest::sendsNothing(std::chrono::milliseconds wait) {
    // True only when no packet arrives from the scene within wait.
    return !peer->receive(wait).has_value();
}

}  // namespace test_support
