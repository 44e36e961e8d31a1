#pragma once
// ClassicScriptedPlayer: a test client that plays classic hands over a RoomClient by itself, as a
// careful player would: it acknowledges deals, bids 3 with a hand that must, 1 when nobody bid
// yet and 0 otherwise, declines every double, leads the rule engine's first play and follows
// with its hint (passing when there is none), and gets ready again after each hand. It reads
// the server's records by hand and keeps its own rule engine (never Instance()). It also picks
// up a hand restored by the scene record after a reconnect. Used on the test's thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "game/Rules/DDZ_GameLogic.h"
#include "tests/servers/RoomClient.h"

namespace servers_test {

class ClassicScriptedPlayer {
  public:
    ClassicScriptedPlayer(RoomClient& client, std::uint16_t chair)
        : _client(client), _chair(chair) {}

    // Pumps the client and answers until `done` holds; false when the server closed the
    // connection or the watchdog (`timeout`) ran out: the room runs in real time, so the wait
    // is for its state, never a measure of how fast it plays.
    bool playUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = kClientWait);

    int handsEnded() const { return _handsEnded; }
    int playsSeen() const { return _playsSeen; }
    const std::vector<int>& hand() const { return _hand; }
    // The own changes of the hands ended so far, added up.
    std::int64_t winnings() const { return _winnings; }

    bool readyAfterEachHand = true;

  private:
    void handle(const test_support::NetEvent& event);
    void play();

    RoomClient& _client;
    const std::uint16_t _chair;
    std::size_t _handled = 0;
    DDZ_GameLogic _engine;
    std::vector<int> _hand;
    std::uint8_t _highest = 0;
    int _lastOut = -1;
    std::vector<int> _toBeat;
    int _handsEnded = 0;
    int _playsSeen = 0;
    std::int64_t _winnings = 0;
};

}  // namespace servers_test
