#pragma once
// RoomLink: what the room's own behaviour (RoomFloor) may do with the room server's
// connections, transcript and clock. The room server implements it. Used from the server's
// thread only.

#include <chrono>
#include <cstdint>
#include <vector>

#include "servers/TimerQueue.h"

namespace servers {

// Where a packet goes or comes from, as the transcript writes it down.
struct SeatAddress {
    std::uint32_t connection = 0;  // 0: a computer player, or a player without a connection
    std::uint32_t userId = 0;
    int table = -1;
    int chair = -1;
    bool computer = false;  // a computer player, or the server answering for a player
};

class RoomLink {
  public:
    virtual ~RoomLink() = default;

    // Sends a packet over the address's connection and writes it down. Without a connection
    // it is only written down: as received by a computer player, or as not delivered to a
    // player who is away.
    virtual void send(const SeatAddress& to, std::uint16_t mainCmd, std::uint16_t subCmd,
                      const std::vector<std::uint8_t>& body) = 0;
    // Writes down an answer a computer player gave, or the server gave for a player.
    virtual void noteAnswer(const SeatAddress& from, std::uint16_t mainCmd, std::uint16_t subCmd,
                            const std::vector<std::uint8_t>& body) = 0;
    // Closes the connection `after` from now (at once: when the packet being handled is
    // done); the room then hears of the loss like any other.
    virtual void close(std::uint32_t connection,
                       std::chrono::milliseconds after = std::chrono::milliseconds(0)) = 0;
    virtual TimerQueue& timers() = 0;
};

}  // namespace servers
