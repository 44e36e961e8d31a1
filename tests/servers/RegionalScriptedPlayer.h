#pragma once
// RegionalScriptedPlayer: a test player of regional hands, packets in and answers out, so that a
// test can put it behind a RoomClient or a fake table host. It acknowledges at once, calls
// `firstCall` when nobody has called yet (else 0), opens its hand or not, reports its
// reportable groups or not, decides the fight, and plays the rule engine's first candidate
// (passing when there is none). It reads the server's records by hand and keeps its own rule
// engine (never Instance()), with the calls' bomb limits and the reported cards, and picks up a
// hand restored by the scene record. Used on one thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/Rules/KRAVO_GameLogic.h"
#include "tests/servers/RoomClient.h"

namespace servers_test {

class RegionalScriptedPlayer {
  public:
    struct Answer {
        std::uint16_t mainCmd;
        std::uint16_t subCmd;
        Bytes body;
    };

    explicit RegionalScriptedPlayer(std::uint16_t chair) : _chair(chair) {}

    // The answers to one packet the server sent (its game commands, the game option and the
    // scene record), in order.
    std::vector<Answer> onPacket(std::uint16_t mainCmd, std::uint16_t subCmd, const Bytes& body);

    std::uint32_t firstCall = 1;
    std::uint32_t openHand = 0;
    bool report = true;
    std::uint32_t fight = 0;
    bool readyAfterEachHand = true;

    int handsEnded() const { return _handsEnded; }
    int playsSeen() const { return _playsSeen; }
    const std::vector<int>& hand() const { return _engine.m_PlayerCard[_chair]; }

  private:
    std::vector<Answer> play();
    void restore(const Bytes& body);

    const std::uint16_t _chair;
    KRAVO_GameLogic _engine;
    std::uint8_t _phase = 0;  // of the last game option
    int _handsEnded = 0;
    int _playsSeen = 0;
};

// Pumps the client and sends the player's answers until `done` holds; false when the server
// closed the connection or the watchdog (`timeout`) ran out: the room runs in real time, so the
// wait is for its state, never a measure of how fast it plays.
bool playRegional(RoomClient& client, RegionalScriptedPlayer& player, std::size_t* handled,
                  const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = kClientWait);

}  // namespace servers_test
