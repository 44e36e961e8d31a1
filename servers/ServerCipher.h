#pragma once
// ServerCipher: the server's half of the game protocol's scrambler, written apart from the
// client's PacketCipher so that each checks the other. It takes the starting key out of the
// client's first packet and then keeps one continuous stream per direction. Of the shared
// values (the settings file's "cipher") it reads only the send table, the key-stream
// constants and the starting key; the inverse table it works out itself.
// Used from one thread.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/Settings/SystemSettings.h"
#include "servers/ServerPackets.h"

namespace servers {

class ServerCipher {
  public:
    explicit ServerCipher(const PacketCipherSettings& settings);

    struct Unscrambled {
        std::uint16_t size = 0;     // plain packet size, head included (key taken out)
        bool checkMatched = false;  // the check byte agreed with the plain bytes
        bool carriedKey = false;    // this was the connection's first packet
    };

    // Unscrambles in place a client packet of wireSize bytes as it arrived. A first packet
    // shorter than 12 bytes is refused (size 0).
    Unscrambled unscramble(std::uint8_t* packet, std::uint16_t wireSize);

    // Scrambles in place a packet whose commands and body are in the buffer (size = 8 +
    // body), filling its head.
    void scramble(std::uint8_t* packet, std::uint16_t size);

    // The two ends of a whole packet. The bytes of (mainCmd, subCmd) with the body (at most
    // kMaxBodyBytes), scrambled; and a client packet of wireSize bytes unscrambled in place and
    // taken apart, nothing when it is too short to be one.
    std::vector<std::uint8_t> scramblePacket(std::uint16_t mainCmd, std::uint16_t subCmd,
                                             const std::vector<std::uint8_t>& body);
    std::optional<PeerPacket> unscramblePacket(std::uint8_t* packet, std::uint16_t wireSize);

    bool keyReceived() const { return _keyReceived; }
    std::uint32_t sendKey() const { return _sendKey; }
    std::uint32_t receiveKey() const { return _receiveKey; }
    std::uint8_t sendIndex() const { return _sendIndex; }
    std::uint8_t receiveIndex() const { return _receiveIndex; }

  private:
    std::uint32_t nextKey(std::uint32_t word) const;

    // Both ends substitute with the shared table when they send and with its inverse when
    // they receive.
    std::array<std::uint8_t, 256> _sendTable{};
    std::array<std::uint8_t, 256> _receiveTable{};  // worked out here from _sendTable
    std::uint32_t _multiplier;
    std::uint32_t _addend;
    std::uint32_t _mask;
    bool _keyReceived = false;
    std::uint32_t _sendKey = 0;
    std::uint32_t _receiveKey = 0;
    std::uint8_t _sendIndex = 0;
    std::uint8_t _receiveIndex = 0;
};

}  // namespace servers
