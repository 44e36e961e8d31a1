#pragma once
// The room of the whole-game tests of both rule sets: our own room server on the loopback
// interface, with computer players at the other chairs that think 5 ms, and the player's
// account in its account book. The room runs on the clock the test gives it (the servers'
// clock of its LockstepServers), so its delays pass in the test's virtual time.

#include <chrono>
#include <cstdint>
#include <memory>

#include "game/Net/PacketCipherSettings.h"
#include "servers/AccountBook.h"
#include "servers/RoomServer.h"
#include "servers/ServerClock.h"

namespace test_support {

// Adds the player's account ("player", nickname "玩家", 100000 coins); false when the book
// refuses it.
bool addWholeGamePlayer(servers::AccountBook& accounts, std::uint32_t userId, const char* password);

// The started room of `rules` on `clock` dealing from `seed`, the player at `playerChair`; a
// dropped player's turn waits `awayDelay` before the room plays it. Null when it does not
// start.
std::unique_ptr<servers::RoomServer> startWholeGameRoom(const PacketCipherSettings& settings,
                                                        servers::AccountBook& accounts,
                                                        servers::ServerClock& clock,
                                                        servers::RuleSet rules, std::uint32_t seed,
                                                        int playerChair,
                                                        std::chrono::milliseconds awayDelay);

}  // namespace test_support
