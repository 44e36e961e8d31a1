#pragma once
// PacketFramer: cuts the byte stream of one connection into packets and unscrambles each one.
// It alternates between wanting an 8-byte head and wanting the body that head announced; the
// caller reads exactly wantedLength() bytes and hands them to consume().
//
// Used by NetSocket's receive thread under the socket's mutex (the cipher's receive half is
// shared with the close path); on its own it is not thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>

class PacketCipher;

class PacketFramer {
  public:
    enum class Step {
        NeedMore,  // the bytes were taken; read wantedLength() more
        Packet,    // a whole packet is unscrambled in packet()/packetSize()
        BadSize,   // the head announced fewer than 8 or more than MAX_PACKET_SIZE bytes
    };

    PacketFramer();

    // Bytes the next consume() expects: 8 for a head, else the announced body length.
    std::size_t wantedLength() const;

    // Takes exactly wantedLength() bytes (anything else is refused as BadSize). A head-only
    // packet is unscrambled at once; so is a body with the head kept from before. After
    // Packet or BadSize the framer wants a head again.
    Step consume(const std::uint8_t* bytes, std::size_t length, PacketCipher& cipher);

    // The packet of the last Packet step, head included; valid until the next consume().
    const std::uint8_t* packet() const { return _work.get(); }
    std::uint16_t packetSize() const { return _packetSize; }

    // Back to waiting for a head (a new connection).
    void reset();

  private:
    bool _wantHead = true;
    std::uint16_t _bodyLength = 0;
    std::uint16_t _packetSize = 0;
    std::uint8_t _savedHead[8] = {};
    std::unique_ptr<std::uint8_t[]> _work;  // owned, MAX_PACKET_SIZE bytes
};
