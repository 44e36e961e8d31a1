#pragma once
// RoomSceneTest: what the scene tests of both rule sets share: the table harness (the engine
// in virtual time) with a loopback room the test scripts, the scene's socket measuring time
// in the harness's virtual time, and the hall counted where the scene would go back to it.
// ClassicSceneTest and RegionalSceneTest derive from it with their scene and recording table.
//
// Virtual time moves only when a test advances frames; packets travel in real time. deliver()
// waits, without running frames, until the scene's socket has queued what the server sent
// (the wall clock only a watchdog), then runs one frame, so every packet is handled in a known
// frame whatever the machine's speed. The scene tries its rooms on the socket's own thread;
// running the scene and deliver() go on with one frame per attempt as it ends, until the scene
// has a room or has given up.
//
// Header only: the scene fixtures' sources are compiled into more than one test program.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "game/Login/GameSceneFactory.h"
#include "game/Login/Tips.h"
#include "game/Net/GlobalUserData.h"
#include "game/Net/NetSocket.h"
#include "game/Net/PacketCipherSettings.h"
#include "game/Table/GameRoomScene.h"
#include "servers/LoopbackServer.h"
#include "tests/support/ConnectAttempts.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/StateWait.h"
#include "tests/support/TableHarness.h"
#include "tests/support/TestCipherSettings.h"

namespace test_support {

class RoomSceneTest : public TableHarness {
  protected:
    using Packets =
        std::vector<std::tuple<std::uint16_t, std::uint16_t, std::vector<std::uint8_t>>>;

    // The harness, the loopback room and the own user (`ownId`, `password`, 10000 points, no
    // telephone number, status 0); the socket's clock and the hall pointed at the test.
    void setUpRoom(std::uint32_t ownId, const char* password);
    // Puts the seams back, ends the harness and closes the room.
    void tearDownRoom();

    // The scene under test; null once the hall has replaced it.
    virtual GameRoomScene* roomScene() const = 0;
    // The hall replaced the scene: the test forgets the scene and its table.
    virtual void forgetScene() = 0;

    // A room of the list on the loopback interface, named `namePrefix` and the server id.
    static tagGameServer loopbackRoom(std::uint16_t port, std::uint32_t users,
                                      std::uint16_t serverId, std::uint16_t kind,
                                      const char* namePrefix);
    // Runs the scene `made` (which holds the game scene) from the next frame; the game scene,
    // or null (a failure) when it holds none.
    template <class Game>
    Game* run(engine::Scene* made);
    // Accepts the scene's connection and reads its logon.
    void acceptLogon();
    // Runs a frame for each room attempt of the scene (`running`, else the scene under test)
    // as it ends, until the scene has its room or has given up.
    void settleConnect(GameRoomScene* running = nullptr);
    // Waits until the scene's socket holds `packets` packets, then runs one frame.
    void deliver(std::size_t packets = 1);
    // Waits until the scene's socket has queued the notice of the server's close, then runs
    // one frame.
    void deliverClose();
    // Sends the packets and delivers them.
    void serve(const Packets& packets);
    void serve(std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& body = {});
    // The next packet the scene sent; fails the test when none comes (within the watchdog).
    servers::PeerPacket expectPacket(std::uint16_t main, std::uint16_t sub);
    // Every packet the scene has sent and the test has not read yet, in order. The scene sends
    // on the main thread, so a marker put on its socket now comes after all of them: the
    // reading ends at the marker, and a packet the scene failed to send shows at once as one
    // missing from the list, not as a wait that runs into the watchdog.
    std::vector<servers::PeerPacket> sentSoFar();
    // The game's cheating report, sent as (100, `sub`): 68 bytes, the reported user's id, then
    // the telephone number bound now, or zeros once it is unbound.
    template <class Game>
    void expectReportsCarryTheBoundNumber(Game* game, std::uint32_t reportedId, std::uint16_t sub);

    PacketCipherSettings settings;
    std::unique_ptr<servers::LoopbackServer> server;
    std::unique_ptr<servers::PeerConnection> peer;
    std::optional<servers::PeerPacket> logon;
    int hallCount = 0;
    double hallAt = -1.0;

  private:
    void runScene(engine::Scene* made, GameRoomScene* game);
};

// The text of the tip shown over the scene's layer, "(a tip)" for one without text, or ""
// when none is shown.
inline std::string tipText(engine::Node* sceneLayer) {
    engine::Node* tip = sceneLayer ? sceneLayer->getChildByTag(kTipTag) : nullptr;
    if (tip == nullptr) return "";
    std::function<std::string(engine::Node*)> find = [&](engine::Node* node) -> std::string {
        if (auto* label = dynamic_cast<engine::Label*>(node)) return label->getString();
        for (engine::Node* child : node->getChildren()) {
            std::string text = find(child);
            if (!text.empty()) return text;
        }
        return "";
    };
    const std::string text = find(tip);
    return text.empty() ? "(a tip)" : text;
}

// The (main, sub) commands of the packets, in order.
inline std::vector<std::pair<int, int>> commandsOf(
    const std::vector<servers::PeerPacket>& packets) {
    std::vector<std::pair<int, int>> commands;
    for (const servers::PeerPacket& packet : packets)
        commands.emplace_back(packet.mainCmd, packet.subCmd);
    return commands;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

template <class Game>
Game* RoomSceneTest::run(engine::Scene* made) {
    Game* game = nullptr;
    if (made) {
        for (engine::Node* child : made->getChildren())
            if (auto* layer = dynamic_cast<Game*>(child)) game = layer;
    }
    if (game) runScene(made, game);
    return game;
}

inline void RoomSceneTest::setUpRoom(std::uint32_t ownId, const char* password) {
    TableHarness::SetUp();
    if (HasFatalFailure()) return;
    settings = makeTestCipherSettings();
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
    GameRoomScene::setHallSceneMaker([this] {
        ++hallCount;
        hallAt = now();
        forgetScene();
        return engine::Scene::create();
    });
}

inline void RoomSceneTest::tearDownRoom() {
    NetSocket::setDefaultClock(nullptr);
    GameRoomScene::setHallSceneMaker(nullptr);
    forgetScene();
    TableHarness::TearDown();
    peer.reset();
    server.reset();
}

inline tagGameServer RoomSceneTest::loopbackRoom(std::uint16_t port, std::uint32_t users,
                                                 std::uint16_t serverId, std::uint16_t kind,
                                                 const char* namePrefix) {
    tagGameServer entry;
    entry.wKindID = kind;
    entry.wServerID = serverId;
    entry.wServerPort = port;
    entry.dwServerAddr = inet_addr("127.0.0.1");
    entry.dwOnLineCount = users;
    std::snprintf(entry.szServerName, sizeof entry.szServerName, "%s%u", namePrefix, serverId);
    return entry;
}

inline void RoomSceneTest::runScene(engine::Scene* made, GameRoomScene* game) {
    director->replaceScene(made);
    advanceFrames(1);
    settleConnect(game);
}

inline void RoomSceneTest::settleConnect(GameRoomScene* running) {
    const bool settled = runFramesThroughConnectAttempts(
        [this, running] {
            GameRoomScene* tried = running ? running : roomScene();
            return tried ? tried->getSocket() : nullptr;
        },
        [this] { advanceFrames(1); });
    ASSERT_TRUE(settled) << "the scene's room attempt did not end";
}

inline void RoomSceneTest::acceptLogon() {
    peer = server->accept(kWatchdog);
    ASSERT_TRUE(peer);
    logon = peer->receive(kWatchdog);
    ASSERT_TRUE(logon);
    ASSERT_EQ(1, logon->mainCmd);
    ASSERT_EQ(3, logon->subCmd);
}

inline void RoomSceneTest::deliver(std::size_t packets) {
    GameRoomScene* running = roomScene();
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(waitFor(std::to_string(packets) + " packets of the room in the scene's socket",
                        [&] { return running->getSocket()->queueStats().packets >= packets; }));
    advanceFrames(1);
    settleConnect();
}

inline void RoomSceneTest::deliverClose() {
    GameRoomScene* running = roomScene();
    ASSERT_NE(running, nullptr);
    ASSERT_TRUE(waitFor("the close notice in the scene's socket",
                        [&] { return running->getSocket()->queueStats().packets >= 1; }));
    advanceFrames(1);
}

inline void RoomSceneTest::serve(const Packets& packets) {
    for (const auto& packet : packets)
        ASSERT_TRUE(peer->send(std::get<0>(packet), std::get<1>(packet), std::get<2>(packet)));
    deliver(packets.size());
}

inline void RoomSceneTest::serve(std::uint16_t main, std::uint16_t sub,
                                 const std::vector<std::uint8_t>& body) {
    serve({{main, sub, body}});
}

inline servers::PeerPacket RoomSceneTest::expectPacket(std::uint16_t main, std::uint16_t sub) {
    std::optional<servers::PeerPacket> packet = peer->receive(kWatchdog);
    EXPECT_TRUE(packet) << "no packet (" << main << "," << sub << ")";
    if (!packet) return {};
    EXPECT_EQ(main, packet->mainCmd);
    EXPECT_EQ(sub, packet->subCmd);
    return *packet;
}

template <class Game>
void RoomSceneTest::expectReportsCarryTheBoundNumber(Game* game, std::uint32_t reportedId,
                                                     std::uint16_t sub) {
    constexpr std::size_t kReportBytes = 68;
    const std::string phone = "13800138000";
    std::vector<std::uint8_t> unbound(kReportBytes, 0);
    writeLe32(unbound.data(), reportedId);
    std::vector<std::uint8_t> bound = unbound;
    std::copy(phone.begin(), phone.end(), bound.begin() + 4);

    game->setReportUserId(reportedId);
    GlobalUserData::Instance()->m_strPhone = phone;
    game->sendReportCheat();
    EXPECT_EQ(bound, expectPacket(100, sub).body);
    GlobalUserData::Instance()->m_strPhone.clear();
    game->sendReportCheat();
    EXPECT_EQ(unbound, expectPacket(100, sub).body);
}

inline std::vector<servers::PeerPacket> RoomSceneTest::sentSoFar() {
    // Commands of no room protocol, so the marker is never one of the scene's own packets.
    constexpr std::uint16_t kMarkerMain = 0x7e7e;
    constexpr std::uint16_t kMarkerSub = 0x7e7e;
    std::vector<servers::PeerPacket> sent;
    GameRoomScene* running = roomScene();
    EXPECT_NE(running, nullptr);
    if (running == nullptr) return sent;
    EXPECT_TRUE(running->getSocket()->sendData(kMarkerMain, kMarkerSub, nullptr, 0));
    for (;;) {
        std::optional<servers::PeerPacket> packet = peer->receive(kWatchdog);
        EXPECT_TRUE(packet) << "the marker after " << sent.size() << " packets did not come";
        if (!packet || (packet->mainCmd == kMarkerMain && packet->subCmd == kMarkerSub))
            return sent;
        sent.push_back(*packet);
    }
}

}  // namespace test_support
