#pragma once
// RoomSceneTest: what the scene tests of both rule sets share: the table harness (the engine
// in virtual time) with a loopback room the test scripts, the scene's socket measuring time
// in the harness's virtual time, and the hall counted where the scene would go back to it.
// ClassicSceneTest and RegionalSceneTest derive from it with their scene and recording table.
//
// Virtual time moves only when a test advances frames; packets travel in real time. deliver()
// waits (on the wall clock, at most a few seconds) until the scene's socket has queued what
// the server sent, then runs one frame, so every packet is handled in a known frame.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/Login/GameSceneFactory.h"
#include "game/Net/PacketCipherSettings.h"
#include "servers/LoopbackServer.h"
#include "tests/support/TableHarness.h"

class GameRoomScene;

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
    // Waits until the scene's socket holds `packets` packets, then runs one frame.
    void deliver(std::size_t packets = 1);
    // Sends the packets and delivers them.
    void serve(const Packets& packets);
    void serve(std::uint16_t main, std::uint16_t sub, const std::vector<std::uint8_t>& body = {});
    // The next packet the scene sent; fails the test when none comes.
    servers::PeerPacket expectPacket(std::uint16_t main, std::uint16_t sub);
    // True when the scene sends nothing within a short wait.
    bool sendsNothing(std::chrono::milliseconds wait = std::chrono::milliseconds(200));

    PacketCipherSettings settings;
    std::unique_ptr<servers::LoopbackServer> server;
    std::unique_ptr<servers::PeerConnection> peer;
    std::optional<servers::PeerPacket> logon;
    int hallCount = 0;
    double hallAt = -1.0;

  private:
    void runScene(engine::Scene* made);
};

template <class Game>
Game* RoomSceneTest::run(engine::Scene* made) {
    Game* game = nullptr;
    if (made) {
        for (engine::Node* child : made->getChildren())
            if (auto* layer = dynamic_cast<Game*>(child)) game = layer;
    }
    if (game) runScene(made);
    return game;
}

}  // namespace test_support
