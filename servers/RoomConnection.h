#pragma once
// RoomConnection: one client connection of a room server, read without blocking. The bytes the
// socket holds are gathered until whole packets are there, which are then unscrambled in
// arrival order (the first carries the starting key); a send waits a bounded time for room,
// so a client that stops reading cannot hold the server. Used from the server's thread only.

#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "servers/ServerCipher.h"
#include "servers/ServerPackets.h"

namespace servers {

class RoomConnection {
  public:
    enum class ReadResult {
        Open,    // still open (whole packets may be waiting)
        Closed,  // the client closed its end
        Broken,  // a read error, an impossible head size, or a first packet without its key
    };

    RoomConnection(int fd, const PacketCipherSettings& settings);  // takes the descriptor
    ~RoomConnection();

    RoomConnection(const RoomConnection&) = delete;
    RoomConnection& operator=(const RoomConnection&) = delete;

    int descriptor() const { return _fd; }

    // Reads what the socket holds and frames it.
    ReadResult readAvailable();

    // The next whole packet, or nothing. A packet whose check byte does not match is still
    // returned (checkMatched false); the caller logs it and drops it.
    bool hasPacket() const { return !_packets.empty(); }
    PeerPacket takePacket();

    // Scrambles and sends one packet, waiting at most `deadline` for room; false when the
    // connection refuses it (the caller then drops the connection).
    bool send(std::uint16_t mainCmd, std::uint16_t subCmd, const std::vector<std::uint8_t>& body,
              std::chrono::milliseconds deadline);

    // Closes; with reset the client sees a reset instead of the end of the stream.
    void close(bool reset = false);
    bool isOpen() const { return _fd >= 0; }
    // Packets can be sent once the client's first packet has handed over the starting key.
    bool canSend() const { return _fd >= 0 && _cipher.keyReceived(); }

  private:
    bool frame();  // false on a broken stream

    int _fd;  // owned; -1 once closed
    ServerCipher _cipher;
    std::vector<std::uint8_t> _pending;  // bytes of a packet not yet whole
    std::deque<PeerPacket> _packets;
};

}  // namespace servers
