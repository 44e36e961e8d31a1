#pragma once
// The frame of the game protocol as the servers see it: the sizes of a packet and its head,
// the head's version byte and the socket layer's control commands. Every packet is an 8-byte
// head (u16 whole size, u8 check, u8 version, u16 main command, u16 sub command) and a body;
// the client's first packet carries the 4-byte starting key after the head.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace servers {

constexpr std::size_t kMaxPacketBytes = 4096;  // head included
constexpr std::size_t kPacketHeadBytes = 8;
constexpr std::size_t kStartKeyBytes = 4;
constexpr std::size_t kMaxBodyBytes = kMaxPacketBytes - kPacketHeadBytes;
constexpr std::uint8_t kPacketVersion = 0x63;

// Offsets in the head.
constexpr std::size_t kHeadSizeAt = 0;
constexpr std::size_t kHeadCheckAt = 2;
constexpr std::size_t kHeadVersionAt = 3;
constexpr std::size_t kHeadMainAt = 4;
constexpr std::size_t kHeadSubAt = 6;

// The socket layer's control commands (main 0): the client's own close notice, which never
// travels, and the server's heartbeat probe.
constexpr std::uint16_t kControlMain = 0;
constexpr std::uint16_t kControlClosedSub = 0;
constexpr std::uint16_t kControlHeartbeatSub = 1;

// A client packet as it arrived, unscrambled.
struct PeerPacket {
    std::uint16_t mainCmd = 0;
    std::uint16_t subCmd = 0;
    std::vector<std::uint8_t> body;
    std::uint16_t wireSize = 0;  // bytes it took on the wire (4 more for the key-carrying one)
    bool checkMatched = false;
    bool carriedKey = false;
};

}  // namespace servers
