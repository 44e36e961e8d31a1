#pragma once
// PeerConnection: the server's end of one accepted loopback connection of the game protocol.
// It reads whole client packets and unscrambles them (the first one hands over the starting
// key), and scrambles and sends packets of its own; sendRaw() puts arbitrary bytes on the
// wire for malformed-input tests and scripted servers. Every wait has a time-out, so a broken
// client fails a test instead of hanging it. Used from one thread (the test's or a server's own).

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "servers/ServerCipher.h"
#include "servers/ServerPackets.h"

namespace servers {

constexpr std::chrono::milliseconds kPeerTimeout{5000};

class PeerConnection {
  public:
    PeerConnection(int fd, const PacketCipherSettings& settings);  // takes the descriptor
    ~PeerConnection();

    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // The next client packet, unscrambled; nothing on time-out, end of stream or a head whose
    // size is impossible.
    std::optional<PeerPacket> receive(std::chrono::milliseconds timeout = kPeerTimeout);

    // Scrambles and sends one packet; false when the connection refuses it.
    bool send(std::uint16_t mainCmd, std::uint16_t subCmd, const void* body = nullptr,
              std::size_t size = 0);
    bool send(std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body);
    // The bytes of one scrambled packet, for a test that sends them in pieces with sendRaw();
    // the scrambler moves on as if they had been sent.
    std::vector<std::uint8_t> scrambled(std::uint16_t mainCmd, std::uint16_t subCmd,
                                        const std::vector<std::uint8_t>& body);
    // Puts bytes on the wire as they are, without touching the scrambler.
    bool sendRaw(const void* bytes, std::size_t size);

    // A server command (0, 0) with a body: the client's own close notice has the same
    // commands, and the client must not take this for one.
    bool sendSpoofedClose(const std::vector<std::uint8_t>& body);
    // Sends the first half of a scrambled packet (at least one byte of it), then resets the
    // connection.
    bool sendHalfThenReset(std::uint16_t mainCmd, std::uint16_t subCmd,
                           const std::vector<std::uint8_t>& body);

    // True once the client has closed its end; anything it still sends is discarded.
    bool waitForClientClose(std::chrono::milliseconds timeout = kPeerTimeout);

    // Closes the server's end; the client sees the end of the stream.
    void close();
    // Closes the server's end with a reset; the client's next read fails.
    void abort();

    const ServerCipher& cipher() const { return _cipher; }
    // The connection's descriptor (-1 once closed), for socket options and for PeerFlood.
    int descriptor() const { return _fd; }

  private:
    bool readExactly(std::uint8_t* buffer, std::size_t length,
                     std::chrono::steady_clock::time_point deadline);

    int _fd;  // owned; -1 once closed
    ServerCipher _cipher;
};

}  // namespace servers
