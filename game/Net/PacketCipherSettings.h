#pragma once
// The values the scrambler shares with the servers: two substitution tables, the starting key
// and the three key-stream constants. They are secrets of the operator: they come from the
// settings file at start (never from the source), and nothing here ever writes them to a log.

#include <array>
#include <cstdint>

struct PacketCipherSettings {
    std::array<std::uint8_t, 256> sendTable{};     // a permutation of 0..255
    std::array<std::uint8_t, 256> receiveTable{};  // its inverse: receive[send[x]] == x
    std::uint32_t startKey = 0;
    std::uint32_t multiplier = 0;
    std::uint32_t addend = 0;
    std::uint32_t mask = 0;

    // True when the send table is a permutation and the receive table is its inverse. The
    // zero-filled default is not valid.
    bool isValid() const;

    // Settings whose receive table is computed from the send table; not valid when the send
    // table is not a permutation.
    static PacketCipherSettings fromSendTable(const std::array<std::uint8_t, 256>& sendTable,
                                              std::uint32_t startKey, std::uint32_t multiplier,
                                              std::uint32_t addend, std::uint32_t mask);
};

// The process-wide settings used by sockets built with NetSocket's default constructor.
// The application installs them once at start; refused (false) when they are not valid.
// Both calls are safe from any thread.
bool installPacketCipherSettings(const PacketCipherSettings& settings);
// Copies the installed settings into `out`; false (and `out` untouched) when none are.
bool installedPacketCipherSettings(PacketCipherSettings* out);
