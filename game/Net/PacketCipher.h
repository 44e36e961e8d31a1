#pragma once
// PacketCipher: the scrambler of one game-protocol connection, one continuous stream per
// direction. Bytes 0-3 of a packet (size, check byte, version) travel in clear; from byte 4 on
// every byte goes through a byte substitution with a rolling index and then a 32-bit key
// stream fed back from the cipher words. The client's first packet of a connection carries the
// starting key in clear after its head, and sets both directions' keys to it.
//
// Not thread-safe: NetSocket serialises every call under its mutex.

#include <cstdint>

#include "game/Net/PacketCipherSettings.h"

class PacketCipher {
  public:
    explicit PacketCipher(const PacketCipherSettings& settings);

    // Scrambles in place a framed packet of `size` bytes (8 + body) whose command identifiers
    // and body are already in the buffer, filling wSize, cbCheck and cbVersion. On the
    // connection's first packet the starting key is inserted after the head. Returns the number
    // of bytes to send (size, or size + 4 on the first packet), or 0 with nothing changed when
    // size is below 8 or the result would exceed MAX_PACKET_SIZE. The buffer must hold size
    // rounded up to a multiple of 4 (plus 4 on the first packet); the socket's buffers do.
    std::uint16_t encryptBuffer(std::uint8_t* buffer, std::uint16_t size);

    // Unscrambles in place a received packet of `size` bytes (head and body, its wSize) and
    // returns size; 0 with nothing changed when size is outside 8..MAX_PACKET_SIZE. The buffer
    // must hold size rounded up to a multiple of 4. A wrong check byte is logged and the packet
    // is unscrambled all the same.
    std::uint16_t decryptBuffer(std::uint8_t* buffer, std::uint16_t size);

    // False when the last decryptBuffer found a check byte that did not match.
    bool lastCheckMatched() const { return _lastCheckMatched; }

    // Back to the state of a fresh connection.
    void reset();

    // The key-stream step shared by both directions, of a word as it travels on the wire.
    std::uint32_t computeNextKey(std::uint32_t cipherWord) const;

    std::uint8_t sendIndex() const { return _sendIndex; }
    std::uint8_t receiveIndex() const { return _receiveIndex; }
    std::uint32_t sendKey() const { return _sendKey; }
    std::uint32_t receiveKey() const { return _receiveKey; }
    std::uint32_t packetsSent() const { return _packetsSent; }

  private:
    PacketCipherSettings _settings;
    std::uint8_t _sendIndex = 0;
    std::uint8_t _receiveIndex = 0;
    std::uint32_t _sendKey = 0;
    std::uint32_t _receiveKey = 0;
    std::uint32_t _packetsSent = 0;
    bool _lastCheckMatched = true;
};
